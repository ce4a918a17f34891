// X11ErrorHandler.h - how the program ends when the X display fails it: the
// connection breaks, or the server refuses a request (a window another
// program destroyed, a context it has no memory for). One line on stderr
// and status 1, at once, instead of Xlib's dump and exit().
#ifndef ORLITH_X11_ERROR_HANDLER_H
#define ORLITH_X11_ERROR_HANDLER_H

namespace olt {

// Sets the handlers in the libX11 that SDL loaded; nothing when none is
// loaded. `display` names the display in the line.
void endAtOnceOnDisplayErrors(const char* display);

}  // namespace olt

#endif
