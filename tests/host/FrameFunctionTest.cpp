// FrameFunctionTest.cpp - the frame pump: what it asks the engine, in which
// order, and what reaches CEGUI. A full-screen root window records the
// events it receives into the engine's log, so one log shows both sides.
#include "FrameFunction.h"
#include "HostTest.h"

#include <CEGUI/CEGUI.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using rec::FrameInput;
using Strings = std::vector<std::string>;

// A root window that logs the clipboard requests CEGUI hands it.
class RequestRecorder : public CEGUI::DefaultWindow {
public:
    // TplWindowFactory registers its factory under this name, so it has to match the type string
    // that SetUp passes to createWindow.
    static const CEGUI::String WidgetTypeName;
    RequestRecorder(const CEGUI::String& type, const CEGUI::String& name)
        : CEGUI::DefaultWindow(type, name) {}
    // CEGUI hands a clipboard request to the active window. These overrides replace the base
    // handling, so the clipboard is left alone and the log entry is the sole result.
    bool performCopy(CEGUI::Clipboard&) override { return logged("cegui:Copy"); }
    bool performCut(CEGUI::Clipboard&) override { return logged("cegui:Cut"); }
    bool performPaste(CEGUI::Clipboard&) override { return logged("cegui:Paste"); }

private:
    // Goes through rec::engine() because a window has no access to the fixture's engine member.
    // The "cegui:" prefix in the name is what lets pumpLog and the logOf filters find the entry,
    // which reads "cegui:Copy()" in the log. Returning true reports the request as handled.
    static bool logged(const char* what) {
        rec::engine().record(what);
        return true;
    }
};
const CEGUI::String RequestRecorder::WidgetTypeName("RequestRecorder");

// One call a line, so that a mismatch shows as a diff of the two logs.
std::string lines(const Strings& calls) {
    // Each call ends in a newline, the last one too, so two equal logs give equal strings and an
    // empty log gives an empty string.
    std::string out;
    for (const std::string& c : calls) out += c + "\n";
    return out;
}

// Runs the frame function against the recording engine with a RequestRecorder as root window. The
// subscriptions made in SetUp write CEGUI events into the same log as the engine calls, so a test
// can check their relative order. A test fills a FrameInput, passes it to frame() and then reads
// pumpLog(), argsOf() or the collected wheel and chars values.
class FrameTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        serveData();
        startGui();
        CEGUI::GUIContext& gui = CEGUI::System::getSingleton().getDefaultGUIContext();
        // The factory has to be registered before createWindow can resolve the type name on the
        // next line.
        CEGUI::WindowFactoryManager::addFactory<CEGUI::TplWindowFactory<RequestRecorder>>();
        root = CEGUI::WindowManager::getSingleton().createWindow("RequestRecorder", "root");
        // Scale 1 with offset 0 on the right and bottom edges makes the root fill the surface at
        // whatever size it has. Mouse events anywhere on the screen therefore reach it, and the
        // resize test relies on it growing to 1024x768.
        root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0),
                                   CEGUI::UDim(1, 0)));
        gui.setRootWindow(root);
        // Key events, characters and clipboard requests go to the active window; without this call
        // the root would receive none of them.
        root->activate();

        using CEGUI::KeyEventArgs;
        using CEGUI::MouseEventArgs;
        using CEGUI::Window;
        // The raw float is kept beside the logged text so that WheelTest can compare exact values
        // instead of their printed form.
        on<MouseEventArgs>(Window::EventMouseWheel, "Wheel", [this](const MouseEventArgs& a) {
            wheel.push_back(a.wheelChange);
            return rec::num(a.wheelChange);
        });
        on<MouseEventArgs>(Window::EventMouseButtonDown, "ButtonDown",
                           [](const MouseEventArgs& a) { return std::to_string(a.button); });
        on<MouseEventArgs>(Window::EventMouseButtonUp, "ButtonUp",
                           [](const MouseEventArgs& a) { return std::to_string(a.button); });
        on<KeyEventArgs>(Window::EventKeyDown, "KeyDown",
                         [](const KeyEventArgs& a) { return std::to_string(a.scancode); });
        on<KeyEventArgs>(Window::EventKeyUp, "KeyUp",
                         [](const KeyEventArgs& a) { return std::to_string(a.scancode); });
        on<KeyEventArgs>(Window::EventCharacterKey, "Char", [this](const KeyEventArgs& a) {
            chars.push_back(a.codepoint);
            return std::to_string(a.codepoint);
        });
        // Fires when the time pulse reaches the root, so its place in the log shows whether time
        // was advanced before the input was injected.
        root->subscribeEvent(Window::EventUpdated, [this](const CEGUI::EventArgs& a) {
            const float t = static_cast<const CEGUI::UpdateEventArgs&>(a).d_timeSinceLastFrame;
            engine.record("cegui:Updated", rec::num(t));
            return true;
        });
        // Marks the point where the context starts drawing. A test can then tell that input was
        // injected before rendering, or that rendering did not happen at all.
        gui.subscribeEvent(CEGUI::RenderingSurface::EventRenderQueueStarted,
                           [this](const CEGUI::EventArgs&) {
                               engine.record("cegui:render");
                               return true;
                           });
    }

    // Runs one frame with this input, as the engine's loop would.
    bool frame(const FrameInput& in) {
        // The engine holds a plain pointer to the caller's input, which may be a temporary such as
        // FrameInput{}. It is cleared right after the call so that it cannot outlive that object.
        // The result is the frame function's own: true asks the loop to stop.
        engine.input = &in;
        const bool result = frameFunction();
        engine.input = nullptr;
        return result;
    }

    // The host's own engine calls and the CEGUI events, without the
    // renderer's drawing.
    Strings pumpLog() const {
        // logOf selects by the beginning of the entry, so "Input_" takes in every input query.
        // System_GetState is used by both sides: the INT queries are kept as the host's, and
        // entries that start with "System_GetState(BOOL" are dropped.
        Strings log;
        for (const std::string& call :
             engine.logOf({"Graph_BeginScene", "Graph_Clear", "Graph_EndScene",
                           "System_GetState", "Timer_", "Input_", "cegui:"}))
            if (call.rfind("System_GetState(BOOL", 0) != 0) log.push_back(call);  // the renderer's
        return log;
    }

    // The argument texts of every call with this name, in call order, so a test can check a
    // polling range without spelling out the whole log.
    Strings argsOf(const std::string& name) const {
        Strings out;
        for (const rec::Call* c : engine.callsNamed(name)) out.push_back(c->args);
        return out;
    }

    CEGUI::Window* root = nullptr;
    // Values received by the root, in order of arrival and across all frames of a test.
    std::vector<float> wheel;
    std::vector<CEGUI::String::value_type> chars;

private:
    // Logs the event as "cegui:<name>(<args>)".
    template <typename Args>
    void on(const CEGUI::String& event, const std::string& name,
            std::function<std::string(const Args&)> args) {
        // The name and the formatter are captured by value because the subscription outlives this
        // call. The cast is unchecked, so Args must be the type CEGUI really sends with the event.
        // Returning true marks the event as handled.
        root->subscribeEvent(event, [this, name, args](const CEGUI::EventArgs& a) {
            engine.record("cegui:" + name, args(static_cast<const Args&>(a)));
            return true;
        });
    }
};

TEST_F(FrameTest, PollsEverythingInOrderAndForwardsEachEventWhereItIsPolled) {
    FrameInput in;
    in.delta = 0.25f;
    in.mouseX = 100.0f;
    in.mouseY = 50.0f;
    in.wheel = 120;
    in.buttonsDown = {0};
    in.buttonsUp = {0};
    in.keysDown = {30};
    // Key 31 is released without a press in this frame; its release must still be passed on.
    in.keysUp = {30, 31};
    in.text = "ab";

    EXPECT_FALSE(frame(in));

    // The time pulse comes before any input query. The wheel is read twice because its first
    // reading is not zero, and 120 units arrive as a wheel change of 1.
    Strings expected = {"Graph_BeginScene(null)", "Graph_Clear(0xFF000000)",
                        "System_GetState(INT 2)", "System_GetState(INT 3)",
                        "Timer_GetDelta()",       "cegui:Updated(0.25)",
                        "Input_GetMousePosY()",   "Input_GetMousePosX()",
                        "Input_HasMouseLeft()",   "Input_HasMouseEntered()",
                        "Input_GetMouseWheel()",  "Input_GetMouseWheel()",
                        "cegui:Wheel(1)"};
    // Button events are injected between the polls: the press of button 0 is forwarded before its
    // release is even asked for. Buttons 1 and 2 are polled but have nothing to forward.
    for (int b = 0; b < 3; ++b) {
        expected.push_back("Input_IsMouseDown(" + std::to_string(b) + ")");
        if (b == 0) expected.push_back("cegui:ButtonDown(0)");
        expected.push_back("Input_IsMouseUp(" + std::to_string(b) + ")");
        if (b == 0) expected.push_back("cegui:ButtonUp(0)");
    }
    // Every key is asked first; then the frame's presses, then its releases.
    for (int k = 1; k <= 255; ++k) {
        // Three queries for each of 255 keys make 765 entries, with no CEGUI event among them.
        for (const char* query : {"Input_IsKeyDown(", "Input_IsKeyUp(", "Input_GetKeyRepeats("})
            expected.push_back(query + std::to_string(k) + ")");
    }
    // Input_GetChar is asked twice because there is text, yet both characters come out after the
    // second call. Drawing follows all input, and the scene ends last.
    for (const char* s : {"cegui:KeyDown(30)", "cegui:KeyUp(30)", "cegui:KeyUp(31)",
                          "Input_GetChar()", "Input_GetChar()", "cegui:Char(97)", "cegui:Char(98)",
                          "cegui:render()", "Graph_EndScene()"})
        expected.push_back(s);
    EXPECT_EQ(lines(pumpLog()), lines(expected));

    const CEGUI::Vector2f cursor =
        CEGUI::System::getSingleton().getDefaultGUIContext().getMouseCursor().getPosition();
    EXPECT_EQ(cursor.d_x, 100.0f);
    EXPECT_EQ(cursor.d_y, 50.0f);
}

TEST_F(FrameTest, TimePulseAlsoStepsTheSystemsAnimations) {
    CEGUI::AnimationManager& animations = CEGUI::AnimationManager::getSingleton();
    CEGUI::Animation* animation = animations.createAnimation("pulse");
    // Long enough that a step of 0.25 seconds cannot reach the end, where the position would no
    // longer show the delta.
    animation->setDuration(10.0f);
    CEGUI::AnimationInstance* instance = animations.instantiateAnimation(animation);
    instance->setTargetWindow(root);
    // By default an instance skips the first step after its start; false makes this very frame
    // count, so the position becomes 0.25 rather than staying at 0.
    instance->start(false);

    FrameInput in;
    in.delta = 0.25f;
    frame(in);
    EXPECT_FLOAT_EQ(instance->getPosition(), 0.25f);

    // Destroys the instance along with the definition, so neither pointer may be used afterwards.
    animations.destroyAnimation(animation);
}

TEST_F(FrameTest, FailedSceneSkipsTheWholeFrame) {
    // The check below uses the full engine log, not pumpLog(), so it also rules out drawing and a
    // Graph_EndScene for a scene that was not begun. The false result lets the loop go on to the
    // next frame.
    engine.failNext("Graph_BeginScene");
    FrameInput in;
    in.keysDown = {30};
    in.text = "a";

    EXPECT_FALSE(frame(in));
    EXPECT_EQ(engine.log(), Strings{"Graph_BeginScene(null)"});
}

// One raw wheel reading and the wheel changes it must produce; an empty list means that no wheel
// event may arrive.
struct WheelCase {
    int reading;
    std::vector<float> injected;
};

class WheelTest : public FrameTest, public ::testing::WithParamInterface<WheelCase> {};

// A multiplication by the float nearest 1/120, rounded to float: 360 units
// give 3.0000002, not 3.
TEST_P(WheelTest, ScalesTheReadingByTheNotchConstant) {
    FrameInput in;
    in.wheel = GetParam().reading;
    frame(in);
    // The comparison is exact, so a division by 120 in place of the multiplication would fail for
    // 360, giving 3 instead of 3.0000002.
    EXPECT_EQ(wheel, GetParam().injected);
    // A zero reading is asked for once and ends there; any other reading costs a second call.
    EXPECT_EQ(engine.count("Input_GetMouseWheel"), GetParam().reading == 0 ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Readings, WheelTest,
                         ::testing::Values(WheelCase{0, {}}, WheelCase{120, {1.0f}},
                                           WheelCase{-120, {-1.0f}}, WheelCase{-240, {-2.0f}},
                                           WheelCase{1, {0.008333334f}},
                                           WheelCase{360, {3.0000002f}}));

TEST_F(FrameTest, PollsButtonsZeroToTwoAsLeftRightMiddleDownBeforeUp) {
    FrameInput in;
    in.mouseX = 10.0f;
    in.mouseY = 10.0f;
    // Button 3 is set both down and up, but lies outside the polled range and so must leave no
    // trace in the log.
    in.buttonsDown = {0, 1, 2, 3};
    in.buttonsUp = {2, 3};
    frame(in);

    EXPECT_EQ(argsOf("Input_IsMouseDown"), (Strings{"0", "1", "2"}));
    EXPECT_EQ(argsOf("Input_IsMouseUp"), (Strings{"0", "1", "2"}));
    // For button 2 both events happen in one frame, and its press comes before its release.
    // Buttons 0 and 1 have a press only, so four events are expected in all.
    EXPECT_EQ(engine.logOf({"cegui:Button"}),
              (Strings{"cegui:ButtonDown(" + std::to_string(CEGUI::LeftButton) + ")",
                       "cegui:ButtonDown(" + std::to_string(CEGUI::RightButton) + ")",
                       "cegui:ButtonDown(" + std::to_string(CEGUI::MiddleButton) + ")",
                       "cegui:ButtonUp(" + std::to_string(CEGUI::MiddleButton) + ")"}));
}

TEST_F(FrameTest, PollsKeysOneTo255AndPassesTheCodeUnchanged) {
    FrameInput in;
    // Codes 0 and 256 sit just outside the polled range of 1 to 255, in the presses, releases and
    // repeats alike. Keys 1 and 255 are its edges and must get through.
    in.keysDown = {0, 1, 255, 256};
    in.keysUp = {1, 0, 256};
    in.keyRepeats = {{0, 1}, {256, 1}};
    frame(in);

    Strings keys;
    for (int k = 1; k <= 255; ++k) keys.push_back(std::to_string(k));
    EXPECT_EQ(argsOf("Input_IsKeyDown"), keys);
    EXPECT_EQ(argsOf("Input_IsKeyUp"), keys);
    EXPECT_EQ(argsOf("Input_GetKeyRepeats"), keys);
    EXPECT_EQ(engine.logOf({"cegui:Key"}),
              (Strings{"cegui:KeyDown(1)", "cegui:KeyDown(255)", "cegui:KeyUp(1)"}));
}

// Each auto-repeat is one more key-down, so a held BackSpace keeps deleting.
TEST_F(FrameTest, EachRepeatIsOneMoreKeyDown) {
    FrameInput pressed;
    pressed.keysDown = {olt::OLT_KEY_BACKSPACE};
    // Repeats without a press in the same frame: ArrowLeft still gets its two key-downs.
    pressed.keyRepeats = {{olt::OLT_KEY_LEFT, 2}};
    frame(pressed);
    FrameInput held;
    // This frame has no new press, just three repeats. Over both frames that makes 1 BackSpace, 2
    // ArrowLeft and 3 more BackSpace key-downs, six in all.
    held.keyRepeats = {{olt::OLT_KEY_BACKSPACE, 3}};
    frame(held);

    const std::string backspace = "cegui:KeyDown(" + std::to_string(CEGUI::Key::Backspace) + ")";
    const std::string left = "cegui:KeyDown(" + std::to_string(CEGUI::Key::ArrowLeft) + ")";
    EXPECT_EQ(engine.logOf({"cegui:Key"}),
              (Strings{backspace, left, left, backspace, backspace, backspace}));
}

// Presses go before releases and modifiers around the other keys, so a
// whole chord inside one frame (a slow frame, or scripted keys) is still
// the chord: here Ctrl+C arrives as a copy request, also with the right
// Ctrl, whose code is above C's.
TEST_F(FrameTest, AChordWithinOneFrameKeepsItsOrder) {
    FrameInput chord;
    chord.keysDown = chord.keysUp = {olt::OLT_KEY_RCTRL, olt::OLT_KEY_LSHIFT, olt::OLT_KEY_C,
                                     olt::OLT_KEY_A};
    frame(chord);
    // C's press turns into the copy request while its release stays an ordinary key-up. Shift
    // being down does not prevent the copy. The Updated value is the delta a FrameInput has when
    // the test sets none.
    EXPECT_EQ(engine.logOf({"cegui:"}),
              (Strings{"cegui:Updated(0.016666668)",
                       "cegui:KeyDown(" + std::to_string(CEGUI::Key::LeftShift) + ")",
                       "cegui:KeyDown(" + std::to_string(CEGUI::Key::RightControl) + ")",
                       "cegui:KeyDown(" + std::to_string(CEGUI::Key::A) + ")", "cegui:Copy()",
                       "cegui:KeyUp(" + std::to_string(CEGUI::Key::A) + ")",
                       "cegui:KeyUp(" + std::to_string(CEGUI::Key::C) + ")",
                       "cegui:KeyUp(" + std::to_string(CEGUI::Key::LeftShift) + ")",
                       "cegui:KeyUp(" + std::to_string(CEGUI::Key::RightControl) + ")",
                       "cegui:render()"}));
    // Both modifiers were released within the frame, so CEGUI must not remember any as held.
    EXPECT_EQ(CEGUI::System::getSingleton().getDefaultGUIContext().getSystemKeys().get(), 0u);
}

// A key pressed while others are held, and the result: "Copy", "Cut" or "Paste" for a request,
// "Key" for an ordinary key-down.
struct ShortcutCase {
    const char* name;
    std::vector<int> held;  // pressed in the frame before
    int key;
    const char* injected;   // what the key's press becomes
};

class ShortcutTest : public FrameTest, public ::testing::WithParamInterface<ShortcutCase> {};

// The clipboard shortcuts become CEGUI's requests in place of the key, also
// when the key repeats; with Alt held (AltGr on many layouts) they are keys.
TEST_P(ShortcutTest, PressBecomesTheRequest) {
    const ShortcutCase& c = GetParam();
    FrameInput before;
    // The modifiers go down in a frame of their own and are not released, so they still count as
    // held when the key is pressed in the next one.
    before.keysDown.insert(c.held.begin(), c.held.end());
    frame(before);
    // Drops the modifiers' own key-downs, which the "cegui:Key" filter below would otherwise pick
    // up.
    engine.clearLog();

    FrameInput press;
    press.keysDown = {c.key};
    // One press plus one repeat, hence the two identical entries expected at the end.
    press.keyRepeats = {{c.key, 1}};
    frame(press);
    // The first letter alone tells "Key" from the requests, so the name of a new request must not
    // begin with K. "Copy" becomes "cegui:Copy()", while "Key" becomes a key-down with the
    // unchanged key code.
    const std::string injected = c.injected[0] == 'K'
                                     ? "cegui:KeyDown(" + std::to_string(c.key) + ")"
                                     : std::string("cegui:") + c.injected + "()";
    EXPECT_EQ(engine.logOf({"cegui:Key", "cegui:Copy", "cegui:Cut", "cegui:Paste"}),
              (Strings{injected, injected}));
}

// Shift does not disturb Ctrl+C, but Ctrl does disturb Shift+Delete: with both held, Delete stays
// a key. The case names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, ShortcutTest,
    ::testing::Values(
        ShortcutCase{"CtrlC", {olt::OLT_KEY_LCTRL}, olt::OLT_KEY_C, "Copy"},
        ShortcutCase{"RightCtrlC", {olt::OLT_KEY_RCTRL}, olt::OLT_KEY_C, "Copy"},
        ShortcutCase{"CtrlShiftC", {olt::OLT_KEY_LCTRL, olt::OLT_KEY_LSHIFT}, olt::OLT_KEY_C, "Copy"},
        ShortcutCase{"CtrlInsert", {olt::OLT_KEY_LCTRL}, olt::OLT_KEY_INSERT, "Copy"},
        ShortcutCase{"CtrlX", {olt::OLT_KEY_LCTRL}, olt::OLT_KEY_X, "Cut"},
        ShortcutCase{"ShiftDelete", {olt::OLT_KEY_RSHIFT}, olt::OLT_KEY_DELETE, "Cut"},
        ShortcutCase{"CtrlV", {olt::OLT_KEY_RCTRL}, olt::OLT_KEY_V, "Paste"},
        ShortcutCase{"ShiftInsert", {olt::OLT_KEY_LSHIFT}, olt::OLT_KEY_INSERT, "Paste"},
        ShortcutCase{"PlainC", {}, olt::OLT_KEY_C, "Key"},
        ShortcutCase{"ShiftC", {olt::OLT_KEY_LSHIFT}, olt::OLT_KEY_C, "Key"},
        ShortcutCase{"CtrlAltC", {olt::OLT_KEY_LCTRL, olt::OLT_KEY_RALT}, olt::OLT_KEY_C, "Key"},
        ShortcutCase{"CtrlShiftDelete", {olt::OLT_KEY_LCTRL, olt::OLT_KEY_LSHIFT},
                     olt::OLT_KEY_DELETE, "Key"},
        ShortcutCase{"PlainInsert", {}, olt::OLT_KEY_INSERT, "Key"}),
    [](const ::testing::TestParamInfo<ShortcutCase>& param) { return std::string(param.param.name); });

// When the window loses the focus the engine reports every held key and
// button released, and CEGUI is told: no modifier stays down and a dragged
// window lets go.
TEST_F(FrameTest, ReleasesOnFocusLossLeaveNothingHeldInCegui) {
    CEGUI::GUIContext& gui = CEGUI::System::getSingleton().getDefaultGUIContext();
    FrameInput press;
    press.mouseX = press.mouseY = 10.0f;
    press.buttonsDown = {0};
    press.keysDown = {olt::OLT_KEY_LCTRL, olt::OLT_KEY_LSHIFT};
    frame(press);
    // Confirms that button and modifiers really are down; otherwise the zero at the end would
    // prove nothing.
    ASSERT_EQ(gui.getSystemKeys().get(), unsigned(CEGUI::SystemKeys::LeftMouse |
                                                  CEGUI::SystemKeys::Control |
                                                  CEGUI::SystemKeys::Shift));
    // Puts the root in the state of a window being dragged, with the mouse input captured.
    root->captureInput();

    FrameInput focusLost;
    // A FrameInput carries nothing over from the previous one, so the position is given again to
    // keep the pointer where it was.
    focusLost.mouseX = focusLost.mouseY = 10.0f;
    focusLost.buttonsUp = {0};
    focusLost.keysUp = {olt::OLT_KEY_LCTRL, olt::OLT_KEY_LSHIFT};
    frame(focusLost);
    EXPECT_EQ(gui.getSystemKeys().get(), 0u);
}

// CEGUI's pointer is drawn only while the system's is over the window; when
// it leaves, the window under it hears so and hover ends.
TEST_F(FrameTest, ThePointerLeavingEndsHoverAndHidesCeguisPointer) {
    CEGUI::GUIContext& gui = CEGUI::System::getSingleton().getDefaultGUIContext();
    CEGUI::Window* button = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "b");
    // Covers the 50x50 pixels in the top left corner, so the pointer positions 20 and 30 used
    // below both lie on it.
    button->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 50),
                                 CEGUI::UDim(0, 50)));
    root->addChild(button);
    int left = 0;
    button->subscribeEvent(CEGUI::Window::EventMouseLeavesSurface, [&](const CEGUI::EventArgs&) {
        ++left;
        return true;
    });

    FrameInput over;
    over.mouseX = over.mouseY = 20.0f;
    frame(over);
    ASSERT_EQ(gui.getWindowContainingMouse(), button);
    ASSERT_TRUE(gui.getMouseCursor().isVisible());

    // The position stays the same, on the button, so it is the mouseLeft flag alone that must end
    // the hover.
    FrameInput gone = over;
    gone.mouseLeft = true;
    frame(gone);
    EXPECT_EQ(gui.getWindowContainingMouse(), nullptr);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(gui.getMouseCursor().isVisible());

    // The position still reads as on the button, but without mouseEntered it must not start a new
    // hover or show the pointer.
    frame(over);  // still outside: nothing new
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(gui.getMouseCursor().isVisible());

    FrameInput back;
    back.mouseX = back.mouseY = 30.0f;
    back.mouseEntered = true;
    frame(back);
    EXPECT_TRUE(gui.getMouseCursor().isVisible());
    EXPECT_EQ(gui.getWindowContainingMouse(), button);
}

// A new window size read from the engine reaches the renderer and the GUI
// context in the same frame, before anything is injected or drawn.
TEST_F(FrameTest, ANewScreenSizeReachesTheGuiContextBeforeTheFrameIsDrawn) {
    CEGUI::GUIContext& gui = CEGUI::System::getSingleton().getDefaultGUIContext();
    CEGUI::Sizef drawnAt;
    // Takes the size at the moment of drawing. Checking it after the frame would not reveal a size
    // that arrived too late for the picture.
    gui.subscribeEvent(CEGUI::RenderingSurface::EventRenderQueueStarted,
                       [&](const CEGUI::EventArgs&) {
                           drawnAt = gui.getSurfaceSize();
                           return true;
                       });
    engine.intStates[olt::OLT_INT_SCREEN_WIDTH] = 1024;
    engine.intStates[olt::OLT_INT_SCREEN_HEIGHT] = 768;
    frame(FrameInput{});

    EXPECT_EQ(CEGUI::System::getSingleton().getRenderer()->getDisplaySize(),
              CEGUI::Sizef(1024, 768));
    EXPECT_EQ(drawnAt, CEGUI::Sizef(1024, 768));
    EXPECT_EQ(root->getPixelSize(), CEGUI::Sizef(1024, 768));
    EXPECT_EQ(gui.getMouseCursor().getConstraintArea(), CEGUI::Rectf(0, 0, 1024, 768));

    // A size that is not positive (a minimised window) changes nothing.
    engine.intStates[olt::OLT_INT_SCREEN_HEIGHT] = 0;
    // One bad dimension is enough to ignore the reading: the width still says 1024, and the
    // context keeps its earlier 1024x768.
    frame(FrameInput{});
    EXPECT_EQ(gui.getSurfaceSize(), CEGUI::Sizef(1024, 768));
}

// The input method's candidates open beside the edit box being typed in.
TEST_F(FrameTest, TheTextInputRectangleFollowsTheActiveEditBox) {
    // The root is active here, but it is not an edit box, so no rectangle may be sent.
    frame(FrameInput{});
    EXPECT_EQ(engine.count("Input_SetTextInputRect"), 0u) << "no edit box is active";

    // The edit box type is defined by this scheme, so it has to be loaded before the window can be
    // created.
    CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
    CEGUI::Window* edit =
        CEGUI::WindowManager::getSingleton().createWindow("TaharezLook/Editbox", "edit");
    edit->setArea(CEGUI::URect(CEGUI::UDim(0, 40), CEGUI::UDim(0, 300), CEGUI::UDim(0, 240),
                               CEGUI::UDim(0, 330)));
    root->addChild(edit);
    edit->activate();
    frame(FrameInput{});
    // The edges 40, 300, 240 and 330 are passed on as position and size: the width is 240 - 40 =
    // 200 and the height 330 - 300 = 30.
    EXPECT_EQ(engine.logOf({"Input_SetTextInputRect"}),
              Strings{"Input_SetTextInputRect(40, 300, 200, 30)"});

    // A layout may put the box anywhere: its edges are kept within reach
    // of an int instead of overflowing it.
    engine.clearLog();
    // Moves the box without resizing it. At -3e30 a float cannot resolve the width of 200, so the
    // left and right edges coincide; both are limited to -1000000, which leaves a width of 0. The
    // vertical edges, 5 and 35, are unaffected.
    edit->setPosition(CEGUI::UVector2(CEGUI::UDim(0, -3e30f), CEGUI::UDim(0, 5)));
    frame(FrameInput{});
    EXPECT_EQ(engine.logOf({"Input_SetTextInputRect"}),
              Strings{"Input_SetTextInputRect(-1000000, 5, 0, 30)"});
}

// One frame's text as raw UTF-8 bytes and the code points that must reach the root.
struct CharCase {
    const char* name;
    std::string text;
    std::vector<CEGUI::String::value_type> injected;
};

class CharTest : public FrameTest, public ::testing::WithParamInterface<CharCase> {};

// Every character of the frame's text, decoded from UTF-8, in order; an
// ill-formed sequence injects nothing and the rest still arrives.
TEST_P(CharTest, InjectsEveryCharacterOfTheFrame) {
    FrameInput in;
    in.text = GetParam().text;
    frame(in);
    EXPECT_EQ(chars, GetParam().injected);
    // The number of calls depends on whether there is text, not on its length: the five characters
    // of "word" take two calls, just like a single one.
    EXPECT_EQ(engine.count("Input_GetChar"), GetParam().text.empty() ? 1u : 2u);
}

// Some literals are split before a letter, as in "\x9F" "e", because a hex escape swallows every
// hex digit that follows it. In truncated_then_ascii the incomplete sequence is dropped without
// taking the "a" with it. The surrogate case is complete in form but would decode to 0xD800, which
// is not a character.
INSTANTIATE_TEST_SUITE_P(
    Texts, CharTest,
    ::testing::Values(CharCase{"empty", "", {}}, CharCase{"ascii_pair", "ab", {0x61, 0x62}},
                      CharCase{"two_byte", "\xC3\xA9x", {0xE9, 0x78}},
                      CharCase{"three_byte", "\xE2\x82\xAC", {0x20AC}},
                      CharCase{"four_byte", "\xF0\x9F\x98\x80", {0x1F600}},
                      CharCase{"word", "Gr\xC3\xBC\xC3\x9F" "e", {0x47, 0x72, 0xFC, 0xDF, 0x65}},
                      CharCase{"stray_continuation", "\xA9", {}},
                      CharCase{"stray_between", "a\xA9" "b", {0x61, 0x62}},
                      CharCase{"truncated", "\xE2\x82", {}},
                      CharCase{"truncated_then_ascii", "\xE2\x82" "a", {0x61}},
                      CharCase{"surrogate", "\xED\xA0\x80", {}}),
    [](const ::testing::TestParamInfo<CharCase>& param) { return std::string(param.param.name); });

// An exception must not unwind through the engine's loop: the frame ends
// its scene, asks the loop to stop and keeps the exception for the entry.
TEST_F(FrameTest, ExceptionEndsTheSceneAndStopsTheLoop) {
    // The return type is spelled out because the body has no return statement, and a lambda
    // deduced as void would not fit as an event handler.
    root->subscribeEvent(CEGUI::Window::EventKeyDown, [](const CEGUI::EventArgs&) -> bool {
        CEGUI_THROW(CEGUI::InvalidRequestException("key handler failed"));
    });
    FrameInput in;
    in.keysDown = {30};

    // True is the request to stop the loop.
    EXPECT_TRUE(frame(in));
    EXPECT_EQ(engine.sceneDepth(), 0);
    const Strings log = pumpLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Graph_EndScene()");
    EXPECT_EQ(engine.count("Graph_EndScene"), 1u);
    // The key handler throws before the text is read and before anything is drawn, so both later
    // steps must be missing from the log.
    EXPECT_EQ(engine.count("cegui:render"), 0u);
    EXPECT_EQ(engine.count("Input_GetChar"), 0u);

    std::exception_ptr failure = takeFrameException();
    // An assertion, not an expectation, because rethrowing a null exception_ptr is undefined
    // behaviour.
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const CEGUI::InvalidRequestException& e) {
        EXPECT_EQ(e.getMessage(), "key handler failed");
    }
    // Taking the exception also clears it, so a second call returns null.
    EXPECT_FALSE(takeFrameException());
}

}  // namespace
