// DemoScene.cpp - the demo scene. Every resource group is "" (the engine's
// resource paths are the only search path) and a resource that already
// exists under its name is used as it is.
#include "DemoScene.h"

#include "DemoListItem.h"

#include <CEGUI/CEGUI.h>


namespace {

struct ServerRow {
    const char* name;
    const char* address;
    const char* ping;
};

const ServerRow servers[] = {
    {"Laggers World", "lag.slowpoke.example", "[colour='FFFF0000']1000ms"},
    {"Super-Server", "super.fragfest.example", "[colour='FF00FF00']8ms"},
    {"Vantrobe", "play.vantrobe.example", "[colour='FF00FF00']43ms"},
    {"Fake IPs", "203.0.113.77", "[colour='FFFFFF00']63ms"},
    {"Yet Another Game Server", "yags.arena.example", "[colour='FFFF6600']284ms"},
};

// A named window of the layout, as the widget class the scene fills. A
// window of another class is a broken layout: say so rather than use it.
template <typename Widget>
Widget& widgetAt(CEGUI::Window& root, const CEGUI::String& path, const char* className) {
    CEGUI::Window* window = root.getChild(path);
    auto* widget = dynamic_cast<Widget*>(window);
    if (!widget)
        CEGUI_THROW(CEGUI::InvalidRequestException("the window '" + path + "' of the layout is a " +
                                                   window->getType() + ", not a " + className));
    return *widget;
}

}  // namespace

void createDemoScene() {
    using namespace CEGUI;
    System& system = System::getSingleton();
    GUIContext& gui = system.getDefaultGUIContext();

    SchemeManager::getSingleton().createFromFile("TaharezLook.scheme", "", XREA_RETURN);
    gui.getMouseCursor().setDefaultImage("TaharezLook/MouseArrow");

    // The scheme brings in a font of its own; the scene's is the default.
    Font& font = FontManager::getSingleton().createFromFile("DejaVuSans-10.font", "", XREA_RETURN);
    gui.setDefaultFont(&font);

    ImageManager& images = ImageManager::getSingleton();
    if (!images.isDefined("BackgroundImage"))
        images.addFromImageFile("BackgroundImage", "GPN-2000-001437.tga", "");

    WindowManager& windows = WindowManager::getSingleton();
    Window* background = windows.createWindow("TaharezLook/StaticImage", "background_wnd");
    background->setPosition(UVector2(UDim(0.0f, 0.0f), UDim(0.0f, 0.0f)));
    background->setSize(USize(UDim(1.0f, 0.0f), UDim(1.0f, 0.0f)));
    background->setProperty("FrameEnabled", "false");
    background->setProperty("BackgroundEnabled", "false");
    background->setProperty("Image", "BackgroundImage");
    gui.setRootWindow(background);

    background->addChild(windows.loadLayoutFromFile("Demo7Windows.layout", "", nullptr, nullptr));

    Combobox& combo = widgetAt<Combobox>(*background, "Demo7/Window2/Combobox", "Combobox");
    for (int n = 1; n <= 10; ++n)
        combo.addItem(new DemoListItem("Combobox Item " + PropertyHelper<int>::toString(n)));

    MultiColumnList& list =
        widgetAt<MultiColumnList>(*background, "Demo7/Window2/MultiColumnList", "MultiColumnList");
    const uint rows = sizeof servers / sizeof servers[0];
    for (uint row = 0; row < rows; ++row) list.addRow(0);
    for (uint row = 0; row < rows; ++row) {
        const char* cells[] = {servers[row].name, servers[row].address, servers[row].ping};
        for (uint column = 0; column < 3; ++column) {
            // A column ID the layout lacks throws before the list owns the item.
            list.getColumnWithID(column);
            list.setItem(new DemoListItem(cells[column]), column, row);
        }
    }
}
