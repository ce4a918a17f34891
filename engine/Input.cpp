// Input.cpp - SDL events to the engine's per-frame input and its ordered
// list of events.
#include "Input.h"

#include "KeyTable.h"

#include <SDL_mouse.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace olt {

namespace {

// Marks an event that carries no text of its own. Zero could not serve, since it is the offset of
// the frame's first text.
constexpr std::size_t kNoText = SIZE_MAX;

}  // namespace

// Clears what belongs to one frame: edges, totals, text and events. Held buttons and keys, the
// mouse position, controller positions, the wheel's remainder and a postponed leave carry over.
// Call it before the frame's input is fed in; text pointers handed out by events() end here.
void Input::beginFrame() {
    wheel_ = 0;
    buttonDown_.fill(false);
    buttonUp_.fill(false);
    keyDown_.fill(false);
    keyUp_.fill(false);
    repeats_.fill(0);
    text_.clear();
    for (Pad& pad : pads_) {
        pad.down.fill(false);
        pad.up.fill(false);
    }
    events_.clear();
    eventTexts_.clear();
    textAt_.clear();
    textsPlaced_ = true;
    insideAtStart_ = inside_;
}

namespace {

// SDL's modifier state as OLT_MOD flags. AltGr is the right Alt (SDL's
// KMOD_MODE where a layout reports it so).
int modifiersOf(Uint16 sdl) {
    int mod = 0;
    // The shift, control and GUI masks each cover the left and right key; Alt alone is kept apart
    // by side.
    if (sdl & KMOD_SHIFT) mod |= OLT_MOD_SHIFT;
    if (sdl & KMOD_CTRL) mod |= OLT_MOD_CTRL;
    if (sdl & KMOD_LALT) mod |= OLT_MOD_LALT;
    if (sdl & (KMOD_RALT | KMOD_MODE)) mod |= OLT_MOD_RALT;
    if (sdl & KMOD_GUI) mod |= OLT_MOD_GUI;
    return mod;
}

}  // namespace

void Input::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
        moveTo(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // The move comes first because add() stamps each event with the current mouse position, so
        // the press is reported where it happened.
        moveTo(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        int button = -1;
        if (event.button.button == SDL_BUTTON_LEFT) {
            button = 0;
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            button = 1;
        } else if (event.button.button == SDL_BUTTON_MIDDLE) {
            button = 2;
        }
        // Any further mouse button leaves -1 here: its position has been taken above, but it makes
        // no press and does not touch the capture.
        if (button >= 0) {
            press(button, down);
            // A drag that leaves the window goes on until the button is
            // released. SDL does the same on its own where it may; asking
            // covers a window the player has not given the keyboard.
            SDL_CaptureMouse(anyButtonHeld() ? SDL_TRUE : SDL_FALSE);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        float notches = event.wheel.preciseY;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            notches = -notches;
        }
        // Smooth wheels send fractions of a notch; carry what rounds away.
        const float units = notches * 120.0f + wheelRest_;
        // Truncation is towards zero, so both directions carry alike. Three turns of 0.004 notch
        // are 0.48 units each: the first two give 0 and leave 0.48, then 0.96; the third makes
        // 1.44, sends 1 and leaves 0.44.
        const float whole = std::trunc(units);
        wheelRest_ = units - whole;
        wheel(static_cast<int>(whole));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int code = KeyTable::codeOf(event.key.keysym.scancode);
        const int mod = modifiersOf(event.key.keysym.mod);
        // Repeats go their own way so that a key's down edge marks only the first press, not every
        // repeat while it is held.
        if (event.type == SDL_KEYDOWN && event.key.repeat != 0) {
            repeat(code, 1, mod);
        } else {
            key(code, event.type == SDL_KEYDOWN, mod);
        }
        break;
    }
    case SDL_TEXTINPUT:
        type(event.text.text);
        break;
    case SDL_TEXTEDITING:
        compose(event.edit.text, event.edit.start, event.edit.length);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            loseFocus();
            // The releases made by loseFocus() do not pass through the button case above, so the
            // capture is let go here.
            SDL_CaptureMouse(SDL_FALSE);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: gainFocus(); break;
        case SDL_WINDOWEVENT_ENTER: pointerInside(true); break;
        case SDL_WINDOWEVENT_LEAVE: pointerInside(false); break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised(true); break;
        case SDL_WINDOWEVENT_RESTORED: minimised(false); break;
        default: break;
        }
        break;
    default:
        break;
    }
}

// Keeps textAt_ in step with events_, one entry each, which events() relies on. The returned
// reference holds only until the next add, as the vector may move when it grows.
oltEvent& Input::add(OLT_EVENT type) {
    oltEvent event{};
    event.type = type;
    event.x = mouseX_;
    event.y = mouseY_;
    event.text = "";
    events_.push_back(event);
    textAt_.push_back(kNoText);
    return events_.back();
}

// Stores an offset instead of a pointer, because eventTexts_ may move as it grows. Each text keeps
// its own terminator: "ab" and then "c" get offsets 0 and 3.
void Input::addText(OLT_EVENT type, const char* text) {
    add(type);
    textAt_.back() = eventTexts_.size();
    eventTexts_ += text;
    eventTexts_ += '\0';
    textsPlaced_ = false;
}

// Turns offsets into pointers once the texts are in. If more text was added since the last call,
// every pointer is set again, as the buffer may have moved. The pointers therefore last only until
// further text or the next frame; events without text keep the empty string.
const std::vector<oltEvent>& Input::events() {
    if (!textsPlaced_) {
        for (std::size_t i = 0; i < events_.size(); ++i) {
            if (textAt_[i] != kNoText) {
                events_[i].text = eventTexts_.c_str() + textAt_[i];
            }
        }
        textsPlaced_ = true;
    }
    return events_;
}

void Input::moveTo(float x, float y) {
    if (x == mouseX_ && y == mouseY_) {
        return;
    }
    mouseX_ = x;
    mouseY_ = y;
    add(OLT_EVENT_MOUSE_MOVE);
}

bool Input::anyButtonHeld() const {
    for (const bool held : buttonHeld_) {
        if (held) {
            return true;
        }
    }
    return false;
}

// Both edges can be set in one frame, when a button goes down and up between two calls of
// beginFrame(); buttonHeld_ then tells the final state.
void Input::press(int button, bool down) {
    if (!inRange(button, kButtons)) {
        return;
    }
    const auto i = static_cast<std::size_t>(button);
    (down ? buttonDown_ : buttonUp_)[i] = true;
    buttonHeld_[i] = down;
    add(down ? OLT_EVENT_BUTTON_DOWN : OLT_EVENT_BUTTON_UP).button = button;
    // Delivers the leave that pointerInside() put off during a drag. It needs buttonHeld_ already
    // updated, and comes after the button's up event, so listeners see the drag end before the
    // pointer goes.
    if (!down && leaveHeld_ && !anyButtonHeld()) {
        leaveHeld_ = false;
        pointerInside(false);
    }
}

void Input::key(int code, bool down, int mod) {
    if (isKey(code)) {
        const auto i = static_cast<std::size_t>(code);
        (down ? keyDown_ : keyUp_)[i] = true;
        // Updated before heldModifiers() is asked, so pressing Shift reports Shift in its own
        // event, and releasing the last Shift no longer does.
        keyHeld_[i] = down;
        oltEvent& event = add(down ? OLT_EVENT_KEY_DOWN : OLT_EVENT_KEY_UP);
        event.key = code;
        // A negative mod means the caller knows no modifier state, and it is worked out from the
        // held keys.
        event.mod = mod >= 0 ? mod : heldModifiers();
    }
}

void Input::repeat(int code, int count, int mod) {
    if (isKey(code) && count > 0) {
        int& total = repeats_[static_cast<std::size_t>(code)];
        // Compares before adding, since a signed sum past INT_MAX is undefined. With a total of
        // INT_MAX - 1 and a count of 3 the total stays at INT_MAX, while the event still reports
        // 3.
        total = total < INT_MAX - count ? total + count : INT_MAX;
        oltEvent& event = add(OLT_EVENT_KEY_REPEAT);
        event.key = code;
        event.repeats = count;
        event.mod = mod >= 0 ? mod : heldModifiers();
    }
}

int Input::heldModifiers() const {
    const auto held = [this](int code) { return keyHeld_[static_cast<std::size_t>(code)]; };
    int mod = 0;
    if (held(OLT_KEY_LSHIFT) || held(OLT_KEY_RSHIFT)) mod |= OLT_MOD_SHIFT;
    if (held(OLT_KEY_LCTRL) || held(OLT_KEY_RCTRL)) mod |= OLT_MOD_CTRL;
    if (held(OLT_KEY_LALT)) mod |= OLT_MOD_LALT;
    if (held(OLT_KEY_RALT)) mod |= OLT_MOD_RALT;
    if (held(OLT_KEY_LGUI) || held(OLT_KEY_RGUI)) mod |= OLT_MOD_GUI;
    return mod;
}

void Input::wheel(int units) {
    // 20,000 scripted lines of 1000 notches pass any int: the total stops at
    // the limit, in the direction it was going.
    const long long total = static_cast<long long>(wheel_) + units;
    wheel_ = static_cast<int>(total > INT_MAX ? INT_MAX : total < INT_MIN ? INT_MIN : total);
    // Nothing is sent when a smooth wheel's turn was too small for a whole unit. The event carries
    // this turn alone, not the limited total.
    if (units != 0) {
        add(OLT_EVENT_WHEEL).wheel = units;
    }
}

void Input::type(const char* text) {
    if (text != nullptr && text[0] != '\0') {
        text_ += text;
        addText(OLT_EVENT_TEXT, text);
    }
}

// Unlike type(), an empty text still makes an event, so that a listener can clear the composition
// it was showing.
void Input::compose(const char* text, int start, int length) {
    addText(OLT_EVENT_COMPOSITION, text != nullptr ? text : "");
    events_.back().start = start;
    events_.back().length = length;
}

void Input::padAttached(int pad, const std::string& name) {
    if (!inRange(pad, kPads) || pads_[index(pad)].attached) {
        return;
    }
    Pad& p = pads_[index(pad)];
    // Starts from a fresh Pad, so that edges or positions left by an earlier controller in this
    // slot are not read as the new one's.
    p = Pad{};
    p.attached = true;
    p.name = name;
    add(OLT_EVENT_PAD_ATTACHED).pad = pad;
}

// Goes through padButton() and padAxis() so that each release leaves its edge and event. Both
// ignore a detached pad, so this must run while the pad is still attached.
void Input::releasePad(int pad) {
    Pad& p = pads_[index(pad)];
    for (int b = 0; b < kPadButtons; ++b) {
        if (p.held[index(b)]) {
            padButton(pad, b, false);
        }
    }
    for (int a = 0; a < kPadAxes; ++a) {
        padAxis(pad, a, 0.0f);
    }
}

void Input::padRemoved(int pad) {
    if (!padAttached(pad)) {
        return;
    }
    releasePad(pad);
    // The frame's edges stay readable after the controller went, as a key's
    // Up does; the rest of it is forgotten.
    Pad& p = pads_[index(pad)];
    p.attached = false;
    p.name.clear();
    add(OLT_EVENT_PAD_REMOVED).pad = pad;
}

void Input::padButton(int pad, int button, bool down) {
    if (!padAttached(pad) || !inRange(button, kPadButtons)) {
        return;
    }
    Pad& p = pads_[index(pad)];
    // A controller repeats nothing: a second press without a release (after
    // focus loss released it, say) is no new press.
    if (p.held[index(button)] == down) {
        return;
    }
    (down ? p.down : p.up)[index(button)] = true;
    p.held[index(button)] = down;
    oltEvent& event = add(down ? OLT_EVENT_PAD_BUTTON_DOWN : OLT_EVENT_PAD_BUTTON_UP);
    event.pad = pad;
    event.button = button;
}

void Input::padAxis(int pad, int axis, float position) {
    // A NaN must stop here: fmin(1, NaN) is 1, and the limiting below would turn it into a full
    // deflection.
    if (!padAttached(pad) || !inRange(axis, kPadAxes) || !std::isfinite(position)) {
        return;
    }
    // The raw position is kept apart from the reported axis value, so that setDeadZone() can work
    // the value out anew.
    pads_[index(pad)].position[index(axis)] = std::fmax(-1.0f, std::fmin(1.0f, position));
    placeAxis(pad, axis);
}

void Input::placeAxis(int pad, int axis) {
    Pad& p = pads_[index(pad)];
    const float position = p.position[index(axis)];
    const float zone = static_cast<float>(deadZone_) / 1000.0f;
    const float beyond = std::fabs(position) - zone;
    // Stretches what lies beyond the zone back to the full range, so there is no jump at its edge.
    // With a zone of 200, a position of -0.6 is 0.4 beyond, and 0.4 / 0.8 gives -0.5; a full 1.0
    // stays 1.0.
    const float value = beyond <= 0.0f ? 0.0f : std::copysign(beyond / (1.0f - zone), position);
    if (value == p.axis[index(axis)]) {
        return;
    }
    p.axis[index(axis)] = value;
    // A stick sends its moves hundreds of times a second: moves of one axis
    // in a row are one event, where it went.
    if (!events_.empty()) {
        oltEvent& last = events_.back();
        // Only the latest event may be rewritten: any other event in between starts a new one,
        // which keeps the list in true order.
        if (last.type == OLT_EVENT_PAD_AXIS && last.pad == pad && last.axis == axis) {
            last.value = value;
            return;
        }
    }
    oltEvent& event = add(OLT_EVENT_PAD_AXIS);
    event.pad = pad;
    event.axis = axis;
    event.value = value;
}

void Input::setDeadZone(int thousandths) {
    // Values out of range are ignored, not limited. The top of 900 keeps the divisor in
    // placeAxis() at 0.1 or more.
    if (thousandths < 0 || thousandths > 900 || thousandths == deadZone_) {
        return;
    }
    deadZone_ = thousandths;
    // Held sticks read by the new zone at once, with an event where that
    // changes them.
    for (int pad = 0; pad < kPads; ++pad) {
        if (pads_[index(pad)].attached) {
            for (int a = 0; a < kPadAxes; ++a) {
                placeAxis(pad, a);
            }
        }
    }
}

int Input::padCount() const {
    int count = 0;
    for (const Pad& p : pads_) {
        count += p.attached ? 1 : 0;
    }
    return count;
}

int Input::freePad() const {
    for (int pad = 0; pad < kPads; ++pad) {
        if (!pads_[index(pad)].attached) {
            return pad;
        }
    }
    return -1;
}

// Releases everything held, since the key and button releases may go to another window. The
// releases come before the focus event, and letting go of the last button also delivers a
// postponed leave.
void Input::loseFocus() {
    for (int b = 0; b < kButtons; ++b) {
        if (buttonHeld_[static_cast<std::size_t>(b)]) {
            press(b, false);
        }
    }
    for (int k = 1; k < kKeys; ++k) {
        if (keyHeld_[static_cast<std::size_t>(k)]) {
            key(k, false);
        }
    }
    for (int pad = 0; pad < kPads; ++pad) {
        if (pads_[index(pad)].attached) {
            releasePad(pad);
        }
    }
    add(OLT_EVENT_FOCUS_LOST);
}

void Input::gainFocus() {
    add(OLT_EVENT_FOCUS_GAINED);
}

void Input::pointerInside(bool inside) {
    // During a drag the pointer still counts as inside, and the leave waits for press(). If it
    // comes back before the release, the wait is cancelled below and, inside_ never having
    // changed, neither event is sent.
    if (!inside && anyButtonHeld()) {
        leaveHeld_ = true;
        return;
    }
    leaveHeld_ = false;
    if (inside == inside_) {
        return;
    }
    inside_ = inside;
    add(inside ? OLT_EVENT_MOUSE_ENTERED : OLT_EVENT_MOUSE_LEFT);
}

// Sets the starting state without an event, for the current frame as well.
void Input::startInside(bool inside) {
    inside_ = inside;
    insideAtStart_ = inside;
}

// handle() passes on no size change from SDL, so the size has to be reported by calling this.
void Input::resized(int width, int height) {
    oltEvent& event = add(OLT_EVENT_RESIZED);
    event.width = width;
    event.height = height;
}

void Input::minimised(bool minimised) {
    add(minimised ? OLT_EVENT_MINIMISED : OLT_EVENT_RESTORED);
}

}  // namespace olt
