// GlState.cpp - cached GL state changes for the engine's context.
#include "GlState.h"

#include "olt.h"

namespace olt {

void GlState::applyBlend(int blend) {
    if (blend == BLEND_PREMULTIPLIED) {
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        // Alpha keeps the coverage drawn into a transparent target (no alpha squared).
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    }
}

void GlState::reset(GLint matrixLocation, GLuint nearestSampler, GLuint linearSampler) {
    matrixLocation_ = matrixLocation;
    samplers_[0] = nearestSampler;
    samplers_[1] = linearSampler;
    current_ = DrawState{};
    glBindFramebuffer(GL_FRAMEBUFFER, current_.framebuffer);
    glViewport(0, 0, current_.viewportWidth, current_.viewportHeight);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, current_.texture);
    glBindSampler(0, samplers_[current_.linear ? 1 : 0]);
    glEnable(GL_BLEND);
    applyBlend(current_.blend);
    glDisable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    const float m[9] = {current_.matrix[0], current_.matrix[3], 0.0f,
                        current_.matrix[1], current_.matrix[4], 0.0f,
                        current_.matrix[2], current_.matrix[5], 1.0f};
    glUniformMatrix3fv(matrixLocation_, 1, GL_FALSE, m);
}

void GlState::apply(const DrawState& wanted) {
    if (wanted.framebuffer != current_.framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, wanted.framebuffer);
    }
    if (wanted.viewportWidth != current_.viewportWidth ||
        wanted.viewportHeight != current_.viewportHeight) {
        glViewport(0, 0, wanted.viewportWidth, wanted.viewportHeight);
    }
    if (wanted.texture != current_.texture) {
        glBindTexture(GL_TEXTURE_2D, wanted.texture);
    }
    if (wanted.linear != current_.linear) {
        glBindSampler(0, samplers_[wanted.linear ? 1 : 0]);
    }
    if (wanted.blend != current_.blend) {
        applyBlend(wanted.blend);
    }
    if (wanted.scissor != current_.scissor) {
        if (wanted.scissor) {
            glEnable(GL_SCISSOR_TEST);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }
    if (wanted.scissor &&
        (wanted.scissorX != current_.scissorX || wanted.scissorY != current_.scissorY ||
         wanted.scissorWidth != current_.scissorWidth ||
         wanted.scissorHeight != current_.scissorHeight)) {
        glScissor(wanted.scissorX, wanted.scissorY, wanted.scissorWidth, wanted.scissorHeight);
    }
    if (wanted.matrix != current_.matrix) {
        // Column-major 3x3: the third column carries the translation.
        const float m[9] = {wanted.matrix[0], wanted.matrix[3], 0.0f,
                            wanted.matrix[1], wanted.matrix[4], 0.0f,
                            wanted.matrix[2], wanted.matrix[5], 1.0f};
        glUniformMatrix3fv(matrixLocation_, 1, GL_FALSE, m);
    }
    // The scissor rectangle GL holds only changes while scissor is on.
    const DrawState previous = current_;
    current_ = wanted;
    if (!wanted.scissor) {
        current_.scissorX = previous.scissorX;
        current_.scissorY = previous.scissorY;
        current_.scissorWidth = previous.scissorWidth;
        current_.scissorHeight = previous.scissorHeight;
    }
}

void GlState::bindTexture(GLuint texture) {
    DrawState s = current_;
    s.texture = texture;
    apply(s);
}

void GlState::bindFramebuffer(GLuint framebuffer, int width, int height) {
    DrawState s = current_;
    s.framebuffer = framebuffer;
    s.viewportWidth = width;
    s.viewportHeight = height;
    apply(s);
}

void GlState::forgetTexture(GLuint texture) {
    if (current_.texture == texture) {
        current_.texture = 0;
    }
}

void GlState::forgetFramebuffer(GLuint framebuffer) {
    if (current_.framebuffer == framebuffer) {
        current_.framebuffer = 0;
    }
}

}  // namespace olt
