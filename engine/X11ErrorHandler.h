// X11ErrorHandler.h - how the program ends when the X display goes away:
// one line on stderr and status 1, at once, instead of Xlib's exit().
#ifndef ORLITH_X11_ERROR_HANDLER_H
#define ORLITH_X11_ERROR_HANDLER_H

namespace olt {

// Sets the handler in the libX11 that SDL loaded; nothing when none is
// loaded. `display` names the display in the line.
void endAtOnceWhenTheDisplayGoesAway(const char* display);

}  // namespace olt

#endif
