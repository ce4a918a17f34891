// FrameFunction.h - the per-frame callback that the demo registers with the
// engine: it clears the screen, forwards time and input to CEGUI in the
// order the player made it and has CEGUI draw.
#ifndef ORLITH_DEMO_FRAME_FUNCTION_H
#define ORLITH_DEMO_FRAME_FUNCTION_H

#include <exception>

// One frame. Returns false, which keeps the engine's loop going, except when
// CEGUI or the renderer throws: then the exception is kept for
// takeFrameException, the screen's scene is ended and the result is true, so
// the loop ends without an exception crossing the engine.
bool frameFunction();

// Starts the next run afresh: no exception kept, nothing held.
void resetFramePump();

// The exception that ended the loop, or null; it is handed out once.
std::exception_ptr takeFrameException();

#endif
