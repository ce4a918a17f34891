// FrameFunction.cpp - the frame pump. The engine is polled afresh every
// frame and what it reports goes to CEGUI: the display size, time, the
// pointer, wheel, buttons, keys with their repeats (clipboard shortcuts
// become CEGUI's copy, cut and paste requests) and typed text. Then CEGUI
// draws, and the engine learns where the active edit box is.
#include "FrameFunction.h"

#include "Utf8Decoder.h"
#include <orlith/olt.h>

#include <CEGUI/CEGUI.h>

#include <array>
#include <utility>

namespace {

// The float nearest 1/120 (bits 0x3C088889): one wheel notch is 120 units.
// A multiplication, so 360 units give 3.0000002 rather than 3.
constexpr float wheelUnit = 0.008333334f;

constexpr int mouseButtons = 3;  // left, right, middle
constexpr int firstKey = 1;
constexpr int lastKey = 255;

// The engine's key codes are the DirectInput scan codes of the keys' places,
// and so are CEGUI's: the mapping is the identity, which this table checks
// while the code is compiled.
using Key = CEGUI::Key;
constexpr std::pair<olt::OLT_KEY, Key::Scan> sameKeys[] = {
    {olt::OLT_KEY_ESCAPE, Key::Escape}, {olt::OLT_KEY_1, Key::One}, {olt::OLT_KEY_2, Key::Two},
    {olt::OLT_KEY_3, Key::Three}, {olt::OLT_KEY_4, Key::Four}, {olt::OLT_KEY_5, Key::Five},
    {olt::OLT_KEY_6, Key::Six}, {olt::OLT_KEY_7, Key::Seven}, {olt::OLT_KEY_8, Key::Eight},
    {olt::OLT_KEY_9, Key::Nine}, {olt::OLT_KEY_0, Key::Zero}, {olt::OLT_KEY_MINUS, Key::Minus},
    {olt::OLT_KEY_EQUALS, Key::Equals}, {olt::OLT_KEY_BACKSPACE, Key::Backspace},
    {olt::OLT_KEY_TAB, Key::Tab}, {olt::OLT_KEY_Q, Key::Q}, {olt::OLT_KEY_W, Key::W},
    {olt::OLT_KEY_E, Key::E}, {olt::OLT_KEY_R, Key::R}, {olt::OLT_KEY_T, Key::T},
    {olt::OLT_KEY_Y, Key::Y}, {olt::OLT_KEY_U, Key::U}, {olt::OLT_KEY_I, Key::I},
    {olt::OLT_KEY_O, Key::O}, {olt::OLT_KEY_P, Key::P},
    {olt::OLT_KEY_LEFTBRACKET, Key::LeftBracket}, {olt::OLT_KEY_RIGHTBRACKET, Key::RightBracket},
    {olt::OLT_KEY_RETURN, Key::Return}, {olt::OLT_KEY_LCTRL, Key::LeftControl},
    {olt::OLT_KEY_A, Key::A}, {olt::OLT_KEY_S, Key::S}, {olt::OLT_KEY_D, Key::D},
    {olt::OLT_KEY_F, Key::F}, {olt::OLT_KEY_G, Key::G}, {olt::OLT_KEY_H, Key::H},
    {olt::OLT_KEY_J, Key::J}, {olt::OLT_KEY_K, Key::K}, {olt::OLT_KEY_L, Key::L},
    {olt::OLT_KEY_SEMICOLON, Key::Semicolon}, {olt::OLT_KEY_APOSTROPHE, Key::Apostrophe},
    {olt::OLT_KEY_GRAVE, Key::Grave}, {olt::OLT_KEY_LSHIFT, Key::LeftShift},
    {olt::OLT_KEY_BACKSLASH, Key::Backslash}, {olt::OLT_KEY_Z, Key::Z}, {olt::OLT_KEY_X, Key::X},
    {olt::OLT_KEY_C, Key::C}, {olt::OLT_KEY_V, Key::V}, {olt::OLT_KEY_B, Key::B},
    {olt::OLT_KEY_N, Key::N}, {olt::OLT_KEY_M, Key::M}, {olt::OLT_KEY_COMMA, Key::Comma},
    {olt::OLT_KEY_PERIOD, Key::Period}, {olt::OLT_KEY_SLASH, Key::Slash},
    {olt::OLT_KEY_RSHIFT, Key::RightShift}, {olt::OLT_KEY_KP_MULTIPLY, Key::Multiply},
    {olt::OLT_KEY_LALT, Key::LeftAlt}, {olt::OLT_KEY_SPACE, Key::Space},
    {olt::OLT_KEY_CAPSLOCK, Key::Capital}, {olt::OLT_KEY_F1, Key::F1}, {olt::OLT_KEY_F2, Key::F2},
    {olt::OLT_KEY_F3, Key::F3}, {olt::OLT_KEY_F4, Key::F4}, {olt::OLT_KEY_F5, Key::F5},
    {olt::OLT_KEY_F6, Key::F6}, {olt::OLT_KEY_F7, Key::F7}, {olt::OLT_KEY_F8, Key::F8},
    {olt::OLT_KEY_F9, Key::F9}, {olt::OLT_KEY_F10, Key::F10}, {olt::OLT_KEY_NUMLOCK, Key::NumLock},
    {olt::OLT_KEY_SCROLLLOCK, Key::ScrollLock}, {olt::OLT_KEY_KP_7, Key::Numpad7},
    {olt::OLT_KEY_KP_8, Key::Numpad8}, {olt::OLT_KEY_KP_9, Key::Numpad9},
    {olt::OLT_KEY_KP_MINUS, Key::Subtract}, {olt::OLT_KEY_KP_4, Key::Numpad4},
    {olt::OLT_KEY_KP_5, Key::Numpad5}, {olt::OLT_KEY_KP_6, Key::Numpad6},
    {olt::OLT_KEY_KP_PLUS, Key::Add}, {olt::OLT_KEY_KP_1, Key::Numpad1},
    {olt::OLT_KEY_KP_2, Key::Numpad2}, {olt::OLT_KEY_KP_3, Key::Numpad3},
    {olt::OLT_KEY_KP_0, Key::Numpad0}, {olt::OLT_KEY_KP_PERIOD, Key::Decimal},
    {olt::OLT_KEY_NONUSBACKSLASH, Key::OEM_102}, {olt::OLT_KEY_F11, Key::F11},
    {olt::OLT_KEY_F12, Key::F12}, {olt::OLT_KEY_F13, Key::F13}, {olt::OLT_KEY_F14, Key::F14},
    {olt::OLT_KEY_F15, Key::F15}, {olt::OLT_KEY_KANA, Key::Kana},
    {olt::OLT_KEY_ABNT_C1, Key::ABNT_C1}, {olt::OLT_KEY_CONVERT, Key::Convert},
    {olt::OLT_KEY_NOCONVERT, Key::NoConvert}, {olt::OLT_KEY_YEN, Key::Yen},
    {olt::OLT_KEY_KP_EQUALS, Key::NumpadEquals}, {olt::OLT_KEY_AUDIOPREV, Key::PrevTrack},
    {olt::OLT_KEY_AUDIONEXT, Key::NextTrack}, {olt::OLT_KEY_KP_ENTER, Key::NumpadEnter},
    {olt::OLT_KEY_RCTRL, Key::RightControl}, {olt::OLT_KEY_MUTE, Key::Mute},
    {olt::OLT_KEY_CALCULATOR, Key::Calculator}, {olt::OLT_KEY_AUDIOPLAY, Key::PlayPause},
    {olt::OLT_KEY_AUDIOSTOP, Key::MediaStop}, {olt::OLT_KEY_VOLUMEDOWN, Key::VolumeDown},
    {olt::OLT_KEY_VOLUMEUP, Key::VolumeUp}, {olt::OLT_KEY_WWW_HOME, Key::WebHome},
    {olt::OLT_KEY_KP_COMMA, Key::NumpadComma}, {olt::OLT_KEY_KP_DIVIDE, Key::Divide},
    {olt::OLT_KEY_PRINTSCREEN, Key::SysRq}, {olt::OLT_KEY_RALT, Key::RightAlt},
    {olt::OLT_KEY_PAUSE, Key::Pause}, {olt::OLT_KEY_HOME, Key::Home},
    {olt::OLT_KEY_UP, Key::ArrowUp}, {olt::OLT_KEY_PAGEUP, Key::PageUp},
    {olt::OLT_KEY_LEFT, Key::ArrowLeft}, {olt::OLT_KEY_RIGHT, Key::ArrowRight},
    {olt::OLT_KEY_END, Key::End}, {olt::OLT_KEY_DOWN, Key::ArrowDown},
    {olt::OLT_KEY_PAGEDOWN, Key::PageDown}, {olt::OLT_KEY_INSERT, Key::Insert},
    {olt::OLT_KEY_DELETE, Key::Delete}, {olt::OLT_KEY_LGUI, Key::LeftWindows},
    {olt::OLT_KEY_RGUI, Key::RightWindows}, {olt::OLT_KEY_APPLICATION, Key::AppMenu},
    {olt::OLT_KEY_POWER, Key::Power}, {olt::OLT_KEY_SLEEP, Key::Sleep},
    {olt::OLT_KEY_WWW_SEARCH, Key::WebSearch}, {olt::OLT_KEY_WWW_BOOKMARKS, Key::WebFavorites},
    {olt::OLT_KEY_WWW_REFRESH, Key::WebRefresh}, {olt::OLT_KEY_WWW_STOP, Key::WebStop},
    {olt::OLT_KEY_WWW_FORWARD, Key::WebForward}, {olt::OLT_KEY_WWW_BACK, Key::WebBack},
    {olt::OLT_KEY_COMPUTER, Key::MyComputer}, {olt::OLT_KEY_MAIL, Key::Mail},
    {olt::OLT_KEY_MEDIASELECT, Key::MediaSelect},
};

constexpr bool keyCodesAgree() {
    for (const auto& pair : sameKeys)
        if (static_cast<int>(pair.first) != static_cast<int>(pair.second)) return false;
    return true;
}
static_assert(keyCodesAgree(), "olt key codes and CEGUI::Key::Scan must agree");

Key::Scan ceguiKey(int key) { return static_cast<Key::Scan>(key); }

// Ctrl, Shift, Alt and the Windows keys: they go down before, and up after,
// the other keys of the same frame.
bool isModifier(int key) {
    switch (key) {
    case olt::OLT_KEY_LCTRL: case olt::OLT_KEY_RCTRL:
    case olt::OLT_KEY_LSHIFT: case olt::OLT_KEY_RSHIFT:
    case olt::OLT_KEY_LALT: case olt::OLT_KEY_RALT:
    case olt::OLT_KEY_LGUI: case olt::OLT_KEY_RGUI:
        return true;
    default:
        return false;
    }
}

std::exception_ptr pendingException;

// The GUI follows the window: a new size reaches the fonts, the imagery and
// the renderer, whose screen target tells the GUI context.
void followDisplaySize(CEGUI::System& system) {
    const int width = olt::System_GetState(olt::OLT_INT_SCREEN_WIDTH);
    const int height = olt::System_GetState(olt::OLT_INT_SCREEN_HEIGHT);
    const CEGUI::Sizef size(static_cast<float>(width), static_cast<float>(height));
    if (size.d_width > 0.0f && size.d_height > 0.0f &&
        size != system.getRenderer()->getDisplaySize())
        system.notifyDisplaySizeChanged(size);
}

void injectPointer(CEGUI::GUIContext& gui) {
    // The engine is asked for y before x.
    const float y = olt::Input_GetMousePosY();
    const float x = olt::Input_GetMousePosX();
    gui.injectMousePosition(x, y);

    // One pointer on the screen: CEGUI draws its own only while the
    // system's is over the window, and hover states end when it leaves.
    if (olt::Input_HasMouseLeft()) {
        gui.injectMouseLeaves();
        gui.getMouseCursor().hide();
    }
    if (olt::Input_HasMouseEntered()) gui.getMouseCursor().show();

    if (olt::Input_GetMouseWheel() != 0)
        gui.injectMouseWheelChange(static_cast<float>(olt::Input_GetMouseWheel()) * wheelUnit);

    for (int button = 0; button < mouseButtons; ++button) {
        const auto cegui = static_cast<CEGUI::MouseButton>(button);
        if (olt::Input_IsMouseDown(button)) gui.injectMouseButtonDown(cegui);
        if (olt::Input_IsMouseUp(button)) gui.injectMouseButtonUp(cegui);
    }
}

// A key going down, or repeating: the clipboard shortcuts become CEGUI's
// requests (in place of the key, so Shift+Delete does not also delete), the
// rest key-downs.
void pressKey(CEGUI::GUIContext& gui, int key) {
    const CEGUI::SystemKeys& held = gui.getSystemKeys();
    const bool alt = held.isPressed(CEGUI::SystemKeys::Alt);
    const bool ctrl = !alt && held.isPressed(CEGUI::SystemKeys::Control);
    const bool shift = !alt && !ctrl && held.isPressed(CEGUI::SystemKeys::Shift);
    if ((ctrl && key == olt::OLT_KEY_C) || (ctrl && key == olt::OLT_KEY_INSERT))
        gui.injectCopyRequest();
    else if ((ctrl && key == olt::OLT_KEY_X) || (shift && key == olt::OLT_KEY_DELETE))
        gui.injectCutRequest();
    else if ((ctrl && key == olt::OLT_KEY_V) || (shift && key == olt::OLT_KEY_INSERT))
        gui.injectPasteRequest();
    else
        gui.injectKeyDown(ceguiKey(key));
}

struct KeyChange {
    bool down = false;
    bool up = false;
    int repeats = 0;
};

// A slow frame, or scripted keys, can hold a whole shortcut (Ctrl down, C
// down, C up, Ctrl up). Presses go before releases, and modifiers around
// the other keys, so it reaches CEGUI as the shortcut it was.
void injectKeys(CEGUI::GUIContext& gui) {
    std::array<KeyChange, lastKey + 1> changes{};
    for (int key = firstKey; key <= lastKey; ++key) {
        KeyChange& change = changes[static_cast<std::size_t>(key)];
        change.down = olt::Input_IsKeyDown(key);
        change.up = olt::Input_IsKeyUp(key);
        change.repeats = olt::Input_GetKeyRepeats(key);
    }
    const auto each = [&](bool modifiers, auto inject) {
        for (int key = firstKey; key <= lastKey; ++key)
            if (isModifier(key) == modifiers) inject(key, changes[static_cast<std::size_t>(key)]);
    };
    const auto press = [&](int key, const KeyChange& change) {
        if (change.down) pressKey(gui, key);
        for (int i = 0; i < change.repeats; ++i) pressKey(gui, key);
    };
    const auto release = [&](int key, const KeyChange& change) {
        if (change.up) gui.injectKeyUp(ceguiKey(key));
    };
    each(true, press);
    each(false, press);
    each(false, release);
    each(true, release);
}

// Every character typed this frame, in order: a fast typist or an input
// method can deliver several in one frame. Ill-formed bytes are skipped.
void injectText(CEGUI::GUIContext& gui) {
    const char* text = olt::Input_GetChar();
    if (!text || text[0] == '\0') return;
    text = olt::Input_GetChar();
    char32_t codePoint = 0;
    while (const std::size_t length = decodeUtf8(text, codePoint)) {
        if (codePoint != 0) gui.injectChar(static_cast<CEGUI::String::value_type>(codePoint));
        text += length;
    }
}

// A window's edge in whole pixels. A layout can put a window anywhere, even
// beyond what an int holds.
int pixel(float edge) {
    constexpr float limit = 1e6f;
    return static_cast<int>(edge > -limit ? (edge < limit ? edge : limit) : -limit);
}

// An input method opens its candidates beside the edit box being typed in.
void followTextInput(CEGUI::GUIContext& gui) {
    CEGUI::Window* root = gui.getRootWindow();
    CEGUI::Window* active = root ? root->getActiveChild() : nullptr;
    if (!dynamic_cast<CEGUI::Editbox*>(active) && !dynamic_cast<CEGUI::MultiLineEditbox*>(active))
        return;
    const CEGUI::Rectf box = active->getUnclippedOuterRect().get();
    const int left = pixel(box.left()), top = pixel(box.top());
    olt::Input_SetTextInputRect(left, top, pixel(box.right()) - left, pixel(box.bottom()) - top);
}

void pump() {
    CEGUI::System& system = CEGUI::System::getSingleton();
    CEGUI::GUIContext& gui = system.getDefaultGUIContext();

    followDisplaySize(system);

    const float elapsed = olt::Timer_GetDelta();
    system.injectTimePulse(elapsed);  // animations
    gui.injectTimePulse(elapsed);     // window updates, tooltips, the caret

    injectPointer(gui);
    injectKeys(gui);
    injectText(gui);

    system.renderAllGUIContexts();
    followTextInput(gui);
}

}  // namespace

bool frameFunction() {
    if (!olt::Graph_BeginScene(nullptr)) return false;
    olt::Graph_Clear(0xFF000000u);
    try {
        pump();
    } catch (...) {
        // An exception must not unwind through the engine's loop; the entry
        // reports it after the loop has ended.
        pendingException = std::current_exception();
        olt::Graph_EndScene();
        return true;
    }
    olt::Graph_EndScene();
    return false;
}

std::exception_ptr takeFrameException() {
    std::exception_ptr taken = pendingException;
    pendingException = nullptr;
    return taken;
}
