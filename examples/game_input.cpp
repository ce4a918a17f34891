// game_input.cpp - the input forwarding a game needs: every event goes to the
// GUI first, and the game gets only what the GUI leaves. The arrow keys fly
// a ship and a click on the playfield puts it there, but not while the
// pointer is over a window or an edit box has the keyboard. On top of what
// minimal.cpp forwards: the clipboard shortcuts, the wheel, strict UTF-8,
// CEGUI's own pointer and a window the player may resize. The ship is a
// picture (ship.png beside the program) drawn under the GUI with the engine's
// two sprite calls, Texture_LoadFile and Graph_RenderQuad.
#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <orlith/olt.h>
#include <cmath>
#include <string>

namespace {

float playerX = 400.0f, playerY = 450.0f;  // the ship's centre
float heading = 0.0f;  // degrees clockwise from up: where the ship last flew
olt::oltTexture* ship = nullptr;  // null (no ship.png): a plain square instead
bool held[256] = {};  // the keys the game has down

// One code point of UTF-8 from s, its length in bytes returned (0 at the
// end). An ill-formed sequence gives code point 0; a zero byte always ends
// the text, so a sequence cut short is never read past.
int decodeUtf8(const unsigned char* s, char32_t& c) {
    const int n = *s < 0x80 ? 1 : *s < 0xC2 ? 0 : *s < 0xE0 ? 2 : *s < 0xF0 ? 3 : *s < 0xF5 ? 4 : 0;
    c = n == 1 ? *s : *s & (0x7F >> n);
    int i = 1;
    for (; i < n && (s[i] & 0xC0) == 0x80; ++i) c = c << 6 | (s[i] & 0x3F);
    const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
    if (i < n || n == 0 || overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0;
    return *s ? i : 0;
}

// An edit box that has the focus takes every key, also those it ignores.
bool guiHasKeyboard(CEGUI::GUIContext& gui) {
    CEGUI::Window* const active = gui.getRootWindow()->getActiveChild();
    return dynamic_cast<CEGUI::Editbox*>(active) || dynamic_cast<CEGUI::MultiLineEditbox*>(active);
}

// Ctrl+C, X and V become CEGUI's copy, cut and paste, which bootstrapSystem
// put over the system clipboard. True when the GUI took the key.
bool pressKey(CEGUI::GUIContext& gui, int key) {
    if (gui.getSystemKeys().isPressed(CEGUI::SystemKeys::Control)) {
        if (key == olt::OLT_KEY_C) return gui.injectCopyRequest();
        if (key == olt::OLT_KEY_X) return gui.injectCutRequest();
        if (key == olt::OLT_KEY_V) return gui.injectPasteRequest();
    }
    return gui.injectKeyDown(static_cast<CEGUI::Key::Scan>(key));  // the codes agree
}

void forwardInput(CEGUI::System& system, CEGUI::GUIContext& gui) {
    const CEGUI::Sizef size(static_cast<float>(olt::System_GetState(olt::OLT_INT_SCREEN_WIDTH)),
                            static_cast<float>(olt::System_GetState(olt::OLT_INT_SCREEN_HEIGHT)));
    if (size.d_width > 0 && size.d_height > 0 && size != system.getRenderer()->getDisplaySize())
        system.notifyDisplaySizeChanged(size);  // the player resized the window

    const float x = olt::Input_GetMousePosX(), y = olt::Input_GetMousePosY();
    gui.injectMousePosition(x, y);
    if (olt::Input_HasMouseLeft()) {  // CEGUI's pointer only while the system's is inside
        gui.injectMouseLeaves();
        gui.getMouseCursor().hide();
    }
    if (olt::Input_HasMouseEntered()) gui.getMouseCursor().show();
    if (olt::Input_GetMouseWheel() != 0)  // 120 units a notch; CEGUI counts notches
        gui.injectMouseWheelChange(static_cast<float>(olt::Input_GetMouseWheel()) / 120.0f);
    // Where the root window shows, the pointer is over the playfield.
    CEGUI::Window* const root = gui.getRootWindow();
    CEGUI::Window* const under = gui.getWindowContainingMouse();
    const bool overGui = under != nullptr && under != root;
    for (int b = 0; b < 3; ++b) {
        const auto button = static_cast<CEGUI::MouseButton>(b);
        if (olt::Input_IsMouseDown(b)) {
            gui.injectMouseButtonDown(button);
            if (!overGui && button == CEGUI::LeftButton) {
                // A click on the playfield takes the keyboard back from the chat.
                CEGUI::Window* const active = root->getActiveChild();
                if (active != nullptr && active != root) active->deactivate();
                playerX = x;
                playerY = y;
            }
        }
        if (olt::Input_IsMouseUp(b)) gui.injectMouseButtonUp(button);
    }

    for (int k = 1; k < 256; ++k) {
        if (olt::Input_IsKeyDown(k) && !pressKey(gui, k) && !guiHasKeyboard(gui)) held[k] = true;
        for (int r = olt::Input_GetKeyRepeats(k); r > 0; --r) pressKey(gui, k);
        // Always released, so a key held while the GUI took the focus cannot stick.
        if (olt::Input_IsKeyUp(k)) {
            gui.injectKeyUp(static_cast<CEGUI::Key::Scan>(k));
            held[k] = false;
        }
    }

    const auto* text = reinterpret_cast<const unsigned char*>(olt::Input_GetChar());
    char32_t c = 0;
    while (const int length = decodeUtf8(text, c)) {
        if (c != 0) gui.injectChar(c);
        text += length;
    }
}

// The ship, turned to its heading, over its shadow: the same picture tinted
// translucent black. A quad is the whole texture, placed by its top-left corner.
void drawShip() {
    const std::uint32_t colour = ship ? 0xFFFFFFFF : 0xFFE0B040;  // no picture: a gold square
    olt::Graph_RenderQuad(ship, playerX - 12, playerY - 12, 32, 32, heading, 0x60000000);
    olt::Graph_RenderQuad(ship, playerX - 16, playerY - 16, 32, 32, heading, colour);
}

// What it throws ends the loop: the engine catches it, System_Start returns false.
bool frame() {
    olt::Graph_BeginScene(nullptr);
    olt::Graph_Clear(0xFF205030);
    CEGUI::System& system = CEGUI::System::getSingleton();
    const float elapsed = olt::Timer_GetDelta();
    system.injectTimePulse(elapsed);
    system.getDefaultGUIContext().injectTimePulse(elapsed);
    forwardInput(system, system.getDefaultGUIContext());
    const int dx = held[olt::OLT_KEY_RIGHT] - held[olt::OLT_KEY_LEFT];
    const int dy = held[olt::OLT_KEY_DOWN] - held[olt::OLT_KEY_UP];
    const float step = 200.0f * elapsed;  // pixels a second
    playerX += step * static_cast<float>(dx);
    playerY += step * static_cast<float>(dy);
    if (dx != 0 || dy != 0)
        heading = static_cast<float>(std::atan2(dx, -dy) * 180.0 / 3.14159265358979323846);
    // The game draws first: the GUI leaves clipping and the transform set.
    drawShip();
    system.renderAllGUIContexts();
    olt::Graph_EndScene();
    return false;
}

}  // namespace

int main() {
    if (!olt::Engine_Create(32)) return 1;
    olt::System_SetState(olt::OLT_CHAR_WINDOW_TITLE, "Orlith + CEGUI: game input");
    olt::System_SetState(olt::OLT_BOOL_RESIZABLE, true);
    olt::System_SetState(olt::OLT_BOOL_HIDE_CURSOR, true);  // CEGUI draws the pointer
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
        CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
        CEGUI::GUIContext& gui = CEGUI::System::getSingleton().getDefaultGUIContext();
        gui.getMouseCursor().setDefaultImage("TaharezLook/MouseArrow");
        gui.setRootWindow(CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow"));
        CEGUI::Window* chat = gui.getRootWindow()->createChild("TaharezLook/FrameWindow");
        chat->setArea({0.02f, 0}, {0.02f, 0}, {0.45f, 0}, {0.3f, 0});
        chat->setText("Chat: click here to type");
        chat->createChild("TaharezLook/Editbox")->setArea({0, 20}, {1, -70}, {1, -40}, {0, 32});
        // The program's own folder, where ship.png is: the engine takes a
        // relative resource directory from the executable's folder.
        olt::Resource_AddPath("./");
        ship = olt::Texture_LoadFile("ship.png");  // null: the engine has said why
        ok = olt::System_Start();
    } catch (const CEGUI::Exception&) {  // CEGUI has printed it; CEGUI.log has more
    }
    if (ship) ship->release();
    if (CEGUI::System::getSingletonPtr()) CEGUI::OrlithRenderer::destroySystem();
    olt::Engine_Release();
    return ok ? 0 : 1;
}
