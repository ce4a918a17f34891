// minimal.cpp - the Orlith engine's window and loop with CEGUI drawn through
// the renderer module: one TaharezLook window that takes mouse, keys and text.
#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <orlith/olt.h>
#include <string>

static bool failed = false;

static bool frame() {  // once a frame; true ends the loop
    olt::Graph_BeginScene(nullptr);
    olt::Graph_Clear(0xFF203040);  // the game draws here, the GUI over it
    try {                          // nothing may cross the engine's loop
        CEGUI::System& system = CEGUI::System::getSingleton();
        CEGUI::GUIContext& gui = system.getDefaultGUIContext();
        system.injectTimePulse(olt::Timer_GetDelta());  // animations
        gui.injectTimePulse(olt::Timer_GetDelta());     // caret, tooltips
        gui.injectMousePosition(olt::Input_GetMousePosX(), olt::Input_GetMousePosY());
        for (int b = 0; b < 3; ++b) {  // left, right, middle in both
            if (olt::Input_IsMouseDown(b)) gui.injectMouseButtonDown(CEGUI::MouseButton(b));
            if (olt::Input_IsMouseUp(b)) gui.injectMouseButtonUp(CEGUI::MouseButton(b));
        }
        for (int k = 1; k < 256; ++k) {
            const auto key = CEGUI::Key::Scan(k);  // the engine's key codes are CEGUI's
            if (olt::Input_IsKeyDown(k)) gui.injectKeyDown(key);
            for (int r = olt::Input_GetKeyRepeats(k); r > 0; --r) gui.injectKeyDown(key);
            if (olt::Input_IsKeyUp(k)) gui.injectKeyUp(key);
        }
        for (const char* c = olt::Input_GetChar(); *c; ++c)  // typed text: ASCII here,
            if ((*c & 0x80) == 0) gui.injectChar(CEGUI::utf32(*c));  // UTF-8 in game_input.cpp
        system.renderAllGUIContexts();
    } catch (const CEGUI::Exception&) {  // CEGUI has printed it; CEGUI.log has more
        failed = true;
    }
    olt::Graph_EndScene();
    return failed;
}

int main() {
    if (!olt::Engine_Create(32) || !olt::System_Initiate()) return 1;  // the engine says why
    olt::System_SetState(olt::OLT_BOOL_FUN_FRAME, frame);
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
        failed = !olt::System_Start() || failed;
    } catch (const CEGUI::Exception&) {
        failed = true;
    }
    if (CEGUI::System::getSingletonPtr()) CEGUI::OrlithRenderer::destroySystem();
    olt::Engine_Release();
    return failed ? 1 : 0;
}
