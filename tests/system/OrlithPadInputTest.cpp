// OrlithPadInputTest.cpp - a game controller driving TaharezLook windows
// through the input bridge, over a real CEGUI system and the recording
// engine: where each direction takes the focus, what A and B do to each kind
// of widget, held directions, the shoulders, the right stick, a window
// closed under the focus, and what is left to the game.
#include "TaharezGuiTest.h"

#include <CEGUI/RendererModules/Orlith/OrlithInput.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>

#include <CEGUI/CEGUI.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using CEGUI::UDim;
using CEGUI::URect;
using rec::FrameInput;

namespace {

// A settings window laid out as a grid:
//   easy   normal  hard
//   subs       vsync
//   volume (a horizontal scroll bar)
//   name           send
//   combo          list
//   ok
// beside it a chat window (line, post) and an options window with a tab
// control of two pages (bright; loud).
class PadBridgeTest : public TaharezGuiTest {
public:
    void SetUp() override {
        TaharezGuiTest::SetUp();
        menu = make("TaharezLook/FrameWindow", "menu", root, 20, 20, 380, 440);
        w["easy"] = make("TaharezLook/RadioButton", "easy", menu, 10, 10, 110, 30);
        w["normal"] = make("TaharezLook/RadioButton", "normal", menu, 120, 10, 220, 30);
        w["hard"] = make("TaharezLook/RadioButton", "hard", menu, 230, 10, 330, 30);
        w["subs"] = make("TaharezLook/Checkbox", "subs", menu, 10, 40, 160, 60);
        w["vsync"] = make("TaharezLook/Checkbox", "vsync", menu, 170, 40, 330, 60);
        w["volume"] = make("TaharezLook/HorizontalScrollbar", "volume", menu, 10, 70, 330, 90);
        volume()->setDocumentSize(110);
        volume()->setPageSize(10);
        volume()->setStepSize(5);
        volume()->setScrollPosition(50);
        w["name"] = make("TaharezLook/Editbox", "name", menu, 10, 100, 220, 130);
        w["name"]->setText("abc");
        w["send"] = make("TaharezLook/Button", "send", menu, 230, 100, 330, 130);
        w["combo"] = make("TaharezLook/Combobox", "combo", menu, 10, 140, 220, 300);
        combo()->setReadOnly(true);
        for (const char* item : {"Item 1", "Item 2", "Item 3", "Item 4", "Item 5"})
            combo()->addItem(new CEGUI::ListboxTextItem(item));
        w["list"] = make("TaharezLook/Listbox", "list", menu, 230, 140, 330, 220);
        for (int i = 1; i <= 12; ++i)
            list()->addItem(new CEGUI::ListboxTextItem("Row " + std::to_string(i)));
        w["ok"] = make("TaharezLook/Button", "ok", menu, 10, 320, 110, 350);
        chat = make("TaharezLook/FrameWindow", "chat", root, 400, 20, 780, 200);
        w["line"] = make("TaharezLook/Editbox", "line", chat, 10, 10, 220, 40);
        w["post"] = make("TaharezLook/Button", "post", chat, 10, 50, 110, 80);
        options = make("TaharezLook/FrameWindow", "options", root, 400, 220, 780, 500);
        tabs = &dynamic_cast<CEGUI::TabControl&>(
            *make("TaharezLook/TabControl", "tabs", options, 10, 10, 360, 220));
        for (const char* page : {"video", "audio"}) {
            CEGUI::Window* p = make("DefaultWindow", page, nullptr, 0, 0, 340, 160);
            p->setText(page);
            tabs->addTab(p);
        }
        w["bright"] = make("TaharezLook/Button", "bright", tabs->getTabContentsAtIndex(0), 10, 10, 110, 40);
        w["loud"] = make("TaharezLook/Button", "loud", tabs->getTabContentsAtIndex(1), 10, 10, 110, 40);
        for (const char* id : {"ok", "send", "post"})
            w[id]->subscribeEvent(CEGUI::PushButton::EventClicked, [this, id](const CEGUI::EventArgs&) {
                clicked += id;
                return true;
            });
        frame();  // laid out once
    }

public:
    void TearDown() override {
        input.reset();
        TaharezGuiTest::TearDown();
    }

    CEGUI::Scrollbar* volume() { return &dynamic_cast<CEGUI::Scrollbar&>(*w["volume"]); }
    CEGUI::Combobox* combo() { return &dynamic_cast<CEGUI::Combobox&>(*w["combo"]); }
    CEGUI::Listbox* list() { return &dynamic_cast<CEGUI::Listbox&>(*w["list"]); }
    bool selected(const char* id) { return dynamic_cast<CEGUI::ToggleButton&>(*w[id]).isSelected(); }

    // One frame of `elapsed` seconds; returns the events left to the game.
    std::vector<olt::OLT_EVENT> frame(const FrameInput& in = FrameInput{}, float elapsed = 0.016f) {
        engine.input = &in;
        olt::Graph_BeginScene(nullptr);
        input->injectFrame(elapsed);
        CEGUI::System::getSingleton().renderAllGUIContexts();
        olt::Graph_EndScene();
        engine.input = nullptr;
        std::vector<olt::OLT_EVENT> left;
        for (const olt::oltEvent* e : input->unhandledEvents()) left.push_back(e->type);
        return left;
    }
    // A press and release of a button in one frame; true when the GUI took both.
    bool tap(int button) {
        FrameInput in;
        in.padPress(0, button);
        return frame(in).empty();
    }
    // The focus's name, "" for none.
    std::string focus() {
        CEGUI::Window* at = input->navigationFocus();
        for (const auto& [id, win] : w)
            if (win == at) return id;
        return at ? "another" : "";
    }
    // The focus on a widget as a click would put it.
    void focusOn(const std::string& id) { w[id]->activate(); }

    std::unique_ptr<CEGUI::OrlithInput> input = std::make_unique<CEGUI::OrlithInput>();
    CEGUI::Window* menu = nullptr;
    CEGUI::Window* chat = nullptr;
    CEGUI::Window* options = nullptr;
    CEGUI::TabControl* tabs = nullptr;
    std::map<std::string, CEGUI::Window*> w;
    std::string clicked;
};

constexpr int kUp = olt::OLT_PAD_DPAD_UP, kDown = olt::OLT_PAD_DPAD_DOWN,
              kLeft = olt::OLT_PAD_DPAD_LEFT, kRight = olt::OLT_PAD_DPAD_RIGHT;

struct Move {
    const char* from;
    int direction;
    const char* to;  // == from: nothing lies that way, the press is the game's
};
void PrintTo(const Move& m, std::ostream* os) { *os << m.from << " " << m.direction; }

std::string moveName(const ::testing::TestParamInfo<Move>& info) {
    const char* const names[] = {"up", "down", "left", "right"};
    return std::string(info.param.from) + "_" + names[info.param.direction - kUp];
}

class Directions : public PadBridgeTest, public ::testing::WithParamInterface<Move> {};

// The D-pad takes the focus to the nearest widget that way: in line first,
// then the most nearly straight ahead; where nothing lies that way the
// focus stays and the press (down and up) is left to the game, and held
// by it until released.
TEST_P(Directions, TakeTheFocusToTheNearestWidgetThatWay) {
    const Move& m = GetParam();
    focusOn(m.from);
    FrameInput in;
    in.padDown(0, m.direction);
    const std::vector<olt::OLT_EVENT> left = frame(in);
    EXPECT_EQ(focus(), m.to);
    const bool nowhere = std::string(m.to) == m.from;
    EXPECT_EQ(left, nowhere ? std::vector<olt::OLT_EVENT>{olt::OLT_EVENT_PAD_BUTTON_DOWN}
                            : std::vector<olt::OLT_EVENT>{});
    EXPECT_EQ(input->isPadButtonHeldByGame(0, m.direction), nowhere);
    FrameInput up;
    up.padUp(0, m.direction);
    EXPECT_EQ(frame(up), nowhere ? std::vector<olt::OLT_EVENT>{olt::OLT_EVENT_PAD_BUTTON_UP}
                                 : std::vector<olt::OLT_EVENT>{});
    EXPECT_FALSE(input->isPadButtonHeldByGame(0, m.direction));
}

INSTANTIATE_TEST_SUITE_P(
    Grid, Directions,
    ::testing::Values(Move{"easy", kRight, "normal"}, Move{"normal", kRight, "hard"},
                      Move{"hard", kLeft, "normal"}, Move{"easy", kDown, "subs"},
                      Move{"hard", kDown, "vsync"}, Move{"normal", kDown, "vsync"},
                      Move{"subs", kRight, "vsync"}, Move{"subs", kDown, "volume"},
                      Move{"volume", kUp, "vsync"}, Move{"volume", kDown, "name"},
                      Move{"send", kLeft, "name"}, Move{"send", kDown, "list"},
                      Move{"combo", kRight, "list"}, Move{"combo", kDown, "ok"},
                      Move{"list", kLeft, "combo"}, Move{"ok", kUp, "combo"},
                      Move{"ok", kRight, "list"}, Move{"post", kUp, "line"},
                      // nothing that way
                      Move{"hard", kRight, "hard"}, Move{"easy", kUp, "easy"},
                      Move{"easy", kLeft, "easy"}, Move{"ok", kDown, "ok"},
                      Move{"post", kDown, "post"}, Move{"post", kRight, "line"}),
    moveName);


struct Press {
    const char* name;
    const char* from;           // given the focus as a click would
    std::vector<int> path;      // D-pad presses first: an edit box is reached, not entered
    int button;
    bool game;                  // the press is left to the game
    std::function<bool(PadBridgeTest&)> happened;
};
void PrintTo(const Press& p, std::ostream* os) { *os << p.name; }

class Presses : public PadBridgeTest, public ::testing::WithParamInterface<Press> {};

// What A, B and the directions do to each kind of widget, and which presses
// the GUI leaves to the game: those it has no use for.
TEST_P(Presses, ActOnTheFocusedWidgetOrGoToTheGame) {
    const Press& p = GetParam();
    focusOn(p.from);
    for (const int step : p.path) ASSERT_TRUE(tap(step));
    FrameInput in;
    in.padDown(0, p.button);
    const std::vector<olt::OLT_EVENT> left = frame(in);
    EXPECT_EQ(left, p.game ? std::vector<olt::OLT_EVENT>{olt::OLT_EVENT_PAD_BUTTON_DOWN}
                           : std::vector<olt::OLT_EVENT>{});
    EXPECT_EQ(input->isPadButtonHeldByGame(0, p.button), p.game);
    EXPECT_TRUE(p.happened(*this));
}

constexpr int kA = olt::OLT_PAD_A, kB = olt::OLT_PAD_B;

std::string pressName(const ::testing::TestParamInfo<Press>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Kinds, Presses,
    ::testing::Values(
        Press{"a_presses_a_button", "ok", {}, kA, false,
              [](PadBridgeTest& fx) { return fx.clicked == "ok"; }},
        Press{"a_toggles_a_check_box", "subs", {}, kA, false,
              [](PadBridgeTest& fx) { return fx.selected("subs"); }},
        Press{"a_chooses_a_radio_button", "hard", {}, kA, false,
              [](PadBridgeTest& fx) { return fx.selected("hard") && !fx.selected("easy"); }},
        Press{"a_opens_a_combo_box", "combo", {}, kA, false,
              [](PadBridgeTest& fx) { return fx.combo()->isDropDownListVisible(); }},
        Press{"a_enters_an_edit_box_reached", "volume", {kDown}, kA, false,
              [](PadBridgeTest& fx) { return fx.w["name"]->isActive() && fx.focus() == "name"; }},
        Press{"a_in_an_entered_box_is_its_return", "send", {kLeft, kA}, kA, false,
              [](PadBridgeTest& fx) { return fx.w["name"]->isActive(); }},
        Press{"b_leaves_an_edit_box_keeping_the_focus", "name", {}, kB, false,
              [](PadBridgeTest& fx) { return !fx.w["name"]->isActive() && fx.focus() == "name"; }},
        Press{"b_on_a_box_not_entered_is_the_games", "volume", {kDown}, kB, true,
              [](PadBridgeTest& fx) { return fx.focus() == "name"; }},
        Press{"b_on_a_button_is_the_games", "ok", {}, kB, true,
              [](PadBridgeTest& fx) { return fx.focus() == "ok" && fx.clicked.empty(); }},
        Press{"a_on_a_list_is_the_games", "list", {}, kA, true,
              [](PadBridgeTest& fx) { return fx.list()->getSelectedCount() == 0; }},
        Press{"a_on_a_scroll_bar_is_the_games", "volume", {}, kA, true,
              [](PadBridgeTest& fx) { return fx.volume()->getScrollPosition() == 50; }},
        Press{"right_moves_a_scroll_bar", "volume", {}, kRight, false,
              [](PadBridgeTest& fx) { return fx.volume()->getScrollPosition() == 55 && fx.focus() == "volume"; }},
        Press{"left_moves_a_scroll_bar", "volume", {kLeft}, kLeft, false,
              [](PadBridgeTest& fx) { return fx.volume()->getScrollPosition() == 40; }},
        Press{"down_selects_a_lists_rows", "list", {kDown}, kDown, false,
              [](PadBridgeTest& fx) {
                  return fx.list()->isItemSelected(1) && fx.focus() == "list";
              }},
        Press{"up_before_a_lists_first_row_moves_on", "list", {kDown}, kUp, false,
              [](PadBridgeTest& fx) { return fx.focus() == "send" && fx.list()->isItemSelected(0); }},
        Press{"left_in_an_entered_box_moves_its_caret", "volume", {kDown, kA}, kLeft, false,
              [](PadBridgeTest& fx) {
                  return dynamic_cast<CEGUI::Editbox&>(*fx.w["name"]).getCaretIndex() == 2 &&
                         fx.focus() == "name";
              }},
        Press{"down_leaves_an_entered_box", "name", {}, kDown, false,
              [](PadBridgeTest& fx) { return fx.focus() == "combo" && !fx.w["name"]->isActive(); }},
        Press{"start_is_the_games", "ok", {}, olt::OLT_PAD_START, true,
              [](PadBridgeTest& fx) { return fx.focus() == "ok"; }},
        Press{"x_is_the_games", "ok", {}, olt::OLT_PAD_X, true,
              [](PadBridgeTest& fx) { return fx.clicked.empty(); }}),
    pressName);

// The combo box's whole round: A opens it, the D-pad moves the choice, A
// takes it; B closes it without one. The focus stays on the combo box.
TEST_F(PadBridgeTest, AComboBoxIsOpenedPickedFromAndClosed) {
    focusOn("combo");
    ASSERT_TRUE(tap(kA));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(tap(kDown));
    ASSERT_TRUE(tap(kRight)) << "an open list keeps the focus";
    ASSERT_TRUE(tap(kA));
    EXPECT_FALSE(combo()->isDropDownListVisible());
    EXPECT_EQ(combo()->getText(), "Item 3");
    EXPECT_EQ(focus(), "combo");
    ASSERT_TRUE(tap(kA));
    ASSERT_TRUE(tap(kDown));
    ASSERT_TRUE(tap(kB));
    EXPECT_FALSE(combo()->isDropDownListVisible());
    EXPECT_EQ(combo()->getText(), "Item 3") << "B takes no choice";
    EXPECT_FALSE(tap(kB)) << "with the list closed, B is the game's";
}

// A held direction moves once, then again after 0.4 s and every 0.1 s; a
// repeat with nowhere to go changes nothing. The left stick does the same
// past half its travel, until it is back under a third.
TEST_F(PadBridgeTest, HeldDirectionsRepeat) {
    focusOn("easy");
    FrameInput press;
    press.padDown(0, kRight);
    frame(press);
    EXPECT_EQ(focus(), "normal");
    frame(FrameInput{}, 0.3f);
    EXPECT_EQ(focus(), "normal") << "not before 0.4 s";
    frame(FrameInput{}, 0.1f);
    EXPECT_EQ(focus(), "hard");
    frame(FrameInput{}, 0.25f);
    EXPECT_EQ(focus(), "hard");
    FrameInput release;
    release.padUp(0, kRight);
    frame(release);

    focusOn("subs");
    FrameInput stick;
    stick.padAxis(0, olt::OLT_PAD_LEFTY, 0.45f);  // not yet pointing
    EXPECT_TRUE(frame(stick).empty()) << "a stick moved while the GUI has a focus is the GUI's";
    EXPECT_EQ(focus(), "subs");
    FrameInput further;
    further.padAxis(0, olt::OLT_PAD_LEFTY, 0.9f);
    frame(further);
    EXPECT_EQ(focus(), "volume");
    FrameInput easing;
    easing.padAxis(0, olt::OLT_PAD_LEFTY, 0.4f);  // still over a third: still held
    frame(easing, 0.45f);
    EXPECT_EQ(focus(), "name");
    FrameInput back;
    back.padAxis(0, olt::OLT_PAD_LEFTY, 0.3f);
    frame(back, 1.0f);
    EXPECT_EQ(focus(), "name") << "released: no more repeats";
    FrameInput rest;
    rest.padAxis(0, olt::OLT_PAD_LEFTY, 0.0f);
    EXPECT_TRUE(frame(rest).empty());
}

// With nothing focused the left stick is the game's, from the move that
// takes it off its rest to the one that brings it back, even when the
// D-pad gives the GUI a focus meanwhile; the D-pad's first press focuses the
// first window's first widget.
TEST_F(PadBridgeTest, TheStickWithNothingFocusedIsTheGames) {
    ASSERT_EQ(focus(), "");
    FrameInput stick;
    stick.padAxis(0, olt::OLT_PAD_LEFTX, 1.0f);
    EXPECT_EQ(frame(stick), std::vector<olt::OLT_EVENT>{olt::OLT_EVENT_PAD_AXIS});
    EXPECT_EQ(focus(), "");
    EXPECT_TRUE(tap(kDown));
    EXPECT_EQ(focus(), "easy");
    FrameInput still;
    still.padAxis(0, olt::OLT_PAD_LEFTX, 0.6f).padAxis(0, olt::OLT_PAD_LEFTX, 0.0f);
    EXPECT_EQ(frame(still, 1.0f),
              (std::vector<olt::OLT_EVENT>{olt::OLT_EVENT_PAD_AXIS, olt::OLT_EVENT_PAD_AXIS}));
    EXPECT_EQ(focus(), "easy");
    FrameInput again;
    again.padAxis(0, olt::OLT_PAD_LEFTX, 1.0f);
    EXPECT_TRUE(frame(again).empty()) << "back at rest, the stick is the GUI's once more";
    EXPECT_EQ(focus(), "normal");
    // Triggers and the right stick across are always the game's.
    FrameInput rest;
    rest.padAxis(0, olt::OLT_PAD_LEFTX, 0.0f)
        .padAxis(0, olt::OLT_PAD_TRIGGERRIGHT, 1.0f)
        .padAxis(0, olt::OLT_PAD_RIGHTX, -1.0f);
    EXPECT_EQ(frame(rest), (std::vector<olt::OLT_EVENT>{olt::OLT_EVENT_PAD_AXIS, olt::OLT_EVENT_PAD_AXIS}));
}

// The shoulders go from window to window, the first widget of each; in the
// tab control they turn its pages, and past the last page go on.
TEST_F(PadBridgeTest, ShouldersTurnWindowsAndPages) {
    focusOn("ok");
    const int rb = olt::OLT_PAD_RIGHTSHOULDER, lb = olt::OLT_PAD_LEFTSHOULDER;
    ASSERT_TRUE(tap(rb));
    EXPECT_EQ(focus(), "line");
    EXPECT_FALSE(w["line"]->isActive()) << "reached, not entered";
    ASSERT_TRUE(tap(rb));
    EXPECT_EQ(focus(), "bright");
    ASSERT_TRUE(tap(rb));
    EXPECT_EQ(focus(), "loud");
    EXPECT_EQ(tabs->getSelectedTabIndex(), 1u);
    ASSERT_TRUE(tap(rb));
    EXPECT_EQ(focus(), "easy") << "past the last page, round to the first window";
    ASSERT_TRUE(tap(lb));
    EXPECT_EQ(focus(), "loud");
    ASSERT_TRUE(tap(lb));
    EXPECT_EQ(focus(), "bright");
    ASSERT_TRUE(tap(lb));
    EXPECT_EQ(focus(), "line");
}

// The right stick scrolls the focus, or the list in its window; with
// nothing to scroll it is the game's.
TEST_F(PadBridgeTest, TheRightStickScrollsTheListOfTheFocus) {
    CEGUI::Scrollbar* bar = list()->getVertScrollbar();
    ASSERT_TRUE(bar->isEffectiveVisible());
    focusOn("ok");
    FrameInput stick;
    stick.padAxis(0, olt::OLT_PAD_RIGHTY, 0.5f);
    EXPECT_TRUE(frame(stick, 0.05f).empty());
    EXPECT_FLOAT_EQ(bar->getScrollPosition(), 20.0f);
    frame(FrameInput{}, 0.025f);
    EXPECT_FLOAT_EQ(bar->getScrollPosition(), 30.0f) << "while it is held";
    FrameInput rest;
    rest.padAxis(0, olt::OLT_PAD_RIGHTY, 0.0f);
    EXPECT_TRUE(frame(rest).empty());
    focusOn("post");
    EXPECT_EQ(frame(stick), std::vector<olt::OLT_EVENT>{olt::OLT_EVENT_PAD_AXIS});
    EXPECT_FLOAT_EQ(bar->getScrollPosition(), 30.0f);
}

// A window closed under the focus takes it away: A is then the game's, and
// the D-pad starts again in the first window shown; one destroyed under the
// focus is no dangling focus either.
TEST_F(PadBridgeTest, AWindowClosedUnderTheFocusTakesItAway) {
    focusOn("post");
    chat->hide();
    EXPECT_EQ(focus(), "");
    EXPECT_FALSE(tap(kA));
    EXPECT_TRUE(clicked.empty());
    EXPECT_TRUE(tap(kDown));
    EXPECT_EQ(focus(), "easy");

    ASSERT_TRUE(tap(olt::OLT_PAD_RIGHTSHOULDER));
    ASSERT_EQ(focus(), "bright");
    CEGUI::WindowManager::getSingleton().destroyWindow(options);
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
    w.erase("bright");
    w.erase("loud");
    EXPECT_EQ(focus(), "");
    EXPECT_FALSE(tap(kA));
}

// Where navigation puts the focus, the ring shows: on an edit box reached
// and not yet entered, on the combo box while its list is open; a mouse
// press takes it away until the next navigation.
TEST_F(PadBridgeTest, TheRingShowsWhereNavigationPutTheFocus) {
    focusOn("volume");
    ASSERT_TRUE(tap(kDown));
    EXPECT_EQ(input->focusIndicator().shown(), w["name"]);
    ASSERT_TRUE(tap(kDown));
    ASSERT_TRUE(tap(kA));
    EXPECT_TRUE(combo()->isDropDownListVisible());
    EXPECT_EQ(input->focusIndicator().shown(), w["combo"]);
    ASSERT_TRUE(tap(kB));
    FrameInput click;
    click.move(700, 580).click();
    frame(click);
    EXPECT_EQ(input->focusIndicator().shown(), nullptr);
    ASSERT_TRUE(tap(kUp));
    EXPECT_EQ(input->focusIndicator().shown(), w["name"]);
}

}  // namespace
