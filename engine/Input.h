// Input.h - one frame's input: pointer position and whether it is over the
// window, wheel, button and key edges, key repeats, typed text, game
// controllers' buttons and axes, and the same as a list of events in the
// order they happened; fed by SDL events (controllers through Pads) and by a
// scripted replay.
#ifndef ORLITH_INPUT_H
#define ORLITH_INPUT_H

#include "olt.h"

#include <SDL_events.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace olt {

class Input {
public:
    static constexpr int kButtons = 3;
    static constexpr int kKeys = 256;
    static constexpr int kPads = 8;
    static constexpr int kPadButtons = OLT_PAD_BUTTONS;
    static constexpr int kPadAxes = OLT_PAD_AXES;
    static constexpr int kDefaultDeadZone = 250;  // thousandths of an axis's travel

    // Forgets the previous frame's edges, repeats, wheel, text and events;
    // the pointer, and what is held, stay.
    void beginFrame();
    void handle(const SDL_Event& event);

    void moveTo(float x, float y);
    void press(int button, bool down);
    // `mod`: the OLT_MOD flags the system reports; -1 takes them from the
    // modifier keys held (scripted keys).
    void key(int code, bool down, int mod = -1);
    // Auto-repeats of a held key, `count` of them in a row.
    void repeat(int code, int count = 1, int mod = -1);
    void wheel(int units);
    void type(const char* text);
    void compose(const char* text, int start, int length);
    // Releases every held key and button, controllers' too, and centres
    // the controllers' axes, as the window no longer hears their real
    // releases.
    void loseFocus();
    void gainFocus();
    void pointerInside(bool inside);
    // Where the pointer starts, before the system has said anything: no
    // event, no edge.
    void startInside(bool inside);
    void resized(int width, int height);
    void minimised(bool minimised);

    // Controllers by their number 0 .. kPads - 1. Calls for a number out of
    // range, or for a controller not attached, change nothing.
    void padAttached(int pad, const std::string& name);
    // Releases what the controller holds and centres its axes first.
    void padRemoved(int pad);
    void padButton(int pad, int button, bool down);
    // Where the axis is, -1 to 1 before the dead zone.
    void padAxis(int pad, int axis, float position);
    // Thousandths of the travel, 0 to 900; other values are ignored.
    void setDeadZone(int thousandths);
    int deadZone() const { return deadZone_; }

    float mouseX() const { return mouseX_; }
    float mouseY() const { return mouseY_; }
    bool inside() const { return inside_; }
    // The pointer is out of the window, kept inside by a held button.
    bool outsideWhileHeld() const { return leaveHeld_; }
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
    int padCount() const;
    // The lowest number free for a controller attaching; -1 when all are taken.
    int freePad() const;
    bool padAttached(int pad) const { return inRange(pad, kPads) && pads_[index(pad)].attached; }
    const char* padName(int pad) const {
        return padAttached(pad) ? pads_[index(pad)].name.c_str() : "";
    }
    bool padButtonDown(int pad, int button) const { return padFlag(pad, button, &Pad::down); }
    bool padButtonUp(int pad, int button) const { return padFlag(pad, button, &Pad::up); }
    bool padButtonHeld(int pad, int button) const { return padFlag(pad, button, &Pad::held); }
    float padAxis(int pad, int axis) const {
        return padAttached(pad) && inRange(axis, kPadAxes) ? pads_[index(pad)].axis[index(axis)]
                                                            : 0.0f;
    }
    // The frame's events in order; their texts are valid until beginFrame.
    const std::vector<oltEvent>& events();

private:
    static bool inRange(int i, int n) { return i >= 0 && i < n; }
    static bool isKey(int code) { return code > 0 && code < kKeys; }  // 0 is "no key"
    static std::size_t index(int i) { return static_cast<std::size_t>(i); }
    struct Pad {
        bool attached = false;
        std::string name;
        std::array<bool, kPadButtons> down{};
        std::array<bool, kPadButtons> up{};
        std::array<bool, kPadButtons> held{};
        std::array<float, kPadAxes> position{};  // before the dead zone
        std::array<float, kPadAxes> axis{};      // after it
    };
    bool padFlag(int pad, int button, std::array<bool, kPadButtons> Pad::*flags) const {
        return padAttached(pad) && inRange(button, kPadButtons) && (pads_[index(pad)].*flags)[index(button)];
    }
    // The axis's reading from its position, and an event when it changed.
    void placeAxis(int pad, int axis);
    // Its buttons released, its axes centred.
    void releasePad(int pad);
    bool anyButtonHeld() const;
    int heldModifiers() const;
    oltEvent& add(OLT_EVENT type);
    void addText(OLT_EVENT type, const char* text);

    float mouseX_ = 0.0f;
    float mouseY_ = 0.0f;
    bool inside_ = false;
    bool insideAtStart_ = false;
    // The pointer went out while a button was held: it leaves when the last
    // button is released, unless it came back first.
    bool leaveHeld_ = false;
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
    std::array<Pad, kPads> pads_{};
    int deadZone_ = kDefaultDeadZone;
    std::vector<oltEvent> events_;
    // The events' texts, each followed by a zero; an event's text pointer is
    // set from its offset once the frame's events are all in, since the
    // buffer moves as it grows.
    std::string eventTexts_;
    std::vector<std::size_t> textAt_;
    bool textsPlaced_ = true;
};

}  // namespace olt

#endif
