// DemoListItem.cpp - the demo's list item.
#include "DemoListItem.h"

DemoListItem::DemoListItem(const CEGUI::String& text)
    : CEGUI::ListboxTextItem(text, 0, nullptr, false, true) {
    setSelectionBrushImage("TaharezLook/MultiListSelectionBrush");
}
