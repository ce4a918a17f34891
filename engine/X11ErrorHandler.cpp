// X11ErrorHandler.cpp - the X error handlers, set through dlsym so the
// engine does not link libX11 itself.
#include "X11ErrorHandler.h"

#include "Printable.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace olt {

namespace {

// Written before a display connection exists, so the handlers below only
// have to hand them to write(2).
char lostDisplayLine[512];
char shownDisplayName[256];

// While the window closes, a request about it that the server refuses
// (another program destroyed it first) loses nothing: the program goes on.
bool closingWindow = false;

using GetErrorText = int (*)(Display*, int, char*, int);
GetErrorText getErrorText = nullptr;

// Xlib calls this when the connection to the X server breaks, and exit()s if
// it returns; exit() would run static destructors and atexit handlers that
// may talk to the dead server and hang. Nothing is left to save: one line,
// then out.
int onDisplayLost(Display*) {
    const ssize_t written = ::write(STDERR_FILENO, lostDisplayLine, std::strlen(lostDisplayLine));
    static_cast<void>(written);
    ::_exit(1);
}

// Xlib's own handler prints six lines and exit()s on any refused request;
// the engine cannot go on without the request either. Code that expects an
// error (SDL and the GL driver probing what the server offers) sets a
// handler of its own around the request, and this one is back after it.
int onRequestRefused(Display* display, XErrorEvent* error) {
    if (closingWindow) {
        return 0;
    }
    char text[160] = "";
    if (getErrorText != nullptr) {
        getErrorText(display, error->error_code, text, sizeof text);
    }
    // GLX has window errors of its own (GLXBadDrawable on a swap), with
    // codes the server assigns: known by their name.
    const bool window = error->error_code == BadWindow || error->error_code == BadDrawable ||
                        std::strstr(text, "BadDrawable") != nullptr || std::strstr(text, "BadWindow") != nullptr;
    char line[768];
    const int n = std::snprintf(
        line, sizeof line,
        "orlith: the display '%s' refused a request (%s, request %d.%d)%s; the program ends\n",
        shownDisplayName, printable(text, 120).c_str(), error->request_code, error->minor_code,
        window ? ": its window was destroyed by another program" : "");
    const ssize_t written = ::write(STDERR_FILENO, line, n > 0 ? static_cast<std::size_t>(n) : 0);
    static_cast<void>(written);
    ::_exit(1);
}

}  // namespace

// SDL loads libX11 itself; the handlers are set in that same library, which
// every X connection of the process (SDL's and the GL driver's) shares.
void endAtOnceOnDisplayErrors(const char* display, bool load) {
    closingWindow = false;
    void* x11 = dlopen("libX11.so.6", load ? RTLD_LAZY : RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) {
        return;
    }
    using SetIoHandler = XIOErrorHandler (*)(XIOErrorHandler);
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    const auto setIo = reinterpret_cast<SetIoHandler>(dlsym(x11, "XSetIOErrorHandler"));
    const auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
    getErrorText = reinterpret_cast<GetErrorText>(dlsym(x11, "XGetErrorText"));
    std::snprintf(shownDisplayName, sizeof shownDisplayName, "%s",
                  printable(display != nullptr ? display : "", 200).c_str());
    std::snprintf(lostDisplayLine, sizeof lostDisplayLine,
                  "orlith: lost the connection to the display '%s'; the program ends\n",
                  shownDisplayName);
    if (setIo != nullptr) {
        setIo(&onDisplayLost);
    }
    if (set != nullptr) {
        set(&onRequestRefused);
    }
    // Loaded here, libX11 stays loaded for the process; otherwise it stays
    // while SDL holds it. Either way the handlers' addresses stay good.
    if (!load) {
        dlclose(x11);
    }
}

void ignoreRefusedRequestsWhileClosing(bool closing) { closingWindow = closing; }

void* x11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

void syncDisplay(void* display) {
    if (display == nullptr) {
        return;
    }
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) {
        return;
    }
    using Sync = int (*)(Display*, Bool);
    if (const auto sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"))) {
        sync(static_cast<Display*>(display), False);
    }
    dlclose(x11);
}

}  // namespace olt
