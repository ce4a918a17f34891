// PadTest.cpp - game controllers on the real engine, through SDL's virtual
// joysticks: attached and removed while it runs, their numbers, their
// buttons and sticks among the keys and clicks in the frame's order, the
// dead zone, focus loss, and what is said on stderr.
#include "EngineFixture.h"

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace olt;

namespace {

// A controller SDL maps as its standard pad: six axes, the fifteen
// buttons every pad has.
class VirtualPad {
public:
    explicit VirtualPad(SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        desc.naxes = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? SDL_CONTROLLER_AXIS_MAX : 2;
        desc.nbuttons = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? 15 : 3;
        desc.name = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? "Test Pad" : "Test Stick";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        instance_ = index >= 0 ? SDL_JoystickGetDeviceInstanceID(index) : -1;
    }
    // Pulled out: SDL says so at once.
    void remove() {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
                EXPECT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
                return;
            }
        ADD_FAILURE() << "no virtual joystick " << instance_;
    }
    // The engine has opened it once its frame has seen it attach. The
    // events are made at once, so they keep their place among pushed ones.
    void button(SDL_GameControllerButton b, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick(), b, down ? 1 : 0), 0) << SDL_GetError();
        SDL_JoystickUpdate();
    }
    void axis(SDL_GameControllerAxis a, Sint16 value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick(), a, value), 0) << SDL_GetError();
        SDL_JoystickUpdate();
    }

private:
    SDL_Joystick* joystick() const { return SDL_JoystickFromInstanceID(instance_); }
    SDL_JoystickID instance_;
};

class PadTest : public enginetest::EngineFixture {};

void push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushKey(SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    push(e);
}

void pushButton(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = 3;
    e.button.y = 4;
    push(e);
}

// The frame's events without the pointer's place: in a real window the
// server puts the pointer where it likes.
std::vector<std::string> padEvents() {
    std::vector<std::string> events = enginetest::frameEvents();
    for (std::string& e : events) e = e.substr(0, e.find(" at "));
    return events;
}

// Two controllers come and go while keys and clicks go on: each event keeps
// its place, the first free number is given, a controller pulled out with
// a button and a stick held leaves nothing held, and nothing is said.
TEST_F(PadTest, ControllersAttachedAndRemovedMidRunKeepTheFramesOrder) {
    ASSERT_TRUE(startEngine());
    std::vector<VirtualPad> pads;
    pads.reserve(3);
    struct State {
        std::vector<std::string> events;
        int count;
        bool held0, held1;
        float leftX0;
    };
    testing::internal::CaptureStderr();
    const auto seen = play<State>(
        {[&] {
             pushKey(SDL_SCANCODE_A, true);
             pads.emplace_back();
             pushButton(true);
         },
         [&] {
             pushKey(SDL_SCANCODE_A, false);
             pads[0].button(SDL_CONTROLLER_BUTTON_A, true);
             pushButton(false);
             pads[0].axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
             pads[0].axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
         },
         [&] {
             pads.emplace_back();
             pads[0].button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
             pads[0].button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
         },
         [&] {
             pads[1].button(SDL_CONTROLLER_BUTTON_START, true);
             pads[0].remove();
             pushKey(SDL_SCANCODE_B, true);
         },
         [&] { pads.emplace_back(); },
         [&] { pads[1].remove(); }},
        [] {
            return State{padEvents(), Input_GetPadCount(),
                         Input_IsPadButtonHeld(0, OLT_PAD_A), Input_IsPadButtonHeld(1, OLT_PAD_START),
                         Input_GetPadAxis(0, OLT_PAD_LEFTX)};
        });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].events, (std::vector<std::string>{"KeyDown 30", "PadAttached 0",
                                                        "Move", "ButtonDown 0"}));
    EXPECT_EQ(seen[0].count, 1);
    EXPECT_EQ(seen[1].events,
              (std::vector<std::string>{"KeyUp 30", "PadDown 0 0", "ButtonUp 0",
                                        "PadAxis 0 0 -1.000"}))
        << "a stick's moves in a row are one event";
    EXPECT_TRUE(seen[1].held0);
    EXPECT_EQ(seen[1].leftX0, -1.0f);
    EXPECT_EQ(seen[2].events, (std::vector<std::string>{"PadAttached 1", "PadDown 0 12",
                                                        "PadUp 0 12"}));
    EXPECT_EQ(seen[2].count, 2);
    // SDL centres and releases what a removed joystick held; the engine
    // releases what SDL does not.
    EXPECT_EQ(seen[3].events,
              (std::vector<std::string>{"PadDown 1 6", "PadAxis 0 0 0.000",
                                        "PadUp 0 0", "PadRemoved 0",
                                        "KeyDown 48"}));
    EXPECT_EQ(seen[3].count, 1);
    EXPECT_FALSE(seen[3].held0);
    EXPECT_EQ(seen[3].leftX0, 0.0f);
    EXPECT_TRUE(seen[3].held1) << "the other controller keeps its number and its button";
    EXPECT_EQ(seen[4].events, (std::vector<std::string>{"PadAttached 0"}))
        << "the lowest free number";
    EXPECT_EQ(seen[5].events,
              (std::vector<std::string>{"PadUp 1 6", "PadRemoved 1"}));
    EXPECT_FALSE(seen[5].held1);
    EXPECT_EQ(seen[5].count, 1);
    EXPECT_FALSE(Input_IsPadAttached(1));
    EXPECT_STREQ(Input_GetPadName(0), "Test Pad");
    EXPECT_STREQ(Input_GetPadName(1), "");
}

// Inside the dead zone an axis reads 0; past it the rest of the travel
// reads 0 to 1. The zone may change while a stick is held: it reads by the
// new one at once. Values outside 0-900 are ignored.
TEST_F(PadTest, AxesReadThroughTheDeadZone) {
    ASSERT_TRUE(startEngine());
    struct Step {
        int deadZone;  // -1: leave it
        SDL_GameControllerAxis axis;
        Sint16 raw;
        float reads;
    };
    const Step steps[] = {
        {-1, SDL_CONTROLLER_AXIS_LEFTX, 8000, 0.0f},  // under a quarter
        {-1, SDL_CONTROLLER_AXIS_LEFTX, 16384, (16384.0f / 32767 - 0.25f) / 0.75f},
        {-1, SDL_CONTROLLER_AXIS_LEFTY, -32768, -1.0f},
        {-1, SDL_CONTROLLER_AXIS_RIGHTY, 32767, 1.0f},
        {-1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, 1.0f},
        {0, SDL_CONTROLLER_AXIS_LEFTX, 8000, 8000.0f / 32767},
        {950, SDL_CONTROLLER_AXIS_LEFTX, 8000, 8000.0f / 32767},  // ignored
        {500, SDL_CONTROLLER_AXIS_LEFTX, 8000, 0.0f},
        {-1, SDL_CONTROLLER_AXIS_RIGHTX, -24575, (24575.0f / 32767 - 0.5f) / -0.5f},
    };
    VirtualPad* pad = nullptr;
    std::vector<std::function<void()>> play_steps{[&] { pad = new VirtualPad(); }};
    for (const Step& step : steps)
        play_steps.push_back([&pad, step] {
            if (step.deadZone >= 0) System_SetState(OLT_INT_PAD_DEAD_ZONE, step.deadZone);
            pad->axis(step.axis, step.raw);
        });
    std::size_t frame = 0;
    const auto seen = play<float>(play_steps, [&] {
        const std::size_t i = frame++;
        return i == 0 ? 0.0f : Input_GetPadAxis(0, steps[i - 1].axis);
    });
    delete pad;
    ASSERT_EQ(seen.size(), std::size(steps) + 1);
    for (std::size_t i = 0; i < std::size(steps); ++i)
        EXPECT_NEAR(seen[i + 1], steps[i].reads, 1e-4f) << "step " << i;
    EXPECT_EQ(System_GetState(OLT_INT_PAD_DEAD_ZONE), 500);
}

// Losing the focus releases a controller's buttons and centres its sticks
// with the keys, before the focus event; a joystick SDL cannot map is left
// out with the one line that names it.
TEST_F(PadTest, FocusLossReleasesControllersAndUnmappedJoysticksAreNamed) {
    ASSERT_TRUE(startEngine());
    std::vector<VirtualPad> pads;
    pads.reserve(2);
    testing::internal::CaptureStderr();
    const auto seen = play<std::vector<std::string>>(
        {[&] { pads.emplace_back(); },
         [&] {
             pads[0].button(SDL_CONTROLLER_BUTTON_B, true);
             pads[0].axis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);
         },
         [&] {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
             push(e);
         },
         [&] {
             pads[0].button(SDL_CONTROLLER_BUTTON_B, false);  // its real release: nothing more
             pads.emplace_back(SDL_JOYSTICK_TYPE_UNKNOWN);
         }},
        [] { return padEvents(); });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2], (std::vector<std::string>{"PadUp 0 1", "PadAxis 0 3 0.000",
                                                 "FocusLost"}));
    EXPECT_EQ(seen[3], (std::vector<std::string>{}));
    EXPECT_EQ(said.rfind("orlith: joystick 'Test Stick' (", 0), 0u) << said;
    EXPECT_NE(said.find(") left out: no controller mapping (SDL_GAMECONTROLLERCONFIG can give one)\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(Input_GetPadCount(), 1);
}

}  // namespace
