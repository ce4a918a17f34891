// OrlithFocusNavigator.h - where directional navigation goes: the widgets a
// player can move the focus to in a window, and of those the nearest one in
// a direction on the screen, as TV and console menus choose it.
//
// Implemented:
//  [x] The widgets the focus reaches: buttons, check boxes, radio buttons,
//      edit boxes that can be typed in, combo boxes, lists, tables,
//      scroll bars and sliders; visible and enabled, not a widget's own parts.
//  [x] The window they belong to: the frame window around them, the modal
//      window, or the whole GUI; the frame windows shown, in layout order.
//  [x] The nearest widget in a direction: those in line with the focus
//      first, then the others by distance, never one behind it.
// Not implemented:
//  [ ] Widgets inside a scrolled pane are placed where they are drawn, also
//      when that is scrolled out of sight.
#ifndef CEGUI_ORLITH_FOCUS_NAVIGATOR_H
#define CEGUI_ORLITH_FOCUS_NAVIGATOR_H

#include <CEGUI/Rect.h>

#include <vector>

namespace CEGUI {

class GUIContext;
class Window;

class OrlithFocusNavigator {
public:
    enum class Direction { Up, Down, Left, Right };

    // A widget the focus can be moved to (visible, enabled, not an auto
    // window), by its kind.
    static bool isNavigable(const Window& window);
    // The navigable widgets inside `scope`, in layout order (children in
    // the order they were added, depth first).
    static std::vector<Window*> navigable(Window& scope);
    // The navigable widget that is `window` or holds it (a combo box for
    // its edit part and its list), up to `scope`; null when none.
    static Window* navigableAround(Window* window, const Window* scope);
    // The window keys go to, as CEGUI picks it: the deepest active window,
    // or inside a modal window; null while the GUI is hidden.
    static Window* keyboardTarget(GUIContext& gui);
    // The frame window around `window`, or the modal window, or the root:
    // where Tab and the directions move the focus.
    static Window* scopeOf(GUIContext& gui, Window* window);
    // The frame windows shown (outside any other), in layout order.
    static std::vector<Window*> windows(GUIContext& gui);
    // Where a widget shows on the screen: a combo box's closed part, not
    // the room its list takes when open.
    static Rectf areaOf(const Window& window);
    // Of the candidates, the nearest one from `from` in the direction; null
    // when none lies that way.
    static Window* nearest(const std::vector<Window*>& candidates, const Window& from,
                           Direction direction);
};

}  // namespace CEGUI

#endif
