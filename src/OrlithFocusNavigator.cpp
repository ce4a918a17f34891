// OrlithFocusNavigator.cpp - the navigable widgets and the spatial choice.
#include "OrlithFocusNavigator.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace CEGUI {

// Works out where keyboard or controller focus can go, and picks the next widget by its place on
// the screen. The functions chain: keyboardTarget gives the window that has the keys, scopeOf the
// window that bounds the movement, navigable the widgets inside it, and nearest chooses among such
// a list by the rectangles areaOf returns. isNavigable is the test shared by collect and
// navigableAround; it goes by class, and a read-only text box fails it. Nothing is kept between
// calls, so returned pointers last only as long as their windows.
bool OrlithFocusNavigator::isNavigable(const Window& w) {
    if (w.isAutoWindow() || !w.isEffectiveVisible() || w.isEffectiveDisabled()) return false;
    if (auto* box = dynamic_cast<const Editbox*>(&w)) return !box->isReadOnly();
    if (auto* box = dynamic_cast<const MultiLineEditbox*>(&w)) return !box->isReadOnly();
    return dynamic_cast<const ButtonBase*>(&w) || dynamic_cast<const Combobox*>(&w) ||
           dynamic_cast<const Listbox*>(&w) || dynamic_cast<const MultiColumnList*>(&w) ||
           dynamic_cast<const Scrollbar*>(&w) || dynamic_cast<const Slider*>(&w);
}

namespace {

void collect(Window& w, std::vector<Window*>& out) {
    for (size_t i = 0; i < w.getChildCount(); ++i) {
        Window* child = w.getChildAtIdx(i);
        // Skips the whole subtree: effective visibility and disabling are inherited, so nothing
        // below could be navigable either.
        if (!child->isEffectiveVisible() || child->isEffectiveDisabled()) continue;
        if (OrlithFocusNavigator::isNavigable(*child)) {
            out.push_back(child);
            continue;  // a widget's insides are its own
        }
        // Of a tab control only the page shown is reached; the shoulder
        // buttons turn the pages.
        if (auto* tabs = dynamic_cast<TabControl*>(child)) {
            if (tabs->getTabCount() > 0)
                collect(*tabs->getTabContentsAtIndex(tabs->getSelectedTabIndex()), out);
            continue;
        }
        // Another window inside this one is navigated on its own.
        if (!child->isAutoWindow() && !dynamic_cast<FrameWindow*>(child)) collect(*child, out);
    }
}

// Stops at each frame window it finds, so nested ones are not listed. Unlike collect, it keeps
// disabled windows.
void collectWindows(Window& w, std::vector<Window*>& out) {
    for (size_t i = 0; i < w.getChildCount(); ++i) {
        Window* child = w.getChildAtIdx(i);
        if (!child->isEffectiveVisible()) continue;
        if (dynamic_cast<FrameWindow*>(child))
            out.push_back(child);
        else if (!child->isAutoWindow())
            collectWindows(*child, out);
    }
}

}  // namespace

std::vector<Window*> OrlithFocusNavigator::navigable(Window& scope) {
    std::vector<Window*> out;
    collect(scope, out);
    return out;
}

Window* OrlithFocusNavigator::navigableAround(Window* window, const Window* scope) {
    // The walk ends before testing `scope`, so the scope itself is never the answer; a null scope
    // lets it run up to the root.
    for (Window* w = window; w && w != scope; w = w->getParent()) {
        // A combo box's list is its child, shown over everything else.
        if (auto* list = dynamic_cast<ComboDropList*>(w))
            if (auto* combo = dynamic_cast<Combobox*>(list->getParent())) return combo;
        if (!w->isAutoWindow() && isNavigable(*w)) return w;
    }
    return nullptr;
}

Window* OrlithFocusNavigator::keyboardTarget(GUIContext& gui) {
    Window* root = gui.getRootWindow();
    if (!root || !root->isEffectiveVisible()) return nullptr;
    Window* modal = gui.getModalWindow();
    if (!modal) return root->getActiveChild();
    Window* target = modal->getActiveChild();
    // With nothing active inside the modal window, the modal window itself takes the keys.
    return target ? target : modal;
}

Window* OrlithFocusNavigator::scopeOf(GUIContext& gui, Window* window) {
    // Starts at `window` itself, and the innermost match wins: a frame window inside the modal one
    // is its own scope. A null `window` gives the root.
    for (Window* w = window; w; w = w->getParent())
        if (dynamic_cast<FrameWindow*>(w) || w == gui.getModalWindow()) return w;
    return gui.getRootWindow();
}

std::vector<Window*> OrlithFocusNavigator::windows(GUIContext& gui) {
    std::vector<Window*> out;
    if (Window* root = gui.getRootWindow()) collectWindows(*root, out);
    return out;
}

Rectf OrlithFocusNavigator::areaOf(const Window& w) {
    if (auto* combo = dynamic_cast<const Combobox*>(&w))
        return combo->getEditbox()->getUnclippedOuterRect().get();
    return w.getUnclippedOuterRect().get();
}

Window* OrlithFocusNavigator::nearest(const std::vector<Window*>& candidates, const Window& from,
                                      Direction direction) {
    const Rectf here = areaOf(from);
    const bool horizontal = direction == Direction::Left || direction == Direction::Right;
    const float sign = direction == Direction::Right || direction == Direction::Down ? 1.0f : -1.0f;
    // Along the direction, and across it.
    auto along = [&](float x, float y) { return (horizontal ? x : y) * sign; };
    const float hereCentreAlong =
        along((here.left() + here.right()) / 2, (here.top() + here.bottom()) / 2);
    // `along` negates coordinates for Left and Up, so larger always means further ahead. Going
    // Left from a widget spanning x 100 to 180, this is -100; a candidate spanning 20 to 80 has
    // its near edge at -80, a gap of 20.
    const float hereFar = sign > 0 ? along(here.right(), here.bottom()) : along(here.left(), here.top());
    const float hereAcrossLow = horizontal ? here.top() : here.left();
    const float hereAcrossHigh = horizontal ? here.bottom() : here.right();
    const float hereAcrossCentre = (hereAcrossLow + hereAcrossHigh) / 2;

    Window* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Window* w : candidates) {
        if (w == &from) continue;
        const Rectf there = areaOf(*w);
        const float near = sign > 0 ? along(there.left(), there.top()) : along(there.right(), there.bottom());
        const float centreAlong =
            along((there.left() + there.right()) / 2, (there.top() + there.bottom()) / 2);
        // Wholly or mostly ahead: its centre beyond ours, its near edge not
        // behind our near edge.
        const float farEdge = sign > 0 ? along(there.right(), there.bottom()) : along(there.left(), there.top());
        // Both tests are strict, so a candidate level with ours is dropped. One that overlaps ours
        // still counts if its centre and far edge lie beyond; its gap is then clamped to 0.
        if (centreAlong <= hereCentreAlong || farEdge <= hereFar) continue;
        const float low = horizontal ? there.top() : there.left();
        const float high = horizontal ? there.bottom() : there.right();
        const float gapAlong = std::max(0.0f, near - hereFar);
        // Zero when the two spans overlap or touch across the direction, which is what counts as
        // in line.
        const float gapAcross = std::max(0.0f, std::max(low - hereAcrossHigh, hereAcrossLow - high));
        const float offCentre = std::fabs((low + high) / 2 - hereAcrossCentre);
        // What is in line wins over what is nearer but off to the side;
        // among equals, the one most nearly straight ahead.
        const float score = gapAlong + 4.0f * gapAcross + (gapAcross > 0 ? 1000.0f : 0.0f) +
                            0.01f * offCentre;
        // In line at a gap of 220 scores 220; a gap of 10 with 10 across and centres 30 apart
        // scores 10 + 40 + 1000 + 0.3 = 1050.3 and loses. The penalty is finite, so an in-line
        // widget over 1000 pixels further can still lose. On equal scores the earlier candidate
        // stays.
        if (score < bestScore) {
            bestScore = score;
            best = w;
        }
    }
    return best;
}

}  // namespace CEGUI
