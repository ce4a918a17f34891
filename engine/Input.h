// Input.h - one frame's input: pointer position, wheel, button and key
// edges, typed text; fed by SDL events and by a scripted replay.
#ifndef ORLITH_INPUT_H
#define ORLITH_INPUT_H

#include <SDL_events.h>

#include <array>
#include <string>

namespace olt {

class Input {
public:
    static constexpr int kButtons = 3;
    static constexpr int kKeys = 256;

    // Forgets the previous frame's edges, wheel and text; the pointer stays.
    void beginFrame();
    void handle(const SDL_Event& event);

    void moveTo(float x, float y);
    void press(int button, bool down);
    void key(int code, bool down);
    void wheel(int units);
    void type(const char* text);

    float mouseX() const { return mouseX_; }
    float mouseY() const { return mouseY_; }
    int wheelUnits() const { return wheel_; }
    bool buttonDown(int button) const { return inRange(button, kButtons) && buttonDown_[button]; }
    bool buttonUp(int button) const { return inRange(button, kButtons) && buttonUp_[button]; }
    bool keyDown(int code) const { return inRange(code, kKeys) && keyDown_[code]; }
    bool keyUp(int code) const { return inRange(code, kKeys) && keyUp_[code]; }
    const char* text() const { return text_.c_str(); }

private:
    static bool inRange(int i, int n) { return i >= 0 && i < n; }

    float mouseX_ = 0.0f;
    float mouseY_ = 0.0f;
    int wheel_ = 0;
    float wheelRest_ = 0.0f;  // fractions of a unit from smooth wheels
    std::array<bool, kButtons> buttonDown_{};
    std::array<bool, kButtons> buttonUp_{};
    std::array<bool, kKeys> keyDown_{};
    std::array<bool, kKeys> keyUp_{};
    std::string text_;
};

}  // namespace olt

#endif
