// WindowCopy.h - a copy of the window's pixels, kept for frames that would
// draw them again: such a frame copies them back instead of drawing
// (CommandQueue tells which frames those are).
//
// The copy is exact only where the window's pixels survive a trip through
// an 8-bit RGBA image: one sample a pixel and at most 8 bits a channel.
// On any other window (multisampled, deeper colour) nothing is kept.
//
// Implemented: one image of the window's size, made on the first keep and
// made again when the size changes; GL state through GlState. The copy is
// kept by a blit and shown by a draw (see texture()).
// Not implemented: parts of the window; the copy is all or nothing.
#ifndef ORLITH_WINDOW_COPY_H
#define ORLITH_WINDOW_COPY_H

#include "DrawState.h"
#include "GlState.h"

#include <cstdint>

namespace olt {

class WindowCopy {
public:
    WindowCopy() = default;
    ~WindowCopy() = default;
    WindowCopy(const WindowCopy&) = delete;
    WindowCopy& operator=(const WindowCopy&) = delete;

    // Asks GL whether the window's pixels can be copied exactly; needs a
    // current context with the window's framebuffer bound.
    void initiate(GlState& gl);
    // The bytes a copy of a window of that size takes.
    static std::uint64_t bytesFor(const Surface& window) {
        return static_cast<std::uint64_t>(window.width) * static_cast<std::uint64_t>(window.height) * 4;
    }
    // The bytes the copy takes now: 0 when there is none.
    std::uint64_t bytes() const { return copy_.framebuffer != 0 ? bytesFor(copy_) : 0; }

    // Copies the window's pixels; false when no copy can be made.
    bool keep(GlState& gl, const Surface& window);
    // The copy as a texture, 0 while there is none: row 0 is the window's
    // bottom row, as GL counts them. It is put back by a draw sampling it
    // 1:1 (Graphics): a blit from it onto the window is turned upside down
    // by GL's window orientation, which llvmpipe does texel by texel, at
    // several times the cost of such a draw.
    GLuint texture() const { return copy_.framebuffer != 0 ? texture_ : 0; }
    void release(GlState& gl);

private:
    bool possible_ = false;
    GLuint texture_ = 0;
    Surface copy_;  // its framebuffer, 0 while there is none
};

}  // namespace olt

#endif
