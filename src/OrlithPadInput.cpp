// OrlithPadInput.cpp - controller events to focus moves and widget actions.
#include "OrlithPadInput.h"

#include <orlith/olt.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>

namespace CEGUI {

namespace {

using Navigator = OrlithFocusNavigator;

// A stick points once past this much of its travel (after the engine's
// dead zone), and stops pointing back under the lower mark, so a stick
// held near the edge does not flicker between the two.
constexpr float kPointAt = 0.5f;
constexpr float kReleaseAt = 0.35f;
constexpr int kMostRepeatsAFrame = 10;

bool isTextBox(const Window* w) {
    return dynamic_cast<const Editbox*>(w) || dynamic_cast<const MultiLineEditbox*>(w);
}

// An edit box being typed in: entered with A, or clicked, or tabbed to.
bool entered(const Window* w) { return isTextBox(w) && w->isActive(); }

ComboDropList* openList(GUIContext& gui) {
    auto* list = dynamic_cast<ComboDropList*>(Navigator::keyboardTarget(gui));
    auto* combo = list ? dynamic_cast<Combobox*>(list->getParent()) : nullptr;
    return combo && combo->isDropDownListVisible() ? list : nullptr;
}

bool isDirection(int button) {
    return button == olt::OLT_PAD_DPAD_UP || button == olt::OLT_PAD_DPAD_DOWN ||
           button == olt::OLT_PAD_DPAD_LEFT || button == olt::OLT_PAD_DPAD_RIGHT;
}

OrlithFocusNavigator::Direction directionOf(int button) {
    switch (button) {
    case olt::OLT_PAD_DPAD_UP: return OrlithFocusNavigator::Direction::Up;
    case olt::OLT_PAD_DPAD_DOWN: return OrlithFocusNavigator::Direction::Down;
    case olt::OLT_PAD_DPAD_LEFT: return OrlithFocusNavigator::Direction::Left;
    default: return OrlithFocusNavigator::Direction::Right;
    }
}

int arrowKey(OrlithFocusNavigator::Direction d) {
    switch (d) {
    case OrlithFocusNavigator::Direction::Up: return olt::OLT_KEY_UP;
    case OrlithFocusNavigator::Direction::Down: return olt::OLT_KEY_DOWN;
    case OrlithFocusNavigator::Direction::Left: return olt::OLT_KEY_LEFT;
    default: return olt::OLT_KEY_RIGHT;
    }
}

bool isVertical(OrlithFocusNavigator::Direction d) {
    return d == OrlithFocusNavigator::Direction::Up || d == OrlithFocusNavigator::Direction::Down;
}

bool isForward(OrlithFocusNavigator::Direction d) {
    return d == OrlithFocusNavigator::Direction::Down || d == OrlithFocusNavigator::Direction::Right;
}

// The vertical scroll bar a widget shows, of any kind that has one.
Scrollbar* verticalScrollbar(Window& w) {
    Scrollbar* bar = nullptr;
    if (auto* list = dynamic_cast<Listbox*>(&w))
        bar = list->getVertScrollbar();
    else if (auto* table = dynamic_cast<MultiColumnList*>(&w))
        bar = table->getVertScrollbar();
    else if (auto* box = dynamic_cast<MultiLineEditbox*>(&w))
        bar = box->getVertScrollbar();
    else if (w.isChild("__auto_vscrollbar__"))  // a static text's, a scrollable pane's
        bar = dynamic_cast<Scrollbar*>(w.getChild("__auto_vscrollbar__"));
    return bar && bar->isEffectiveVisible() ? bar : nullptr;
}

// What the right stick scrolls: the focus, or else the first window with a
// scroll bar shown in the focus's window.
Scrollbar* scrolled(Window& scope, Window* focus) {
    if (focus)
        if (Scrollbar* bar = verticalScrollbar(*focus)) return bar;
    for (size_t i = 0; i < scope.getChildCount(); ++i) {
        Window* child = scope.getChildAtIdx(i);
        if (!child->isEffectiveVisible() || child->isAutoWindow() || dynamic_cast<FrameWindow*>(child))
            continue;
        if (Scrollbar* bar = verticalScrollbar(*child)) return bar;
        if (Scrollbar* bar = scrolled(*child, nullptr)) return bar;
    }
    return nullptr;
}

// Which way a scroll bar or slider runs: as its look says, or as it is drawn.
bool runsAcross(const Window& w, const char* verticalProperty) {
    if (w.isPropertyPresent(verticalProperty))
        return !PropertyHelper<bool>::fromString(w.getProperty(verticalProperty));
    return w.getPixelSize().d_width >= w.getPixelSize().d_height;
}

}  // namespace

OrlithPadInput::OrlithPadInput(std::function<bool(int key)> pressKey,
                               std::function<void(Window*)> focusMoved)
    : pressKey_(std::move(pressKey)), focusMoved_(std::move(focusMoved)) {}

bool OrlithPadInput::isButtonHeldByGame(int pad, int button) const {
    return pad >= 0 && pad < kPads && button >= 0 && button < kButtons &&
           buttons_[static_cast<size_t>(pad)][static_cast<size_t>(button)] == Owner::Game;
}

Window* OrlithPadInput::focus(GUIContext& gui) {
    Window* root = gui.getRootWindow();
    // The keyboard and the pointer move the focus too: navigation goes on
    // from where they left it.
    Window* target = Navigator::navigableAround(Navigator::keyboardTarget(gui), root);
    if (target && target->isEffectiveVisible() && !target->isEffectiveDisabled()) {
        focus_ = target;
        return focus_;
    }
    // An edit box navigated to but not entered is not active; a window
    // closed (or destroyed) under the focus takes it away.
    if (focus_ && (!WindowManager::getSingleton().isAlive(focus_) || !Navigator::isNavigable(*focus_)))
        focus_ = nullptr;
    if (focus_ && gui.getModalWindow() && !focus_->isAncestor(gui.getModalWindow())) focus_ = nullptr;
    return focus_;
}

void OrlithPadInput::setFocus(GUIContext& gui, Window* to) {
    Window* from = focus(gui);
    if (from && from != to && from->isActive()) from->deactivate();
    if (isTextBox(to)) {
        // Reached, not entered: its window comes forward, the box waits for A.
        Navigator::scopeOf(gui, to)->activate();
    } else {
        to->activate();
    }
    focus_ = to;
    if (focusMoved_) focusMoved_(to);
}

bool OrlithPadInput::keyTap(int key) { return pressKey_ && pressKey_(key); }

bool OrlithPadInput::handle(GUIContext& gui, const olt::oltEvent& e) {
    const bool known = e.pad >= 0 && e.pad < kPads;
    switch (e.type) {
    case olt::OLT_EVENT_PAD_BUTTON_DOWN: {
        if (!known || e.button < 0 || e.button >= kButtons) return false;
        const bool taken = press(gui, e.pad, e.button);
        buttons_[static_cast<size_t>(e.pad)][static_cast<size_t>(e.button)] =
            taken ? Owner::Gui : Owner::Game;
        if (taken && isDirection(e.button)) held_ = Held{true, e.pad, e.button, directionOf(e.button), 0, 0};
        return taken;
    }
    case olt::OLT_EVENT_PAD_BUTTON_UP: {
        if (!known || e.button < 0 || e.button >= kButtons) return false;
        Owner& owner = buttons_[static_cast<size_t>(e.pad)][static_cast<size_t>(e.button)];
        const bool taken = owner == Owner::Gui;
        owner = Owner::None;
        if (held_.active && held_.pad == e.pad && held_.button == e.button) held_.active = false;
        return taken;
    }
    case olt::OLT_EVENT_PAD_AXIS:
        if (!known) return false;
        if (e.axis == olt::OLT_PAD_LEFTX || e.axis == olt::OLT_PAD_LEFTY) return stickMoved(gui, e);
        if (e.axis == olt::OLT_PAD_RIGHTY) {
            const auto pad = static_cast<size_t>(e.pad);
            // Whoever the stick went to as it left its rest keeps it until it
            // is back.
            if (scrollOwner_[pad] == Owner::None && e.value != 0.0f) {
                Window* at = focus(gui);
                Window* scope = at ? Navigator::scopeOf(gui, at) : nullptr;
                scrollOwner_[pad] = scope && scrolled(*scope, at) ? Owner::Gui : Owner::Game;
            }
            const bool taken = scrollOwner_[pad] == Owner::Gui;
            scroll_[pad] = taken ? e.value : 0.0f;
            if (e.value == 0.0f) scrollOwner_[pad] = Owner::None;
            return taken;
        }
        return false;  // the right stick across, the triggers: the game's
    case olt::OLT_EVENT_PAD_REMOVED:
        if (known) {
            left_[static_cast<size_t>(e.pad)] = Stick{};
            scroll_[static_cast<size_t>(e.pad)] = 0;
            scrollOwner_[static_cast<size_t>(e.pad)] = Owner::None;
            buttons_[static_cast<size_t>(e.pad)].fill(Owner::None);
            if (held_.pad == e.pad) held_.active = false;
        }
        return false;
    default:
        return false;  // attached: the game's to know
    }
}

bool OrlithPadInput::stickMoved(GUIContext& gui, const olt::oltEvent& e) {
    Stick& stick = left_[static_cast<size_t>(e.pad)];
    (e.axis == olt::OLT_PAD_LEFTX ? stick.x : stick.y) = e.value;
    const float ax = std::fabs(stick.x), ay = std::fabs(stick.y);
    const float reach = std::max(ax, ay);
    const Direction now = ay > ax ? (stick.y < 0 ? Direction::Up : Direction::Down)
                                  : (stick.x < 0 ? Direction::Left : Direction::Right);
    const bool pointing = stick.pointing ? reach >= kReleaseAt : reach >= kPointAt;
    bool taken = stick.owner == Owner::Gui;
    if (pointing && (!stick.pointing || now != stick.direction) && stick.owner != Owner::Game) {
        // A new direction: one move now, then repeats while it stays.
        taken = navigate(gui, now, true);
        if (stick.owner == Owner::None) stick.owner = taken ? Owner::Gui : Owner::Game;
        if (taken) held_ = Held{true, e.pad, -1, now, 0, 0};
    } else if (stick.owner == Owner::None && reach > 0.0f && !pointing) {
        // A small move: the GUI's while it has a focus the stick could move.
        stick.owner = focus(gui) ? Owner::Gui : Owner::Game;
        taken = stick.owner == Owner::Gui;
    }
    if (!pointing && held_.active && held_.pad == e.pad && held_.button < 0) held_.active = false;
    stick.pointing = pointing;
    stick.direction = now;
    if (stick.x == 0.0f && stick.y == 0.0f) stick.owner = Owner::None;
    return taken;
}

void OrlithPadInput::pulse(GUIContext& gui, float elapsed) {
    if (!(elapsed > 0.0f)) return;
    if (held_.active) {
        held_.time += elapsed;
        int due = held_.time < kRepeatDelay
                      ? 0
                      : 1 + static_cast<int>((held_.time - kRepeatDelay) / kRepeatInterval);
        for (int n = 0; held_.active && held_.repeats < due && n < kMostRepeatsAFrame; ++n) {
            ++held_.repeats;
            navigate(gui, held_.direction, held_.button < 0);
        }
        held_.repeats = std::max(held_.repeats, due);  // a long frame does not owe more later
    }
    for (size_t pad = 0; pad < scroll_.size(); ++pad) {
        if (scroll_[pad] == 0.0f) continue;
        Window* at = focus(gui);
        Window* scope = at ? Navigator::scopeOf(gui, at) : nullptr;
        if (Scrollbar* bar = scope ? scrolled(*scope, at) : nullptr)
            bar->setScrollPosition(bar->getScrollPosition() + scroll_[pad] * kScrollSpeed * elapsed);
    }
}

bool OrlithPadInput::press(GUIContext& gui, int pad, int button) {
    (void)pad;
    if (isDirection(button)) return navigate(gui, directionOf(button), false);
    switch (button) {
    case olt::OLT_PAD_A: return accept(gui);
    case olt::OLT_PAD_B: return back(gui);
    case olt::OLT_PAD_LEFTSHOULDER: return turn(gui, false);
    case olt::OLT_PAD_RIGHTSHOULDER: return turn(gui, true);
    default: return false;  // Start, Back, X, Y, the sticks pressed: the game's
    }
}

bool OrlithPadInput::navigate(GUIContext& gui, Direction direction, bool fromStick) {
    if (openList(gui)) {
        // An open list keeps the focus until it is answered.
        if (isVertical(direction)) keyTap(arrowKey(direction));
        return true;
    }
    Window* at = focus(gui);
    if (!at) {
        // Nothing focused: the D-pad enters the menu, the stick is the game's.
        if (fromStick) return false;
        Window* scope = Navigator::scopeOf(gui, Navigator::keyboardTarget(gui));
        const std::vector<Window*> shown = Navigator::windows(gui);
        if (scope == gui.getRootWindow() && !gui.getModalWindow() && !shown.empty()) scope = shown.front();
        if (!scope) return false;
        const std::vector<Window*> widgets = Navigator::navigable(*scope);
        if (widgets.empty()) return false;
        setFocus(gui, widgets.front());
        return true;
    }
    if (moveAlong(gui, *at, direction)) return true;
    Window* scope = Navigator::scopeOf(gui, at);
    Window* next = Navigator::nearest(Navigator::navigable(*scope), *at, direction);
    if (!next) return false;  // nothing that way: the focus stays
    setFocus(gui, next);
    return true;
}

// What a direction does inside the focused widget, before it moves on.
bool OrlithPadInput::moveAlong(GUIContext& gui, Window& at, Direction direction) {
    (void)gui;
    if (entered(&at)) {
        if (dynamic_cast<MultiLineEditbox*>(&at) || !isVertical(direction)) {
            keyTap(arrowKey(direction));
            return true;
        }
        return false;  // up or down leave a one-line box
    }
    if (auto* bar = dynamic_cast<Scrollbar*>(&at)) {
        const bool horizontal = runsAcross(at, "VerticalScrollbar");
        if (horizontal == isVertical(direction)) return false;
        const float step = bar->getStepSize() > 0 ? bar->getStepSize() : 1.0f;
        bar->setScrollPosition(bar->getScrollPosition() + (isForward(direction) ? step : -step));
        return true;
    }
    if (auto* slider = dynamic_cast<Slider*>(&at)) {
        const bool horizontal = runsAcross(at, "VerticalSlider");
        if (horizontal == isVertical(direction)) return false;
        // A vertical slider's top is its largest value.
        const bool up = horizontal ? isForward(direction) : direction == Direction::Up;
        const float step = slider->getClickStep() > 0 ? slider->getClickStep() : 1.0f;
        slider->setCurrentValue(slider->getCurrentValue() + (up ? step : -step));
        return true;
    }
    if (!isVertical(direction)) return false;
    const bool down = direction == Direction::Down;
    if (auto* list = dynamic_cast<Listbox*>(&at)) {
        const ListboxItem* item = list->getFirstSelectedItem();
        const size_t count = list->getItemCount();
        const size_t index = item ? list->getItemIndex(item) : 0;
        if (count == 0 || (!item && !down) || (item && (down ? index + 1 >= count : index == 0)))
            return false;
        return keyTap(arrowKey(direction));
    }
    if (auto* table = dynamic_cast<MultiColumnList*>(&at)) {
        const ListboxItem* item = table->getFirstSelectedItem();
        const uint rows = table->getRowCount();
        const uint row = item ? table->getItemGridReference(item).row : 0;
        if (rows == 0 || table->getColumnCount() == 0 || (!item && !down) ||
            (item && (down ? row + 1 >= rows : row == 0)))
            return false;
        return keyTap(arrowKey(direction));
    }
    return false;
}

bool OrlithPadInput::accept(GUIContext& gui) {
    if (openList(gui)) {
        keyTap(olt::OLT_KEY_RETURN);
        return true;
    }
    Window* at = focus(gui);
    if (!at) return false;
    if (isTextBox(at)) {
        if (!entered(at)) {
            at->activate();
            if (auto* box = dynamic_cast<Editbox*>(at)) box->setCaretIndex(box->getText().length());
            return true;
        }
        return keyTap(olt::OLT_KEY_RETURN);
    }
    if (auto* combo = dynamic_cast<Combobox*>(at)) {
        combo->activate();
        combo->showDropList();
        return true;
    }
    if (dynamic_cast<ButtonBase*>(at)) {
        if (!at->isActive()) at->activate();
        return keyTap(olt::OLT_KEY_RETURN);
    }
    return false;  // lists and scroll bars have nothing to press
}

bool OrlithPadInput::back(GUIContext& gui) {
    if (openList(gui)) {
        keyTap(olt::OLT_KEY_ESCAPE);
        return true;
    }
    Window* at = focus(gui);
    if (!at || !entered(at)) return false;
    at->deactivate();
    Navigator::scopeOf(gui, at)->activate();
    focus_ = at;
    if (focusMoved_) focusMoved_(at);
    return true;
}

bool OrlithPadInput::turn(GUIContext& gui, bool forward) {
    if (openList(gui)) return true;
    Window* at = focus(gui);
    for (Window* w = at; w; w = w->getParent()) {
        auto* tabs = dynamic_cast<TabControl*>(w);
        if (!tabs) continue;
        // Past the last page (or before the first) the shoulder goes on to
        // the next window, so a tab control is never a trap.
        const size_t index = tabs->getSelectedTabIndex();
        if (forward ? index + 1 >= tabs->getTabCount() : index == 0) break;
        const size_t next = forward ? index + 1 : index - 1;
        tabs->setSelectedTabAtIndex(next);
        const std::vector<Window*> widgets = Navigator::navigable(*tabs->getTabContentsAtIndex(next));
        if (!widgets.empty()) {
            setFocus(gui, widgets.front());
        } else {
            if (at->isActive()) at->deactivate();
            tabs->activate();
            focus_ = nullptr;
        }
        return true;
    }
    if (gui.getModalWindow()) return false;  // a modal window is the only one
    const std::vector<Window*> shown = Navigator::windows(gui);
    if (shown.empty()) return false;
    Window* scope = at ? Navigator::scopeOf(gui, at) : nullptr;
    const auto here = std::find(shown.begin(), shown.end(), scope);
    size_t next = 0;
    if (here != shown.end()) {
        if (shown.size() == 1) return false;
        const size_t i = static_cast<size_t>(here - shown.begin());
        next = (i + (forward ? 1 : shown.size() - 1)) % shown.size();
    } else if (!forward) {
        next = shown.size() - 1;
    }
    const std::vector<Window*> widgets = Navigator::navigable(*shown[next]);
    if (widgets.empty()) {
        if (at && at->isActive()) at->deactivate();
        shown[next]->activate();
        focus_ = nullptr;
    } else {
        setFocus(gui, widgets.front());
    }
    return true;
}

}  // namespace CEGUI
