// InputTest.cpp - the engine's translation of real SDL events, pushed into
// SDL's queue as the system would put them there: buttons in SDL's
// numbering, the wheel, key repeats, focus, the pointer leaving, resizes;
// and the window's states, text-input rectangle and clipboard.
#include "EngineFixture.h"

#include "Engine.h"

#include <SDL.h>

#include <functional>
#include <vector>

using namespace olt;

namespace {

class InputTest : public enginetest::EngineFixture {};

void push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushButton(Uint8 button, bool down, int x = 5, int y = 6) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    push(e);
}

void pushWheel(float notches, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = notches;
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    push(e);
}

void pushKey(SDL_Scancode scancode, bool down, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    push(e);
}

void pushWindow(SDL_WindowEventID id, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    e.window.data1 = data1;
    e.window.data2 = data2;
    push(e);
}

void pushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    push(e);
}

void pushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    push(e);
}

void pushComposition(const char* text, int start, int length) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, text, sizeof e.edit.text);
    e.edit.start = start;
    e.edit.length = length;
    push(e);
}

struct Buttons {
    bool down[3], up[3];
    float x, y;
    bool operator==(const Buttons& o) const {
        for (int i = 0; i < 3; ++i)
            if (down[i] != o.down[i] || up[i] != o.up[i]) return false;
        return x == o.x && y == o.y;
    }
};

Buttons buttons() {
    Buttons b{};
    for (int i = 0; i < 3; ++i) {
        b.down[i] = Input_IsMouseDown(i);
        b.up[i] = Input_IsMouseUp(i);
    }
    b.x = Input_GetMousePosX();
    b.y = Input_GetMousePosY();
    return b;
}

// SDL numbers the buttons left 1, middle 2, right 3; the engine left 0,
// right 1, middle 2. Side buttons are not reported; a press and release in
// one frame are both.
TEST_F(InputTest, ButtonsArriveInTheEnginesNumbering) {
    ASSERT_TRUE(startEngine());
    const auto seen = play<Buttons>(
        {[] { pushButton(SDL_BUTTON_LEFT, true, 7, 9); },
         [] { pushButton(SDL_BUTTON_RIGHT, true); },
         [] { pushButton(SDL_BUTTON_MIDDLE, true); },
         [] {
             pushButton(SDL_BUTTON_X1, true);
             pushButton(SDL_BUTTON_X2, true);
         },
         [] {
             pushButton(SDL_BUTTON_MIDDLE, false);
             pushButton(SDL_BUTTON_LEFT, true, 1, 2);
             pushButton(SDL_BUTTON_LEFT, false, 3, 4);
         }},
        buttons);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], (Buttons{{true, false, false}, {false, false, false}, 7, 9}));
    EXPECT_EQ(seen[1], (Buttons{{false, true, false}, {false, false, false}, 5, 6}));
    EXPECT_EQ(seen[2], (Buttons{{false, false, true}, {false, false, false}, 5, 6}));
    EXPECT_EQ(seen[3], (Buttons{{false, false, false}, {false, false, false}, 5, 6}));
    EXPECT_EQ(seen[4], (Buttons{{true, false, false}, {true, false, true}, 3, 4}));
}

// 120 units a notch, away from the user positive also when the system
// reports the direction flipped; fractions of a notch and of a unit add up
// over frames instead of rounding away.
TEST_F(InputTest, WheelNotchesAreTimes120AndFractionsCarry) {
    ASSERT_TRUE(startEngine());
    std::vector<std::function<void()>> steps = {
        [] { pushWheel(1.0f); },
        [] { pushWheel(-2.0f); },
        [] { pushWheel(1.0f, true); },
        [] {
            pushWheel(1.0f);
            pushWheel(1.0f);
        },
        [] { pushWheel(0.5f); },
        [] {},
    };
    // 1/256 notch is 0.46875 units: whole units appear as they add up.
    for (int i = 0; i < 5; ++i) steps.push_back([] { pushWheel(1.0f / 256.0f); });
    const auto seen = play<int>(steps, Input_GetMouseWheel);
    EXPECT_EQ(seen, (std::vector<int>{120, -240, -120, 240, 60, 0, 0, 0, 1, 0, 1}));
}

struct Keys {
    bool down, up;
    int repeats;
    bool operator==(const Keys& o) const {
        return down == o.down && up == o.up && repeats == o.repeats;
    }
};

// The first press is a down; the system's auto-repeats of the held key are
// counted apart, each one, so Input_IsKeyDown keeps its edge meaning.
TEST_F(InputTest, AutoRepeatsAreCountedApartFromThePress) {
    ASSERT_TRUE(startEngine());
    const auto seen = play<Keys>(
        {[] { pushKey(SDL_SCANCODE_BACKSPACE, true); },
         [] { pushKey(SDL_SCANCODE_BACKSPACE, true, true); },
         [] {},
         [] {
             for (int i = 0; i < 3; ++i) pushKey(SDL_SCANCODE_BACKSPACE, true, true);
         },
         [] { pushKey(SDL_SCANCODE_BACKSPACE, false); }},
        [] {
            return Keys{Input_IsKeyDown(OLT_KEY_BACKSPACE), Input_IsKeyUp(OLT_KEY_BACKSPACE),
                        Input_GetKeyRepeats(OLT_KEY_BACKSPACE)};
        });
    EXPECT_EQ(seen, (std::vector<Keys>{{true, false, 0},
                                       {false, false, 1},
                                       {false, false, 0},
                                       {false, false, 3},
                                       {false, true, 0}}));
    EXPECT_EQ(Input_GetKeyRepeats(0), 0);
    EXPECT_EQ(Input_GetKeyRepeats(256), 0);
}

// A key event carries the modifier state the system sent with it, as
// OLT_MOD flags: an on-screen keyboard's Ctrl arrives so, without a press
// of Ctrl; AltGr is the right Alt.
TEST_F(InputTest, KeyEventsCarryTheSystemsModifierState) {
    ASSERT_TRUE(startEngine());
    const auto seen = play<std::vector<int>>(
        {[] {
             pushKey(SDL_SCANCODE_C, true, false, KMOD_LCTRL);
             pushKey(SDL_SCANCODE_C, true, true, KMOD_RCTRL | KMOD_LSHIFT);
             pushKey(SDL_SCANCODE_Q, true, false, KMOD_RALT);
             pushKey(SDL_SCANCODE_B, false, false, KMOD_LALT | KMOD_LGUI);
             pushKey(SDL_SCANCODE_B, false, false, KMOD_NUM | KMOD_CAPS);
         }},
        [] {
            std::vector<int> mods;
            for (int i = 0; i < Input_GetEventCount(); ++i) mods.push_back(Input_GetEvent(i)->mod);
            return mods;
        });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<int>{OLT_MOD_CTRL, OLT_MOD_CTRL | OLT_MOD_SHIFT, OLT_MOD_RALT,
                                         OLT_MOD_LALT | OLT_MOD_GUI, 0}));
}

// Losing the focus releases what is held, once: the releases are reported
// in that frame, and keys that were not held are not.
TEST_F(InputTest, FocusLossReleasesHeldKeysAndButtons) {
    ASSERT_TRUE(startEngine());
    struct Released {
        bool a, shift, b, left, right;
        bool operator==(const Released& o) const {
            return a == o.a && shift == o.shift && b == o.b && left == o.left && right == o.right;
        }
    };
    const auto seen = play<Released>(
        {[] {
             pushKey(SDL_SCANCODE_A, true);
             pushKey(SDL_SCANCODE_LSHIFT, true);
             pushKey(SDL_SCANCODE_B, true);
             pushKey(SDL_SCANCODE_B, false);
             pushButton(SDL_BUTTON_LEFT, true);
         },
         [] { pushWindow(SDL_WINDOWEVENT_FOCUS_LOST); },
         [] { pushWindow(SDL_WINDOWEVENT_FOCUS_LOST); }},
        [] {
            return Released{Input_IsKeyUp(OLT_KEY_A), Input_IsKeyUp(OLT_KEY_LSHIFT),
                            Input_IsKeyUp(OLT_KEY_B), Input_IsMouseUp(0), Input_IsMouseUp(1)};
        });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (Released{false, false, true, false, false}));
    EXPECT_EQ(seen[1], (Released{true, true, false, true, false}));
    EXPECT_EQ(seen[2], (Released{false, false, false, false, false})) << "released once";
}

// The pointer's leaving and entering are reported in the frame they happen,
// as net changes: out and back within a frame is neither.
TEST_F(InputTest, ThePointerLeavingAndEnteringAreReportedOnce) {
    ASSERT_TRUE(startEngine());
    const auto seen = play<std::pair<bool, bool>>(
        {[] {},
         [] { pushWindow(SDL_WINDOWEVENT_LEAVE); },
         [] {},
         [] { pushWindow(SDL_WINDOWEVENT_ENTER); },
         [] {
             pushWindow(SDL_WINDOWEVENT_LEAVE);
             pushWindow(SDL_WINDOWEVENT_ENTER);
         }},
        [] { return std::make_pair(Input_HasMouseLeft(), Input_HasMouseEntered()); });
    using P = std::pair<bool, bool>;
    EXPECT_EQ(seen, (std::vector<P>{{false, false}, {true, false}, {false, false}, {false, true},
                                    {false, false}}));
}

// A size change reaches the screen states and the screen's scene at once:
// the next frame draws, clears and reads back the whole new size.
TEST_F(InputTest, AResizeChangesTheScreenStatesAndTheDrawnArea) {
    ASSERT_TRUE(startEngine(64, 32));
    struct Frame {
        int width, height;
        std::vector<std::uint32_t> screen;
    };
    const auto drawn = [] {
        Frame f{System_GetState(OLT_INT_SCREEN_WIDTH), System_GetState(OLT_INT_SCREEN_HEIGHT), {}};
        Graph_BeginScene(nullptr);
        Graph_Clear(enginetest::kBlue);
        const float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
        enginetest::draw(enginetest::quad(w - 4, h - 2, w, h, enginetest::kRed));
        Graph_EndScene();
        Engine::instance()->graphics().readScreen(f.screen);
        return f;
    };
    const auto seen = play<Frame>(
        {[] { pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 96, 80); },
         [] { SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 40, 20); },
         [] { pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0); }},
        std::function<Frame()>(drawn));
    ASSERT_EQ(seen.size(), 3u);
    const int sizes[3][2] = {{96, 80}, {40, 20}, {40, 20}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int w = sizes[i][0], h = sizes[i][1];
        EXPECT_EQ(seen[i].width, w);
        EXPECT_EQ(seen[i].height, h);
        enginetest::Pixels p{w, h, seen[i].screen};
        ASSERT_EQ(p.argb.size(), static_cast<std::size_t>(w * h));
        EXPECT_TRUE(enginetest::paintedExactly(p, w - 4, h - 2, w, h, enginetest::kRed,
                                               enginetest::kBlue));
    }
}

TEST_F(InputTest, WindowStatesReachTheWindow) {
    ASSERT_TRUE(Engine_Create(32));
    created_ = true;
    System_SetState(OLT_BOOL_RESIZABLE, true);
    System_SetState(OLT_BOOL_HIDE_CURSOR, true);
    System_SetState(OLT_INT_SCREEN_WIDTH, 32);
    System_SetState(OLT_INT_SCREEN_HEIGHT, 16);
    ASSERT_TRUE(System_Initiate());
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_TRUE(System_GetState(OLT_BOOL_RESIZABLE));
    EXPECT_TRUE(System_GetState(OLT_BOOL_HIDE_CURSOR));

    // Both may change later (the offscreen driver cannot drop the
    // resizable flag of a window it has made, so only the state shows it).
    System_SetState(OLT_BOOL_RESIZABLE, false);
    System_SetState(OLT_BOOL_HIDE_CURSOR, false);
    EXPECT_FALSE(System_GetState(OLT_BOOL_RESIZABLE));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(System_GetState(OLT_INT_SCREEN_WIDTH), 32);
}

// The script's window commands go the way real events do: what the frame
// function sees in their frame is what it would see from the system.
TEST_F(InputTest, ScriptedRepeatsFocusPointerResizeAndClipboardArriveInTheirFrames) {
    enginetest::TempDir dir;
    const enginetest::ScopedEnv script(
        "ORLITH_INPUT", dir.write("window.input",
                                  "keydown Backspace\n"
                                  "down left\n"
                                  "frame 2\n"
                                  "repeat 4 Backspace\n"
                                  "leave\n"
                                  "frame 3\n"
                                  "focuslost\n"
                                  "resize 100 50\n"
                                  "clipboard pasted \xE2\x82\xAC\n"
                                  "frame 4\n"
                                  "enter\n"
                                  "frame 5\n"
                                  "close\n").c_str());
    ASSERT_TRUE(startEngine(64, 32));
    struct Seen {
        bool down, up, mouseUp;
        int repeats;
        bool left, entered;
        int width, height;
        std::string clipboard;
    };
    std::vector<Seen> seen;
    run([&] {
        seen.push_back({Input_IsKeyDown(OLT_KEY_BACKSPACE), Input_IsKeyUp(OLT_KEY_BACKSPACE),
                        Input_IsMouseUp(0), Input_GetKeyRepeats(OLT_KEY_BACKSPACE),
                        Input_HasMouseLeft(), Input_HasMouseEntered(),
                        System_GetState(OLT_INT_SCREEN_WIDTH),
                        System_GetState(OLT_INT_SCREEN_HEIGHT), Clipboard_GetText()});
        return false;
    });
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].down);
    EXPECT_EQ(seen[1].repeats, 4);
    EXPECT_FALSE(seen[1].down);
    EXPECT_FALSE(seen[1].left) << "the held button keeps the pointer captured";
    EXPECT_TRUE(seen[2].up) << "focus loss releases the held key";
    EXPECT_TRUE(seen[2].mouseUp) << "and the held button";
    EXPECT_TRUE(seen[2].left) << "and the pointer, outside, leaves";
    EXPECT_TRUE(seen[3].entered);
    EXPECT_EQ(seen[1].width, 64);
    EXPECT_EQ(seen[2].width, 100);
    EXPECT_EQ(seen[2].height, 50);
    EXPECT_EQ(seen[2].clipboard, "pasted \xE2\x82\xAC");
}

// Beside the per-key calls, the frame's events come as a list in the order
// the system made them, each with the pointer's position at that moment:
// a click where it happened, a key released before the next is pressed,
// text between keys, the window's own events, the releases of focus loss.
TEST_F(InputTest, TheFramesEventsKeepTheirOrderWithPositionsAndText) {
    ASSERT_TRUE(startEngine(64, 32));
    const auto seen = play<std::vector<std::string>>(
        {[] {
             pushMotion(10, 20);
             pushButton(SDL_BUTTON_LEFT, true, 7, 9);
             pushKey(SDL_SCANCODE_A, true);
             pushText("a");
             pushKey(SDL_SCANCODE_A, false);
             pushKey(SDL_SCANCODE_BACKSPACE, true);
             pushKey(SDL_SCANCODE_BACKSPACE, true, true);
             pushText("\xC3\xA9");
             pushButton(SDL_BUTTON_LEFT, false, 3, 4);
             pushButton(SDL_BUTTON_LEFT, true, 3, 4);
             pushButton(SDL_BUTTON_LEFT, false, 3, 4);
             pushWheel(-1.0f);
             pushKey(SDL_SCANCODE_BACKSPACE, false);
         },
         [] {
             pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 96, 80);
             pushWindow(SDL_WINDOWEVENT_MINIMIZED);
             pushWindow(SDL_WINDOWEVENT_RESTORED);
             pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
             pushComposition("\xE3\x81\xAB", 1, 0);
             pushKey(SDL_SCANCODE_LSHIFT, true);
             pushButton(SDL_BUTTON_RIGHT, true, 8, 8);
             pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
         },
         [] {}},
        std::function<std::vector<std::string>()>(enginetest::frameEvents));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<std::string>{
                           "Move at 10,20", "Move at 7,9", "ButtonDown 0 at 7,9",
                           "KeyDown 30 at 7,9", "Text 'a' at 7,9", "KeyUp 30 at 7,9",
                           "KeyDown 14 at 7,9", "KeyRepeat 14 x1 at 7,9",
                           "Text '\xC3\xA9' at 7,9", "Move at 3,4", "ButtonUp 0 at 3,4",
                           "ButtonDown 0 at 3,4", "ButtonUp 0 at 3,4", "Wheel -120 at 3,4",
                           "KeyUp 14 at 3,4"}));
    EXPECT_EQ(seen[1], (std::vector<std::string>{
                           "Resized 96x80 at 3,4", "Minimised at 3,4", "Restored at 3,4",
                           "FocusGained at 3,4", "Composition '\xE3\x81\xAB' 1+0 at 3,4",
                           "KeyDown 42 at 3,4", "Move at 8,8", "ButtonDown 1 at 8,8",
                           "ButtonUp 1 at 8,8", "KeyUp 42 at 8,8", "FocusLost at 8,8"}));
    EXPECT_TRUE(seen[2].empty()) << "each frame has its own events";
}

// Offscreen there is no system pointer: the program's (scripted) one is
// inside from the start. While a button is held the mouse is captured: a
// drag that leaves the window keeps the pointer inside and following, and
// it leaves when the button is released outside, not before; out and back
// during the drag is no leaving at all.
TEST_F(InputTest, ADragThatLeavesTheWindowLeavesWhenTheButtonIsReleased) {
    ASSERT_TRUE(startEngine(64, 32));
    System_SetState(OLT_BOOL_HIDE_CURSOR, true);
    struct Seen {
        bool inside, left;
        std::vector<std::string> events;
        int systemPointer;
    };
    const auto seen = play<Seen>(
        {[] { pushButton(SDL_BUTTON_LEFT, true, 5, 6); },
         [] {
             pushWindow(SDL_WINDOWEVENT_LEAVE);
             pushMotion(-20, 40);
         },
         [] { pushButton(SDL_BUTTON_LEFT, false, -30, 50); },
         [] {
             pushWindow(SDL_WINDOWEVENT_ENTER);
             pushButton(SDL_BUTTON_LEFT, true, 5, 6);
             pushWindow(SDL_WINDOWEVENT_LEAVE);
             pushWindow(SDL_WINDOWEVENT_ENTER);
             pushButton(SDL_BUTTON_LEFT, false, 5, 6);
         }},
        std::function<Seen()>([] {
            return Seen{Input_IsMouseInside(), Input_HasMouseLeft(), enginetest::frameEvents(),
                        SDL_ShowCursor(SDL_QUERY)};
        }));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].inside);
    EXPECT_EQ(seen[0].systemPointer, SDL_DISABLE) << "hidden over the window";
    EXPECT_TRUE(seen[1].inside) << "captured while the button is held";
    EXPECT_FALSE(seen[1].left);
    // A captured pointer shows the window's pointer everywhere: the
    // system's comes back while the drag is outside.
    EXPECT_EQ(seen[1].systemPointer, SDL_ENABLE);
    EXPECT_EQ(seen[2].systemPointer, SDL_DISABLE) << "outside, the desktop's shows anyway";
    EXPECT_EQ(seen[1].events, std::vector<std::string>{"Move at -20,40"});
    EXPECT_FALSE(seen[2].inside);
    EXPECT_TRUE(seen[2].left);
    EXPECT_EQ(seen[2].events,
              (std::vector<std::string>{"Move at -30,50", "ButtonUp 0 at -30,50", "Left at -30,50"}));
    EXPECT_TRUE(seen[3].inside);
    EXPECT_EQ(seen[3].events, (std::vector<std::string>{"Entered at -30,50", "Move at 5,6",
                                                        "ButtonDown 0 at 5,6", "ButtonUp 0 at 5,6"}));
}

// Offscreen, SDL keeps the clipboard itself; under X11 it is the desktop's
// (the real-window test pastes between the demo and xclip).
TEST_F(InputTest, ClipboardTextRoundTripsAsUtf8) {
    EXPECT_STREQ(Clipboard_GetText(), "") << "no engine";
    EXPECT_FALSE(Clipboard_SetText("early")) << "no engine";
    EXPECT_STREQ(Clipboard_GetPrimaryText(), "") << "no engine";
    EXPECT_FALSE(Clipboard_SetPrimaryText("early")) << "no engine";
    ASSERT_TRUE(startEngine());
    EXPECT_TRUE(Clipboard_SetText("Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_STREQ(Clipboard_GetText(), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_FALSE(Clipboard_SetText(nullptr));
    EXPECT_STREQ(Clipboard_GetText(), "Gr\xC3\xBC\xC3\x9F" "e") << "a refused text changes nothing";
    EXPECT_TRUE(Clipboard_SetText(""));
    EXPECT_STREQ(Clipboard_GetText(), "");

    // The primary selection is a clipboard of its own.
    EXPECT_TRUE(Clipboard_SetPrimaryText("selected \xE2\x82\xAC"));
    EXPECT_STREQ(Clipboard_GetPrimaryText(), "selected \xE2\x82\xAC");
    EXPECT_STREQ(Clipboard_GetText(), "");
    EXPECT_FALSE(Clipboard_SetPrimaryText(nullptr));
}

}  // namespace
