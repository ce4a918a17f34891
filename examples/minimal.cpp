// minimal.cpp - the Orlith engine's window and loop with CEGUI drawn through
// the renderer module: one TaharezLook window that takes mouse, keys and text.
#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <orlith/olt.h>
#include <string>

static bool frame() {  // once a frame; true (or an exception) ends the loop
    olt::Graph_BeginScene(nullptr);
    olt::Graph_Clear(0xFF203040);  // the game draws here, the GUI over it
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
    // Typed UTF-8 as code points; a broken sequence is dropped, not read past.
    for (auto* s = reinterpret_cast<const unsigned char*>(olt::Input_GetChar()); *s;) {
        int n = *s < 0xC2 ? 1 : *s < 0xE0 ? 2 : *s < 0xF0 ? 3 : *s < 0xF5 ? 4 : 1, i = 1;
        char32_t c = n == 1 ? *s : *s & (0x3F >> (n - 1));
        while (i < n && (s[i] & 0xC0) == 0x80) c = c << 6 | (s[i++] & 0x3F);
        if (i == n && (n > 1 || *s < 0x80)) gui.injectChar(c);
        s += i;
    }
    system.renderAllGUIContexts();
    olt::Graph_EndScene();
    return false;
}

int main() {
    if (!olt::Engine_Create(32) || !olt::System_Initiate()) return 1;  // the engine says why
    olt::System_SetState(olt::OLT_BOOL_FUN_FRAME, frame);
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
        ok = olt::System_Start();
    } catch (const CEGUI::Exception&) {  // CEGUI has printed it; CEGUI.log has more
    }
    if (CEGUI::System::getSingletonPtr()) CEGUI::OrlithRenderer::destroySystem();
    olt::Engine_Release();
    return ok ? 0 : 1;
}
