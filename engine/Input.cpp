// Input.cpp - SDL events to the engine's per-frame input.
#include "Input.h"

#include "KeyTable.h"

#include <cmath>

namespace olt {

void Input::beginFrame() {
    wheel_ = 0;
    buttonDown_.fill(false);
    buttonUp_.fill(false);
    keyDown_.fill(false);
    keyUp_.fill(false);
    text_.clear();
}

void Input::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
        moveTo(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        moveTo(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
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
        const float whole = std::trunc(units);
        wheelRest_ = units - whole;
        wheel(static_cast<int>(whole));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Auto-repeat is not a change of the key.
        if (event.key.repeat == 0) {
            key(KeyTable::codeOf(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
        }
        break;
    case SDL_TEXTINPUT:
        type(event.text.text);
        break;
    default:
        break;
    }
}

void Input::moveTo(float x, float y) {
    mouseX_ = x;
    mouseY_ = y;
}

void Input::press(int button, bool down) {
    if (inRange(button, kButtons)) {
        (down ? buttonDown_ : buttonUp_)[static_cast<std::size_t>(button)] = true;
    }
}

void Input::key(int code, bool down) {
    // Code 0 is "no key": unmapped keys are dropped.
    if (code > 0 && code < kKeys) {
        (down ? keyDown_ : keyUp_)[static_cast<std::size_t>(code)] = true;
    }
}

void Input::wheel(int units) {
    wheel_ += units;
}

void Input::type(const char* text) {
    text_ += text;
}

}  // namespace olt
