// InputScriptTest.cpp - the input script's parser and reader: numbers are
// decimal or 0x hex, never octal; every command fills its event; every bad
// line is one message naming the file and the line, with its bytes shown
// safely; only regular files of a bounded size are read.
#include "EngineFixture.h"

#include "Input.h"
#include "InputScript.h"

#include <sys/stat.h>

#include <climits>
#include <string>
#include <vector>

using olt::InputScript;
using Kind = olt::InputScript::Kind;

namespace {

// What one run of the parser leaves behind, copied out so that tests can look at it after the
// script itself is gone.
struct Parsed {
    bool ok;
    std::string error;  // what was written to stderr
    std::vector<InputScript::Event> events;
};

// Parses text under the fixed name "test.input", which is why that name stands in the messages
// expected below. Standard error is captured around the call, so a message becomes a value to
// compare instead of output.
Parsed parse(const std::string& text) {
    InputScript script;
    testing::internal::CaptureStderr();
    // The result is kept in a local so that parsing is over before the capture is read; the braces
    // below then take the captured text and the events in that order. Each capture has to be
    // ended, because googletest allows only one capture of stderr at a time.
    const bool ok = script.parse(text, "test.input");
    return {ok, testing::internal::GetCapturedStderr(), script.events()};
}

// A new frame of the input with the script's frame played into it: its
// events, described.
std::vector<std::string> playFrame(InputScript& script, std::uint64_t frame, olt::Input& input) {
    // The new frame must begin before the script plays into it: what is read below is then this
    // frame's events alone, and events left from the frame before would break the exact lists the
    // callers compare.
    input.beginFrame();
    script.play(frame, input);
    std::vector<std::string> seen;
    for (const olt::oltEvent& e : input.events()) seen.push_back(enginetest::describe(e));
    return seen;
}

// The same as parse() for a file on disk: the messages then carry the path given here, or the
// reason the file was refused.
Parsed load(const std::string& path) {
    InputScript script;
    testing::internal::CaptureStderr();
    const bool ok = script.load(path);
    return {ok, testing::internal::GetCapturedStderr(), script.events()};
}

TEST(InputScript, NumbersAreDecimalOrHexNeverOctal) {
    // Six lines give four events, as a frame line only sets the frame of the lines after it. Read
    // as octal, 010 would be 8; here it is 10, both as a frame and as a key code.
    const Parsed p = parse("frame 010\nkeydown 010\nkeyup 0x1C\nwheel -03\nframe 0x10\ndown 02\n");
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.events.size(), 4u);
    EXPECT_EQ(p.events[0].frame, 10u);
    EXPECT_EQ(p.events[0].value, 10) << "keydown 010 is code 10, not 8";
    EXPECT_EQ(p.events[1].value, 0x1C);
    // Three notches towards the user at 120 units each: -3 * 120 = -360. The event holds units,
    // not the notches written in the script.
    EXPECT_EQ(p.events[2].value, -360);
    EXPECT_EQ(p.events[3].frame, 16u);
    EXPECT_EQ(p.events[3].kind, Kind::Down);
    EXPECT_EQ(p.events[3].value, 2);
}

TEST(InputScript, EveryCommandFillsItsEvent) {
    // Ten lines give seven events: the comment, the blank line and the frame line add none. The
    // move line also has leading spaces and a CRLF ending, and the second key name is followed by
    // a space; none of these may reach the values.
    const Parsed p = parse(
        "# a comment, then a blank line\n"
        "\n"
        "  move 1.5 -2\r\n"
        "down middle\n"
        "frame 3\n"
        "up right\n"
        "keydown Left Shift\n"
        "keyup  Keypad 1 \n"
        "text  two spaces\n"
        "close\n");
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.events.size(), 7u);
    EXPECT_EQ(p.events[0].kind, Kind::Move);
    EXPECT_FLOAT_EQ(p.events[0].x, 1.5f);
    EXPECT_FLOAT_EQ(p.events[0].y, -2.0f);
    EXPECT_EQ(p.events[1].kind, Kind::Down);
    EXPECT_EQ(p.events[1].value, 2);
    // Lines before the first frame line belong to frame 1.
    EXPECT_EQ(p.events[1].frame, 1u);
    EXPECT_EQ(p.events[2].frame, 3u);
    // The engine numbers the buttons left 0, right 1, middle 2, so "right" is 1 here and "middle"
    // was 2 above.
    EXPECT_EQ(p.events[2].value, 1);
    EXPECT_EQ(p.events[3].value, 0x2A);
    EXPECT_EQ(p.events[4].value, 0x4F);
    // Of the two spaces after the command, the first is the separator and the second is kept as
    // text. Key names differ: the extra space before "Keypad 1" above is dropped.
    EXPECT_EQ(p.events[5].text, " two spaces") << "the text is all after one separator";
    EXPECT_EQ(p.events[6].kind, Kind::Close);
}

TEST(InputScript, TheWindowCommandsFillTheirEvents) {
    // A repeat line takes an optional count before its key. In "repeat 2 Keypad 1" the 2 is the
    // count while the 1 belongs to the key's name, and "repeat Backspace" alone counts as one.
    const Parsed p = parse(
        "repeat Backspace\n"
        "repeat 20 Left\n"
        "repeat 3 0x0E\n"
        "repeat 2 Keypad 1\n"
        "focuslost\n"
        "leave\n"
        "enter\n"
        "resize 1024 768\n"
        "clipboard  Gr\xC3\xBC\xC3\x9F" "e\n"
        "clipboard\n"
        "focusgained\n"
        "primary middle click\n");
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.events.size(), 12u);
    // Key code and count for each of the four repeat lines, in their order; Backspace is found by
    // its name in the first and by its hex code in the third.
    const int repeats[4][2] = {{0x0E, 1}, {0xCB, 20}, {0x0E, 3}, {0x4F, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.events[i].kind, Kind::Repeat);
        EXPECT_EQ(p.events[i].value, repeats[i][0]) << i;
        EXPECT_EQ(p.events[i].count, repeats[i][1]) << i;
    }
    EXPECT_EQ(p.events[4].kind, Kind::FocusLost);
    EXPECT_EQ(p.events[5].kind, Kind::Leave);
    EXPECT_EQ(p.events[6].kind, Kind::Enter);
    EXPECT_EQ(p.events[7].kind, Kind::Resize);
    EXPECT_EQ(p.events[7].width, 1024);
    EXPECT_EQ(p.events[7].height, 768);
    EXPECT_EQ(p.events[8].kind, Kind::Clipboard);
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows: "\x9Fe" would be read as one escape, too large for a char.
    EXPECT_EQ(p.events[8].text, " Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(p.events[9].text, "") << "an empty clipboard";
    EXPECT_EQ(p.events[10].kind, Kind::FocusGained);
    EXPECT_EQ(p.events[11].kind, Kind::Primary);
    EXPECT_EQ(p.events[11].text, "middle click");
}

// One frame's lines reach the engine's event list in the order they were
// written, each with the pointer's position at that moment and its text.
TEST(InputScript, AFramesLinesArePlayedInTheirOrder) {
    InputScript script;
    ASSERT_TRUE(script.parse(
        "move 10 20\ntext x\nkeydown A\ntext a\nkeydown Backspace\nkeyup A\n"
        "repeat 3 Backspace\nkeyup Backspace\ntext b\ndown left\nmove 30 40\nup left\n"
        "wheel -2\nfocusgained\nframe 2\nkeydown B\n",
        "order.input"));
    olt::Input input;
    // The list is compared whole, so a line played twice, out of turn or a frame early fails;
    // "keydown B" belongs to frame 2 and must be missing here. A repeat line is one event with its
    // count, not three events.
    EXPECT_EQ(playFrame(script, 1, input), (std::vector<std::string>{
                        "Move at 10,20", "Text 'x' at 10,20", "KeyDown 30 at 10,20",
                        "Text 'a' at 10,20", "KeyDown 14 at 10,20", "KeyUp 30 at 10,20",
                        "KeyRepeat 14 x3 at 10,20", "KeyUp 14 at 10,20", "Text 'b' at 10,20",
                        "ButtonDown 0 at 10,20", "Move at 30,40", "ButtonUp 0 at 30,40",
                        "Wheel -240 at 30,40", "FocusGained at 30,40"}));
    EXPECT_STREQ(input.text(), "xab") << "the per-frame text keeps its meaning";
    EXPECT_EQ(input.keyRepeats(olt::OLT_KEY_BACKSPACE), 3);

    // Played without playFrame() so that the event's key can be compared with the engine's
    // constant. A size of one also shows that the events of frame 1 are gone.
    input.beginFrame();
    script.play(2, input);
    ASSERT_EQ(input.events().size(), 1u);
    EXPECT_EQ(input.events()[0].key, olt::OLT_KEY_B);
}

// Controller lines take their place among the keys and clicks; a stick's
// moves in a row are one event; inside the dead zone (a quarter of the
// travel) an axis reads 0 and past it the rest of the travel reads 0 to 1;
// a controller removed releases what it held and centres its axes before
// it goes, and the frame's edges stay readable.
TEST(InputScript, ControllerLinesArePlayedInOrderWithTheKeys) {
    InputScript script;
    ASSERT_TRUE(script.parse(
        "padadd\nkeydown A\npaddown a\ndown left\npadadd 3\npaddown 3 dpleft\n"
        "padaxis leftx 0.2\npadaxis leftx 0.5\npadaxis leftx -1\npadaxis 3 righttrigger 1\n"
        "padaxis leftx 0.1\npadaxis lefty 0.625\nkeyup A\n"
        "frame 2\npadup a\npadremove 3\n",
        "pads.input"));
    olt::Input input;
    EXPECT_EQ(playFrame(script, 1, input), (std::vector<std::string>{
                        "PadAttached 0 at 0,0", "KeyDown 30 at 0,0", "PadDown 0 0 at 0,0",
                        "ButtonDown 0 at 0,0", "PadAttached 3 at 0,0", "PadDown 3 13 at 0,0",
                        "PadAxis 0 0 -1.000 at 0,0", "PadAxis 3 5 1.000 at 0,0",
                        "PadAxis 0 0 0.000 at 0,0", "PadAxis 0 1 0.500 at 0,0",
                        "KeyUp 30 at 0,0"}));
    // Counts the controllers attached, not the highest number: 0 and 3 make two.
    EXPECT_EQ(input.padCount(), 2);
    EXPECT_TRUE(input.padButtonDown(0, olt::OLT_PAD_A));
    EXPECT_TRUE(input.padButtonHeld(3, olt::OLT_PAD_DPAD_LEFT));
    EXPECT_FLOAT_EQ(input.padAxis(0, olt::OLT_PAD_LEFTY), 0.5f);
    EXPECT_STREQ(input.padName(3), "Scripted controller");

    // Only "padup a" and "padremove 3" are in the script for this frame. The release of dpleft and
    // the trigger's return to 0 come from the removal, and must come before PadRemoved.
    EXPECT_EQ(playFrame(script, 2, input), (std::vector<std::string>{"PadUp 0 0 at 0,0", "PadUp 3 13 at 0,0",
                                              "PadAxis 3 5 0.000 at 0,0", "PadRemoved 3 at 0,0"}));
    EXPECT_FALSE(input.padButtonDown(0, olt::OLT_PAD_A)) << "edges last one frame";
    EXPECT_TRUE(input.padButtonUp(0, olt::OLT_PAD_A));
    EXPECT_FALSE(input.padAttached(3));
    EXPECT_FALSE(input.padButtonHeld(3, olt::OLT_PAD_DPAD_LEFT));
    EXPECT_EQ(input.padAxis(3, olt::OLT_PAD_TRIGGERRIGHT), 0.0f);
    EXPECT_EQ(input.padCount(), 1);
    // Controller 0 is still attached and 3 has gone, so the lowest number free is 1.
    EXPECT_EQ(input.freePad(), 1);
}

// 20,000 lines of 1000 notches in one frame pass an int many times over: the
// total stops at the limit, in the direction the wheel turned, and each line
// is still its own event.
TEST(InputScript, AWheelTotalPastTheIntStopsAtItsLimit) {
    for (const int notches : {1000, -1000}) {
        std::string text;
        for (int i = 0; i < 20000; ++i) text += "wheel " + std::to_string(notches) + "\n";
        InputScript script;
        ASSERT_TRUE(script.parse(text, "wheel.input"));
        olt::Input input;
        input.beginFrame();
        script.play(1, input);
        EXPECT_EQ(input.wheelUnits(), notches > 0 ? INT_MAX : INT_MIN);
        ASSERT_EQ(input.events().size(), 20000u);
        // Only the frame's total is limited: the last event, added after the total had stopped,
        // still has its full 120,000 units.
        EXPECT_EQ(input.events().back().wheel, notches * 120);
    }
}

// One script that must be refused, with the exact message it must give.
struct BadLine {
    const char* name;
    std::string script;
    std::string message;  // the stderr line, after "orlith: ORLITH_INPUT "
};

// googletest finds this by the type of its argument, so it has to stay in BadLine's namespace.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class BadLines : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadLines, AreOneLineNamingTheFileTheLineAndTheFault) {
    const Parsed p = parse(GetParam().script);
    EXPECT_FALSE(p.ok);
    // One bad line refuses the whole script: in KeyCodeAbove255 the good "move 1 2" before it
    // leaves no event either.
    EXPECT_TRUE(p.events.empty());
    // Equality, not a search, so a second message or a missing line end fails too.
    EXPECT_EQ(p.error, std::string("orlith: ORLITH_INPUT ") + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadLines,
    ::testing::Values(
        // Before, "keydown 0" became the "0" key and 256 read as a key name.
        BadLine{"KeyCodeZero", "keydown 0\n",
                "test.input:1: a key code is a whole number from 1 to 255, decimal or 0x hex: "
                "'keydown 0'"},
        BadLine{"KeyCodeAbove255", "move 1 2\nkeyup 0x100\n",
                "test.input:2: a key code is a whole number from 1 to 255, decimal or 0x hex: "
                "'keyup 0x100'"},
        BadLine{"KeyCodeNegative", "keyup -5\n",
                "test.input:1: a key code is a whole number from 1 to 255, decimal or 0x hex: "
                "'keyup -5'"},
        BadLine{"UnknownKey", "keydown NoSuchKey\n",
                "test.input:1: expected a key code 1-255 or an SDL key name: 'keydown NoSuchKey'"},
        BadLine{"FrameZero", "frame 0\n",
                "test.input:1: expected a frame number from 1 to 10^18: 'frame 0'"},
        BadLine{"FrameOctalDigits", "frame 09x\n",
                "test.input:1: expected a frame number from 1 to 10^18: 'frame 09x'"},
        BadLine{"FrameHugeNumber", "frame 99999999999999999999999\n",
                "test.input:1: expected a frame number from 1 to 10^18: "
                "'frame 99999999999999999999999'"},
        BadLine{"FramesGoBack", "frame 12\nframe 011\n",
                "test.input:2: frames must not go back: 'frame 011'"},
        BadLine{"MoveNotFinite", "move inf 2\n", "test.input:1: expected 'move X Y': 'move inf 2'"},
        BadLine{"WheelNotWhole", "wheel 1.5\n",
                "test.input:1: expected a whole number of notches from -1000 to 1000: "
                "'wheel 1.5'"},
        BadLine{"ButtonOutOfRange", "down 3\n",
                "test.input:1: expected a button: left, right, middle or 0-2: 'down 3'"},
        BadLine{"CloseWithArgument", "close now\n", "test.input:1: 'close' takes nothing: "
                                                   "'close now'"},
        BadLine{"RepeatCountZero", "repeat 0 Left\n",
                "test.input:1: expected a repeat count from 1 to 1000: 'repeat 0 Left'"},
        BadLine{"RepeatWithoutKey", "repeat\n",
                "test.input:1: expected a key code 1-255 or an SDL key name: 'repeat'"},
        BadLine{"ResizeWithoutHeight", "resize 640\n",
                "test.input:1: expected 'resize WIDTH HEIGHT', each from 1 to 16384: "
                "'resize 640'"},
        BadLine{"ResizeTooLarge", "resize 640 20000\n",
                "test.input:1: expected 'resize WIDTH HEIGHT', each from 1 to 16384: "
                "'resize 640 20000'"},
        BadLine{"FocusLostWithArgument", "focuslost now\n",
                "test.input:1: 'focuslost' takes nothing: 'focuslost now'"},
        BadLine{"PadLineBeforePadAdd", "padadd\npaddown 1 a\n",
                "test.input:2: controller 1 is not attached (padadd 1 first): 'paddown 1 a'"},
        BadLine{"PadLineAfterPadRemove", "padadd 2\npadremove 2\npadaxis 2 leftx 1\n",
                "test.input:3: controller 2 is not attached (padadd 2 first): "
                "'padaxis 2 leftx 1'"},
        BadLine{"PadAddedTwice", "padadd 0\npadadd\n",
                "test.input:2: controller 0 is attached already: 'padadd'"},
        BadLine{"PadNumberTooLarge", "padadd 8\n",
                "test.input:1: a controller's number is 0 to 7: 'padadd 8'"},
        BadLine{"PadButtonUnknown", "padadd\npaddown z\n",
                "test.input:2: expected a controller button: a, b, x, y, back, guide, start, "
                "leftstick, rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, "
                "dpright, misc1, paddle1-4 or touchpad: 'paddown z'"},
        BadLine{"PadStickPastItsTravel", "padadd\npadaxis leftx 1.5\n",
                "test.input:2: expected a stick's position from -1 to 1: 'padaxis leftx 1.5'"},
        BadLine{"PadTriggerBelowZero", "padadd\npadaxis lefttrigger -0.5\n",
                "test.input:2: expected a trigger's position from 0 to 1: "
                "'padaxis lefttrigger -0.5'"},
        BadLine{"PadAxisUnknown", "padadd\npadaxis wheel 1\n",
                "test.input:2: expected a controller axis: leftx, lefty, rightx, righty, "
                "lefttrigger or righttrigger: 'padaxis wheel 1'"},
        BadLine{"UnknownCommand", "\n\njump 3\n", "test.input:3: unknown command: 'jump 3'"},
        // A NUL no longer cuts the line short, and raw bytes are not echoed
        // to the terminal.
        BadLine{"NulByte", std::string("text abc\0def\n", 13),
                "test.input:1: a NUL byte in the line: 'text abc\\x00def'"},
        BadLine{"BinaryBytes", "\x1b[31m\xff\\ 1\n",
                "test.input:1: unknown command: '\\x1B[31m\\xFF\\\\ 1'"},
        BadLine{"LongLineIsCut", "move " + std::string(200, '9') + "x 1\n",
                "test.input:1: expected 'move X Y': 'move " + std::string(75, '9') + "...'"}),
    enginetest::CaseName());

TEST(InputScript, OnlyRegularFilesOfBoundedSizeAreRead) {
    enginetest::TempDir dir;
    const std::string fifo = dir.path() + "fifo";
    // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would hang
    // the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // One byte over the limit, and all of it blank lines, so its size is the only thing to refuse.
    const std::string big = dir.write("big.input", std::string(InputScript::kMaxBytes + 1, '\n'));
    // "close\n" is 6 bytes, so the file is exactly kMaxBytes long: the limit itself is still
    // allowed. The command stands at the very end, so its event shows that the file was read to
    // its last byte.
    const std::string fits = dir.write("fits.input", std::string(InputScript::kMaxBytes - 6, '\n') + "close\n");

    struct Case {
        std::string path;
        // The whole of stderr, with prefix and line end, unlike BadLine's message. These faults
        // concern the file itself, so no line number is named.
        std::string message;
    };
    const Case refused[] = {
        // A FIFO with no writer used to block for ever, /dev/zero to grow
        // without end.
        {fifo, "orlith: ORLITH_INPUT: '" + fifo + "' is not a regular file\n"},
        {"/dev/zero", "orlith: ORLITH_INPUT: '/dev/zero' is not a regular file\n"},
        {dir.path(), "orlith: ORLITH_INPUT: '" + dir.path() + "' is not a regular file\n"},
        {big, "orlith: ORLITH_INPUT: '" + big + "' is larger than 8 MiB\n"},
        {dir.path() + "none", "orlith: ORLITH_INPUT: cannot read '" + dir.path() +
                                  "none': No such file or directory\n"},
    };
    for (const Case& c : refused) {
        const Parsed p = load(c.path);
        EXPECT_FALSE(p.ok) << c.path;
        EXPECT_EQ(p.error, c.message);
    }
    const Parsed p = load(fits);
    EXPECT_TRUE(p.ok) << p.error;
    // The blank lines add nothing, so the one event is the closing command.
    ASSERT_EQ(p.events.size(), 1u);
    EXPECT_EQ(p.events[0].kind, Kind::Close);
}

}  // namespace
