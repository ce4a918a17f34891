// OrlithPadInput.h - a game controller driving CEGUI windows as a console
// menu is driven: the focus moved by direction, A to act, B to go back, the
// shoulders between tabs and windows, the right stick to scroll; and the
// account of what it left to the game.
//
// Implemented:
//  [x] The D-pad and the left stick move the focus to the nearest widget in
//      their direction in the window of the focus (OrlithFocusNavigator),
//      again and again while held (after 0.4 s, ten times a second); with
//      nothing focused the D-pad focuses the active window's first widget.
//      Along a scroll bar or slider they move it; in a list or table up and
//      down move the selection until its end; in an open combo box list they
//      move its choice; in an edit box being typed in, the caret.
//  [x] A presses a button, toggles a check box, chooses a radio button,
//      opens a combo box or takes the choice of its open list, enters an
//      edit box (Return once it is entered). B closes an open list, leaves
//      an edit box (the focus stays on it); otherwise it is the game's.
//  [x] The shoulders turn the pages of the tab control around the focus;
//      past its last page (or before its first), or outside one, they move
//      to the next or previous window shown.
//  [x] The right stick scrolls the focus, or the first scrolled list or
//      text of its window, at up to 800 pixels a second.
//  [x] What the GUI does not take is the game's: a press it leaves belongs
//      to the game until its release, a stick moved while nothing could use
//      it until it is back at rest.
// Not implemented:
//  [ ] Typing without a keyboard: there is no on-screen keyboard.
//  [ ] Horizontal scrolling with the right stick.
#ifndef CEGUI_ORLITH_PAD_INPUT_H
#define CEGUI_ORLITH_PAD_INPUT_H

#include "OrlithFocusNavigator.h"

#include <array>
#include <functional>

namespace olt {
struct oltEvent;
}

namespace CEGUI {

class GUIContext;
class Window;

class OrlithPadInput {
public:
    // `pressKey` presses a key in the GUI as the keyboard would (true when
    // the GUI took it); `focusMoved` hears every move of the focus that
    // navigation makes.
    OrlithPadInput(std::function<bool(int key)> pressKey, std::function<void(Window*)> focusMoved);

    // One controller event; true when the GUI took it.
    bool handle(GUIContext& gui, const olt::oltEvent& event);
    // The frame's time: held directions repeat, the right stick scrolls.
    void pulse(GUIContext& gui, float elapsed);
    // Pressed while the GUI left it, and not released since.
    bool isButtonHeldByGame(int pad, int button) const;
    // The widget navigation has the focus on; null when none.
    Window* focus(GUIContext& gui);

    static constexpr float kRepeatDelay = 0.4f;     // seconds before a held direction repeats
    static constexpr float kRepeatInterval = 0.1f;  // and between its repeats
    static constexpr float kScrollSpeed = 800.0f;   // pixels a second, stick fully over

private:
    using Direction = OrlithFocusNavigator::Direction;
    static constexpr int kPads = 8;
    static constexpr int kButtons = 21;
    enum class Owner : unsigned char { None, Gui, Game };

    bool press(GUIContext& gui, int pad, int button);
    bool navigate(GUIContext& gui, Direction direction, bool fromStick);
    bool accept(GUIContext& gui);
    bool back(GUIContext& gui);
    bool turn(GUIContext& gui, bool forward);
    bool moveAlong(GUIContext& gui, Window& focus, Direction direction);
    void setFocus(GUIContext& gui, Window* focus);
    bool stickMoved(GUIContext& gui, const olt::oltEvent& event);
    bool keyTap(int key);

    std::function<bool(int)> pressKey_;
    std::function<void(Window*)> focusMoved_;
    Window* focus_ = nullptr;  // checked as alive before every use
    std::array<std::array<Owner, kButtons>, kPads> buttons_{};
    struct Stick {
        float x = 0, y = 0;
        bool pointing = false;  // past the threshold in `direction`
        Direction direction = Direction::Up;
        Owner owner = Owner::None;
    };
    std::array<Stick, kPads> left_{};
    std::array<float, kPads> scroll_{};  // the right stick's y
    std::array<Owner, kPads> scrollOwner_{};
    // The direction held last, which repeats.
    struct Held {
        bool active = false;
        int pad = 0;
        int button = -1;  // -1: the left stick
        Direction direction = Direction::Up;
        float time = 0;
        int repeats = 0;
    } held_;
};

}  // namespace CEGUI

#endif
