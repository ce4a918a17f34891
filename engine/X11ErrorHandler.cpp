// X11ErrorHandler.cpp - the X I/O error handler, set through dlsym so the
// engine does not link libX11 itself.
#include "X11ErrorHandler.h"

#include "Printable.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace olt {

namespace {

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

}  // namespace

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

}  // namespace olt
