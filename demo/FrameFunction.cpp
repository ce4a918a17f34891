// FrameFunction.cpp - the frame pump. The engine is polled afresh every
// frame; nothing is queued or translated beyond the wheel's scaling and the
// decoding of the typed text.
#include "FrameFunction.h"

#include "Utf8Decoder.h"
#include <orlith/olt.h>

#include <CEGUI/CEGUI.h>

namespace {

// The float nearest 1/120 (bits 0x3C088889): one wheel notch is 120 units.
// A multiplication, so 360 units give 3.0000002 rather than 3.
constexpr float wheelUnit = 0.008333334f;

constexpr int mouseButtons = 3;  // left, right, middle
constexpr int firstKey = 1;
constexpr int lastKey = 255;

std::exception_ptr pendingException;

void pump() {
    CEGUI::System& system = CEGUI::System::getSingleton();
    CEGUI::GUIContext& gui = system.getDefaultGUIContext();

    const float elapsed = olt::Timer_GetDelta();
    system.injectTimePulse(elapsed);  // animations
    gui.injectTimePulse(elapsed);     // window updates, tooltips, the caret

    // The engine is asked for y before x.
    const float y = olt::Input_GetMousePosY();
    const float x = olt::Input_GetMousePosX();
    gui.injectMousePosition(x, y);

    if (olt::Input_GetMouseWheel() != 0)
        gui.injectMouseWheelChange(static_cast<float>(olt::Input_GetMouseWheel()) * wheelUnit);

    for (int button = 0; button < mouseButtons; ++button) {
        const auto cegui = static_cast<CEGUI::MouseButton>(button);
        if (olt::Input_IsMouseDown(button)) gui.injectMouseButtonDown(cegui);
        if (olt::Input_IsMouseUp(button)) gui.injectMouseButtonUp(cegui);
    }

    // The engine's key codes are CEGUI scan codes already.
    for (int key = firstKey; key <= lastKey; ++key) {
        const auto scan = static_cast<CEGUI::Key::Scan>(key);
        if (olt::Input_IsKeyDown(key)) gui.injectKeyDown(scan);
        if (olt::Input_IsKeyUp(key)) gui.injectKeyUp(scan);
    }

    // Every character typed this frame, in order: a fast typist or an input
    // method can deliver several in one frame. Ill-formed bytes are skipped.
    const char* text = olt::Input_GetChar();
    if (text && text[0] != '\0') {
        text = olt::Input_GetChar();
        char32_t codePoint = 0;
        while (const std::size_t length = decodeUtf8(text, codePoint)) {
            if (codePoint != 0) gui.injectChar(static_cast<CEGUI::String::value_type>(codePoint));
            text += length;
        }
    }

    system.renderAllGUIContexts();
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
