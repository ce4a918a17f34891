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

const char* const layoutFile = "Demo7Windows.layout";

// A named window of the layout. A layout without it is broken: say which
// file, since CEGUI's own message does not.
CEGUI::Window& childAt(CEGUI::Window& root, const CEGUI::String& path) {
    if (!root.isChild(path))
        CEGUI_THROW(CEGUI::InvalidRequestException(CEGUI::String("data file '") + layoutFile +
                                                   "' has no window '" + path + "'"));
    return *root.getChild(path);
}

// A named window of the layout, as the widget class the scene uses. A
// window of another class is a broken layout: say so rather than use it.
template <typename Widget>
Widget& widgetAt(CEGUI::Window& root, const CEGUI::String& path, const char* className) {
    CEGUI::Window& window = childAt(root, path);
    auto* widget = dynamic_cast<Widget*>(&window);
    if (!widget)
        CEGUI_THROW(CEGUI::InvalidRequestException(CEGUI::String("data file '") + layoutFile +
                                                   "': the window '" + path + "' is a " +
                                                   window.getType() + ", not a " + className));
    return *widget;
}

// The same for a window the scene can do without: null when the layout has
// none, still an error when it is of another class.
template <typename Widget>
Widget* optionalWidgetAt(CEGUI::Window& root, const CEGUI::String& path, const char* className) {
    return root.isChild(path) ? &widgetAt<Widget>(root, path, className) : nullptr;
}

const char* const frameWindows[] = {"Demo7/Window1", "Demo7/Window2", "Demo7/Window3"};

// The player's name and colour in the chat, beside the others' in the layout.
const char* const playerName = "[colour='FFFF90E0']You:[colour='FFFFFFFF'] ";

// The chat keeps its last lines; older ones scroll away for good.
const std::size_t chatLines = 100;

// A close button hides its window; the Reopen button is there while any
// window is closed and brings them all back. Without a Reopen button the
// windows stay open.
void answerCloseButtons(CEGUI::Window& root) {
    using namespace CEGUI;
    PushButton* reopen = optionalWidgetAt<PushButton>(root, "Demo7/Reopen", "PushButton");
    if (!reopen) return;
    for (const char* path : frameWindows) {
        FrameWindow* window = optionalWidgetAt<FrameWindow>(root, path, "FrameWindow");
        if (!window) continue;
        window->subscribeEvent(FrameWindow::EventCloseClicked, [window, reopen](const EventArgs&) {
            window->hide();
            reopen->show();
            return true;
        });
    }
    reopen->subscribeEvent(PushButton::EventClicked, [&root, reopen](const EventArgs&) {
        for (const char* path : frameWindows)
            if (root.isChild(path)) root.getChild(path)->show();
        reopen->hide();
        return true;
    });
}

// Return, or the Send button, adds the typed line to the chat and empties
// the box, which keeps the focus for the next line. The hint shows while the
// box is empty and not being typed in. A layout without the history or the
// box has no chat; the button and the hint are the chat's own extras.
void answerChat(CEGUI::Window& root) {
    using namespace CEGUI;
    Editbox* box = optionalWidgetAt<Editbox>(root, "Demo7/Window3/Message", "Editbox");
    if (!box || !root.isChild("Demo7/Window3/History")) return;
    Window& history = *root.getChild("Demo7/Window3/History");
    Editbox& message = *box;
    PushButton* send = optionalWidgetAt<PushButton>(root, "Demo7/Window3/Send", "PushButton");

    // New lines stay in view while the player has not scrolled back.
    for (std::size_t i = 0; i < history.getChildCount(); ++i)
        if (auto* bar = dynamic_cast<Scrollbar*>(history.getChildAtIdx(i)))
            bar->setEndLockEnabled(true);

    const auto sendMessage = [&history, &message] {
        const String text = message.getText();
        if (text.find_first_not_of(" \t") == String::npos) return;
        String lines = history.getText() + "\n" + chatLine(text);
        std::size_t count = 1;
        for (std::size_t at = lines.find('\n'); at != String::npos; at = lines.find('\n', at + 1))
            ++count;
        for (; count > chatLines; --count) lines.erase(0, lines.find('\n') + 1);
        history.setText(lines);
        message.setText("");
        message.activate();
    };
    message.subscribeEvent(Window::EventKeyDown, [sendMessage](const EventArgs& args) {
        const Key::Scan key = static_cast<const KeyEventArgs&>(args).scancode;
        if (key != Key::Return && key != Key::NumpadEnter) return false;
        sendMessage();
        return true;  // handled: the edit box does not accept the text itself
    });
    if (send)
        send->subscribeEvent(PushButton::EventClicked, [sendMessage](const EventArgs&) {
            sendMessage();
            return true;
        });

    if (!message.isChild("Hint")) return;
    Window& hint = *message.getChild("Hint");
    const auto showHint = [&message, &hint](const EventArgs&) {
        hint.setVisible(message.getText().empty() && !message.isActive());
        return false;
    };
    for (const String& event :
         {Window::EventActivated, Window::EventDeactivated, Window::EventTextChanged})
        message.subscribeEvent(event, showHint);
}

}  // namespace

CEGUI::String chatLine(const CEGUI::String& message) {
    // The chat shows markup: an opening bracket starts a tag unless escaped.
    CEGUI::String escaped;
    for (const CEGUI::String::value_type c : message) {
        if (c == '[' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return playerName + escaped;
}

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

    background->addChild(windows.loadLayoutFromFile(layoutFile, "", nullptr, nullptr));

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

    answerCloseButtons(*background);
    answerChat(*background);
}
