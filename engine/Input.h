// Input.h - one frame's input: pointer position and whether it is over the
// window, wheel, button and key edges, key repeats, typed text; fed by SDL
// events and by a scripted replay.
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

    // Forgets the previous frame's edges, repeats, wheel and text; the
    // pointer, and what is held, stay.
    void beginFrame();
    void handle(const SDL_Event& event);

    void moveTo(float x, float y);
    void press(int button, bool down);
    void key(int code, bool down);
    // One auto-repeat of a held key.
    void repeat(int code);
    void wheel(int units);
    void type(const char* text);
    // Releases every held key and button, as the window no longer hears
    // their real releases.
    void loseFocus();
    void pointerInside(bool inside);

    float mouseX() const { return mouseX_; }
    float mouseY() const { return mouseY_; }
    // Net changes over the frame: out and back in again is neither.
    bool pointerLeft() const { return insideAtStart_ && !inside_; }
    bool pointerEntered() const { return !insideAtStart_ && inside_; }
    int wheelUnits() const { return wheel_; }
    bool buttonDown(int button) const { return inRange(button, kButtons) && buttonDown_[button]; }
    bool buttonUp(int button) const { return inRange(button, kButtons) && buttonUp_[button]; }
    bool keyDown(int code) const { return inRange(code, kKeys) && keyDown_[code]; }
    bool keyUp(int code) const { return inRange(code, kKeys) && keyUp_[code]; }
    int keyRepeats(int code) const { return inRange(code, kKeys) ? repeats_[code] : 0; }
    const char* text() const { return text_.c_str(); }

private:
    static bool inRange(int i, int n) { return i >= 0 && i < n; }
    static bool isKey(int code) { return code > 0 && code < kKeys; }  // 0 is "no key"

    float mouseX_ = 0.0f;
    float mouseY_ = 0.0f;
    // A window that never hears of the pointer (offscreen) has it inside.
    bool inside_ = true;
    bool insideAtStart_ = true;
    int wheel_ = 0;
    float wheelRest_ = 0.0f;  // fractions of a unit from smooth wheels
    std::array<bool, kButtons> buttonDown_{};
    std::array<bool, kButtons> buttonUp_{};
    std::array<bool, kButtons> buttonHeld_{};
    std::array<bool, kKeys> keyDown_{};
    std::array<bool, kKeys> keyUp_{};
    std::array<bool, kKeys> keyHeld_{};
    std::array<int, kKeys> repeats_{};
    std::string text_;
};

}  // namespace olt

#endif
