// OrlithInputTest.cpp - the input bridge over a real CEGUI system and the
// recording engine, TaharezLook from disk: the text-field and list keys
// CEGUI 0.8 lacks, the focus, pasting, the primary selection, the caret's
// place for the input method, CEGUI's pointer, and what is left to the game.
#include "PlayerSteps.h"
#include "TaharezGuiTest.h"

#include <CEGUI/RendererModules/Orlith/OrlithInput.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using CEGUI::UDim;
using CEGUI::URect;
using rec::FrameInput;
using rec::Steps;
using rec::clickAt;
using rec::keys;
using rec::text;

namespace {

// A dialog of two edit boxes (the second masked), a read-only one, a
// button, a check box, a list, a server table and a combo box; beside it a
// chat window with an edit box and a multi-line box.
class InputBridgeTest : public TaharezGuiTest {
public:
    CEGUI::Editbox* chat = nullptr;

protected:
    void SetUp() override {
        TaharezGuiTest::SetUp();
        gui().getMouseCursor().setDefaultImage("TaharezLook/MouseArrow");
        dialog = make("TaharezLook/FrameWindow", "dialog", root, 20, 20, 440, 420);
        name = edit(make("TaharezLook/Editbox", "name", dialog, 10, 10, 200, 40));
        pass = edit(make("TaharezLook/Editbox", "pass", dialog, 10, 50, 200, 80));
        pass->setTextMasked(true);
        fixed = edit(make("TaharezLook/Editbox", "fixed", dialog, 210, 10, 400, 40));
        fixed->setReadOnly(true);
        ok = make("TaharezLook/Button", "ok", dialog, 10, 90, 100, 120);
        check = dynamic_cast<CEGUI::ToggleButton*>(
            make("TaharezLook/Checkbox", "check", dialog, 110, 90, 200, 120));
        list = dynamic_cast<CEGUI::Listbox*>(
            make("TaharezLook/Listbox", "list", dialog, 10, 130, 200, 260));
        for (const char* item : {"one", "two", "three", "four"})
            list->addItem(new CEGUI::ListboxTextItem(item));
        table = dynamic_cast<CEGUI::MultiColumnList*>(
            make("TaharezLook/MultiColumnList", "table", dialog, 210, 130, 410, 260));
        table->addColumn("Server", 0, UDim(0.9f, 0));
        for (const char* server : {"Vantrobe", "Kestrel", "Mira"})
            table->setItem(new CEGUI::ListboxTextItem(server), 0, table->addRow());
        combo = dynamic_cast<CEGUI::Combobox*>(
            make("TaharezLook/Combobox", "combo", dialog, 10, 270, 200, 380));
        combo->setReadOnly(true);
        for (const char* item : {"Capture the Flag", "Deathmatch", "King of the Hill"})
            combo->addItem(new CEGUI::ListboxTextItem(item));
        chatWindow = make("TaharezLook/FrameWindow", "chat", root, 480, 20, 780, 300);
        chat = edit(make("TaharezLook/Editbox", "line", chatWindow, 10, 200, 280, 240));
        notes = dynamic_cast<CEGUI::MultiLineEditbox*>(
            make("TaharezLook/MultiLineEditbox", "notes", chatWindow, 10, 10, 280, 190));
        ok->subscribeEvent(CEGUI::PushButton::EventClicked, [this](const CEGUI::EventArgs&) {
            ++clicks;
            return true;
        });
        frame();  // laid out and drawn once
    }

    void TearDown() override {
        input.reset();
        TaharezGuiTest::TearDown();
    }

    static CEGUI::Editbox* edit(CEGUI::Window* w) { return dynamic_cast<CEGUI::Editbox*>(w); }

    // The middle of a window, in screen pixels.
    static CEGUI::Vector2f middle(const CEGUI::Window& w) {
        const CEGUI::Rectf r = w.getUnclippedOuterRect().get();
        return {(r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2};
    }

    // One engine frame through the bridge, drawn.
    void frame(const FrameInput& in = FrameInput{}) {
        engine.input = &in;
        olt::Graph_BeginScene(nullptr);
        input->injectFrame();
        CEGUI::System::getSingleton().renderAllGUIContexts();
        olt::Graph_EndScene();
        engine.input = nullptr;
        position = {in.mouseX, in.mouseY};
    }
    // The steps, all in one frame; the pointer starts where it was.
    void play(const Steps& steps) {
        FrameInput in;
        in.mouseX = position.d_x;
        in.mouseY = position.d_y;
        for (const rec::Step& step : steps) step(in);
        frame(in);
    }
    void focus(CEGUI::Editbox& box, const std::string& text, size_t caret) {
        box.activate();
        box.setText(text);
        box.setCaretIndex(caret);
        box.setSelection(caret, caret);
    }

    std::unique_ptr<CEGUI::OrlithInput> input = std::make_unique<CEGUI::OrlithInput>();
    CEGUI::Window* dialog = nullptr;
    CEGUI::Editbox* name = nullptr;
    CEGUI::Editbox* pass = nullptr;
    CEGUI::Editbox* fixed = nullptr;
    CEGUI::Window* ok = nullptr;
    CEGUI::ToggleButton* check = nullptr;
    CEGUI::Listbox* list = nullptr;
    CEGUI::MultiColumnList* table = nullptr;
    CEGUI::Combobox* combo = nullptr;
    CEGUI::Window* chatWindow = nullptr;
    CEGUI::MultiLineEditbox* notes = nullptr;
    int clicks = 0;
    CEGUI::Vector2f position{0, 0};
};

struct FieldCase {
    const char* name;
    std::string before;
    size_t caret;
    std::string keys;
    std::string after;
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class TextFieldKeys : public InputBridgeTest, public ::testing::WithParamInterface<FieldCase> {};

// What a text field does with these keys, where CEGUI's edit box alone
// does nothing (Ctrl+A) or deletes one character (Ctrl+BackSpace, Ctrl+Delete).
TEST_P(TextFieldKeys, EditTheTextAsAnyTextFieldDoes) {
    const FieldCase& c = GetParam();
    focus(*name, c.before, c.caret);
    play(keys(c.keys));
    EXPECT_EQ(name->getText(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TextFieldKeys,
    ::testing::Values(
        FieldCase{"ctrl_a_selects_all", "hello world", 3, "ctrl+a x", "x"},
        FieldCase{"ctrl_backspace_deletes_a_word", "hello big world", 15, "ctrl+BackSpace", "hello big "},
        FieldCase{"ctrl_backspace_twice", "hello big world", 15, "ctrl+BackSpace ctrl+BackSpace",
                  "hello "},
        FieldCase{"ctrl_backspace_at_the_start", "hello", 0, "ctrl+BackSpace", "hello"},
        FieldCase{"ctrl_delete_deletes_a_word", "hello big world", 6, "ctrl+Delete", "hello world"},
        FieldCase{"ctrl_delete_at_the_end", "hello", 5, "ctrl+Delete", "hello"},
        FieldCase{"shift_delete_cuts", "hello", 5, "shift+Home shift+Delete", ""},
        FieldCase{"a_selection_goes_first", "hello world", 11, "shift+Left shift+Left ctrl+BackSpace",
                  "hello wor"}),
    [](const ::testing::TestParamInfo<FieldCase>& param) { return std::string(param.param.name); });

// Ctrl+BackSpace in a multi-line box deletes the word too.
TEST_F(InputBridgeTest, CtrlBackSpaceDeletesAWordInAMultiLineBox) {
    notes->activate();
    notes->setText("first line\nsecond word");
    notes->setCaretIndex(notes->getText().length() - 1);  // before the box's own final break
    play(keys("ctrl+BackSpace"));
    EXPECT_EQ(notes->getText(), "first line\nsecond \n");
}

// Escape leaves the edit box (its window keeps the focus); a click on the
// root's empty area takes the focus from the box as well.
TEST_F(InputBridgeTest, EscapeAndAClickOnTheEmptyBackgroundLeaveTheEditBox) {
    focus(*chat, "", 0);
    ASSERT_TRUE(chat->hasInputFocus());
    play(keys("Escape"));
    EXPECT_FALSE(chat->hasInputFocus());
    EXPECT_TRUE(chatWindow->isActive());

    focus(*chat, "", 0);
    play(clickAt(470, 500));
    EXPECT_FALSE(chat->hasInputFocus());

    focus(*chat, "", 0);
    const CEGUI::Vector2f inDialog = middle(*dialog);
    play(clickAt(inDialog.d_x, 410));  // the dialog's own empty area is no background
    EXPECT_TRUE(dialog->isActive());
}

// Tab and Shift+Tab go round the dialog's edit boxes and buttons in the
// order they were laid out, skipping the read-only box and the lists; a
// field tabbed into has its text selected. Return and Space press a focused
// button.
TEST_F(InputBridgeTest, TabMovesTheFocusInLayoutOrderAndReturnPressesAButton) {
    focus(*name, "Mira", 4);
    pass->setText("secret");
    const auto focused = [this] {
        CEGUI::Window* w = root->getActiveChild();
        return w ? std::string(w->getName().c_str()) : std::string("none");
    };
    std::vector<std::string> seen;
    for (const char* key : {"Tab", "Tab", "Tab", "Tab", "shift+Tab", "shift+Tab"}) {
        play(keys(key));
        seen.push_back(focused());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"pass", "ok", "check", "name", "check", "ok"}));
    for (const olt::oltEvent* e : input->unhandledEvents())
        EXPECT_NE(e->key, olt::OLT_KEY_TAB) << "Tab was the GUI's";

    play(keys("Return"));
    EXPECT_EQ(clicks, 1);
    play(keys("space"));
    EXPECT_EQ(clicks, 2);
    const bool checked = check->isSelected();
    play(keys("Tab space"));
    EXPECT_NE(check->isSelected(), checked);

    play(keys("shift+Tab shift+Tab"));
    EXPECT_EQ(focused(), "pass");
    EXPECT_EQ(pass->getSelectionLength(), 6u) << "its text selected";
}

// Up, Down, Home and End move the selection of a focused list and of a
// server table, within their ends.
TEST_F(InputBridgeTest, ArrowsHomeAndEndMoveTheSelectionInLists) {
    const auto selected = [this] {
        const CEGUI::ListboxItem* item = list->getFirstSelectedItem();
        return item ? std::string(item->getText().c_str()) : std::string("none");
    };
    list->activate();
    std::vector<std::string> seen;
    for (const char* key : {"Down", "Down", "Up", "Up", "End", "Down", "Home"}) {
        play(keys(key));
        seen.push_back(selected());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "one", "one", "four", "four", "one"}));

    table->activate();
    play(keys("Down Down"));
    ASSERT_NE(table->getFirstSelectedItem(), nullptr);
    EXPECT_EQ(table->getFirstSelectedItem()->getText(), "Kestrel");
    play(keys("End"));
    EXPECT_EQ(table->getFirstSelectedItem()->getText(), "Mira");
}

// In a combo box's open list the arrows choose, Return takes the choice and
// closes the list, Escape closes it and keeps what was there.
TEST_F(InputBridgeTest, AnOpenComboListTakesArrowsReturnAndEscape) {
    combo->setText("Capture the Flag");  // its item is the list's selection
    combo->showDropList();
    play(keys("Down Down Up"));
    play(keys("Return"));
    EXPECT_FALSE(combo->isDropDownListVisible());
    EXPECT_EQ(combo->getText(), "Deathmatch");

    combo->showDropList();
    play(keys("End Escape"));
    EXPECT_FALSE(combo->isDropDownListVisible());
    EXPECT_EQ(combo->getText(), "Deathmatch");
}

struct PasteCase {
    const char* name;
    std::string clipboard;
    std::string pasted;  // what the single-line box then holds
};
void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

class OneLinePaste : public InputBridgeTest, public ::testing::WithParamInterface<PasteCase> {};

// Pasted into a single-line box, text becomes one line: no paste can post
// a chat line that looks like the server's.
TEST_P(OneLinePaste, BecomesOneLine) {
    engine.clipboard = GetParam().clipboard;
    focus(*chat, "", 0);
    play(keys("ctrl+v"));
    EXPECT_EQ(std::string(chat->getText().c_str()), GetParam().pasted);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OneLinePaste,
    ::testing::Values(
        PasteCase{"newline", "gg\nServer: Vantrobe was kicked", "gg Server: Vantrobe was kicked"},
        PasteCase{"crlf", "one\r\ntwo\rthree", "one two three"},
        PasteCase{"tab", "a\tb", "a b"},
        PasteCase{"other_controls", "a\x01" "b\x7F" "c\xC2\x85" "d", "abcd"},
        PasteCase{"line_separator", "a\xE2\x80\xA8" "b", "a b"},
        PasteCase{"plain", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"}),
    [](const ::testing::TestParamInfo<PasteCase>& param) { return std::string(param.param.name); });

struct RuleCase {
    const char* name;
    bool multiLine;          // into the notes, else the chat box
    bool middleClick;        // the primary selection, else Ctrl+V
    std::string before;      // the box's text, the caret at its end
    size_t maxLength;        // 0: CEGUI's default
    std::string validation;  // "": CEGUI's default
    std::string clipboard;
    std::string after;       // the box's text then
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class PasteRules : public InputBridgeTest, public ::testing::WithParamInterface<RuleCase> {};

// A validator that takes digits only ("[0-9]*"): this CEGUI is built
// without a regular expression library of its own.
class DigitsOnly : public CEGUI::RegexMatcher {
public:
    void setRegexString(const CEGUI::String& regex) override { regex_ = regex; }
    const CEGUI::String& getRegexString() const override { return regex_; }
    MatchState getMatchStateOfString(const CEGUI::String& str) const override {
        for (size_t i = 0; i < str.length(); ++i)
            if (str[i] < '0' || str[i] > '9') return MS_INVALID;
        return MS_VALID;
    }

private:
    CEGUI::String regex_;
};

// A paste is held to what typing is held to. Past the box's length it is
// cut to what fits (as a desktop field with a limit cuts it); a full box and
// a paste that would break the box's validation string are refused whole;
// characters the font cannot draw are dropped; a single-line box drops line
// breaks at the end. Clipboards far above any box's length cost what the
// box can take: the text is read only as far as the box has room, and never
// past the first MiB.
TEST_P(PasteRules, AsTypingIs) {
    const RuleCase& c = GetParam();
    CEGUI::Window& box = c.multiLine ? static_cast<CEGUI::Window&>(*notes) : *chat;
    if (c.maxLength) box.setProperty("MaxTextLength", std::to_string(c.maxLength));
    DigitsOnly digits;
    if (!c.validation.empty()) {
        chat->setValidator(&digits);
        chat->setValidationString(c.validation);
    }
    box.activate();
    box.setText(c.before);
    if (c.multiLine) notes->setCaretIndex(notes->getText().length() - 1);
    else focus(*chat, c.before, chat->getText().length());
    if (c.middleClick) {
        engine.primary = c.clipboard;
        const CEGUI::Rectf r = box.getUnclippedOuterRect().get();
        play(clickAt(r.right() - 20, r.bottom() - 12, 2));  // past the text's end
    } else {
        engine.clipboard = c.clipboard;
        play(keys("ctrl+v"));
    }
    std::string text = box.getText().c_str();
    if (c.multiLine) text.pop_back();  // the box's own final line break
    if (text.size() < 300) EXPECT_EQ(text, c.after);
    else EXPECT_EQ(text.size(), c.after.size()) << "of " << c.clipboard.size() << " bytes";
    chat->setValidator(nullptr);
}

const std::string megabyte(1u << 20, 'x');
const std::string controls(1u << 20, '\x01');
INSTANTIATE_TEST_SUITE_P(
    Rules, PasteRules,
    ::testing::Values(
        RuleCase{"cut_at_the_max_length", false, false, std::string(150, 'a'), 200, "",
                 std::string(100, 'b'), std::string(150, 'a') + std::string(50, 'b')},
        RuleCase{"cut_with_a_middle_click", false, true, "", 50, "", std::string(100, 'b'),
                 std::string(50, 'b')},
        RuleCase{"a_full_box_refuses", false, false, std::string(200, 'a'), 200, "", "b",
                 std::string(200, 'a')},
        RuleCase{"validation_refuses_the_paste", false, false, "12", 0, "[0-9]*", "3a4", "12"},
        RuleCase{"validation_takes_a_valid_one", false, false, "12", 0, "[0-9]*", "34", "1234"},
        RuleCase{"undrawable_characters_dropped", false, false, "", 0, "",
                 "a\xE4\xB8\xAD" "b\xEE\x80\x80" "c", "abc"},
        RuleCase{"undrawable_in_a_multi_line_box", true, false, "", 0, "", "a\xE4\xB8\xAD" "b",
                 "ab"},
        RuleCase{"trailing_line_breaks_dropped", false, false, "", 0, "", "gg\r\n\n", "gg"},
        RuleCase{"inner_line_breaks_are_spaces", false, false, "", 0, "", "a\n\nb\n", "a  b"},
        RuleCase{"a_multi_line_box_keeps_its_breaks", true, false, "", 0, "", "a\r\nb\n",
                 "a\nb\n"},
        // Its length counts its own final line break, and CEGUI's paste
        // keeps one more character free.
        RuleCase{"a_multi_line_box_is_cut_too", true, false, "", 11, "", "0123456789abc",
                 "012345678"},
        RuleCase{"a_megabyte_into_the_chat", false, false, "", 200, "", megabyte,
                 std::string(200, 'x')},
        RuleCase{"eight_megabytes_with_a_middle_click", false, true, "", 200, "",
                 megabyte + megabyte + megabyte + megabyte + megabyte + megabyte + megabyte +
                     megabyte,
                 std::string(200, 'x')},
        // Text past the first MiB is never read: "late" is only pasted when
        // it begins inside it.
        RuleCase{"read_up_to_the_cap", false, false, "", 0, "", controls.substr(8) + "late",
                 "late"},
        RuleCase{"nothing_read_past_the_cap", false, false, "", 0, "", controls + "late", ""}),
    [](const ::testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

// A multi-line box keeps the lines it is given; typed control characters
// never reach a single-line box.
TEST_F(InputBridgeTest, AMultiLineBoxKeepsPastedLinesAndTypedControlsAreDropped) {
    engine.clipboard = "one\ntwo";
    notes->activate();
    notes->setText("");
    play(keys("ctrl+v"));
    EXPECT_EQ(notes->getText(), "one\ntwo\n");

    focus(*chat, "", 0);
    play(text("a\tb\x1B" "c"));
    EXPECT_EQ(chat->getText(), "abc");
}

// X11's middle click pastes the primary selection where it is clicked, as
// one line in a single-line box; what is selected in a box becomes the
// primary selection, unless the box is masked.
TEST_F(InputBridgeTest, TheMiddleButtonPastesThePrimarySelectionAndSelectingSetsIt) {
    focus(*chat, "ab", 2);
    engine.primary = "first\nsecond";
    const CEGUI::Rectf box = chat->getUnclippedOuterRect().get();
    play(clickAt(box.left() + 4, (box.top() + box.bottom()) / 2, 2));  // before the "a"
    EXPECT_EQ(chat->getText(), "first secondab");
    EXPECT_TRUE(chat->hasInputFocus());

    play(keys("End shift+Left shift+Left"));
    EXPECT_EQ(engine.primary, "ab");
    play(keys("shift+Left"));
    EXPECT_EQ(engine.primary, "dab");
    frame();
    EXPECT_EQ(engine.count("Clipboard_SetPrimaryText"), 3u)
        << "once a change ('b', 'ab', 'dab'), not once a frame";

    focus(*pass, "secret", 6);
    play(keys("ctrl+a"));
    EXPECT_EQ(engine.primary, "dab") << "a masked box's text stays in it";

    // Another program selected something since: the same text selected
    // again, even within one frame, takes the primary selection back.
    focus(*chat, "gg", 2);
    play(keys("ctrl+a"));
    EXPECT_EQ(engine.primary, "gg");
    engine.primary = "elsewhere";
    play(keys("End ctrl+a"));
    EXPECT_EQ(engine.primary, "gg");
}

// The input method's candidates go beside the caret, not the whole box:
// for an edit box after the text before the caret, for a multi-line box on
// the caret's line.
TEST_F(InputBridgeTest, TheInputMethodRectangleIsAtTheCaret) {
    const auto rect = [this] {
        const std::vector<const rec::Call*> calls = engine.callsNamed("Input_SetTextInputRect");
        return calls.empty() ? std::vector<double>{} : calls.back()->values;
    };
    focus(*name, "", 0);
    frame();
    const std::vector<double> start = rect();
    ASSERT_EQ(start.size(), 4u);
    const CEGUI::Rectf box = name->getUnclippedOuterRect().get();
    EXPECT_GE(start[0], box.left());
    EXPECT_LT(start[0], box.left() + 10);
    EXPECT_GE(start[1], box.top());
    EXPECT_LE(start[1] + start[3], box.bottom());
    play(text("hello"));
    EXPECT_EQ(rect()[0], start[0] + static_cast<int>(name->getFont()->getTextAdvance("hello")));

    notes->activate();
    notes->setText("one\ntwo\n");
    notes->setCaretIndex(5);  // after the "t" of the second line
    frame();
    const std::vector<double> lines = rect();
    const CEGUI::Rectf area = notes->getUnclippedOuterRect().get();
    EXPECT_GT(lines[1], area.top() + notes->getFont()->getLineSpacing() / 2) << "the second line";
    EXPECT_LT(lines[1], area.top() + 3 * notes->getFont()->getLineSpacing());
    EXPECT_GT(lines[0], area.left());
}

// CEGUI's pointer is drawn only while the system's is over the window: a
// program started with the pointer outside shows none until it enters.
TEST_F(InputBridgeTest, CeguisPointerWaitsForThePointerToEnter) {
    input = std::make_unique<CEGUI::OrlithInput>();
    FrameInput outside;
    outside.mouseInside = false;
    frame(outside);
    EXPECT_FALSE(gui().getMouseCursor().isVisible());
    frame(outside);
    EXPECT_FALSE(gui().getMouseCursor().isVisible());
    FrameInput entered;
    entered.enter().move(100, 100);
    frame(entered);
    EXPECT_TRUE(gui().getMouseCursor().isVisible());
    FrameInput left;
    left.leave();
    frame(left);
    EXPECT_FALSE(gui().getMouseCursor().isVisible());

    // A drag beyond the window's edges shows the system's pointer there,
    // not CEGUI's stuck at the edge.
    FrameInput drag;
    drag.enter().move(100, 100).buttonDown(0).move(-40, 100);
    frame(drag);
    EXPECT_FALSE(gui().getMouseCursor().isVisible());
    FrameInput back;
    back.mouseX = -40;
    back.mouseY = 100;
    back.move(700, 500).buttonUp(0);
    frame(back);
    EXPECT_TRUE(gui().getMouseCursor().isVisible());
    gui().getMouseCursor().hide();  // the game's own choice
    FrameInput later;
    later.move(710, 510);
    frame(later);
    EXPECT_FALSE(gui().getMouseCursor().isVisible()) << "stays the game's";
}

struct LeftCase {
    const char* name;
    CEGUI::Editbox* InputBridgeTest::*focused;  // null: nothing has the keyboard
    float x, y;                                 // where the pointer is
    std::string keys;
    std::vector<int> left;  // the event types left to the game, in order
};
void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.name; }

class LeftToTheGame : public InputBridgeTest, public ::testing::WithParamInterface<LeftCase> {};

// The game gets the keys and clicks the GUI did not take: everything while
// the pointer is over the background and no edit box has the keyboard;
// nothing of a key typed into an edit box or of a click on a window.
TEST_P(LeftToTheGame, IsWhatTheGuiDidNotTake) {
    const LeftCase& c = GetParam();
    if (c.focused) focus(*(this->*c.focused), "", 0);
    else root->activate();
    position = {c.x, c.y};
    Steps steps = clickAt(c.x, c.y);
    if (!c.keys.empty()) steps = Steps{steps[0]} + keys(c.keys);
    else steps = steps + Steps{[](FrameInput& in) { in.wheelBy(120); }};
    play(steps);
    std::vector<int> left;
    for (const olt::oltEvent* e : input->unhandledEvents()) left.push_back(e->type);
    EXPECT_EQ(left, c.left);
}

using namespace olt;
INSTANTIATE_TEST_SUITE_P(
    Events, LeftToTheGame,
    ::testing::Values(
        LeftCase{"arrows_over_the_background", nullptr, 470, 500, "Left",
                 {OLT_EVENT_MOUSE_MOVE, OLT_EVENT_KEY_DOWN, OLT_EVENT_KEY_UP}},
        LeftCase{"typing_in_the_chat", &InputBridgeTest::chat, 470, 500, "Left a", {OLT_EVENT_MOUSE_MOVE}},
        LeftCase{"a_click_and_the_wheel_on_the_background", nullptr, 470, 500, "",
                 {OLT_EVENT_MOUSE_MOVE, OLT_EVENT_BUTTON_DOWN, OLT_EVENT_BUTTON_UP,
                  OLT_EVENT_WHEEL}},
        LeftCase{"a_click_and_the_wheel_on_a_window", nullptr, 600, 100, "", {}}),
    [](const ::testing::TestParamInfo<LeftCase>& param) { return std::string(param.param.name); });

// A key the game took keeps belonging to the game until it is released,
// also when the GUI took the keyboard in between; its release is the game's.
TEST_F(InputBridgeTest, AKeyTheGameHoldsIsReleasedToTheGame) {
    root->activate();
    FrameInput press;
    press.keyDown(OLT_KEY_RIGHT);
    frame(press);
    EXPECT_TRUE(input->isKeyHeldByGame(OLT_KEY_RIGHT));
    focus(*chat, "", 0);
    play(keys("x"));
    EXPECT_TRUE(input->isKeyHeldByGame(OLT_KEY_RIGHT));
    EXPECT_FALSE(input->isKeyHeldByGame(OLT_KEY_X));
    FrameInput release;
    release.keyUp(OLT_KEY_RIGHT);
    frame(release);
    EXPECT_FALSE(input->isKeyHeldByGame(OLT_KEY_RIGHT));
    ASSERT_EQ(input->unhandledEvents().size(), 1u);
    EXPECT_EQ(input->unhandledEvents()[0]->type, OLT_EVENT_KEY_UP);
}

// Where a held-press row acts: the background, the chat box, the OK button.
struct Places {
    CEGUI::Vector2f background, chat, ok;
};
struct HeldCase {
    const char* name;
    // The frames, played one after another.
    std::vector<Steps> (*frames)(const Places&);
    std::string chat;              // what the chat box then holds
    std::vector<int> left;         // the event types the last frame left to the game
    int heldKey;                   // a key held by the game after the last frame, or 0
    int clicks;                    // clicks of the OK button
};
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldAcrossAFocusChange : public InputBridgeTest,
                               public ::testing::WithParamInterface<HeldCase> {};

Steps at(CEGUI::Vector2f p) { return {[p](FrameInput& in) { in.move(p.d_x, p.d_y); }}; }
Steps down(int key, const std::string& typed = "") {
    Steps s{[key](FrameInput& in) { in.keyDown(key); }};
    return typed.empty() ? s : s + text(typed);
}
Steps again(int key, int times, const std::string& typed = "") {
    Steps s;
    for (int i = 0; i < times; ++i) {
        s.push_back([key](FrameInput& in) { in.repeat(key); });
        if (!typed.empty()) s = s + text(typed);
    }
    return s;
}
Steps up(int key) { return {[key](FrameInput& in) { in.keyUp(key); }}; }
Steps press(int button) { return {[button](FrameInput& in) { in.buttonDown(button); }}; }
Steps release(int button) { return {[button](FrameInput& in) { in.buttonUp(button); }}; }

// A press belongs to whoever took it until its release: the game's key
// repeats and their text never reach a box the focus moved to meanwhile, a
// button pressed on the playfield clicks nothing, and the GUI's presses are
// never left to the game.
TEST_P(HeldAcrossAFocusChange, StaysWithWhoeverTookThePress) {
    const HeldCase& c = GetParam();
    root->activate();
    const Places places{{470, 500}, middle(*chat), middle(*ok)};
    for (const Steps& steps : c.frames(places)) play(steps);
    EXPECT_EQ(chat->getText(), c.chat);
    std::vector<int> left;
    for (const olt::oltEvent* e : input->unhandledEvents()) left.push_back(e->type);
    EXPECT_EQ(left, c.left);
    if (c.heldKey) {
        EXPECT_TRUE(input->isKeyHeldByGame(c.heldKey));
    }
    EXPECT_EQ(clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, HeldAcrossAFocusChange,
    ::testing::Values(
        // The ship flies on Right; the player clicks into the chat box.
        HeldCase{"the_games_arrow_repeats",
                 [](const Places& p) {
                     return std::vector<Steps>{at(p.background) + down(OLT_KEY_RIGHT),
                                               clickAt(p.chat.d_x, p.chat.d_y),
                                               again(OLT_KEY_RIGHT, 3)};
                 },
                 "", {OLT_EVENT_KEY_REPEAT, OLT_EVENT_KEY_REPEAT, OLT_EVENT_KEY_REPEAT},
                 OLT_KEY_RIGHT, 0},
        HeldCase{"the_games_letter_types_nothing",
                 [](const Places& p) {
                     return std::vector<Steps>{at(p.background) + down(OLT_KEY_W, "w"),
                                               clickAt(p.chat.d_x, p.chat.d_y),
                                               again(OLT_KEY_W, 2, "w") + up(OLT_KEY_W)};
                 },
                 "", {OLT_EVENT_KEY_REPEAT, OLT_EVENT_TEXT, OLT_EVENT_KEY_REPEAT, OLT_EVENT_TEXT,
                      OLT_EVENT_KEY_UP}, 0, 0},
        // All in one frame, as at 4 frames a second.
        HeldCase{"in_one_frame",
                 [](const Places& p) {
                     return std::vector<Steps>{at(p.background) + down(OLT_KEY_W, "w") +
                                               clickAt(p.chat.d_x, p.chat.d_y) +
                                               again(OLT_KEY_W, 1, "w") + down(OLT_KEY_A, "a")};
                 },
                 "a", {OLT_EVENT_MOUSE_MOVE, OLT_EVENT_KEY_DOWN, OLT_EVENT_TEXT,
                       OLT_EVENT_KEY_REPEAT, OLT_EVENT_TEXT}, OLT_KEY_W, 0},
        // Typed in the box, held while the player clicks the background.
        HeldCase{"the_guis_letter_stays_the_guis",
                 [](const Places& p) {
                     return std::vector<Steps>{clickAt(p.chat.d_x, p.chat.d_y) +
                                                   down(OLT_KEY_A, "a"),
                                               clickAt(p.background.d_x, p.background.d_y),
                                               again(OLT_KEY_A, 2, "a") + up(OLT_KEY_A)};
                 },
                 "a", {OLT_EVENT_TEXT, OLT_EVENT_TEXT}, 0, 0},
        // A press on the playfield released over the OK button.
        HeldCase{"the_games_button_released_over_a_button",
                 [](const Places& p) {
                     return std::vector<Steps>{at(p.background) + press(0),
                                               at(p.ok) + release(0)};
                 },
                 "", {OLT_EVENT_BUTTON_UP}, 0, 0},
        HeldCase{"the_guis_button_released_over_the_playfield",
                 [](const Places& p) {
                     return std::vector<Steps>{at(p.ok) + press(0),
                                               at(p.background) + release(0)};
                 },
                 "", {}, 0, 0}),
    [](const ::testing::TestParamInfo<HeldCase>& param) { return std::string(param.param.name); });

// The ring the bridge draws where Tab put the focus, found by its colour in
// the frame's batches: the corners of what it covers, or an empty list.
struct Ring {
    int vertices = 0;
    float width = 0, height = 0;  // its extent, in the widget's own pixels
};
Ring ringOf(std::uint32_t argb) {
    Ring ring;
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const rec::Call* call : rec::engine().callsNamed("Graph_RenderBatch"))
        for (const olt::oltVertex& v : call->vertices)
            if (v.colour == argb) {
                ++ring.vertices;
                left = std::min(left, v.x), right = std::max(right, v.x);
                top = std::min(top, v.y), bottom = std::max(bottom, v.y);
            }
    if (ring.vertices) ring.width = right - left, ring.height = bottom - top;
    return ring;
}

// Tab shows where the focus went, as browsers show :focus-visible: a ring
// in the look's selection colour (or the program's) around the focused
// button or box, gone at the next mouse press, never shown to a player who
// only clicks, and let go of when the focus moves by other means or the
// widget is destroyed.
TEST_F(InputBridgeTest, TabShowsTheFocusUntilThePointerIsUsed) {
    const std::uint32_t look = 0xFF607FFF;  // TaharezLook's ActiveSelectionColour
    const auto drawn = [this](const Steps& steps) {
        engine.clearLog();
        play(steps);
        frame();  // what the steps changed, drawn
    };
    drawn(clickAt(middle(*ok).d_x, middle(*ok).d_y));
    EXPECT_EQ(ringOf(look).vertices, 0) << "a click shows no ring";
    EXPECT_EQ(input->focusIndicator().shown(), nullptr);

    focus(*name, "Mira", 4);
    drawn(keys("Tab Tab"));
    ASSERT_EQ(root->getActiveChild(), ok);
    EXPECT_EQ(input->focusIndicator().shown(), ok);
    const Ring ring = ringOf(look);
    EXPECT_EQ(ring.vertices, 24) << "four sides of two triangles";
    EXPECT_EQ(ring.width, ok->getPixelSize().d_width);
    EXPECT_EQ(ring.height, ok->getPixelSize().d_height);

    input->focusIndicator().setColour(CEGUI::Colour(0xFFFF8000));
    drawn({});
    EXPECT_EQ(ringOf(look).vertices, 0);
    EXPECT_EQ(ringOf(0xFFFF8000).vertices, 24) << "the program's colour";
    input->focusIndicator().useLookColour();

    drawn(rec::Steps{[](FrameInput& in) { in.buttonDown(1); }});
    EXPECT_EQ(ringOf(look).vertices, 0) << "gone at a mouse press";

    drawn(keys("shift+Tab"));
    EXPECT_EQ(input->focusIndicator().shown(), pass);
    EXPECT_EQ(ringOf(look).vertices, 24);
    name->activate();  // the game moves the focus
    drawn({});
    EXPECT_EQ(input->focusIndicator().shown(), nullptr);
    EXPECT_EQ(ringOf(look).vertices, 0);

    drawn(keys("Tab"));
    ASSERT_EQ(input->focusIndicator().shown(), pass);
    CEGUI::WindowManager::getSingleton().destroyWindow(pass);
    pass = nullptr;
    EXPECT_EQ(input->focusIndicator().shown(), nullptr);
    drawn(keys("Tab"));
    EXPECT_NE(input->focusIndicator().shown(), nullptr);
}

// Keys with the modifier state the system sends along (oltEvent::mod).
Steps keyWith(int key, int mod, const std::string& typed = "") {
    Steps s{[key, mod](FrameInput& in) {
        in.keyDown(key);
        in.events.back().mod = mod;
    }};
    if (!typed.empty()) s = s + text(typed);
    s.push_back([key, mod](FrameInput& in) {
        in.keyUp(key);
        in.events.back().mod = mod;
    });
    return s;
}
Steps holding(int modifier, const Steps& inside) {
    return Steps{[modifier](FrameInput& in) { in.keyDown(modifier); }} + inside +
           Steps{[modifier](FrameInput& in) { in.keyUp(modifier); }};
}

struct ComboCase {
    const char* name;
    Steps (*steps)();
    std::string after;      // the chat box's text, from "ab" with the caret at its end
    std::string clipboard;  // what the system clipboard then holds
};
void PrintTo(const ComboCase& c, std::ostream* os) { *os << c.name; }

class Combinations : public InputBridgeTest, public ::testing::WithParamInterface<ComboCase> {};

// Alt (the left one) and Super combinations are shortcuts, left to the game
// and never typed; AltGr (the right Alt) types, as on German and Polish
// layouts. Modifiers count whether pressed or only reported with the key,
// as on-screen keyboards send them.
TEST_P(Combinations, TypeOrNotAsOnTheDesktop) {
    const ComboCase& c = GetParam();
    focus(*chat, "ab", 2);
    engine.clipboard = "pasted";
    play(c.steps() + text("z"));
    EXPECT_EQ(chat->getText(), c.after);
    EXPECT_EQ(engine.clipboard, c.clipboard);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Combinations,
    ::testing::Values(
        ComboCase{"alt_letter_not_typed",
                  [] { return holding(OLT_KEY_LALT, keyWith(OLT_KEY_B, OLT_MOD_LALT, "b")); },
                  "abz", "pasted"},
        ComboCase{"alt_reported_only", [] { return keyWith(OLT_KEY_B, OLT_MOD_LALT, "b"); }, "abz",
                  "pasted"},
        ComboCase{"super_letter_not_typed",
                  [] { return holding(OLT_KEY_LGUI, keyWith(OLT_KEY_B, OLT_MOD_GUI, "b")); },
                  "abz", "pasted"},
        ComboCase{"altgr_types",
                  [] { return holding(OLT_KEY_RALT, keyWith(OLT_KEY_Q, OLT_MOD_RALT, "@")); },
                  "ab@z", "pasted"},
        ComboCase{"ctrl_reported_only_selects_and_copies",
                  [] { return keyWith(OLT_KEY_A, OLT_MOD_CTRL) + keyWith(OLT_KEY_C, OLT_MOD_CTRL); },
                  "z", "ab"},
        ComboCase{"ctrl_reported_only_pastes", [] { return keyWith(OLT_KEY_V, OLT_MOD_CTRL); },
                  "abpastedz", "pasted"}),
    [](const ::testing::TestParamInfo<ComboCase>& param) { return std::string(param.param.name); });

// A desktop text field keeps the keyboard while its window is dragged by
// the title bar or clicked on its frame: "ab", the drag, "cd" give "abcd".
// A click on another window's frame takes the keyboard away, as before.
TEST_F(InputBridgeTest, ATitleBarDragOrAFrameClickKeepsTheEditBoxFocused) {
    // The clicks follow faster than CEGUI's double click: no roll-up.
    dynamic_cast<CEGUI::FrameWindow&>(*chatWindow).setRollupEnabled(false);
    const CEGUI::URect area = chatWindow->getArea();
    const CEGUI::Rectf window = chatWindow->getUnclippedOuterRect().get();
    const CEGUI::Rectf titlebar =
        chatWindow->getChild("__auto_titlebar__")->getUnclippedOuterRect().get();
    const float titleY = (titlebar.top() + titlebar.bottom()) / 2;
    struct Row {
        const char* name;
        Steps action;
        std::string after;
    };
    const std::vector<Row> rows = {
        {"title_bar_drag", rec::drag(titlebar.left() + 40, titleY, 30, 20), "abcd"},
        {"title_bar_held",
         Steps{[&](FrameInput& in) { in.move(titlebar.left() + 40, titleY).buttonDown(0); }},
         "abcd"},
        {"title_bar_click", clickAt(titlebar.left() + 60, titleY), "abcd"},
        {"frame_client_area",
         clickAt(middle(*notes).d_x, notes->getUnclippedOuterRect().get().bottom() + 4), "abcd"},
        {"frame_border", clickAt(window.left() + 2, (window.top() + window.bottom()) / 2), "abcd"},
        {"another_windows_frame", clickAt(middle(*dialog).d_x, 410), "ab"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        chatWindow->setArea(area);
        frame();
        focus(*chat, "ab", 2);
        play(row.action);
        play(keys("c d"));
        EXPECT_EQ(chat->getText(), row.after);
        if (row.after == "abcd") {
            EXPECT_EQ(chat->getCaretIndex(), 4u);
        }
        FrameInput up;
        up.mouseX = position.d_x;
        up.mouseY = position.d_y;
        up.buttonUp(0);
        frame(up);
    }
    // Released at last, the held drag gives the box back.
    chatWindow->setArea(area);
    frame();
    focus(*chat, "ab", 2);
    play(Steps{[&](FrameInput& in) { in.move(titlebar.left() + 40, titleY).buttonDown(0); }});
    play(Steps{[&](FrameInput& in) { in.move(titlebar.left() + 50, titleY + 5).buttonUp(0); }});
    play(keys("c d"));
    EXPECT_EQ(chat->getText(), "abcd");
}

}  // namespace
