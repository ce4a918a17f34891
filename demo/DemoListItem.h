// DemoListItem.h - the text item that fills the demo's combo box and server
// list, drawn with the skin's selection brush.
#ifndef ORLITH_DEMO_LIST_ITEM_H
#define ORLITH_DEMO_LIST_ITEM_H

#include <CEGUI/widgets/ListboxTextItem.h>

class DemoListItem : public CEGUI::ListboxTextItem {
public:
    // Item ID 0, no user data, enabled, and deleted by the widget that holds it.
    explicit DemoListItem(const CEGUI::String& text);
};

#endif
