// Engine.cpp - engine lifetime, states, window and context, the frame loop.
#include "Engine.h"

#include <SDL_image.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define ORLITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORLITH_ASAN 1
#endif
#endif

#ifdef ORLITH_ASAN
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace olt {

namespace {

std::unique_ptr<Engine> theEngine;

bool unset(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || value[0] == '\0';
}

#ifdef ORLITH_ASAN
// Mesa unloads its driver with the last context, and LeakSanitizer then
// reports the driver's own bookkeeping as leaks from an unknown module, which
// no suppression can name. Kept mapped, those blocks stay reachable.
void keepGlDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) -> int {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "_dri.so") != nullptr) {
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}
#endif

}  // namespace

Engine* Engine::instance() {
    return theEngine.get();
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
    theEngine = std::make_unique<Engine>(colourDepth);
    return true;
}

void Engine::destroy() {
    if (theEngine && theEngine->running_) {
        std::fprintf(stderr, "orlith: Engine_Release: not while System_Start runs\n");
        return;
    }
    theEngine.reset();
}

Engine::Engine(int colourDepth) : colourDepth_(colourDepth) {}

Engine::~Engine() {
    closeWindow();
}

// ---------------------------------------------------------------- states

void Engine::setTitle(const char* title) {
    title_ = title != nullptr ? title : "";
    if (window_ != nullptr) {
        SDL_SetWindowTitle(window_, title_.c_str());
    }
}

void Engine::setState(OLT_STATE_INT state, int value) {
    switch (state) {
    case OLT_INT_FRAME_RATE: frameRate_ = value; break;
    // The window keeps the size it was opened with.
    case OLT_INT_SCREEN_WIDTH: if (!initiated_) width_ = value; break;
    case OLT_INT_SCREEN_HEIGHT: if (!initiated_) height_ = value; break;
    default: break;  // read-only or unknown
    }
}

void Engine::setState(OLT_STATE_BOOL state, bool value) {
    if (state == OLT_BOOL_LINEAR_FILTER) {
        linearFilter_ = value;
        renderer_.setLinearFilter(value);
    }
}

int Engine::state(OLT_STATE_INT state) const {
    switch (state) {
    case OLT_INT_FRAME_RATE: return frameRate_;
    case OLT_INT_SCREEN_WIDTH: return width_;
    case OLT_INT_SCREEN_HEIGHT: return height_;
    case OLT_INT_MAX_TEXTURE_SIZE: return renderer_.maxTextureSize();
    case OLT_INT_DRAW_CALLS: return renderer_.lastFrameDrawCalls();
    default: return 0;
    }
}

bool Engine::state(OLT_STATE_BOOL state) const {
    return state == OLT_BOOL_LINEAR_FILTER && linearFilter_;
}

// ---------------------------------------------------------------- window

bool Engine::initiate() {
    if (initiated_) {
        std::fprintf(stderr, "orlith: System_Initiate: already initiated\n");
        return false;
    }
    if (width_ <= 0 || height_ <= 0) {
        std::fprintf(stderr, "orlith: System_Initiate: screen size %d x %d is not positive\n",
                     width_, height_);
        return false;
    }
    if (!settings_.readEnvironment()) {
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
    // With no display to open a window on, draw offscreen through EGL.
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "orlith: System_Initiate: cannot start SDL video: %s\n",
                     SDL_GetError());
        return false;
    }
    sdlStarted_ = true;

    // 3.3 core: one program, one vertex array, one streamed buffer, the same
    // on GLX, EGL and every current Mesa driver.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    const bool deep = colourDepth_ != 16;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, deep ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, deep ? 8 : 5);

    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width_, height_, SDL_WINDOW_OPENGL);
    if (window_ == nullptr) {
        std::fprintf(stderr, "orlith: System_Initiate: cannot open a %d x %d window: %s\n", width_,
                     height_, SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        std::fprintf(stderr, "orlith: System_Initiate: no OpenGL 3.3 core context: %s\n",
                     SDL_GetError());
        return false;
    }
    if (epoxy_gl_version() < 33) {
        std::fprintf(stderr, "orlith: System_Initiate: OpenGL %d.%d is older than 3.3\n",
                     epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return false;
    }
#ifdef ORLITH_ASAN
    keepGlDriversLoaded();
#endif
    // The loop paces itself; waiting for vertical sync too would halve the rate.
    SDL_GL_SetSwapInterval(0);
    if (!renderer_.initiate(width_, height_)) {
        return false;
    }
    renderer_.setLinearFilter(linearFilter_);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    SDL_StartTextInput();
    return true;
}

void Engine::closeWindow() {
    if (context_ != nullptr) {
        renderer_.shutdown();
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sdlStarted_) {
        IMG_Quit();
        SDL_Quit();
        sdlStarted_ = false;
    }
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
    running_ = true;
    bool captured = false;
    clock_.start();
    for (int frame = 1;; ++frame) {
        input_.beginFrame();
        bool closed = false;
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                closed = true;
            } else {
                input_.handle(event);
            }
        }
        if (script_.play(frame, input_) || closed) {
            break;
        }
        clock_.tick();
        const bool stop = frameFunction_();
        renderer_.endFrame();
        if (!settings_.screenshot.empty()) {
            // Read before the swap: afterwards the back buffer is undefined.
            renderer_.readScreen(screenshot_);
            captured = true;
        }
        SDL_GL_SwapWindow(window_);
        const int rate = settings_.fps >= 0 ? settings_.fps : frameRate_;
        if (rate <= 0) {
            // Unpaced runs are for measuring: llvmpipe and other deferred
            // drivers would otherwise report frames they have not drawn yet.
            renderer_.finish();
        }
        if (stop || (settings_.frames > 0 && frame >= settings_.frames)) {
            break;
        }
        clock_.pace(rate);
    }
    running_ = false;
    return !captured || writeScreenshot();
}

bool Engine::writeScreenshot() const {
    const char* path = settings_.screenshot.c_str();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(screenshot_.data()), width_, height_, 32, width_ * 4,
        SDL_PIXELFORMAT_ARGB8888);
    const bool ok = surface != nullptr && IMG_SavePNG(surface, path) == 0;
    SDL_FreeSurface(surface);
    if (!ok) {
        std::fprintf(stderr, "orlith: ORLITH_SCREENSHOT: cannot write '%s': %s\n", path,
                     SDL_GetError());
        return false;
    }
    std::printf("orlith: screenshot written to %s\n", path);
    std::fflush(stdout);
    return true;
}

}  // namespace olt
