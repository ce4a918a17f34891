// Engine.cpp - engine lifetime, states and the frame loop.
#include "Engine.h"

#include "ScreenshotWriter.h"

#include <SDL_image.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace olt {

namespace {

// A plain pointer, never destroyed at exit: a program that exits with the
// engine alive (Xlib calls exit() when the display goes away) must not close
// windows over a dead connection from a static destructor.
Engine* theEngine = nullptr;

// Frames a second while the window cannot be seen and the loop is unpaced.
constexpr int kHiddenFrameRate = 60;

#ifndef NDEBUG
// Debug builds look for GL errors once a frame, so that the tests and a long
// scripted run (bench/soak.sh) prove a clean frame loop; release builds do
// not pay for the round trip.
// Errors the frame's code set aside (GlState) come first, in order.
void reportGlErrors(GlState& gl, std::uint64_t frame) {
    gl.setAsideErrors();
    const std::size_t more = gl.uncountedErrors();
    for (const GLenum error : gl.takeErrors()) {
        std::fprintf(stderr, "orlith: GL error 0x%04X in frame %llu\n", error,
                     static_cast<unsigned long long>(frame));
    }
    if (more > 0) {
        std::fprintf(stderr, "orlith: %zu more GL errors in frame %llu\n", more,
                     static_cast<unsigned long long>(frame));
    }
}
#endif

// Keeps a text SDL handed out in `kept` and frees SDL's: "" for none, and
// after a line naming the call when memory runs out.
const char* keepSdlText(char* text, std::string& kept, const char* function) {
    kept.clear();
    try {
        kept = text != nullptr ? text : "";
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "orlith: %s: no memory for %zu bytes\n", function, std::strlen(text));
    }
    SDL_free(text);
    return kept.c_str();
}

}  // namespace

Engine* Engine::instance() {
    return theEngine;
}

bool Engine::create(int colourDepth) {
    if (theEngine) {
        std::fprintf(stderr, "orlith: Engine_Create: an engine exists already\n");
        return false;
    }
    if (colourDepth != 16 && colourDepth != 24 && colourDepth != 32) {
        std::fprintf(stderr, "orlith: Engine_Create: colour depth %d is not 16, 24 or 32\n",
                     colourDepth);
        return false;
    }
    try {
        theEngine = new Engine(colourDepth);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "orlith: Engine_Create: out of memory\n");
        return false;
    }
    return true;
}

void Engine::destroy() {
    if (theEngine && theEngine->running_) {
        std::fprintf(stderr, "orlith: Engine_Release: not while System_Start runs\n");
        return;
    }
    delete theEngine;
    theEngine = nullptr;
}

Engine::Engine(int colourDepth) : colourDepth_(colourDepth) {
    graphics_.useBudget(&budgets_.textureMemoryMb);
}

Engine::~Engine() {
    closeWindow();
}

// ---------------------------------------------------------------- states

void Engine::setTitle(const char* title) {
    window_.setTitle(title);
}

void Engine::setState(OLT_STATE_INT state, int value) {
    switch (state) {
    case OLT_INT_FRAME_RATE: frameRate_ = value; break;
    // The window keeps the size it was opened with.
    case OLT_INT_SCREEN_WIDTH:
        if (!initiated_) graphics_.setScreenSize(value, graphics_.screenHeight());
        break;
    case OLT_INT_SCREEN_HEIGHT:
        if (!initiated_) graphics_.setScreenSize(graphics_.screenWidth(), value);
        break;
    case OLT_INT_PAD_DEAD_ZONE: input_.setDeadZone(value); break;
    default:
        if (int* budget = budgets_.of(state); budget != nullptr && value > 0) {
            *budget = value;
        }
        break;  // read-only or unknown
    }
}

void Engine::setState(OLT_STATE_BOOL state, bool value) {
    switch (state) {
    case OLT_BOOL_LINEAR_FILTER:
        graphics_.setLinearFilter(value);
        break;
    case OLT_BOOL_RESIZABLE:
        window_.setResizable(value);
        break;
    case OLT_BOOL_HIDE_CURSOR:
        hideCursor_ = value;
        if (initiated_) {
            showCursor();
        }
        break;
    default: break;  // unknown
    }
}

int Engine::state(OLT_STATE_INT state) const {
    switch (state) {
    case OLT_INT_FRAME_RATE: return frameRate_;
    case OLT_INT_SCREEN_WIDTH: return graphics_.screenWidth();
    case OLT_INT_SCREEN_HEIGHT: return graphics_.screenHeight();
    case OLT_INT_MAX_TEXTURE_SIZE: return graphics_.maxTextureSize();
    case OLT_INT_DRAW_CALLS: return graphics_.lastFrameDrawCalls();
    case OLT_INT_END_SIGNAL: return SignalCatcher::caught();
    case OLT_INT_PAD_DEAD_ZONE: return input_.deadZone();
    default: {
        const int* budget = budgets_.of(state);
        return budget != nullptr ? *budget : 0;
    }
    }
}

bool Engine::state(OLT_STATE_BOOL state) const {
    switch (state) {
    case OLT_BOOL_LINEAR_FILTER: return graphics_.linearFilter();
    case OLT_BOOL_RESIZABLE: return window_.resizable();
    case OLT_BOOL_HIDE_CURSOR: return hideCursor_;
    default: return false;
    }
}

// ---------------------------------------------------------------- text input and clipboard

void Engine::setTextInputRect(int x, int y, int width, int height) {
    const SDL_Rect rect{x, y, width, height};
    // Called every frame by hosts that follow the caret: tell the input
    // method only of a move.
    if (SDL_RectEquals(&rect, &textInputRect_) == SDL_TRUE) {
        return;
    }
    textInputRect_ = rect;
    if (initiated_) {
        SDL_SetTextInputRect(&textInputRect_);
    }
}

const char* Engine::clipboardText() {
    // SDL gives "" for no text and for a failure alike.
    return keepSdlText(initiated_ ? SDL_GetClipboardText() : nullptr, clipboard_,
                       "Clipboard_GetText");
}

bool Engine::setClipboardText(const char* text) {
    if (!initiated_ || text == nullptr) {
        return false;
    }
    if (SDL_SetClipboardText(text) != 0) {
        std::fprintf(stderr, "orlith: Clipboard_SetText: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

// SDL serves a primary selection on X11 and Wayland; elsewhere it keeps one
// itself that SDL_Quit never frees, so the engine keeps it instead.
bool Engine::systemHasPrimary() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr &&
           (SDL_strcmp(driver, "x11") == 0 || SDL_strcmp(driver, "wayland") == 0);
}

const char* Engine::primaryText() {
    if (!initiated_ || !systemHasPrimary()) {
        return initiated_ ? ownPrimary_.c_str() : "";
    }
    return keepSdlText(SDL_GetPrimarySelectionText(), primary_, "Clipboard_GetPrimaryText");
}

bool Engine::setPrimaryText(const char* text) {
    if (!initiated_ || text == nullptr) {
        return false;
    }
    if (!systemHasPrimary()) {
        ownPrimary_ = text;
        return true;
    }
    if (SDL_SetPrimarySelectionText(text) != 0) {
        std::fprintf(stderr, "orlith: Clipboard_SetPrimaryText: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- window

bool Engine::initiate() {
    if (initiated_) {
        std::fprintf(stderr, "orlith: System_Initiate: already initiated\n");
        return false;
    }
    const int width = graphics_.screenWidth(), height = graphics_.screenHeight();
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "orlith: System_Initiate: screen size %d x %d is not positive\n",
                     width, height);
        return false;
    }
    if (!settings_.readEnvironment()) {
        return false;
    }
    settings_.overrideBudgets(budgets_);
    if (const std::string why = graphics_.screenRefusal(width, height, !settings_.screenshot.empty());
        !why.empty()) {
        std::fprintf(stderr, "orlith: System_Initiate: %s\n", why.c_str());
        return false;
    }
    if (!settings_.inputScript.empty() && !script_.load(settings_.inputScript)) {
        return false;
    }
    if (!openWindow()) {
        closeWindow();
        return false;
    }
    initiated_ = true;
    return true;
}

bool Engine::openWindow() {
    if (!window_.open(graphics_.screenWidth(), graphics_.screenHeight(), colourDepth_) ||
        !graphics_.initiate(settings_.targetCopies)) {
        return false;
    }
    graphics_.setTileSplit(settings_.tileSplit);
    graphics_.setWindowCopy(settings_.windowCopy);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    showCursor();
    SDL_SetTextInputRect(&textInputRect_);
    SDL_StartTextInput();
    // Where the pointer is, the system says when it enters; offscreen there
    // is no pointer but the program's own (scripted) one.
    input_.startInside(SDL_strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0);
    pads_.start();
    return true;
}

void Engine::closeWindow() {
    pads_.stop();
    if (window_.hasContext()) {
        graphics_.shutdown();
    }
    window_.close();
    initiated_ = false;
}

// ---------------------------------------------------------------- loop

bool Engine::start() {
    if (!initiated_) {
        std::fprintf(stderr, "orlith: System_Start: call System_Initiate first\n");
        return false;
    }
    if (running_) {
        return false;
    }
    if (frameFunction_ == nullptr) {
        std::fprintf(stderr, "orlith: System_Start: no frame function is set\n");
        return false;
    }
    // However the loop ends (an exception from a frame included), it is
    // over: the engine can be started again or released.
    struct Running {
        Engine& engine;
        ~Running() {
            engine.running_ = false;
            engine.framesSkipped_ = 0;
        }
    } running{*this};
    running_ = true;
    bool captured = false;
    bool everShown = false;
    std::string shotRefused;  // why the last frame could not be captured
    bool frameThrew = false;
    clock_.setFixedStep(settings_.fixedStep());
    clock_.start();
    // 64 bits: an unpaced run at 10,000 frames a second would wrap an int in
    // under three days.
    for (std::uint64_t frame = framesSkipped_ + 1;; ++frame) {
        const bool open = pollEvents();
        if (SignalCatcher::caught() != 0) {
            break;
        }
        if (!open && window_.displayLost()) {
            // Nothing more can be shown, and a picture of the run would
            // pass it off as complete.
            std::fprintf(stderr, "orlith: lost the connection to the display '%s'; the program ends\n",
                         window_.displayName().c_str());
            return false;
        }
        const InputScript::WindowActions scripted = script_.play(frame, input_);
        if (scripted.close || !open) {
            break;
        }
        if (scripted.width > 0) {
            resizeWindow(scripted.width, scripted.height);
        }
        if (scripted.clipboard != nullptr) {
            setClipboardText(scripted.clipboard->c_str());
        }
        if (scripted.primary != nullptr) {
            setPrimaryText(scripted.primary->c_str());
        }
        clock_.tick();
        // A minimised or hidden window is not drawn: its scenes are refused
        // and nothing is presented, while the frame function keeps the
        // game's clock and the render targets going.
        const bool shown = window_.shown();
        graphics_.setScreenShown(shown);
        bool stop = true;
        // The frame function is the game's: whatever it throws ends the loop
        // here rather than unwinding through a C interface.
        try {
            stop = frameFunction_();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orlith: System_Start: the frame function threw: %s\n", e.what());
            frameThrew = true;
        } catch (...) {
            std::fprintf(stderr, "orlith: System_Start: the frame function threw\n");
            frameThrew = true;
        }
        graphics_.endFrame();
#ifndef NDEBUG
        reportGlErrors(graphics_.gl(), frame);
#endif
        // The screenshot is of the last frame alone: read once, so that a
        // run with one is not synchronised with GL in every frame.
        const bool last = stop || frameThrew ||
                          (settings_.frames > 0 && frame >= static_cast<std::uint64_t>(settings_.frames)) ||
                          script_.closesIn(frame + 1);
        everShown = everShown || shown;
        if (shown && last && !settings_.screenshot.empty()) {
            // Read before the swap: afterwards the back buffer is undefined.
            // A screen the player made larger than the budget allows is not.
            shotRefused = graphics_.screenRefusal(graphics_.screenWidth(), graphics_.screenHeight(), true);
            captured = shotRefused.empty();
            try {
                if (captured) graphics_.readScreen(screenshot_);
            } catch (const std::bad_alloc&) {
                shotRefused = "out of memory for the screenshot's copy";
                captured = false;
                std::vector<std::uint32_t>().swap(screenshot_);
            }
        }
        if (shown) {
            window_.swap();
        }
        const int rate = settings_.fps >= 0 ? settings_.fps : frameRate_;
        if (shown && rate <= 0) {
            // Unpaced runs are for measuring: llvmpipe and other deferred
            // drivers would otherwise report frames they have not drawn yet.
            graphics_.finish();
        }
        if (stop || (settings_.frames > 0 && frame >= static_cast<std::uint64_t>(settings_.frames))) {
            break;
        }
        if (shown) {
            clock_.pace(rate);
        } else {
            // Asleep until the next frame is due or an event comes (the
            // window shown again, say), at the frame rate even when unpaced.
            clock_.pace(rate > 0 ? rate : kHiddenFrameRate, [](std::uint64_t microseconds) {
                const auto ms = static_cast<int>(std::min<std::uint64_t>((microseconds + 999) / 1000, 1000));
                return SDL_WaitEventTimeout(nullptr, ms) == 1;
            });
        }
    }
    if (const int signal = SignalCatcher::caught(); signal != 0) {
        // An interrupted run must not look complete: no picture of it.
        std::fprintf(stderr, "orlith: System_Start: the run was ended by %s%s\n", SignalCatcher::name(signal),
                     settings_.screenshot.empty() ? "" : "; no screenshot written");
        return false;
    }
    if (!captured && shotRefused.empty() && everShown && !settings_.screenshot.empty()) {
        // The run ended without warning (the window was closed, or the last
        // frame was hidden): what the screen last showed.
        shotRefused = graphics_.screenRefusal(graphics_.screenWidth(), graphics_.screenHeight(), true);
        captured = shotRefused.empty();
        try {
            if (captured) graphics_.readScreen(screenshot_, true);
        } catch (const std::bad_alloc&) {
            shotRefused = "out of memory for the screenshot's copy";
            captured = false;
        }
    }
    if (!shotRefused.empty()) {
        std::fprintf(stderr, "orlith: System_Start: no screenshot written: %s\n", shotRefused.c_str());
        return false;
    }
    return !frameThrew &&
           (!captured || writeScreenshot(settings_.screenshot.c_str(), screenshot_, graphics_.screenWidth(),
                                          graphics_.screenHeight()));
}

bool Engine::pollEvents() {
    input_.beginFrame();
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            open = false;
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            open = false;
        } else if (event.type == SDL_WINDOWEVENT &&
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            resized(event.window.data1, event.window.data2);
        } else if (!pads_.handle(event, input_)) {
            input_.handle(event);
        }
    }
    showCursor();
    return open;
}

// The hidden pointer is hidden over the window only. A drag that leaves it
// holds the pointer captured, and X then shows the window's own (empty)
// pointer everywhere: the system's comes back until the drag ends.
void Engine::showCursor() {
    const int shown = !hideCursor_ || input_.outsideWhileHeld() ? SDL_ENABLE : SDL_DISABLE;
    if (SDL_ShowCursor(SDL_QUERY) != shown) {
        SDL_ShowCursor(shown);
    }
}

void Engine::resizeWindow(int width, int height) {
    const std::string why = graphics_.screenRefusal(width, height, !settings_.screenshot.empty());
    if (!why.empty()) {
        std::fprintf(stderr, "orlith: ORLITH_INPUT: resize refused: %s\n", why.c_str());
        return;
    }
    // What the system granted; its event follows and changes nothing more.
    window_.requestSize(width, height);
    resized(width, height);
}

void Engine::resized(int width, int height) {
    if (width <= 0 || height <= 0 ||
        (width == graphics_.screenWidth() && height == graphics_.screenHeight())) {
        return;
    }
    if (!window_.resized(width, height)) {
        return;
    }
    graphics_.setScreenSize(width, height);
    input_.resized(width, height);
}

}  // namespace olt
