// DrawState.h - every piece of GL state a draw call depends on, in one value,
// so the renderer can compare what a batch needs with what GL already has.
#ifndef ORLITH_DRAW_STATE_H
#define ORLITH_DRAW_STATE_H

#include <epoxy/gl.h>

#include <array>

namespace olt {

struct DrawState {
    GLuint framebuffer = 0;  // 0 is the window
    int viewportWidth = 0;
    int viewportHeight = 0;
    GLuint texture = 0;      // bound to unit 0
    bool linear = false;     // bilinear sampler instead of nearest
    int blend = 0;           // a BLEND_MODE
    bool scissor = false;
    // Scissor rectangle in GL window coordinates (y up); meaningful only
    // while scissor is on.
    int scissorX = 0, scissorY = 0, scissorWidth = 0, scissorHeight = 0;
    // Target pixels to clip space: x' = m[0]x + m[1]y + m[2], y' = m[3]x + m[4]y + m[5].
    std::array<float, 6> matrix{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};

    bool sameScissor(const DrawState& o) const {
        return scissor == o.scissor &&
               (!scissor || (scissorX == o.scissorX && scissorY == o.scissorY &&
                             scissorWidth == o.scissorWidth && scissorHeight == o.scissorHeight));
    }
    bool operator==(const DrawState& o) const {
        return framebuffer == o.framebuffer && viewportWidth == o.viewportWidth &&
               viewportHeight == o.viewportHeight && texture == o.texture && linear == o.linear &&
               blend == o.blend && sameScissor(o) && matrix == o.matrix;
    }
    bool operator!=(const DrawState& o) const { return !(*this == o); }
};

}  // namespace olt

#endif
