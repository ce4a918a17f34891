// DemoSceneTest.cpp - the demo scene built from the demo's data files over
// the recording engine: what the combo box and the server list hold, the
// skin's brush on every item, reuse of resources that already exist; and
// the scene answering a player, driven through the frame pump: close and
// reopen, the chat, its hint, Escape on the combo box's list, a resize.
#include "DemoListItem.h"
#include "DemoScene.h"
#include "FrameFunction.h"
#include "HostTest.h"
#include "OrlithFocusNavigator.h"

#include <CEGUI/CEGUI.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class SceneTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        serveData();
        startGui();
        createDemoScene();
    }

    static CEGUI::GUIContext& gui() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }
    static CEGUI::Window& root() { return *gui().getRootWindow(); }
    static CEGUI::Combobox& combo() {
        return dynamic_cast<CEGUI::Combobox&>(*root().getChild("Demo7/Window2/Combobox"));
    }
    static CEGUI::MultiColumnList& list() {
        return dynamic_cast<CEGUI::MultiColumnList&>(*root().getChild("Demo7/Window2/MultiColumnList"));
    }
    static CEGUI::Window& window(const char* path) { return *root().getChild(path); }

    // One frame of the demo with this input.
    void frame(rec::FrameInput in = {}) {
        in.mouseX = mouseX;
        in.mouseY = mouseY;
        engine.input = &in;
        EXPECT_FALSE(frameFunction());
        engine.input = nullptr;
    }
    // A left click in the middle of the window, as three frames.
    void click(const CEGUI::Window& target) {
        const CEGUI::Rectf area = target.getUnclippedOuterRect().get();
        mouseX = (area.left() + area.right()) / 2;
        mouseY = (area.top() + area.bottom()) / 2;
        frame();
        rec::FrameInput down;
        down.buttonsDown = {0};
        frame(down);
        rec::FrameInput up;
        up.buttonsUp = {0};
        frame(up);
    }
    void type(const std::string& text) {
        rec::FrameInput in;
        in.text = text;
        frame(in);
    }
    void press(int key) {
        rec::FrameInput down;
        down.keysDown = {key};
        frame(down);
        rec::FrameInput up;
        up.keysUp = {key};
        frame(up);
    }

    float mouseX = 0, mouseY = 0;

    // The item is the demo's own and carries the skin's selection brush.
    static void expectDemoItem(const CEGUI::ListboxItem* item) {
        ASSERT_NE(item, nullptr);
        EXPECT_NE(dynamic_cast<const DemoListItem*>(item), nullptr);
        EXPECT_EQ(item->getSelectionBrushImage(),
                  &CEGUI::ImageManager::getSingleton().get("TaharezLook/MultiListSelectionBrush"));
        EXPECT_TRUE(item->isAutoDeleted());
        EXPECT_EQ(item->getID(), 0u);
        EXPECT_FALSE(item->isDisabled());
    }
};

TEST_F(SceneTest, BackgroundIsTheRootAndHoldsTheLayout) {
    CEGUI::Window& background = root();
    EXPECT_EQ(background.getName(), "background_wnd");
    EXPECT_EQ(background.getType(), "TaharezLook/StaticImage");
    EXPECT_EQ(background.getProperty("Image"), "BackgroundImage");
    EXPECT_EQ(background.getProperty("FrameEnabled"), "false");
    EXPECT_EQ(background.getProperty("BackgroundEnabled"), "false");
    EXPECT_EQ(background.getPixelSize(), CEGUI::Sizef(800, 600));
    for (const char* w : {"Demo7/Window1", "Demo7/Window2", "Demo7/Window3"})
        EXPECT_EQ(background.getChild(w)->getType(), "TaharezLook/FrameWindow") << w;

    EXPECT_EQ(gui().getDefaultFont()->getName(), "DejaVuSans-10");
    EXPECT_EQ(gui().getMouseCursor().getDefaultImage(),
              &CEGUI::ImageManager::getSingleton().get("TaharezLook/MouseArrow"));
    // The background picture was decoded at its real size.
    EXPECT_EQ(CEGUI::ImageManager::getSingleton().get("BackgroundImage").getRenderedSize(),
              CEGUI::Sizef(800, 600));
}

TEST_F(SceneTest, ComboboxHoldsTenItemsInOrder) {
    ASSERT_EQ(combo().getItemCount(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        const CEGUI::ListboxItem* item = combo().getListboxItemFromIndex(i);
        expectDemoItem(item);
        EXPECT_EQ(item->getText(), "Combobox Item " + std::to_string(i + 1));
    }
}

TEST_F(SceneTest, ServerListHasFiveRowsOfOwnItems) {
    CEGUI::MultiColumnList& servers = list();
    ASSERT_EQ(servers.getColumnCount(), 3u);
    for (CEGUI::uint c = 0; c < 3; ++c) EXPECT_EQ(servers.getColumnID(c), c);
    ASSERT_EQ(servers.getRowCount(), 5u);

    std::set<const CEGUI::ListboxItem*> items;
    for (CEGUI::uint row = 0; row < 5; ++row) {
        EXPECT_EQ(servers.getRowID(row), 0u);
        for (CEGUI::uint column = 0; column < 3; ++column) {
            const CEGUI::ListboxItem* item =
                servers.getItemAtGridReference(CEGUI::MCLGridRef(row, column));
            expectDemoItem(item);
            items.insert(item);
        }
    }
    EXPECT_EQ(items.size(), 15u);

    const auto text = [&](CEGUI::uint column, CEGUI::uint row) {
        return servers.getItemAtGridReference(CEGUI::MCLGridRef(row, column))->getText();
    };
    EXPECT_EQ(text(0, 0), "Laggers World");
    EXPECT_EQ(text(2, 0), "[colour='FFFF0000']1000ms");
    EXPECT_EQ(text(0, 3), "Fake IPs");
    EXPECT_EQ(text(0, 4), "Yet Another Game Server");
    EXPECT_EQ(text(2, 4), "[colour='FFFF6600']284ms");
}

// Every load finds what an earlier one made under the same name and uses
// it: building the scene again fails nowhere and makes no second skin,
// font or background picture.
TEST_F(SceneTest, ExistingResourcesAreReused) {
    CEGUI::Scheme* scheme = &CEGUI::SchemeManager::getSingleton().get("TaharezLook");
    CEGUI::Font* font = gui().getDefaultFont();
    const CEGUI::Image* background = &CEGUI::ImageManager::getSingleton().get("BackgroundImage");
    const CEGUI::uint images = CEGUI::ImageManager::getSingleton().getImageCount();
    engine.clearLog();

    ASSERT_NO_THROW(createDemoScene());

    EXPECT_EQ(&CEGUI::SchemeManager::getSingleton().get("TaharezLook"), scheme);
    EXPECT_EQ(gui().getDefaultFont(), font);
    EXPECT_EQ(&CEGUI::FontManager::getSingleton().get("DejaVuSans-10"), font);
    EXPECT_EQ(&CEGUI::ImageManager::getSingleton().get("BackgroundImage"), background);
    EXPECT_EQ(CEGUI::ImageManager::getSingleton().getImageCount(), images);
    EXPECT_EQ(engine.count("Texture_Load"), 0u) << "no image was decoded again";
    EXPECT_EQ(combo().getItemCount(), 10u);
}

// ---- the scene answering

TEST_F(SceneTest, CloseButtonsCloseTheirWindowsAndReopenBringsThemBack) {
    CEGUI::Window& reopen = window("Demo7/Reopen");
    EXPECT_FALSE(reopen.isVisible()) << "nothing is closed yet";
    for (const char* path : {"Demo7/Window1", "Demo7/Window3"}) {
        auto& frameWindow = dynamic_cast<CEGUI::FrameWindow&>(window(path));
        click(*frameWindow.getCloseButton());
        EXPECT_FALSE(frameWindow.isVisible()) << path;
        EXPECT_TRUE(reopen.isVisible());
    }
    EXPECT_TRUE(window("Demo7/Window2").isVisible());

    click(reopen);
    for (const char* path : {"Demo7/Window1", "Demo7/Window2", "Demo7/Window3"})
        EXPECT_TRUE(window(path).isVisible()) << path;
    EXPECT_FALSE(reopen.isVisible());
}

TEST_F(SceneTest, ReturnAndSendAddTheLineInThePlayersColourAndEmptyTheBox) {
    CEGUI::Window& history = window("Demo7/Window3/History");
    CEGUI::Window& message = window("Demo7/Window3/Message");
    const CEGUI::String before = history.getText();
    EXPECT_EQ(message.getText(), "") << "the box starts empty";

    click(message);
    type("gl hf");
    press(olt::OLT_KEY_RETURN);
    EXPECT_EQ(history.getText(), before + "\n" + chatLine("gl hf"));
    EXPECT_EQ(message.getText(), "");
    EXPECT_TRUE(message.isActive()) << "ready for the next line";

    type("Gr\xC3\xBC\xC3\x9F" "e");
    click(window("Demo7/Window3/Send"));
    EXPECT_EQ(history.getText(), before + "\n" + chatLine("gl hf") + "\n" +
                                     chatLine(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(
                                         "Gr\xC3\xBC\xC3\x9F" "e"))));
    EXPECT_EQ(message.getText(), "");

    // Nothing to send: nothing is added.
    const CEGUI::String sent = history.getText();
    type("   ");
    press(olt::OLT_KEY_KP_ENTER);
    click(window("Demo7/Window3/Send"));
    EXPECT_EQ(history.getText(), sent);
}

// What the player types is shown as typed: markup in it is text, so a tag
// naming a font that does not exist cannot end the game.
TEST_F(SceneTest, MarkupInAChatLineIsShownAsText) {
    const CEGUI::String typed = "[font='nosuch'] \\o/ [colour='FFFF0000']red? [";
    // As wide as the same text shown without any markup at all.
    CEGUI::Window& history = window("Demo7/Window3/History");
    const CEGUI::RenderedString parsed =
        CEGUI::BasicRenderedStringParser().parse(chatLine(typed), nullptr, nullptr);
    const CEGUI::RenderedString plain =
        CEGUI::DefaultRenderedStringParser().parse("You: " + typed, nullptr, nullptr);
    EXPECT_EQ(parsed.getHorizontalExtent(&history), plain.getHorizontalExtent(&history));

    click(window("Demo7/Window3/Message"));
    type(typed.c_str());
    press(olt::OLT_KEY_RETURN);
    frame();  // draws the new line
    EXPECT_EQ(takeFrameException(), nullptr);
}

TEST_F(SceneTest, TheHintShowsWhileTheBoxIsEmptyAndNotTypedIn) {
    CEGUI::Window& message = window("Demo7/Window3/Message");
    CEGUI::Window& hint = *message.getChild("Hint");
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.getText(), "Type a message");

    click(message);
    EXPECT_FALSE(hint.isVisible()) << "gone on focus";
    click(window("Demo7/Window2/Refresh"));
    EXPECT_TRUE(hint.isVisible()) << "back when the box loses the focus empty";

    click(message);
    type("x");
    click(window("Demo7/Window2/Refresh"));
    EXPECT_FALSE(hint.isVisible()) << "the box holds text";
}

TEST_F(SceneTest, EscapeClosesTheComboBoxsOpenList) {
    click(*combo().getPushButton());
    ASSERT_TRUE(combo().isDropDownListVisible());
    const CEGUI::String choice = combo().getText();
    press(olt::OLT_KEY_ESCAPE);
    EXPECT_FALSE(combo().isDropDownListVisible());
    EXPECT_EQ(combo().getText(), choice);
}

// A click on the background takes the keyboard from the chat box, and its
// hint comes back.
TEST_F(SceneTest, AClickOnTheBackgroundLeavesTheChatBoxAndTheHintComesBack) {
    CEGUI::Window& message = window("Demo7/Window3/Message");
    CEGUI::Window& hint = *message.getChild("Hint");
    click(message);
    ASSERT_TRUE(message.isActive());
    ASSERT_FALSE(hint.isVisible());
    mouseX = 700;
    mouseY = 500;
    ASSERT_EQ(root().getTargetChildAtPosition(CEGUI::Vector2f(mouseX, mouseY)), nullptr)
        << "the point is on the background";
    frame();
    rec::FrameInput down;
    down.buttonsDown = {0};
    frame(down);
    EXPECT_FALSE(message.isActive());
    EXPECT_TRUE(hint.isVisible());
}

// The layout needs the combo box and the list alone: without the other
// windows (the chat, the close buttons' Reopen) the scene is built, filled
// and answers the keys and clicks the GUI itself answers.
class StrippedSceneTest : public SceneTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        std::ifstream file(ORLITH_STRIPPED_LAYOUT, std::ios::binary);
        ASSERT_TRUE(file) << ORLITH_STRIPPED_LAYOUT;
        std::ostringstream layout;
        layout << file.rdbuf();
        engine.serveFile("Demo7Windows.layout", layout.str());
        serveData();
        startGui();
        createDemoScene();
    }
};

TEST_F(StrippedSceneTest, ALayoutWithOnlyTheComboBoxAndTheListRuns) {
    EXPECT_FALSE(root().isChild("Demo7/Reopen"));
    EXPECT_FALSE(root().isChild("Demo7/Window3"));
    EXPECT_EQ(combo().getItemCount(), 10u);
    EXPECT_EQ(list().getRowCount(), 5u);
    click(*combo().getPushButton());
    EXPECT_TRUE(combo().isDropDownListVisible());
    press(olt::OLT_KEY_DOWN);
    press(olt::OLT_KEY_RETURN);
    EXPECT_FALSE(combo().isDropDownListVisible());
    EXPECT_EQ(combo().getText(), "Combobox Item 1");
    press(olt::OLT_KEY_TAB);
    type("x");
    EXPECT_EQ(takeFrameException(), nullptr);
}

// At a new display size the background fills it and the windows take the
// same shares of it; at 800x600 the layout is where it was drawn.
TEST_F(SceneTest, TheLayoutFollowsTheDisplaySize) {
    struct Expected {
        const char* path;
        CEGUI::Rectf at800x600;
    };
    const Expected windows[] = {
        {"Demo7/Window1", {24, 24, 294, 352}},
        {"Demo7/Window2", {314, 24, 776, 336}},
        {"Demo7/Window3", {24, 372, 452, 560}},
    };
    for (const Expected& w : windows)
        EXPECT_EQ(window(w.path).getUnclippedOuterRect().get(), w.at800x600) << w.path;

    engine.intStates[olt::OLT_INT_SCREEN_WIDTH] = 1024;
    engine.intStates[olt::OLT_INT_SCREEN_HEIGHT] = 768;
    frame();
    EXPECT_EQ(root().getPixelSize(), CEGUI::Sizef(1024, 768));
    for (const Expected& w : windows) {
        const CEGUI::Rectf at = window(w.path).getUnclippedOuterRect().get();
        const CEGUI::Rectf scaled = w.at800x600 * 1.28f;  // 1024/800 = 768/600
        EXPECT_NEAR(at.left(), scaled.left(), 1.0f) << w.path;
        EXPECT_NEAR(at.top(), scaled.top(), 1.0f) << w.path;
        EXPECT_NEAR(at.right(), scaled.right(), 1.0f) << w.path;
        EXPECT_NEAR(at.bottom(), scaled.bottom(), 1.0f) << w.path;
    }
    const CEGUI::Rectf reopen = window("Demo7/Reopen").getUnclippedOuterRect().get();
    EXPECT_EQ(reopen.right(), 1000.0f) << "Reopen keeps to the bottom right corner";
    EXPECT_EQ(reopen.bottom(), 740.0f);
}

// ---- the scene driven by a game controller alone

// From the first widget of each window every other widget of it can be
// reached with the D-pad, and the shoulders go through all three windows.
TEST_F(SceneTest, EveryWidgetOfEachWindowIsReachableByDirection) {
    using Navigator = CEGUI::OrlithFocusNavigator;
    frame();
    const std::vector<CEGUI::Window*> windows = Navigator::windows(gui());
    std::vector<std::string> names;
    for (CEGUI::Window* w : windows) names.push_back(w->getName().c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"Window1", "Window2", "Window3"}));
    const std::vector<std::vector<std::string>> widgets = {
        {"Easy", "Normal", "Hard", "Subtitles", "Vsync", "Volume", "Apply", "Defaults"},
        {"MultiColumnList", "Refresh", "Join", "Combobox"},
        {"Message", "Send"}};
    for (size_t i = 0; i < windows.size() && i < widgets.size(); ++i) {
        const std::vector<CEGUI::Window*> all = Navigator::navigable(*windows[i]);
        names.clear();
        for (CEGUI::Window* w : all) names.push_back(w->getName().c_str());
        EXPECT_EQ(names, widgets[i]);
        std::set<CEGUI::Window*> reached{all.front()};
        std::vector<CEGUI::Window*> todo{all.front()};
        while (!todo.empty()) {
            CEGUI::Window* from = todo.back();
            todo.pop_back();
            for (auto d : {Navigator::Direction::Up, Navigator::Direction::Down,
                           Navigator::Direction::Left, Navigator::Direction::Right})
                if (CEGUI::Window* to = Navigator::nearest(all, *from, d))
                    if (reached.insert(to).second) todo.push_back(to);
        }
        EXPECT_EQ(reached.size(), all.size()) << names[0] << "'s window";
    }
}

// What the scripted tour (tests/integration/pad_tour.input) does, frame by
// frame at the recording level: a radio chosen, the volume moved, the combo
// box's third item picked, the chat box entered and left, Send pressed.
TEST_F(SceneTest, AControllerAloneChoosesMovesPicksEntersAndSends) {
    int sent = 0;
    window("Demo7/Window3/Send").subscribeEvent(CEGUI::PushButton::EventClicked,
                                                [&sent](const CEGUI::EventArgs&) {
                                                    ++sent;
                                                    return false;
                                                });
    rec::FrameInput attach;
    attach.padAttach(0);
    frame(attach);
    auto pad = [this](int button) {
        rec::FrameInput down;
        down.padDown(0, button);
        frame(down);
        rec::FrameInput up;
        up.padUp(0, button);
        frame(up);
    };
    auto selected = [this](const char* path) {
        return dynamic_cast<CEGUI::ToggleButton&>(window(path)).isSelected();
    };
    auto& volume = dynamic_cast<CEGUI::Scrollbar&>(window("Demo7/Window1/Volume"));
    CEGUI::Window& message = window("Demo7/Window3/Message");
    CEGUI::Window& hint = window("Demo7/Window3/Message/Hint");
    const float before = volume.getScrollPosition();

    pad(olt::OLT_PAD_DPAD_DOWN);   // into the first window: Easy
    pad(olt::OLT_PAD_DPAD_RIGHT);  // Normal
    pad(olt::OLT_PAD_DPAD_RIGHT);  // Hard
    pad(olt::OLT_PAD_A);
    EXPECT_TRUE(selected("Demo7/Window1/Hard"));
    EXPECT_FALSE(selected("Demo7/Window1/Normal"));
    pad(olt::OLT_PAD_DPAD_DOWN);  // Vsync
    pad(olt::OLT_PAD_DPAD_DOWN);  // Volume
    pad(olt::OLT_PAD_DPAD_RIGHT);
    pad(olt::OLT_PAD_DPAD_RIGHT);
    pad(olt::OLT_PAD_DPAD_RIGHT);
    EXPECT_FLOAT_EQ(volume.getScrollPosition(), before + 15.0f) << "three steps of 5";

    pad(olt::OLT_PAD_RIGHTSHOULDER);  // the server window: its table
    pad(olt::OLT_PAD_DPAD_UP);        // the combo box above it
    pad(olt::OLT_PAD_A);
    EXPECT_TRUE(combo().isDropDownListVisible());
    for (int i = 0; i < 3; ++i) pad(olt::OLT_PAD_DPAD_DOWN);
    pad(olt::OLT_PAD_A);
    EXPECT_FALSE(combo().isDropDownListVisible());
    EXPECT_EQ(combo().getText(), "Combobox Item 3");

    pad(olt::OLT_PAD_RIGHTSHOULDER);  // the chat: its box, reached
    EXPECT_FALSE(message.isActive());
    pad(olt::OLT_PAD_A);
    EXPECT_TRUE(message.isActive()) << "entered";
    EXPECT_FALSE(hint.isVisible());
    pad(olt::OLT_PAD_B);
    EXPECT_FALSE(message.isActive()) << "left";
    EXPECT_TRUE(hint.isVisible());
    pad(olt::OLT_PAD_DPAD_RIGHT);  // Send
    pad(olt::OLT_PAD_A);
    EXPECT_EQ(sent, 1);
}

}  // namespace
