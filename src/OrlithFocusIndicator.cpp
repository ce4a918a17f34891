// OrlithFocusIndicator.cpp - the focus ring, added to the ringed widget's
// own geometry each time CEGUI draws it afresh.
#include "OrlithFocusIndicator.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

namespace CEGUI {

namespace {

const String selectionColour("ActiveSelectionColour");
const Colour fallbackColour(0.38f, 0.5f, 1.0f, 1.0f);

// The initial value of a look's ActiveSelectionColour, if it defines one.
bool lookColour(const String& lookName, Colour& out) {
    // The pointer map gives the look itself: its definitions are looked up
    // through a non-const call.
    const WidgetLookManager::WidgetLookPointerMap looks =
        WidgetLookManager::getSingleton().getWidgetLookPointerMap();
    const auto look = looks.find(lookName);
    if (look == looks.end() || !look->second) return false;
    PropertyDefinitionBase* definition =
        look->second->retrievePropertyDefinitionFromList(selectionColour, true);
    if (!definition) return false;
    out = PropertyHelper<ColourRect>::fromString(definition->getInitialValue()).d_top_left;
    return true;
}

void quad(GeometryBuffer& buffer, const Rectf& r, const Colour& colour) {
    const Vector3f corners[4] = {{r.left(), r.top(), 0}, {r.right(), r.top(), 0},
                                 {r.right(), r.bottom(), 0}, {r.left(), r.bottom(), 0}};
    Vertex v[6];
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        v[i].position = corners[order[i]];
        v[i].tex_coords = Vector2f(0, 0);
        v[i].colour_val = colour;
    }
    buffer.appendGeometry(v, 6);
}

}  // namespace

OrlithFocusIndicator::~OrlithFocusIndicator() {
    hide();
}

void OrlithFocusIndicator::show(Window* window) {
    if (window == d_window) return;
    if (d_window) {
        d_rendered->disconnect();
        d_destroyed->disconnect();
        d_window->invalidate();
    }
    d_rendered = Event::Connection();
    d_destroyed = Event::Connection();
    d_window = window;
    if (!d_window) return;
    d_rendered = d_window->subscribeEvent(
        Window::EventRenderingEnded, Event::Subscriber(&OrlithFocusIndicator::drawRing, this));
    d_destroyed = d_window->subscribeEvent(
        Window::EventDestructionStarted, Event::Subscriber(&OrlithFocusIndicator::forget, this));
    d_window->invalidate();
}

void OrlithFocusIndicator::setColour(const Colour& colour) {
    d_ownColour = true;
    d_colour = colour;
    redraw();
}

void OrlithFocusIndicator::useLookColour() {
    d_ownColour = false;
    redraw();
}

void OrlithFocusIndicator::setThickness(float pixels) {
    d_thickness = std::max(pixels, 1.0f);
    redraw();
}

void OrlithFocusIndicator::redraw() {
    if (d_window) d_window->invalidate();
}

Colour OrlithFocusIndicator::colourFor(const Window& window) const {
    if (d_ownColour) return d_colour;
    if (window.isPropertyPresent(selectionColour))
        return PropertyHelper<ColourRect>::fromString(window.getProperty(selectionColour))
            .d_top_left;
    Colour colour;
    // The look's edit box: "TaharezLook/Button" -> "TaharezLook/Editbox".
    const String& look = window.getLookNFeel();
    const String::size_type slash = look.rfind('/');
    if (slash != String::npos && lookColour(look.substr(0, slash) + "/Editbox", colour))
        return colour;
    return fallbackColour;
}

// The ring just inside the widget's edges, in the widget's own coordinates
// (its geometry is placed and clipped with it).
bool OrlithFocusIndicator::drawRing(const EventArgs&) {
    if (!d_window) return false;
    const Sizef size = d_window->getPixelSize();
    const float t = std::min({d_thickness, size.d_width / 2, size.d_height / 2});
    if (t <= 0) return false;
    const float w = size.d_width, h = size.d_height;
    const Colour colour = colourFor(*d_window);
    GeometryBuffer& buffer = d_window->getGeometryBuffer();
    buffer.setActiveTexture(nullptr);
    quad(buffer, Rectf(0, 0, w, t), colour);
    quad(buffer, Rectf(0, h - t, w, h), colour);
    quad(buffer, Rectf(0, t, t, h - t), colour);
    quad(buffer, Rectf(w - t, t, w, h - t), colour);
    return false;
}

// Called while the widget's own event fires: the connections are dropped,
// not disconnected under the event's feet; the dying widget draws no more.
bool OrlithFocusIndicator::forget(const EventArgs&) {
    d_window = nullptr;
    d_rendered = Event::Connection();
    d_destroyed = Event::Connection();
    return false;
}

}  // namespace CEGUI
