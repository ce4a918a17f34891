// Engine.h - the engine object behind the flat olt interface: its states,
// the frame loop, and the parts it owns.
#ifndef ORLITH_ENGINE_H
#define ORLITH_ENGINE_H

#include "Budgets.h"
#include "FrameClock.h"
#include "Graphics.h"
#include "Input.h"
#include "InputScript.h"
#include "Pads.h"
#include "ResourceStore.h"
#include "Settings.h"
#include "SignalCatcher.h"
#include "Window.h"
#include "olt.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace olt {

class Engine {
public:
    // The engine while one exists, else null.
    static Engine* instance();
    static bool create(int colourDepth);
    static void destroy();

    explicit Engine(int colourDepth);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void setTitle(const char* title);
    void setFrameFunction(oltBoolFunction function) { frameFunction_ = function; }
    void setState(OLT_STATE_INT state, int value);
    void setState(OLT_STATE_BOOL state, bool value);
    int state(OLT_STATE_INT state) const;
    bool state(OLT_STATE_BOOL state) const;

    bool initiate();
    bool start();
    bool initiated() const { return initiated_; }
    bool running() const { return running_; }
    // The next System_Start begins as if this many frames had run in it
    // already: its first frame is number frames + 1 to scripts and to
    // ORLITH_FRAMES. For tests of very long runs.
    void skipFrames(std::uint64_t frames) { framesSkipped_ = frames; }

    // Where an input method should show its candidates, in window pixels.
    void setTextInputRect(int x, int y, int width, int height);
    // The system clipboard's text, "" when none; valid until the next call.
    const char* clipboardText();
    bool setClipboardText(const char* text);
    // The same for the primary selection.
    const char* primaryText();
    bool setPrimaryText(const char* text);

    Input& input() { return input_; }
    Graphics& graphics() { return graphics_; }
    ResourceStore& resources() { return resources_; }
    Budgets& budgets() { return budgets_; }
    const FrameClock& clock() const { return clock_; }

private:
    bool openWindow();
    void closeWindow();
    // Takes the frame's events into the input; false when the window closed.
    bool pollEvents();
    // Asks for a new window size, as the player dragging the frame would.
    void resizeWindow(int width, int height);
    // The window now has this size: the states and the screen's scene follow.
    void resized(int width, int height);
    bool systemHasPrimary() const;
    void showCursor();

    // First: SIGINT and SIGTERM are noted for as long as the engine lives.
    SignalCatcher signals_;
    int colourDepth_;
    oltBoolFunction frameFunction_ = nullptr;
    int frameRate_ = 60;
    std::uint64_t framesSkipped_ = 0;
    bool hideCursor_ = false;
    SDL_Rect textInputRect_{0, 0, 0, 0};
    std::string clipboard_;
    std::string primary_;     // the system's, as last read
    std::string ownPrimary_;  // where the system has none

    bool initiated_ = false;
    bool running_ = false;

    Settings settings_;
    Budgets budgets_;
    InputScript script_;
    Input input_;
    Pads pads_;
    FrameClock clock_;
    Window window_;
    Graphics graphics_;
    ResourceStore resources_;
    std::vector<std::uint32_t> screenshot_;
};

}  // namespace olt

#endif
