// X11ErrorHandler.h - how the program ends when the X display fails it: the
// connection breaks, or the server refuses a request (a window another
// program destroyed, a context it has no memory for). One line on stderr
// and status 1, at once, instead of Xlib's dump and exit().
#ifndef ORLITH_X11_ERROR_HANDLER_H
#define ORLITH_X11_ERROR_HANDLER_H

struct SDL_Window;

namespace olt {

// Sets the handlers in libX11: the one SDL loaded, or with `load` the one
// this call loads and keeps (before SDL starts); nothing when there is none.
// `display` names the display in the line.
void endAtOnceOnDisplayErrors(const char* display, bool load);

// Between true and false (the window and the display closing), requests the
// server refuses are ignored: they can only be about the window being given
// up, already destroyed by another program. A lost connection still ends
// the program.
void ignoreRefusedRequestsWhileClosing(bool closing);

// The X display of an SDL window, or null when it is not on X11.
void* x11DisplayOf(SDL_Window* window);
// Waits until the server has answered every request sent on `display` (X
// errors arrive then, through the handlers); nothing for null.
void syncDisplay(void* display);

}  // namespace olt

#endif
