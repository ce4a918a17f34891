// X11TeardownTest.cpp - what the GL driver frees as the X display closes may
// be refused (its window was destroyed by another program); under
// SDL_VIDEODRIVER=x11 too, the engine's handler takes that, not Xlib's
// dump and exit. Runs under Xvfb (engine.x11_teardown).
#include <orlith/olt.h>

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // XAddExtension, XESetCloseDisplay

#include <cstdlib>
#include <cstring>

namespace {

bool closeHookRan = false;

// As the GL driver does when it frees what it made for a window another
// program destroyed: a request the server refuses, sent while the display
// closes (here a pixmap that was never made).
int freeWhatIsGone(Display* display, XExtCodes*) {
    closeHookRan = true;
    XFreePixmap(display, XAllocID(display));
    return 0;
}

}  // namespace

TEST(X11Teardown, ARequestRefusedAsTheDisplayClosesEndsNothing) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr || std::strcmp(driver, "x11") != 0 || std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display and SDL_VIDEODRIVER=x11";
    ASSERT_TRUE(olt::Engine_Create(32));
    olt::System_SetState(olt::OLT_INT_SCREEN_WIDTH, 64);
    olt::System_SetState(olt::OLT_INT_SCREEN_HEIGHT, 32);
    ASSERT_TRUE(olt::System_Initiate());
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info)) << SDL_GetError();
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    XExtCodes* codes = XAddExtension(info.info.x11.display);
    ASSERT_NE(codes, nullptr);
    XESetCloseDisplay(info.info.x11.display, codes->extension, &freeWhatIsGone);
    // Xlib's own handler would print its dump and exit(1) here.
    olt::Engine_Release();
    EXPECT_TRUE(closeHookRan);
}
