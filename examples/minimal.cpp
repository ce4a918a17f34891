// minimal.cpp - the Orlith engine's window and loop with CEGUI drawn through
// the renderer module: one TaharezLook window that takes mouse, keys and text.
#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Orlith/OrlithInput.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>
#include <orlith/olt.h>
#include <cstdio>
#include <string>

static bool frame() {  // once a frame; true (or an exception) ends the loop
    olt::Graph_BeginScene(nullptr);
    olt::Graph_Clear(0xFF203040);  // the game draws here, the GUI over it
    static CEGUI::OrlithInput input;  // time, pointer, keys and text, in the order they came
    input.injectFrame();
    CEGUI::System::getSingleton().renderAllGUIContexts();
    olt::Graph_EndScene();
    return false;
}

int main() {
    if (!olt::Engine_Create(32) || !olt::System_Initiate()) return 1;  // the engine says why
    olt::System_SetState(olt::OLT_BOOL_FUN_FRAME, frame);
    CEGUI::Exception::setStdErrEnabled(false);  // said once, by the catch below
    bool ok = false;
    try {
        CEGUI::OrlithRenderer::bootstrapSystem();
        for (const char* dir : {"/schemes/", "/imagesets/", "/looknfeel/", "/fonts/"})
            olt::Resource_AddPath((ORLITH_CEGUI_DATAFILES + std::string(dir)).c_str());
        CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
        CEGUI::GUIContext& gui = CEGUI::System::getSingleton().getDefaultGUIContext();
        gui.setRootWindow(CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow"));
        CEGUI::Window* window = gui.getRootWindow()->createChild("TaharezLook/FrameWindow");
        window->setArea({0.25f, 0}, {0.3f, 0}, {0.5f, 0}, {0.2f, 0});  // x, y, width, height
        window->setText("Orlith says hello");
        window->createChild("TaharezLook/Editbox")->setArea({0, 20}, {0, 25}, {1, -40}, {0, 32});
        // CEGUI leaves the close button to the program: it hides the window.
        window->subscribeEvent(CEGUI::FrameWindow::EventCloseClicked, [window](const CEGUI::EventArgs&) {
            window->hide();
            return true;
        });
        ok = olt::System_Start();
    } catch (const CEGUI::Exception& e) {  // one line naming the file; CEGUI.log has more
        std::fprintf(stderr, "minimal: %s\n", CEGUI::OrlithResourceProvider::describe(e).c_str());
    }
    if (CEGUI::System::getSingletonPtr()) CEGUI::OrlithRenderer::destroySystem();
    // SIGINT or SIGTERM ended the run: 128 + the signal, as a shell reports it.
    const int signal = olt::System_GetState(olt::OLT_INT_END_SIGNAL);
    olt::Engine_Release();
    if (signal != 0) return 128 + signal;
    return ok ? 0 : 1;
}
