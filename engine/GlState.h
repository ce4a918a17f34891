// GlState.h - the one place that changes GL state: it remembers what GL holds
// and touches GL only for what differs from the state asked for.
#ifndef ORLITH_GL_STATE_H
#define ORLITH_GL_STATE_H

#include "DrawState.h"

namespace olt {

class GlState {
public:
    // Sets every tracked piece of state explicitly, so the cache starts true.
    // matrixLocation is the program's uniform; samplers are nearest, linear.
    void reset(GLint matrixLocation, GLuint nearestSampler, GLuint linearSampler);

    void apply(const DrawState& wanted);
    const DrawState& current() const { return current_; }

    // Binding helpers for texture work outside drawing; they go through apply.
    void bindTexture(GLuint texture);
    void bindFramebuffer(GLuint framebuffer, int width, int height);

    // GL resets a binding to 0 when its object is deleted; so does the cache,
    // or a reused name would look bound already.
    void forgetTexture(GLuint texture);
    void forgetFramebuffer(GLuint framebuffer);

private:
    void applyBlend(int blend);

    DrawState current_;
    GLint matrixLocation_ = -1;
    GLuint samplers_[2] = {0, 0};
};

}  // namespace olt

#endif
