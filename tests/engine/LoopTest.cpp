// LoopTest.cpp - the frame loop and the ORLITH_* settings: frame counts,
// screenshots, scripted input arriving in the right frames, key codes,
// pacing, and bad values reported instead of ignored.
#include "EngineFixture.h"

#include "Engine.h"
#include "HostileImages.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace olt;
using enginetest::ScopedEnv;
using enginetest::draw;

namespace {

class Loop : public enginetest::EngineFixture {
protected:
    // Settings are read by System_Initiate, so they are set before it.
    void set(const char* name, const char* value) {
        env_.push_back(std::make_unique<ScopedEnv>(name, value));
    }
    std::string script(const std::string& text) {
        const std::string path = dir_.write("input.txt", text);
        set("ORLITH_INPUT", path.c_str());
        return path;
    }

    enginetest::TempDir dir_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

TEST_F(Loop, FramesSettingEndsTheLoopAndTheFrameFunctionCanEndItSooner) {
    set("ORLITH_FRAMES", "3");
    ASSERT_TRUE(startEngine());
    int frames = 0;
    EXPECT_TRUE(run([&] { return ++frames == 99; }));
    EXPECT_EQ(frames, 3);

    frames = 0;
    EXPECT_TRUE(run([&] { return ++frames == 2; }));
    EXPECT_EQ(frames, 2);
}

// A window that cannot be seen is not drawn: its scene is refused and
// nothing is presented, while the frame function and render targets go on,
// paced even when the loop is unpaced. Shown again, it draws.
TEST_F(Loop, AHiddenWindowIsNotDrawnWhileTheFramesGoOn) {
    ASSERT_TRUE(startEngine(8, 4));
    oltTexture* target = Texture_CreateRenderTarget(4, 4, false, false);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_TRUE(target && window);
    std::vector<bool> began;
    std::vector<int> pacedRates;
    EXPECT_TRUE(run([&] {
        const std::size_t frame = began.size() + 1;
        pacedRates.push_back(Engine::instance()->clock().pacedRate());
        began.push_back(Graph_BeginScene(nullptr));
        if (began.back()) Graph_EndScene();
        if (frame == 4) {
            EXPECT_TRUE(Graph_BeginScene(target));
            Graph_Clear(enginetest::kGreen);
            Graph_EndScene();
        }
        if (frame == 2) SDL_HideWindow(window);
        if (frame == 5) SDL_ShowWindow(window);
        return frame == 6;
    }));
    EXPECT_EQ(began, (std::vector<bool>{true, true, false, false, false, true}));
    EXPECT_EQ(pacedRates, (std::vector<int>{0, 0, 0, 60, 60, 60}));
    EXPECT_EQ(enginetest::readTexture(target).at(1, 1), enginetest::kGreen);
    target->release();
}

// With no display named, nobody can see or close the window: one line says
// the run is offscreen and how to end or see it, unless ORLITH_FRAMES ends
// it anyway or SDL_VIDEODRIVER asked for offscreen.
TEST_F(Loop, AnOffscreenRunNobodyEndsSaysSoOnce) {
    set("DISPLAY", nullptr);
    set("WAYLAND_DISPLAY", nullptr);
    for (const char* frames : {static_cast<const char*>(nullptr), "3"}) {
        for (const char* driver : {static_cast<const char*>(nullptr), "offscreen"}) {
            SCOPED_TRACE(std::string(frames ? "ORLITH_FRAMES " : "no ORLITH_FRAMES, ") +
                         (driver ? "SDL_VIDEODRIVER offscreen" : "no SDL_VIDEODRIVER"));
            ScopedEnv framesSetting("ORLITH_FRAMES", frames);
            ScopedEnv driverSetting("SDL_VIDEODRIVER", driver);
            testing::internal::CaptureStderr();
            ASSERT_TRUE(startEngine(8, 4));
            const std::string err = testing::internal::GetCapturedStderr();
            const bool said = !frames && !driver;
            EXPECT_EQ(err, said ? "orlith: System_Initiate: neither DISPLAY nor WAYLAND_DISPLAY is "
                                  "set, so the run draws offscreen until the program ends it or "
                                  "Ctrl+C (SIGINT) does; ORLITH_FRAMES=N ends it after N frames, "
                                  "ORLITH_SCREENSHOT=shot.png shows its last frame\n"
                                : "");
            Engine_Release();
            created_ = false;
        }
    }
}

TEST_F(Loop, ScreenshotHoldsTheLastFrameAndItsPathIsPrinted) {
    const std::string shot = dir_.path() + "last.png";
    set("ORLITH_SCREENSHOT", shot.c_str());
    set("ORLITH_FRAMES", "2");
    ASSERT_TRUE(startEngine(8, 4));
    int frame = 0;
    testing::internal::CaptureStdout();
    const bool ok = run([&] {
        Graph_BeginScene(nullptr);
        Graph_Clear(++frame == 1 ? 0xFFFF0000u : 0xFF0000FFu);
        Graph_EndScene();
        return false;
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    EXPECT_NE(out.find(shot), std::string::npos) << out;
    const enginetest::Pixels p = enginetest::readPng(shot);
    ASSERT_EQ(p.width, 8);
    ASSERT_EQ(p.height, 4);
    EXPECT_EQ(p.at(7, 3), 0xFF0000FFu);
}

// However the run ends, the screenshot is of the last frame drawn, read
// back once: a run with one is not synchronised with GL in every frame.
struct EndCase {
    const char* name;
    const char* frames;  // ORLITH_FRAMES, or null
    const char* script;  // ORLITH_INPUT's text, or null
    int stopAt;          // the frame function returns true then; 0: never
    int quitAt;          // the window is closed in this frame; 0: never
    int lastDrawn;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class RunEnds : public Loop, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RunEnds, WithAScreenshotOfTheLastFrameReadOnce) {
    const EndCase& c = GetParam();
    const std::string shot = dir_.path() + "end.png";
    set("ORLITH_SCREENSHOT", shot.c_str());
    if (c.frames != nullptr) set("ORLITH_FRAMES", c.frames);
    if (c.script != nullptr) script(c.script);
    ASSERT_TRUE(startEngine(8, 4));
    const std::uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};
    int frame = 0;
    testing::internal::CaptureStdout();
    const bool ok = run([&] {
        ++frame;
        Graph_BeginScene(nullptr);
        Graph_Clear(colours[(frame - 1) % 5]);
        Graph_EndScene();
        if (frame == c.quitAt) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return frame == c.stopAt;
    });
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    EXPECT_EQ(frame, c.lastDrawn);
    EXPECT_EQ(Engine::instance()->graphics().screenReads(), 1);
    const enginetest::Pixels p = enginetest::readPng(shot);
    ASSERT_EQ(p.width, 8);
    EXPECT_EQ(enginetest::hex(p.at(7, 3)), enginetest::hex(colours[(c.lastDrawn - 1) % 5]));
}

INSTANTIATE_TEST_SUITE_P(
    Loop, RunEnds,
    ::testing::Values(EndCase{"TheFramesSetting", "4", nullptr, 0, 0, 4},
                      EndCase{"TheFrameFunction", nullptr, nullptr, 3, 0, 3},
                      EndCase{"TheScriptClosesTheWindow", nullptr, "frame 4\nclose\n", 0, 0, 3},
                      EndCase{"TheWindowIsClosed", nullptr, nullptr, 0, 2, 2}),
    enginetest::CaseName());

// A full device took the open and the buffered writes and failed only when
// the bytes were flushed: it was reported as written. A FIFO with no reader
// blocked the end of the run for ever. Only a regular or a new file is
// written.
TEST_F(Loop, AnUnwritableScreenshotFailsTheRunWithAMessage) {
    const std::string fifo = dir_.path() + "fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/nonexistent-dir/shot.png"), std::string("/dev/full"), fifo,
                                    dir_.path()}) {
        SCOPED_TRACE(path);
        const ScopedEnv shot("ORLITH_SCREENSHOT", path.c_str());
        const ScopedEnv frames("ORLITH_FRAMES", "1");
        ASSERT_TRUE(startEngine());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(run([] { return false; }));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(err.rfind(std::string("orlith: ORLITH_SCREENSHOT: cannot write '") + path + "': ", 0), 0u)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        TearDown();
    }
}

// A script's resize to 16384 x 16384 took 2 GB for the screen, and with a
// screenshot ended in std::bad_alloc: the screen and its copy were outside
// the texture budget. A screen past it is refused with one line, at the
// start (System_Initiate fails) or at a resize (the window keeps its size).
TEST_F(Loop, TheScreenAndItsScreenshotStayWithinTheTextureBudget) {
    set("ORLITH_TEXTURE_MEMORY_MB", "1");
    const std::string shot = dir_.path() + "shot.png";
    {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(startEngine(512, 512));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "orlith: System_Initiate: a screen of 512 x 512 takes 2 MiB (two buffers), past the "
                       "texture budget of 1 MiB (OLT_INT_TEXTURE_MEMORY_MB, ORLITH_TEXTURE_MEMORY_MB)\n");
        TearDown();
    }
    set("ORLITH_SCREENSHOT", shot.c_str());
    set("ORLITH_FRAMES", "3");
    script("frame 1\nresize 400 400\nframe 2\nresize 200 200\n");
    ASSERT_TRUE(startEngine(64, 32));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::vector<int> widths;
    EXPECT_TRUE(run([&] {
        widths.push_back(System_GetState(OLT_INT_SCREEN_WIDTH));
        return false;
    }));
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, "orlith: ORLITH_INPUT: resize refused: a screen of 400 x 400 takes 2 MiB (two buffers and "
                   "the screenshot's copy), past the texture budget of 1 MiB (OLT_INT_TEXTURE_MEMORY_MB, "
                   "ORLITH_TEXTURE_MEMORY_MB)\n");
    EXPECT_EQ(widths, (std::vector<int>{64, 200, 200})) << "a resize within the budget still happens";
    EXPECT_EQ(enginetest::readPng(shot).width, 200);
}

// SIGTERM or SIGINT asks the run to end: SDL made it a quit, so the loop
// ended as if the window were closed, wrote the screenshot and succeeded.
// Now the loop ends before the next frame and fails with one line and no
// picture, an image load stops, and the signal is there for the exit
// status; a second signal would end the program as if the engine were not
// there.
TEST_F(Loop, ASignalEndsTheRunWithoutItsScreenshotAndStopsALoad) {
    const std::string shot = dir_.path() + "shot.png";
    set("ORLITH_SCREENSHOT", shot.c_str());
    set("ORLITH_FRAMES", "10");
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ASSERT_TRUE(startEngine());
        EXPECT_EQ(System_GetState(OLT_INT_END_SIGNAL), 0);
        int frames = 0;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(run([&] {
            if (++frames == 2) std::raise(signal);
            return false;
        }));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(frames, 2);
        EXPECT_EQ(System_GetState(OLT_INT_END_SIGNAL), signal);
        EXPECT_EQ(err, std::string("orlith: System_Start: the run was ended by ") +
                           (signal == SIGTERM ? "SIGTERM" : "SIGINT") + "; no screenshot written\n");
        EXPECT_FALSE(std::filesystem::exists(shot));

        const std::string tga = hostile::flatTga(2, 2);
        EXPECT_EQ(Texture_Load(tga.data(), 0, static_cast<std::uint32_t>(tga.size())), nullptr);
        EXPECT_NE(std::string(Texture_GetLoadError()).find("interrupted"), std::string::npos)
            << Texture_GetLoadError();
        struct sigaction now {};
        ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << "a second signal must not be caught";
        TearDown();
    }
}

// The frame function is the game's; what it throws stops at the C interface:
// the loop ends, System_Start says so and fails, and the engine can run again.
TEST_F(Loop, AFrameFunctionThatThrowsEndsTheLoopAndFailsTheStart) {
    ASSERT_TRUE(startEngine());
    int frames = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run([&]() -> bool {
        if (++frames == 2) throw std::runtime_error("the game broke");
        return false;
    }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "orlith: System_Start: the frame function threw: the game broke\n");
    EXPECT_EQ(frames, 2);
    EXPECT_TRUE(run([] { return true; })) << "the loop can start again";
}

// The frame counter is 64 bits: past 2^31 frames scripted input still
// arrives in its frames (an int counter overflowed there).
TEST_F(Loop, FramesPastTwoToTheThirtyOneCountOn) {
    script("frame 2147483647\nmove 1 1\nframe 2147483649\nmove 2 2\nframe 4294967297\nclose\n");
    ASSERT_TRUE(startEngine());
    Engine::instance()->skipFrames(2147483646);
    std::vector<float> seen;
    EXPECT_TRUE(run([&] {
        seen.push_back(Input_GetMousePosX());
        return seen.size() == 5;
    }));
    EXPECT_EQ(seen, (std::vector<float>{1, 1, 2, 2, 2}));
}

// A display that is named and cannot be opened is an error; the engine used
// to fall back to offscreen and run on with no window anyone could see.
// Where both are named (a Wayland session and its XWayland), Wayland is the
// one opened: the engine took X11 and ran the game under XWayland.
TEST_F(Loop, ADisplayThatCannotBeOpenedIsAnErrorNamingIt) {
    // No server has either socket.
    const char* x11 = ":31999";
    const char* wayland = "/nonexistent/orlith-wayland-0";
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X31999"));
    struct Case {
        const char* display;
        const char* waylandDisplay;
        std::string line;  // how stderr's one line begins
    };
    const Case cases[] = {
        {x11, nullptr, "orlith: System_Initiate: cannot open the display ':31999' that DISPLAY names: "},
        {nullptr, wayland,
         "orlith: System_Initiate: cannot open the display '/nonexistent/orlith-wayland-0' that "
         "WAYLAND_DISPLAY names: "},
        {x11, wayland,
         "orlith: System_Initiate: cannot open the display '/nonexistent/orlith-wayland-0' that "
         "WAYLAND_DISPLAY names: "},
    };
    set("SDL_VIDEODRIVER", nullptr);
    for (const Case& c : cases) {
        ScopedEnv display("DISPLAY", c.display), waylandDisplay("WAYLAND_DISPLAY", c.waylandDisplay);
        ASSERT_TRUE(Engine_Create(32));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(System_Initiate());
        const std::string err = testing::internal::GetCapturedStderr();
        Engine_Release();
        EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// What the frame function saw in one frame.
struct Seen {
    float x, y;
    int wheel;
    bool leftDown, leftUp, rightDown, returnDown, returnUp, aDown;
    std::string text;
};

TEST_F(Loop, ScriptedInputArrivesInItsFramesAndCloseEndsTheLoop) {
    script(
        "# pointer first\n"
        "move 10 20.5\n"
        "frame 2\n"
        "down left\n"
        "down 1\n"
        "keydown Return\n"
        "keydown 0x1E\n"
        "wheel -2\n"
        "text h\xC3\xA9llo world\n"
        "\n"
        "frame 3\n"
        "up left\n"
        "keyup Return\n"
        "wheel 1\n"
        "wheel 1\n"
        "frame 5\n"
        "close\n");
    ASSERT_TRUE(startEngine());
    std::vector<Seen> seen;
    EXPECT_TRUE(run([&] {
        seen.push_back({Input_GetMousePosX(), Input_GetMousePosY(), Input_GetMouseWheel(),
                        Input_IsMouseDown(0), Input_IsMouseUp(0), Input_IsMouseDown(1),
                        Input_IsKeyDown(0x1C), Input_IsKeyUp(0x1C), Input_IsKeyDown(0x1E),
                        Input_GetChar()});
        return false;
    }));
    ASSERT_EQ(seen.size(), 4u) << "frame 5 closes the window before it runs";
    EXPECT_FLOAT_EQ(seen[0].x, 10.0f);
    EXPECT_FLOAT_EQ(seen[0].y, 20.5f);
    EXPECT_FLOAT_EQ(seen[3].x, 10.0f) << "the pointer stays put";
    EXPECT_EQ(seen[0].wheel, 0);
    EXPECT_EQ(seen[1].wheel, -240);
    EXPECT_EQ(seen[2].wheel, 240);
    EXPECT_EQ(seen[3].wheel, 0);
    EXPECT_FALSE(seen[0].leftDown);
    EXPECT_TRUE(seen[1].leftDown);
    EXPECT_TRUE(seen[1].rightDown);
    EXPECT_FALSE(seen[2].leftDown) << "true only in the frame of the change";
    EXPECT_TRUE(seen[2].leftUp);
    EXPECT_FALSE(seen[3].leftUp);
    EXPECT_TRUE(seen[1].returnDown);
    EXPECT_TRUE(seen[1].aDown);
    EXPECT_TRUE(seen[2].returnUp);
    EXPECT_FALSE(seen[2].returnDown);
    EXPECT_EQ(seen[0].text, "");
    EXPECT_EQ(seen[1].text, "h\xC3\xA9llo world");
    EXPECT_EQ(seen[2].text, "");
}

struct KeyCase {
    const char* sdlName;
    int code;
};

class KeyCodes : public Loop, public ::testing::WithParamInterface<KeyCase> {};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.sdlName;
}

TEST_P(KeyCodes, SdlKeysArriveAsCeguiScanCodes) {
    script(std::string("keydown ") + GetParam().sdlName + "\nframe 2\nclose\n");
    ASSERT_TRUE(startEngine());
    std::vector<int> down;
    run([&] {
        for (int k = 0; k < 256; ++k) {
            if (Input_IsKeyDown(k)) {
                down.push_back(k);
            }
        }
        return false;
    });
    EXPECT_EQ(down, std::vector<int>{GetParam().code}) << GetParam().sdlName;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyCodes,
    // Digit keys are left out: in a script a number is a key code.
    ::testing::Values(KeyCase{"Escape", 0x01}, KeyCase{"-", 0x0C}, KeyCase{"Backspace", 0x0E}, KeyCase{"Tab", 0x0F}, KeyCase{"Q", 0x10},
                      KeyCase{"Return", 0x1C}, KeyCase{"Left Ctrl", 0x1D}, KeyCase{"A", 0x1E},
                      KeyCase{"Left Shift", 0x2A}, KeyCase{"Z", 0x2C}, KeyCase{"M", 0x32},
                      KeyCase{"Right Shift", 0x36}, KeyCase{"Left Alt", 0x38},
                      KeyCase{"Space", 0x39}, KeyCase{"F1", 0x3B}, KeyCase{"F10", 0x44},
                      KeyCase{"F11", 0x57}, KeyCase{"F12", 0x58}, KeyCase{"Keypad 7", 0x47},
                      KeyCase{"Keypad 0", 0x52}, KeyCase{"Keypad -", 0x4A},
                      KeyCase{"Keypad Enter", 0x9C}, KeyCase{"Keypad /", 0xB5},
                      KeyCase{"Right Ctrl", 0x9D}, KeyCase{"Right Alt", 0xB8},
                      KeyCase{"Home", 0xC7}, KeyCase{"Up", 0xC8}, KeyCase{"PageUp", 0xC9},
                      KeyCase{"Left", 0xCB}, KeyCase{"Right", 0xCD}, KeyCase{"End", 0xCF},
                      KeyCase{"Down", 0xD0}, KeyCase{"PageDown", 0xD1}, KeyCase{"Insert", 0xD2},
                      KeyCase{"Delete", 0xD3}, KeyCase{"Left GUI", 0xDB},
                      KeyCase{"Right GUI", 0xDC}, KeyCase{"CapsLock", 0x3A}));

struct BadSetting {
    const char* name;
    const char* variable;
    const char* value;        // for ORLITH_INPUT: the script's text, or null for a missing file
    const char* mentioned;    // the stderr line names this
};

class BadSettings : public Loop, public ::testing::WithParamInterface<BadSetting> {};

TEST_P(BadSettings, FailSystemInitiateWithOneLineNamingThem) {
    const BadSetting& c = GetParam();
    if (std::string(c.variable) == "ORLITH_INPUT") {
        if (c.value != nullptr) {
            script(c.value);
        } else {
            set("ORLITH_INPUT", (dir_.path() + "no-such-script").c_str());
        }
    } else {
        set(c.variable, c.value);
    }
    ASSERT_TRUE(Engine_Create(32));
    created_ = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(System_Initiate());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.variable), std::string::npos) << err;
    EXPECT_NE(err.find(c.mentioned), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadSettings,
    ::testing::Values(
        BadSetting{"FramesNotANumber", "ORLITH_FRAMES", "ten", "'ten'"},
        BadSetting{"FramesZero", "ORLITH_FRAMES", "0", "'0'"},
        BadSetting{"FramesTrailingJunk", "ORLITH_FRAMES", "5x", "'5x'"},
        BadSetting{"FramesOfTerminalCodes", "ORLITH_FRAMES", "\x1b[2J9", "'\\x1B[2J9'"},
        BadSetting{"FpsNegative", "ORLITH_FPS", "-1", "'-1'"},
        BadSetting{"StepZero", "ORLITH_STEP", "0", "or 'wall', not '0'"},
        BadSetting{"StepNotARate", "ORLITH_STEP", "0.016", "'0.016'"},
        BadSetting{"TargetCopiesNeitherOnNorOff", "ORLITH_TARGET_COPIES", "yes", "'on' or 'off', not 'yes'"},
        BadSetting{"TileSplitNeitherOnNorOff", "ORLITH_TILE_SPLIT", "true", "'on' or 'off', not 'true'"},
        BadSetting{"WindowCopyNeitherOnNorOff", "ORLITH_WINDOW_COPY", "1", "'on' or 'off', not '1'"},
        BadSetting{"ScriptMissing", "ORLITH_INPUT", nullptr, "no-such-script"},
        BadSetting{"ScriptUnknownCommand", "ORLITH_INPUT", "move 1 2\njump 3\n", ":2:"},
        BadSetting{"ScriptFrameZero", "ORLITH_INPUT", "frame 0\n", ":1:"},
        BadSetting{"ScriptFramesGoBack", "ORLITH_INPUT", "frame 5\nframe 4\n", ":2:"},
        BadSetting{"ScriptMoveMissingY", "ORLITH_INPUT", "move 1\n", ":1:"},
        BadSetting{"ScriptBadButton", "ORLITH_INPUT", "\n\ndown thumb\n", ":3:"},
        BadSetting{"ScriptUnknownKey", "ORLITH_INPUT", "keydown NoSuchKey\n", ":1:"},
        BadSetting{"ScriptKeyOutOfRange", "ORLITH_INPUT", "keyup 256\n", ":1:"},
        BadSetting{"ScriptWheelNotWhole", "ORLITH_INPUT", "wheel 1.5\n", ":1:"},
        BadSetting{"ScriptEmptyText", "ORLITH_INPUT", "text\n", ":1:"}),
    enginetest::CaseName());

// The pacing arithmetic itself is checked on a fake clock (FrameClockTest);
// here only which rate the loop hands the pacer.
TEST_F(Loop, TheLoopPacesToStateOneUnlessFpsOverridesIt) {
    struct Case {
        const char* fps;  // ORLITH_FPS, or null
        int state;        // OLT_INT_FRAME_RATE
        int paced;
    };
    for (const Case& c : {Case{nullptr, 240, 240}, Case{"0", 1, 0}, Case{"500", 1, 500}}) {
        SCOPED_TRACE(c.fps ? c.fps : "unset");
        set("ORLITH_FRAMES", "3");
        set("ORLITH_FPS", c.fps);
        ASSERT_TRUE(startEngine());
        System_SetState(OLT_INT_FRAME_RATE, c.state);
        std::vector<int> rates;
        run([&] {
            rates.push_back(Engine::instance()->clock().pacedRate());
            return false;
        });
        ASSERT_EQ(rates.size(), 3u);
        EXPECT_EQ(rates[2], c.paced);  // paced twice by then
        EXPECT_EQ(System_GetState(OLT_INT_FRAME_RATE), c.state);
        TearDown();  // releases the engine for the next case
    }
}

// Scripted runs are on the script's clock: every frame lasts one fixed step,
// however long it really took and however the loop is paced, so the same
// script gives the same frames on any machine. ORLITH_STEP gives another step,
// the same step to unscripted runs, or the wall clock back.
TEST_F(Loop, ScriptedFramesLastOneFixedStepUnlessAskedForTheWallClock) {
    struct Case {
        bool scripted;
        const char* step;  // ORLITH_STEP, or null
        const char* fps;   // ORLITH_FPS, or null
        float delta;       // every frame's Timer_GetDelta; 0 = the wall clock's
    };
    for (const Case& c : {Case{true, nullptr, "0", 1.0f / 60}, Case{true, nullptr, "30", 1.0f / 60},
                          Case{true, "25", "0", 1.0f / 25}, Case{false, "50", "0", 1.0f / 50},
                          Case{false, nullptr, "0", 0}, Case{true, "wall", "0", 0}}) {
        SCOPED_TRACE(std::string(c.scripted ? "scripted" : "unscripted") + ", ORLITH_STEP " +
                     (c.step ? c.step : "unset") + ", ORLITH_FPS " + c.fps);
        set("ORLITH_FRAMES", "3");
        set("ORLITH_FPS", c.fps);
        set("ORLITH_STEP", c.step);
        set("ORLITH_INPUT", nullptr);
        if (c.scripted) script("move 1 1\n");
        ASSERT_TRUE(startEngine());
        std::vector<float> deltas;
        run([&] {
            // Longer than any step in the table: the wall clock cannot match one.
            std::this_thread::sleep_for(std::chrono::milliseconds(45));
            deltas.push_back(Timer_GetDelta());
            return false;
        });
        ASSERT_EQ(deltas.size(), 3u);
        for (std::size_t i = 0; i < deltas.size(); ++i) {
            if (c.delta > 0) {
                EXPECT_EQ(deltas[i], c.delta) << "frame " << i + 1;
            } else if (i > 0) {  // the first frame's time ran only since System_Start
                EXPECT_GE(deltas[i], 0.045f) << "frame " << i + 1;
            }
        }
        TearDown();
    }
}

// What batching leaves of a frame's batches is what state 7 reports the
// frame after: batches that share every state are one call, whatever their
// transforms and clipping rectangles, unless one reaches past its rectangle;
// a batch joins an earlier one of its state over batches it does not touch.
TEST_F(Loop, DrawCallsOfTheLastFrameAreReported) {
    set("ORLITH_FRAMES", "6");
    ASSERT_TRUE(startEngine());
    oltTexture* a = Texture_Create(2, 2);
    oltTexture* b = Texture_Create(2, 2);
    ASSERT_TRUE(a && b);
    std::vector<int> reported;
    int frame = 0;
    run([&] {
        reported.push_back(System_GetState(OLT_INT_DRAW_CALLS));
        Graph_BeginScene(nullptr);
        const auto q = enginetest::quad(0, 0, 4, 4, 0xFFFFFFFFu);
        if (frame == 0) {  // one texture throughout: merged
            for (int i = 0; i < 3; ++i) draw(q, a);
        } else if (frame == 1) {  // A, B, A on one place: three calls
            draw(q, a);
            draw(q, b);
            draw(q, a);
        } else if (frame == 4) {  // A, B, A side by side: two
            draw(q, a);
            draw(enginetest::quad(8, 0, 12, 4, 0xFFFFFFFFu), b);
            draw(enginetest::quad(16, 0, 20, 4, 0xFFFFFFFFu), a);
        } else {  // three windows: each its own place and rectangle
            for (int i = 0; i < 3; ++i) {
                const auto x = static_cast<float>(10 * i);
                Graph_SetTransform(0, 0, x, 2, 0, 1, 1);
                // The middle one's rectangle cuts it in frame 3: it keeps a
                // scissor, and the third joins the first over it.
                const int width = frame == 3 && i == 1 ? 2 : 4;
                Graph_SetClipping(10 * i, 2, width, 4);
                draw(q, a);
            }
        }
        Graph_EndScene();
        ++frame;
        return false;
    });
    a->release();
    b->release();
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 3, 1, 2, 2}));
}

TEST_F(Loop, WithNoDisplayTheEngineRunsOffscreenOnItsOwn) {
    set("SDL_VIDEODRIVER", nullptr);
    set("DISPLAY", nullptr);
    set("WAYLAND_DISPLAY", nullptr);
    set("ORLITH_FRAMES", "1");
    ASSERT_TRUE(startEngine());
    EXPECT_TRUE(run([] { return false; }));
}

TEST_F(Loop, MisuseIsRefusedWithAMessage) {
    EXPECT_FALSE(Engine_Create(8));
    EXPECT_FALSE(System_Start()) << "no engine";
    ASSERT_TRUE(Engine_Create(32));
    created_ = true;
    EXPECT_FALSE(Engine_Create(32)) << "one engine at a time";
    EXPECT_FALSE(System_Start()) << "not initiated";
    EXPECT_EQ(Texture_Create(4, 4), nullptr) << "not initiated";
    System_SetState(OLT_INT_SCREEN_WIDTH, 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(System_Initiate());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("screen size"), std::string::npos);
    System_SetState(OLT_INT_SCREEN_WIDTH, 32);
    System_SetState(OLT_INT_SCREEN_HEIGHT, 16);
    ASSERT_TRUE(System_Initiate());
    EXPECT_EQ(System_GetState(OLT_INT_SCREEN_WIDTH), 32);
    System_SetState(OLT_BOOL_FUN_FRAME, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(System_Start());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("frame function"), std::string::npos);
}

// A GL error raised before a texture is made in the middle of a frame (a
// font's glyph page) is not the texture's: it reaches the per-frame check,
// once, in the frame that raised it.
TEST_F(Loop, AGlErrorBeforeATextureIsMadeMidFrameIsReportedByTheFrameCheck) {
#ifdef NDEBUG
    GTEST_SKIP() << "release builds have no per-frame GL check";
#endif
    ASSERT_TRUE(startEngine());
    using Enable = void (*)(unsigned);
    const auto glEnable = reinterpret_cast<Enable>(SDL_GL_GetProcAddress("glEnable"));
    ASSERT_NE(glEnable, nullptr);
    std::vector<oltTexture*> made;
    int frame = 0;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run([&] {
        if (++frame == 2) {
            glEnable(0x1234u);  // no such capability: GL_INVALID_ENUM
            made.push_back(Texture_Create(16, 16));
        }
        return frame == 3;
    }));
    const std::string said = testing::internal::GetCapturedStderr();
    for (oltTexture* t : made) {
        ASSERT_NE(t, nullptr);
        t->release();
    }
    EXPECT_NE(said.find("orlith: GL error 0x0500 in frame 2\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("GL error", said.find("GL error") + 1), std::string::npos) << said;
}

}  // namespace
