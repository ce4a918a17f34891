// OrlithFocusIndicator.h - a visible focus: a ring drawn just inside the edges
// of the widget that keyboard (or controller) navigation focused, as a
// browser draws its focus ring for :focus-visible.
//
// Implemented:
//  [x] One widget at a time; the ring is part of that widget's own drawing,
//      so other windows in front cover it and its parents clip it as they
//      clip the widget.
//  [x] The look's own colour: the focused widget's ActiveSelectionColour,
//      else that of the look's edit box ("TaharezLook/Editbox" for a
//      "TaharezLook/Button"), else light blue; or a colour set here. The
//      ring's thickness, 2 pixels unless set.
//  [x] A widget destroyed while it shows the ring is let go of.
// Not implemented:
//  [ ] When to show it: OrlithInput shows it when Tab moves the focus and
//      hides it at the next mouse button press; other callers decide alike.
//  [ ] Rounded rings following a look's rounded corners.
#ifndef CEGUI_ORLITH_FOCUS_INDICATOR_H
#define CEGUI_ORLITH_FOCUS_INDICATOR_H

#include <CEGUI/Colour.h>
#include <CEGUI/Event.h>

namespace CEGUI {

class EventArgs;
class Window;

class OrlithFocusIndicator {
public:
    OrlithFocusIndicator() = default;
    ~OrlithFocusIndicator();
    OrlithFocusIndicator(const OrlithFocusIndicator&) = delete;
    OrlithFocusIndicator& operator=(const OrlithFocusIndicator&) = delete;

    // Rings this widget (null: none), from its next drawing on.
    void show(Window* window);
    void hide() { show(nullptr); }
    // The widget ringed, or null.
    Window* shown() const { return d_window; }

    // A colour of the program's own in place of the look's.
    void setColour(const Colour& colour);
    // Back to the look's colour.
    void useLookColour();
    // Pixels; values below 1 count as 1.
    void setThickness(float pixels);

    // The colour the ring has, or would have, around this widget.
    Colour colourFor(const Window& window) const;

private:
    bool drawRing(const EventArgs& args);
    bool forget(const EventArgs& args);
    void redraw();

    Window* d_window = nullptr;
    Event::Connection d_rendered;   // the widget's EventRenderingEnded
    Event::Connection d_destroyed;  // its EventDestructionStarted
    bool d_ownColour = false;
    Colour d_colour;
    float d_thickness = 2.0f;
};

}  // namespace CEGUI

#endif
