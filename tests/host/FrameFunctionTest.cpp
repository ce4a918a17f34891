// FrameFunctionTest.cpp - the frame pump: what it asks the engine, in which
// order, and what reaches CEGUI. A full-screen root window records the
// events it receives into the engine's log, so one log shows both sides.
#include "FrameFunction.h"
#include "HostTest.h"
#include "PlayerSteps.h"

#include <CEGUI/CEGUI.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using rec::FrameInput;
using rec::clickAt;
using rec::drag;
using rec::keys;
using rec::text;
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

class FrameTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        serveData();
        startGui();
        makeRoot();
    }

    // A full-screen root that logs what it receives, as the GUI.
    void makeRoot() {
        CEGUI::GUIContext& gui = CEGUI::System::getSingleton().getDefaultGUIContext();
        if (!CEGUI::WindowFactoryManager::getSingleton().isFactoryPresent("RequestRecorder"))
            CEGUI::WindowFactoryManager::addFactory<CEGUI::TplWindowFactory<RequestRecorder>>();
        root = CEGUI::WindowManager::getSingleton().createWindow("RequestRecorder", "root");
        root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0),
                                   CEGUI::UDim(1, 0)));
        gui.setRootWindow(root);
        root->activate();

        using CEGUI::KeyEventArgs;
        using CEGUI::MouseEventArgs;
        using CEGUI::Window;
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
        on<MouseEventArgs>(Window::EventMouseMove, "Move", [](const MouseEventArgs& a) {
            return std::to_string(static_cast<int>(a.position.d_x)) + ", " +
                   std::to_string(static_cast<int>(a.position.d_y));
        });
        root->subscribeEvent(Window::EventUpdated, [this](const CEGUI::EventArgs& a) {
            const float t = static_cast<const CEGUI::UpdateEventArgs&>(a).d_timeSinceLastFrame;
            engine.record("cegui:Updated", rec::num(t));
            return true;
        });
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

// A frame asks the engine for the size, the time and the event list once,
// and CEGUI gets each event where it stands in the list: the wheel and the
// click where the pointer was, the keys and the text as they came.
TEST_F(FrameTest, AFrameReadsTheEngineOnceAndForwardsEachEventInItsPlace) {
    FrameInput in;
    in.delta = 0.25f;
    in.move(100, 50).wheelBy(120).click(0).keyDown(30).type("a").keyUp(30).keyUp(31).type("b");

    EXPECT_FALSE(frame(in));

    Strings expected = {"Graph_BeginScene(null)", "Graph_Clear(0xFF000000)",
                        "Timer_GetDelta()",       "System_GetState(INT 2)",
                        "System_GetState(INT 3)", "cegui:Updated(0.25)",
                        "Input_IsMouseInside()",  "Input_GetEventCount()"};
    for (int i = 0; i < 9; ++i) expected.push_back("Input_GetEvent(" + std::to_string(i) + ")");
    for (const char* s : {"cegui:Move(100, 50)", "cegui:Wheel(1)", "cegui:ButtonDown(0)",
                          "cegui:ButtonUp(0)", "cegui:KeyDown(30)", "cegui:Char(97)",
                          "cegui:KeyUp(30)", "cegui:KeyUp(31)", "cegui:Char(98)",
                          "cegui:render()", "Graph_EndScene()"})
        expected.push_back(s);
    EXPECT_EQ(lines(pumpLog()), lines(expected));

    const CEGUI::Vector2f cursor =
        CEGUI::System::getSingleton().getDefaultGUIContext().getMouseCursor().getPosition();
    EXPECT_EQ(cursor.d_x, 100.0f);
    EXPECT_EQ(cursor.d_y, 50.0f);
}

// A frame without pointer events still tells CEGUI where the pointer is,
// asking the engine for y, then x.
TEST_F(FrameTest, AFrameWithoutPointerEventsStillPlacesThePointer) {
    FrameInput in;
    in.mouseX = 30;
    in.mouseY = 40;
    in.keyDown(30);
    frame(in);
    EXPECT_EQ(engine.logOf({"Input_GetMouse", "cegui:Move", "cegui:Key"}),
              (Strings{"Input_GetMousePosY()", "Input_GetMousePosX()", "cegui:Move(30, 40)",
                       "cegui:KeyDown(30)"}));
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

// A frame the engine does not draw (a minimised window) draws nothing, but
// its input still reaches CEGUI: the releases of a lost focus, the time.
TEST_F(FrameTest, AFailedSceneDrawsNothingButStillForwardsTheInput) {
    FrameInput press;
    press.keyDown(olt::OLT_KEY_LALT).keyDown(30);
    frame(press);
    CEGUI::GUIContext& gui = CEGUI::System::getSingleton().getDefaultGUIContext();
    ASSERT_TRUE(gui.getSystemKeys().isPressed(CEGUI::SystemKeys::Alt));
    engine.clearLog();

    engine.failNext("Graph_BeginScene");
    FrameInput minimised;
    minimised.keyUp(30).keyUp(olt::OLT_KEY_LALT).focusLost();
    EXPECT_FALSE(frame(minimised));
    EXPECT_FALSE(gui.getSystemKeys().isPressed(CEGUI::SystemKeys::Alt)) << "Alt is not left held";
    // Alt+A was a shortcut, the game's: CEGUI heard neither its press nor
    // its release, only Alt's.
    EXPECT_EQ(engine.logOf({"cegui:Key", "cegui:Updated"}),
              (Strings{"cegui:Updated(0.016666668)",
                       "cegui:KeyUp(" + std::to_string(CEGUI::Key::LeftAlt) + ")"}));
    EXPECT_EQ(engine.count("Graph_Clear"), 0u);
    EXPECT_EQ(engine.count("cegui:render"), 0u);
    EXPECT_EQ(engine.count("Graph_EndScene"), 0u);
    EXPECT_EQ(engine.sceneDepth(), 0);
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
    EXPECT_EQ(wheel, GetParam().injected);
}

INSTANTIATE_TEST_SUITE_P(Readings, WheelTest,
                         ::testing::Values(WheelCase{0, {}}, WheelCase{120, {1.0f}},
                                           WheelCase{-120, {-1.0f}}, WheelCase{-240, {-2.0f}},
                                           WheelCase{1, {0.008333334f}},
                                           WheelCase{360, {3.0000002f}}));

// The engine's buttons 0, 1 and 2 are CEGUI's left, right and middle; no
// other button reaches CEGUI.
TEST_F(FrameTest, ButtonsZeroToTwoAreLeftRightMiddleAndNoOther) {
    FrameInput in;
    in.move(10, 10).buttonDown(0).buttonDown(1).buttonDown(2).buttonDown(3).buttonUp(2);
    in.buttonUp(3).buttonDown(-1);
    frame(in);

    EXPECT_EQ(engine.logOf({"cegui:Button"}),
              (Strings{"cegui:ButtonDown(" + std::to_string(CEGUI::LeftButton) + ")",
                       "cegui:ButtonDown(" + std::to_string(CEGUI::RightButton) + ")",
                       "cegui:ButtonDown(" + std::to_string(CEGUI::MiddleButton) + ")",
                       "cegui:ButtonUp(" + std::to_string(CEGUI::MiddleButton) + ")"}));
}

// Key codes 1 to 255 pass unchanged; 0 and 256 are no keys.
TEST_F(FrameTest, KeysOneTo255PassUnchangedAndNoOther) {
    FrameInput in;
    in.keyDown(0).keyDown(1).keyDown(255).keyDown(256).keyUp(1).keyUp(0).keyUp(256);
    in.repeat(0).repeat(256);
    frame(in);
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

// A whole chord inside one frame (a slow frame, or scripted keys) reaches
// CEGUI as it was pressed: here Ctrl+C arrives as a copy request, also with
// the right Ctrl, and the A pressed after it is a key.
TEST_F(FrameTest, AChordWithinOneFrameKeepsItsOrder) {
    FrameInput chord;
    chord.keyDown(olt::OLT_KEY_RCTRL).keyDown(olt::OLT_KEY_LSHIFT).key(olt::OLT_KEY_C);
    chord.key(olt::OLT_KEY_A).keyUp(olt::OLT_KEY_LSHIFT).keyUp(olt::OLT_KEY_RCTRL);
    frame(chord);
    const auto key = [](const char* what, int code) {
        return std::string("cegui:Key") + what + "(" + std::to_string(code) + ")";
    };
    EXPECT_EQ(engine.logOf({"cegui:Key", "cegui:Copy"}),
              (Strings{key("Down", CEGUI::Key::RightControl), key("Down", CEGUI::Key::LeftShift),
                       "cegui:Copy()", key("Up", CEGUI::Key::C), key("Down", CEGUI::Key::A),
                       key("Up", CEGUI::Key::A), key("Up", CEGUI::Key::LeftShift),
                       key("Up", CEGUI::Key::RightControl)}));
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

// The input method's candidates open beside the caret of the edit box
// being typed in: at the start of its text area, then after what is typed.
TEST_F(FrameTest, TheTextInputRectangleFollowsTheCaret) {
    frame(FrameInput{});
    EXPECT_EQ(engine.count("Input_SetTextInputRect"), 0u) << "no edit box is active";

    CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
    CEGUI::Window* edit =
        CEGUI::WindowManager::getSingleton().createWindow("TaharezLook/Editbox", "edit");
    edit->setArea(CEGUI::URect(CEGUI::UDim(0, 40), CEGUI::UDim(0, 300), CEGUI::UDim(0, 240),
                               CEGUI::UDim(0, 330)));
    root->addChild(edit);
    edit->activate();
    const auto caret = [this] {
        const std::vector<const rec::Call*> calls = engine.callsNamed("Input_SetTextInputRect");
        EXPECT_FALSE(calls.empty());
        return calls.empty() ? std::vector<double>{} : calls.back()->values;
    };
    frame(FrameInput{});
    const std::vector<double> empty = caret();
    ASSERT_EQ(empty.size(), 4u);
    // TaharezLook's text area lies inside the box's frame.
    EXPECT_GT(empty[0], 40);
    EXPECT_LT(empty[0], 50);
    EXPECT_GT(empty[1], 300);
    EXPECT_EQ(empty[2], 1);
    EXPECT_GT(empty[3], 15);
    EXPECT_LE(empty[1] + empty[3], 330);

    FrameInput typed;
    typed.type("ab");
    frame(typed);
    const float advance = edit->getFont()->getTextAdvance("ab");
    EXPECT_EQ(caret()[0], empty[0] + static_cast<int>(advance)) << "the caret after 'ab'";
    EXPECT_EQ(caret()[1], empty[1]);

    FrameInput home;
    home.key(olt::OLT_KEY_HOME);
    frame(home);
    EXPECT_EQ(caret(), empty);

    // A layout may put the box anywhere: its edges are kept within reach
    // of an int instead of overflowing it.
    engine.clearLog();
    edit->setPosition(CEGUI::UVector2(CEGUI::UDim(0, -3e30f), CEGUI::UDim(0, 5)));
    frame(FrameInput{});
    EXPECT_EQ(engine.logOf({"Input_SetTextInputRect"}),
              Strings{"Input_SetTextInputRect(-2147483648, " + std::to_string(int(empty[1]) - 295) +
                      ", 0, " + std::to_string(int(empty[3])) + ")"});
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
    root->subscribeEvent(CEGUI::Window::EventKeyDown, [](const CEGUI::EventArgs&) -> bool {
        CEGUI_THROW(CEGUI::InvalidRequestException("key handler failed"));
    });
    FrameInput in;
    in.keyDown(30).type("a");

    EXPECT_TRUE(frame(in));
    EXPECT_EQ(engine.sceneDepth(), 0);
    const Strings log = pumpLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Graph_EndScene()");
    EXPECT_EQ(engine.count("Graph_EndScene"), 1u);
    EXPECT_EQ(engine.count("cegui:render"), 0u);
    EXPECT_TRUE(chars.empty()) << "nothing after the event that threw";

    std::exception_ptr failure = takeFrameException();
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const CEGUI::InvalidRequestException& e) {
        EXPECT_EQ(e.getMessage(), "key handler failed");
    }
    EXPECT_FALSE(takeFrameException());
}


// ---------------------------------------------------------------- one event a frame

// The frame pump's order of old, reading the per-frame calls: the time, the
// pointer, the wheel, each button down then up, each key down, its repeats
// and up, then the text.
bool perKeyOrderFrame() {
    olt::Graph_BeginScene(nullptr);
    olt::Graph_Clear(0xFF000000u);
    CEGUI::System& system = CEGUI::System::getSingleton();
    CEGUI::GUIContext& gui = system.getDefaultGUIContext();
    const float elapsed = olt::Timer_GetDelta();
    system.injectTimePulse(elapsed);
    gui.injectTimePulse(elapsed);
    const float y = olt::Input_GetMousePosY();
    const float x = olt::Input_GetMousePosX();
    gui.injectMousePosition(x, y);
    if (olt::Input_GetMouseWheel() != 0)
        gui.injectMouseWheelChange(static_cast<float>(olt::Input_GetMouseWheel()) * 0.008333334f);
    for (int b = 0; b < 3; ++b) {
        if (olt::Input_IsMouseDown(b)) gui.injectMouseButtonDown(static_cast<CEGUI::MouseButton>(b));
        if (olt::Input_IsMouseUp(b)) gui.injectMouseButtonUp(static_cast<CEGUI::MouseButton>(b));
    }
    for (int k = 1; k <= 255; ++k) {
        const auto key = static_cast<CEGUI::Key::Scan>(k);
        if (olt::Input_IsKeyDown(k)) gui.injectKeyDown(key);
        for (int r = olt::Input_GetKeyRepeats(k); r > 0; --r) gui.injectKeyDown(key);
        if (olt::Input_IsKeyUp(k)) gui.injectKeyUp(key);
    }
    const CEGUI::String text(reinterpret_cast<const CEGUI::utf8*>(olt::Input_GetChar()));
    for (const CEGUI::String::value_type c : text) gui.injectChar(c);
    system.renderAllGUIContexts();
    olt::Graph_EndScene();
    return false;
}

struct SingleEvent {
    const char* name;
    std::function<void(FrameInput&)> make;
};
void PrintTo(const SingleEvent& c, std::ostream* os) { *os << c.name; }

class OneEventTest : public FrameTest, public ::testing::WithParamInterface<SingleEvent> {
protected:
    // What CEGUI hears of a frame with this one event, after a frame that
    // put the pointer at (100, 50), through `pump` on a GUI of its own.
    Strings heard(bool (*pump)()) {
        stopGui();
        startGui();
        makeRoot();
        FrameInput before;
        before.mouseX = 100;
        before.mouseY = 50;
        engine.input = &before;
        pump();
        engine.clearLog();
        FrameInput in = before;
        GetParam().make(in);
        engine.input = &in;
        pump();
        engine.input = nullptr;
        return engine.logOf({"cegui:"});
    }
};

// With one event in a frame, the bridge injects exactly what the old order
// injected: the same CEGUI events, in the same order, with the same values.
TEST_P(OneEventTest, InjectsWhatTheOldOrderInjects) {
    const Strings old = heard(perKeyOrderFrame);
    const Strings now = heard(frameFunction);
    EXPECT_EQ(lines(now), lines(old));
    EXPECT_GE(now.size(), 2u) << "at least the time pulse and the drawing";
}

INSTANTIATE_TEST_SUITE_P(
    Events, OneEventTest,
    ::testing::Values(
        SingleEvent{"nothing", [](FrameInput&) {}},
        SingleEvent{"move", [](FrameInput& in) { in.move(120, 70); }},
        SingleEvent{"left_down", [](FrameInput& in) { in.buttonDown(0); }},
        SingleEvent{"right_down", [](FrameInput& in) { in.buttonDown(1); }},
        SingleEvent{"middle_down", [](FrameInput& in) { in.buttonDown(2); }},
        SingleEvent{"left_up", [](FrameInput& in) { in.buttonUp(0); }},
        SingleEvent{"wheel_notch", [](FrameInput& in) { in.wheelBy(120); }},
        SingleEvent{"wheel_back_three", [](FrameInput& in) { in.wheelBy(-360); }},
        SingleEvent{"wheel_unit", [](FrameInput& in) { in.wheelBy(1); }},
        SingleEvent{"key_down", [](FrameInput& in) { in.keyDown(olt::OLT_KEY_A); }},
        SingleEvent{"key_up", [](FrameInput& in) { in.keyUp(olt::OLT_KEY_A); }},
        SingleEvent{"key_255", [](FrameInput& in) { in.keyDown(255); }},
        SingleEvent{"repeats", [](FrameInput& in) { in.repeat(olt::OLT_KEY_BACKSPACE, 3); }},
        SingleEvent{"letter", [](FrameInput& in) { in.type("a"); }},
        SingleEvent{"two_byte_letter", [](FrameInput& in) { in.type("\xC3\xA9"); }},
        SingleEvent{"emoji", [](FrameInput& in) { in.type("\xF0\x9F\x98\x80"); }}),
    [](const ::testing::TestParamInfo<SingleEvent>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------- bursts

struct BurstCase {
    const char* name;
    std::string before;  // the edit box's text, the caret at its end
    rec::Steps steps;
    std::string after;   // what the edit box then holds
    std::string windowAt = "400,100";  // the frame window's top left then
};
void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

// An edit box with the keyboard, a frame window to drag, and a log of what
// reaches the box, beside the root's.
// Where the tests put the edit box and the frame window's title bar.
constexpr float boxLeft = 40, boxTop = 300, boxRight = 240, boxBottom = 330, boxMiddle = 315;
constexpr float titleX = 450, titleY = 110;

class BurstTest : public FrameTest, public ::testing::WithParamInterface<BurstCase> {
protected:

    void build() {
        using namespace CEGUI;
        SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
        WindowManager& windows = WindowManager::getSingleton();
        box = static_cast<Editbox*>(windows.createWindow("TaharezLook/Editbox", "edit"));
        box->setArea(URect(UDim(0, boxLeft), UDim(0, boxTop), UDim(0, boxRight), UDim(0, boxBottom)));
        root->addChild(box);
        box->setText(GetParam().before);
        box->setCaretIndex(box->getText().length());
        box->activate();
        window = windows.createWindow("TaharezLook/FrameWindow", "win");
        window->setArea(URect(UDim(0, 400), UDim(0, 100), UDim(0, 600), UDim(0, 250)));
        window->setText("Drag me");
        root->addChild(window);
        System::getSingleton().getClipboard()->setText("PASTED");
        for (const String& event : {Window::EventKeyDown, Window::EventKeyUp, Window::EventCharacterKey}) {
            box->subscribeEvent(event, [this, event](const EventArgs& a) {
                // A character's event leaves the scan code unset, a key's the code point.
                const auto& key = static_cast<const KeyEventArgs&>(a);
                engine.record("box:" + std::string(event.c_str()),
                              std::to_string(event == Window::EventCharacterKey
                                                 ? key.codepoint
                                                 : static_cast<unsigned>(key.scancode)));
                return false;
            });
        }
        // Return sends the line, as a chat does.
        box->subscribeEvent(Editbox::EventTextAccepted, [this](const EventArgs&) {
            engine.record("box:accepted", box->getText().c_str());
            box->setText("");
            return true;
        });
    }

    // What CEGUI heard, and what came of it, with the steps one a frame or
    // all in one frame, on a GUI of its own.
    Strings play(bool onePerFrame) {
        stopGui();
        startGui();
        makeRoot();
        build();
        for (const FrameInput& in : rec::framesOf(GetParam().steps, onePerFrame)) frame(in);
        Strings heard;
        for (const std::string& call : engine.logOf({"cegui:", "box:"}))
            if (call.rfind("cegui:Updated", 0) != 0 && call.rfind("cegui:render", 0) != 0 &&
                call.rfind("cegui:Move", 0) != 0)
                heard.push_back(call);
        const CEGUI::Rectf at = window->getUnclippedOuterRect().get();
        heard.push_back("text '" + std::string(box->getText().c_str()) + "', window at " +
                        std::to_string(int(at.left())) + "," + std::to_string(int(at.top())));
        return heard;
    }

    CEGUI::Editbox* box = nullptr;
    CEGUI::Window* window = nullptr;
};

// However the events fall into frames, CEGUI hears the same, and the edit
// box ends as any text field would.
TEST_P(BurstTest, OneEventAFrameAndAllInOneFrameAreTheSame) {
    const Strings slow = play(true);
    const Strings burst = play(false);
    EXPECT_EQ(lines(burst), lines(slow));
    ASSERT_FALSE(burst.empty());
    EXPECT_EQ(burst.back(), "text '" + GetParam().after + "', window at " + GetParam().windowAt);
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, BurstTest,
    ::testing::Values(
        BurstCase{"typing_back_and_left", "", keys("a b BackSpace c Left x"), "axc"},
        BurstCase{"three_backspaces", "", keys("h e l l o BackSpace BackSpace BackSpace"), "he"},
        BurstCase{"typed_then_corrected", "", keys("x a BackSpace b"), "xb"},
        BurstCase{"shift_home_replaces", "", keys("a b c shift+Home BackSpace z"), "z"},
        BurstCase{"ten_backspaces", "abcdefghijkl",
                  keys("BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
                       "BackSpace BackSpace BackSpace"),
                  "ab"},
        BurstCase{"chat_lines", "", keys("l i n e 1 Return l i n e 2 Return l i n e"), "line"},
        BurstCase{"select_copy_paste", "ab", keys("ctrl+a ctrl+c End ctrl+v"), "abab"},
        BurstCase{"rollover",
                  "",
                  {[](FrameInput& in) { in.keyDown(olt::OLT_KEY_A); },
                   [](FrameInput& in) { in.type("a"); },
                   [](FrameInput& in) { in.keyDown(olt::OLT_KEY_B); },
                   [](FrameInput& in) { in.type("b"); },
                   [](FrameInput& in) { in.keyUp(olt::OLT_KEY_A); },
                   [](FrameInput& in) { in.keyUp(olt::OLT_KEY_B); }},
                  "ab"},
        BurstCase{"ctrl_released_then_v", "", keys("ctrl v"), "v"},
        BurstCase{"two_clicks_then_a_key", "abc",
                  clickAt(boxRight - 5, boxMiddle) + clickAt(boxLeft + 4, boxMiddle) + keys("z"),
                  "zabc"},
        BurstCase{"double_click_then_a_key", "abc def",
                  clickAt(boxLeft + 4, boxMiddle) + clickAt(boxLeft + 4, boxMiddle) + keys("z"),
                  "zdef"},
        BurstCase{"drag_then_type", "", drag(titleX, titleY, 50, 30) + keys("q"), "", "450,130"},
        BurstCase{"a_drag_and_two_clicks", "abc",
                  drag(titleX, titleY, -20, 40) + clickAt(boxRight - 5, boxMiddle) +
                      clickAt(boxLeft + 4, boxMiddle) + keys("z"),
                  "zabc", "380,140"},
        BurstCase{"text_between_keys", "", text("a") + keys("Left") + text("b"), "ba"}),
    [](const ::testing::TestParamInfo<BurstCase>& param) { return std::string(param.param.name); });

}  // namespace
