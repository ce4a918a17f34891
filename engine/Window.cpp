// Window.cpp - video driver choice, the window and the GL context.
#include "Window.h"

#include "Printable.h"
#include "X11ErrorHandler.h"

#include <SDL_image.h>
#include <SDL_syswm.h>
#include <epoxy/gl.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace olt {

namespace {

// The variable's value, or null when it is unset or empty.
const char* setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Mesa unloads its driver with the last context, and LeakSanitizer then
// reports the driver's own bookkeeping as leaks from an unknown module, which
// no suppression can name. Kept mapped, those blocks stay reachable. Asked of
// the process, not of this library's build: a game built with the sanitizer
// over a release engine gets the same quiet exit.
void keepGlDriversLoadedForLeakSanitizer() {
    if (dlsym(RTLD_DEFAULT, "__lsan_do_leak_check") == nullptr) return;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) -> int {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "_dri.so") != nullptr) {
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

}  // namespace

bool Window::open(int width, int height, int colourDepth) {
    // A display that is asked for and cannot be opened is an error: falling
    // back to offscreen would run without a window that anyone can see.
    // Offscreen (EGL, no window system) is the choice only when nothing
    // names a display, or when SDL_VIDEODRIVER says so. A Wayland session
    // names both displays (X11 is its XWayland): the game is the
    // compositor's own client there, SDL_VIDEODRIVER=x11 runs it under
    // XWayland instead (docs/engine.md says why).
    const char* display = setting("DISPLAY");
    const char* wayland = setting("WAYLAND_DISPLAY");
    const char* named = nullptr;  // the variable naming the display SDL must open
    if (setting("SDL_VIDEODRIVER") != nullptr) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    } else if (wayland != nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        named = "WAYLAND_DISPLAY";
    } else if (display != nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        named = "DISPLAY";
    } else {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // Nobody can see or close such a window: said, unless the run ends itself.
        if (setting("ORLITH_FRAMES") == nullptr) {
            std::fprintf(stderr,
                         "orlith: System_Initiate: neither DISPLAY nor WAYLAND_DISPLAY is set, so the "
                         "run draws offscreen until the program ends it or Ctrl+C (SIGINT) does; "
                         "ORLITH_FRAMES=N ends it after N frames, ORLITH_SCREENSHOT=shot.png shows "
                         "its last frame\n");
        }
    }
    // SDL keeps the X error handler it finds as it starts and puts it back
    // before it closes the display, where the GL driver frees what it made
    // for a window another program destroyed: set first, that handler is
    // this engine's, not Xlib's six-line dump.
    // SDL_VIDEODRIVER=x11 (or a list naming it) opens X11 as well.
    const char* driver = setting("SDL_VIDEODRIVER");
    if ((named != nullptr && std::strcmp(named, "DISPLAY") == 0) ||
        (driver != nullptr && std::strstr(driver, "x11") != nullptr)) {
        endAtOnceOnDisplayErrors(display, true);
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
        endAtOnceOnDisplayErrors(std::getenv("DISPLAY"), false);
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
    const bool deep = colourDepth != 16;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, deep ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, deep ? 8 : 5);

    offscreen_ = SDL_strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0;
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height,
                               SDL_WINDOW_OPENGL | (resizable_ ? SDL_WINDOW_RESIZABLE : 0));
    if (window_ == nullptr) {
        std::fprintf(stderr, "orlith: System_Initiate: cannot open a %d x %d window: %s\n", width,
                     height, SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    // Also when the context failed: the driver was loaded for it.
    keepGlDriversLoadedForLeakSanitizer();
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
    // The loop paces itself; waiting for vertical sync too would halve the rate.
    SDL_GL_SetSwapInterval(0);
    return true;
}

void Window::close() {
    // A window another program destroyed while the engine started, or at
    // the end, is no reason for a second line after the one already said,
    // nor for Xlib's dump.
    ignoreRefusedRequestsWhileClosing(true);
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_ != nullptr) {
        // What the server refuses of the destruction arrives before SDL
        // puts Xlib's own handler back as it quits.
        void* display = x11DisplayOf(window_);
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        syncDisplay(display);
    }
    if (sdlStarted_) {
        IMG_Quit();
        SDL_Quit();
        sdlStarted_ = false;
    }
    ignoreRefusedRequestsWhileClosing(false);
}

bool Window::displayLost() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ == nullptr || !SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
        return false;
    }
    // From the libwayland-client SDL loaded, so the engine links none itself.
    void* wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (wayland == nullptr) {
        return false;
    }
    using GetError = int (*)(wl_display*);
    const auto getError = reinterpret_cast<GetError>(dlsym(wayland, "wl_display_get_error"));
    const bool lost = getError != nullptr && getError(info.info.wl.display) != 0;
    dlclose(wayland);
    return lost;
}

std::string Window::displayName() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool wayland = driver != nullptr && std::strcmp(driver, "wayland") == 0;
    const char* name = setting(wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
    return printable(name != nullptr ? name : (wayland ? "wayland-0" : ""), 200);
}

void Window::setTitle(const char* title) {
    title_ = title != nullptr ? title : "";
    if (window_ != nullptr) {
        SDL_SetWindowTitle(window_, title_.c_str());
    }
}

void Window::setResizable(bool on) {
    resizable_ = on;
    if (window_ != nullptr) {
        SDL_SetWindowResizable(window_, on ? SDL_TRUE : SDL_FALSE);
    }
}

void Window::requestSize(int& width, int& height) {
    SDL_SetWindowSize(window_, width, height);
    SDL_GetWindowSize(window_, &width, &height);
}

bool Window::resized(int width, int height) {
    if (!offscreen_) {
        return true;
    }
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
        return false;
    }
    SDL_DestroyWindow(window_);
    window_ = larger;
    return true;
}

}  // namespace olt
