// Input.cpp - SDL events to the engine's per-frame input.
#include "Input.h"

#include "KeyTable.h"

#include <climits>
#include <cmath>

namespace olt {

// Has to run before the frame's events are fed in, or it would wipe their edges. wheelRest_ is
// kept too, so slow scrolling adds up across frames.
void Input::beginFrame() {
    wheel_ = 0;
    buttonDown_.fill(false);
    buttonUp_.fill(false);
    keyDown_.fill(false);
    keyUp_.fill(false);
    repeats_.fill(0);
    text_.clear();
    // The starting point that pointerLeft and pointerEntered compare with inside_.
    insideAtStart_ = inside_;
}

void Input::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
        moveTo(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // The button event carries its own position, so a click lands in the right place even
        // without a motion event before it.
        moveTo(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // SDL counts left, middle, right; here it is 0 left, 1 right, 2 middle, as in the input
        // script. Other buttons are dropped.
        if (event.button.button == SDL_BUTTON_LEFT) {
            press(0, down);
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            press(1, down);
        } else if (event.button.button == SDL_BUTTON_MIDDLE) {
            press(2, down);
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
        // With no rest, 0.3125 notches make 37.5 units: 37 are passed on and 0.5 is kept, so the
        // next such event gives 38. Truncating toward zero treats both directions alike.
        const float whole = std::trunc(units);
        wheelRest_ = units - whole;
        wheel(static_cast<int>(whole));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int code = KeyTable::codeOf(event.key.keysym.scancode);
        // Auto-repeats are counted apart, so keyDown marks only real presses.
        if (event.type == SDL_KEYDOWN && event.key.repeat != 0) {
            repeat(code);
        } else {
            key(code, event.type == SDL_KEYDOWN);
        }
        break;
    }
    case SDL_TEXTINPUT:
        type(event.text.text);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: loseFocus(); break;
        case SDL_WINDOWEVENT_ENTER: pointerInside(true); break;
        case SDL_WINDOWEVENT_LEAVE: pointerInside(false); break;
        default: break;
        }
        break;
    default:
        break;
    }
}

void Input::moveTo(float x, float y) {
    mouseX_ = x;
    mouseY_ = y;
}

// Down and up within one frame set both edges and leave the button not held, so a quick click is
// not lost.
void Input::press(int button, bool down) {
    if (inRange(button, kButtons)) {
        const auto i = static_cast<std::size_t>(button);
        (down ? buttonDown_ : buttonUp_)[i] = true;
        buttonHeld_[i] = down;
    }
}

void Input::key(int code, bool down) {
    if (isKey(code)) {
        const auto i = static_cast<std::size_t>(code);
        (down ? keyDown_ : keyUp_)[i] = true;
        keyHeld_[i] = down;
    }
}

void Input::repeat(int code) {
    if (isKey(code)) {
        int& count = repeats_[static_cast<std::size_t>(code)];
        // Stops at INT_MAX, as signed overflow would be undefined.
        count += count < INT_MAX ? 1 : 0;
    }
}

void Input::wheel(int units) {
    wheel_ += units;
}

void Input::type(const char* text) {
    text_ += text;
}

// Goes through press and key rather than clearing the held flags, so the frame also shows an up
// edge for each release.
void Input::loseFocus() {
    for (int b = 0; b < kButtons; ++b) {
        if (buttonHeld_[static_cast<std::size_t>(b)]) {
            press(b, false);
        }
    }
    // Starts at 1 because key() never stores code 0.
    for (int k = 1; k < kKeys; ++k) {
        if (keyHeld_[static_cast<std::size_t>(k)]) {
            key(k, false);
        }
    }
}

void Input::pointerInside(bool inside) {
    inside_ = inside;
}

}  // namespace olt
