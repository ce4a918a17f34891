// OrlithInput.h - forwards one frame of the Orlith engine's input into a
// CEGUI GUIContext, event by event in the order the player made it, and
// tells the game what the GUI left.
//
// Implemented:
//  [x] The time pulse (the System's animations and the context's windows)
//      and a new window size, first in the frame.
//  [x] Every event of the frame in its order: the pointer's position before
//      each button and wheel event, keys with their auto-repeats, typed text
//      as strict UTF-8, the pointer leaving and entering (CEGUI's pointer is
//      drawn only while the system's is over the window: hidden until it has
//      entered, and while a drag takes it beyond the window's edges), the
//      releases that focus loss makes.
//  [x] Ctrl+C, X, V (also Ctrl+Insert, Shift+Delete, Shift+Insert) as
//      CEGUI's copy, cut and paste. A paste into an edit box is held to what
//      typing is held to: cut to the box's maximum length (as desktop
//      fields with a limit cut it; a full box takes nothing), refused whole
//      when the result breaks the box's validation string, without the
//      characters the box's font cannot draw; in a single-line box it
//      becomes one line (line breaks and tabs become spaces, line breaks at
//      the end and other control characters go). It costs what the box can
//      take: the clipboard is read once, only until the box is full, and
//      never past its first MiB of UTF-8 (the rest is not pasted).
//  [x] What players expect of a text field that CEGUI 0.8's edit boxes do not
//      do: Ctrl+A selects all; Ctrl+BackSpace and Ctrl+Delete delete a word;
//      Escape leaves the edit box; a middle click pastes the primary selection
//      and a selection made becomes it (X11); a click on the root window's
//      empty area takes the focus away.
//  [x] Tab and Shift+Tab move the focus between the edit boxes and buttons of
//      the active frame window in layout order (Return or Space presses a
//      focused button), and the focus shows (focusIndicator()) until the
//      next mouse button press; Up, Down, Home and End move the selection in lists
//      and in an open combo box list, Return takes its choice and Escape
//      closes it.
//  [x] The input method's candidates beside the caret of the edit box being
//      typed in.
//  [x] Game controllers as a console menu is driven (OrlithPadInput): the
//      D-pad and left stick move the focus to the nearest widget that way,
//      A presses, B goes back, the shoulders turn tabs or windows, the
//      right stick scrolls.
//  [x] What the GUI did not take, event by event, and which keys and
//      controller buttons the game holds, so a game moves only with the
//      keys, clicks and buttons the GUI left.
// Not implemented:
//  [ ] An input method's uncommitted text shown in the edit box: CEGUI 0.8
//      has no way to show it; only committed text arrives.
//  [ ] Double and triple clicks are CEGUI's own: it times them on its clock.
//  [ ] More than one GUIContext per frame pulse: each bridge pulses the
//      System's animations too.
#ifndef CEGUI_ORLITH_INPUT_H
#define CEGUI_ORLITH_INPUT_H

#include "OrlithFocusIndicator.h"

#include <CEGUI/Event.h>
#include <CEGUI/String.h>

#include <array>
#include <memory>
#include <vector>

namespace olt {
struct oltEvent;
}

namespace CEGUI {

class GUIContext;
class OrlithPadInput;
class Window;

class OrlithInput {
public:
    // Forwards into the System's default context, looked up every frame.
    OrlithInput();
    // Forwards into this context, which must outlive the bridge's use.
    explicit OrlithInput(GUIContext& context);
    ~OrlithInput();
    OrlithInput(const OrlithInput&) = delete;
    OrlithInput& operator=(const OrlithInput&) = delete;

    // One frame of input, with Timer_GetDelta() as its time pulse. Call it
    // once a frame, before System::renderAllGUIContexts. What CEGUI's
    // handlers throw passes through.
    void injectFrame();
    void injectFrame(float elapsed);

    // The frame's events that the GUI did not take, in order; valid until
    // the engine's next frame. A key or button press the GUI did not take
    // belongs to the game until its release, which is left to the game too,
    // whatever the GUI then says: a key's repeats, the text they type and
    // its release never reach CEGUI, whatever got the focus meanwhile (the
    // release of a modifier or a button does, as CEGUI counts them among its
    // held modifiers; it is still left to the game). A press
    // the GUI took stays the GUI's likewise. Window events (focus, size, the
    // pointer leaving) are always left.
    const std::vector<const olt::oltEvent*>& unhandledEvents() const { return unhandled_; }
    // Whether the game holds this key (an OLT_KEY code): pressed while the
    // GUI left it, and not released since.
    bool isKeyHeldByGame(int key) const;
    // The same for a controller's button (an OLT_PAD_BUTTON of controller
    // `pad`): Start, say, or a direction that had nowhere to go.
    bool isPadButtonHeldByGame(int pad, int button) const;
    // The widget a controller's A acts on: the one navigation, Tab or a
    // click last focused (an edit box reached but not yet entered too);
    // null when none.
    Window* navigationFocus();

    // The ring that shows where keyboard navigation put the focus: its
    // colour and thickness may be set (OrlithFocusIndicator.h).
    OrlithFocusIndicator& focusIndicator() { return focus_; }

private:
    // Keyboard or controller navigation moved the focus here: it shows.
    void showFocus(Window* focused);
    // The pointer is in use: the focus shows no more.
    void hideFocus();

    explicit OrlithInput(GUIContext* context);
    GUIContext& context() const;
    void forward(const olt::oltEvent& event, const olt::oltEvent* next);
    bool pressKey(int key, int mod = 0);
    bool heldNow(int key) const;
    bool comboHeld(int mod) const;
    void keepFocus(Window& box);
    void restoreFocus();
    bool pressButton(const olt::oltEvent& event);
    bool typeText(const char* text);
    bool pointerOverGui() const;
    void showPointer(bool always);
    void followCaret();
    void shareSelection();

    GUIContext* context_ = nullptr;  // null: the System's default
    bool pointerKnown_ = false;    // the first frame has placed CEGUI's pointer
    bool pointerInside_ = false;   // the system's pointer is over the window
    bool pointerBeyond_ = false;   // dragged beyond the window's edges
    bool pointerShown_ = false;    // what CEGUI's pointer was last set to
    std::array<bool, 256> guiKeys_{};   // presses the GUI took
    std::array<bool, 256> gameKeys_{};  // presses it left
    std::array<bool, 3> guiButtons_{};
    std::array<bool, 3> gameButtons_{};
    bool textIsGames_ = false;  // the last event was a press or repeat the game holds
    std::vector<const olt::oltEvent*> events_;  // the frame's, in order
    std::vector<const olt::oltEvent*> unhandled_;
    String sharedSelection_;  // what was last made the primary selection
    OrlithFocusIndicator focus_;
    // The edit box a click on its frame window's title bar or frame took
    // the keyboard from: it gets it back once no window holds the pointer.
    struct KeptFocus {
        Window* box = nullptr;
        size_t caret = 0, selectionStart = 0, selectionEnd = 0;
        Event::Connection gone;  // its EventDestructionStarted
    } kept_;
    std::unique_ptr<OrlithPadInput> pad_;
};

}  // namespace CEGUI

#endif
