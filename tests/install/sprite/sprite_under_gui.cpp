// sprite_under_gui.cpp - picture.png (4 x 4 texels) drawn 16 times its size
// at (100, 100), and a TaharezLook frame window over its right half from
// x = 132. Run with ORLITH_FRAMES and ORLITH_SCREENSHOT; exits 1 when
// anything fails, after the engine or CEGUI has said why.
#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <orlith/olt.h>

#include <string>

namespace {

olt::oltTexture* picture = nullptr;

bool frame() {
    olt::Graph_BeginScene(nullptr);
    olt::Graph_Clear(0xFF000000);
    olt::Graph_RenderQuad(picture, 100, 100, 64, 64, 0, 0xFFFFFFFF);
    CEGUI::System::getSingleton().renderAllGUIContexts();
    olt::Graph_EndScene();
    return false;
}

}  // namespace

int main() {
    if (!olt::Engine_Create(32)) return 1;
    olt::System_SetState(olt::OLT_BOOL_FUN_FRAME, frame);
    if (!olt::System_Initiate()) {
        olt::Engine_Release();
        return 1;
    }
    bool ok = false;
    try {
        CEGUI::OrlithRenderer::bootstrapSystem();
        for (const char* dir : {"/schemes/", "/imagesets/", "/looknfeel/", "/fonts/"})
            olt::Resource_AddPath((ORLITH_CEGUI_DATAFILES + std::string(dir)).c_str());
        olt::Resource_AddPath("./");  // picture.png, beside the program
        CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
        CEGUI::GUIContext& gui = CEGUI::System::getSingleton().getDefaultGUIContext();
        gui.setRootWindow(CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow"));
        CEGUI::Window* window = gui.getRootWindow()->createChild("TaharezLook/FrameWindow");
        window->setArea({0, 132}, {0, 60}, {0, 200}, {0, 200});
        window->setText("Over the picture");
        picture = olt::Texture_LoadFile("picture.png");
        ok = picture != nullptr && olt::System_Start();
    } catch (const CEGUI::Exception&) {  // CEGUI has printed it
    }
    if (picture) picture->release();
    if (CEGUI::System::getSingletonPtr()) CEGUI::OrlithRenderer::destroySystem();
    olt::Engine_Release();
    return ok ? 0 : 1;
}
