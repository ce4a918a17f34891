// Engine.cpp - engine lifetime, states, window and context, the frame loop.
#include "Engine.h"

#include <SDL_image.h>
#include <epoxy/gl.h>

#include "Printable.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define ORLITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORLITH_ASAN 1
#endif
#endif

#ifdef ORLITH_ASAN
#include <link.h>
#endif

namespace olt {

namespace {

// A plain pointer, never destroyed at exit: a program that exits with the
// engine alive (Xlib calls exit() when the display goes away) must not close
// windows over a dead connection from a static destructor.
Engine* theEngine = nullptr;

// The variable's value, or null when it is unset or empty.
const char* setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Written before a display connection exists, so the handler below only
// has to hand it to write(2).
char lostDisplayLine[512];

// Xlib calls this when the connection to the X server breaks, and exit()s if
// it returns; exit() would run static destructors and atexit handlers that
// may talk to the dead server and hang. Nothing is left to save: one line,
// then out.
int onDisplayLost(void*) {
    const ssize_t written = ::write(STDERR_FILENO, lostDisplayLine, std::strlen(lostDisplayLine));
    static_cast<void>(written);
    ::_exit(1);
}

// SDL loads libX11 itself; the handler is set in that same library, which
// every X connection of the process (SDL's and the GL driver's) shares.
void endAtOnceWhenTheDisplayGoesAway(const char* display) {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) {
        return;
    }
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    const auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"));
    std::snprintf(lostDisplayLine, sizeof lostDisplayLine,
                  "orlith: lost the connection to the display '%s'; the program ends\n",
                  printable(display != nullptr ? display : "", 200).c_str());
    if (set != nullptr) {
        set(&onDisplayLost);
    }
    dlclose(x11);
}

#ifndef NDEBUG
// Debug builds look for GL errors once a frame, so that the tests and a long
// scripted run (bench/soak.sh) prove a clean frame loop; release builds do
// not pay for the round trip.
void reportGlErrors(std::uint64_t frame) {
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        std::fprintf(stderr, "orlith: GL error 0x%04X in frame %llu\n", error,
                     static_cast<unsigned long long>(frame));
    }
}
#endif

// An SDL_RWops that appends to a byte vector: the PNG is encoded in memory
// and written with every write and the close checked.
SDL_RWops* openVectorWriter(std::vector<unsigned char>& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) {
        return nullptr;
    }
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        const auto size = static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1)->size());
        return whence == RW_SEEK_CUR && offset == 0 ? size : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* out = static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1);
        const auto* first = static_cast<const unsigned char*>(data);
        try {
            out->insert(out->end(), first, first + size * count);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

// False with errno set when the whole of the bytes did not reach the file.
bool writeFile(const char* path, const std::vector<unsigned char>& bytes) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            errno = error;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0;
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
    switch (state) {
    case OLT_BOOL_LINEAR_FILTER:
        linearFilter_ = value;
        renderer_.setLinearFilter(value);
        break;
    case OLT_BOOL_RESIZABLE:
        resizable_ = value;
        if (window_ != nullptr) {
            SDL_SetWindowResizable(window_, value ? SDL_TRUE : SDL_FALSE);
        }
        break;
    case OLT_BOOL_HIDE_CURSOR:
        hideCursor_ = value;
        if (window_ != nullptr) {
            SDL_ShowCursor(value ? SDL_DISABLE : SDL_ENABLE);
        }
        break;
    default: break;  // unknown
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
    switch (state) {
    case OLT_BOOL_LINEAR_FILTER: return linearFilter_;
    case OLT_BOOL_RESIZABLE: return resizable_;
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
    clipboard_.clear();
    // SDL gives "" for no text and for a failure alike.
    char* text = initiated_ ? SDL_GetClipboardText() : nullptr;
    try {
        clipboard_ = text != nullptr ? text : "";
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "orlith: Clipboard_GetText: no memory for %zu bytes\n",
                     std::strlen(text));
    }
    SDL_free(text);
    return clipboard_.c_str();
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
    // A display that is asked for and cannot be opened is an error: falling
    // back to offscreen would run without a window that anyone can see.
    // Offscreen (EGL, no window system) is the choice only when nothing
    // names a display, or when SDL_VIDEODRIVER says so.
    const char* display = setting("DISPLAY");
    const char* wayland = setting("WAYLAND_DISPLAY");
    const char* named = nullptr;  // the variable naming the display SDL must open
    if (setting("SDL_VIDEODRIVER") != nullptr) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    } else if (display != nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        named = "DISPLAY";
    } else if (wayland != nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        named = "WAYLAND_DISPLAY";
    } else {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (named != nullptr) {
            std::fprintf(stderr, "orlith: System_Initiate: cannot open the display '%s' that %s names: %s\n",
                         printable(std::getenv(named), 200).c_str(), named, SDL_GetError());
        } else {
            std::fprintf(stderr, "orlith: System_Initiate: cannot start SDL video: %s\n",
                         SDL_GetError());
        }
        return false;
    }
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        endAtOnceWhenTheDisplayGoesAway(std::getenv("DISPLAY"));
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

    offscreen_ = SDL_strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0;
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width_, height_,
                               SDL_WINDOW_OPENGL | (resizable_ ? SDL_WINDOW_RESIZABLE : 0));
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
    SDL_ShowCursor(hideCursor_ ? SDL_DISABLE : SDL_ENABLE);
    SDL_SetTextInputRect(&textInputRect_);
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
    bool frameThrew = false;
    clock_.setFixedStep(settings_.fixedStep());
    clock_.start();
    // 64 bits: an unpaced run at 10,000 frames a second would wrap an int in
    // under three days.
    for (std::uint64_t frame = framesSkipped_ + 1;; ++frame) {
        const bool open = pollEvents();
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
        clock_.tick();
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
        renderer_.endFrame();
#ifndef NDEBUG
        reportGlErrors(frame);
#endif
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
        if (stop || (settings_.frames > 0 && frame >= static_cast<std::uint64_t>(settings_.frames))) {
            break;
        }
        clock_.pace(rate);
    }
    return !frameThrew && (!captured || writeScreenshot());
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
        } else {
            input_.handle(event);
        }
    }
    return open;
}

void Engine::resizeWindow(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    // What the system granted; its event follows and changes nothing more.
    SDL_GetWindowSize(window_, &width, &height);
    resized(width, height);
}

void Engine::resized(int width, int height) {
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) {
        return;
    }
    if (offscreen_) {
        // The offscreen driver's surface is an EGL pbuffer of the size the
        // window was made with. A window made at the new size has one that
        // fits; the context moves over with every GL object in it.
        SDL_Window* larger = SDL_CreateWindow(
            title_.c_str(), 0, 0, width, height,
            SDL_WINDOW_OPENGL | (resizable_ ? SDL_WINDOW_RESIZABLE : 0));
        if (larger == nullptr || SDL_GL_MakeCurrent(larger, context_) != 0) {
            std::fprintf(stderr, "orlith: cannot resize the offscreen window to %d x %d: %s\n",
                         width, height, SDL_GetError());
            if (larger != nullptr) {
                SDL_DestroyWindow(larger);
            }
            return;
        }
        SDL_DestroyWindow(window_);
        window_ = larger;
    }
    width_ = width;
    height_ = height;
    renderer_.setScreenSize(width, height);
}

bool Engine::writeScreenshot() const {
    const char* path = settings_.screenshot.c_str();
    std::vector<unsigned char> png;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(screenshot_.data()), width_, height_, 32, width_ * 4,
        SDL_PIXELFORMAT_ARGB8888);
    SDL_RWops* out = surface != nullptr ? openVectorWriter(png) : nullptr;
    const bool encoded = out != nullptr && IMG_SavePNG_RW(surface, out, 1) == 0 && !png.empty();
    SDL_FreeSurface(surface);
    // Written and closed by hand, each step checked: a full disk (or
    // /dev/full) shows only when the buffered bytes are flushed.
    std::string why;
    if (!encoded) {
        why = SDL_GetError()[0] != '\0' ? SDL_GetError() : "the PNG could not be encoded";
    } else if (!writeFile(path, png)) {
        why = std::strerror(errno);
    }
    if (!why.empty()) {
        std::fprintf(stderr, "orlith: ORLITH_SCREENSHOT: cannot write '%s': %s\n",
                     printable(path, 200).c_str(), why.c_str());
        return false;
    }
    std::printf("orlith: screenshot written to %s\n", path);
    std::fflush(stdout);
    return true;
}

}  // namespace olt
