// WindowCopy.cpp - the window's pixels into an image and back.
#include "WindowCopy.h"

namespace olt {

// The bound framebuffer's sample count and channel sizes are read once here, and keep() trusts the
// answer until this runs again.
void WindowCopy::initiate(GlState& gl) {
    gl.setAsideErrors();
    // A query that fails leaves -1 in place, which is not 0 and so counts as no copy; the bits
    // below start at -1 for the same reason.
    GLint samples = -1;
    glGetIntegerv(GL_SAMPLES, &samples);
    possible_ = samples == 0;
    for (const GLenum size : {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                              GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE}) {
        GLint bits = -1;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, size, &bits);
        // Channels of 8, 8, 8 and 0 bits pass; 10, 10, 10 and 2 fail on the first 10, and the
        // later ones cannot turn it true again.
        possible_ = possible_ && bits >= 0 && bits <= 8;
    }
    // A window without a back buffer answers with an error: no copy.
    while (glGetError() != GL_NO_ERROR) {
        possible_ = false;
    }
}

bool WindowCopy::keep(GlState& gl, const Surface& window) {
    if (!possible_ || window.width <= 0 || window.height <= 0) {
        return false;
    }
    // The image is built only on the first keep or after a size change; otherwise it is reused and
    // only the blit runs.
    if (copy_.framebuffer == 0 || copy_.width != window.width || copy_.height != window.height) {
        release(gl);
        // Earlier errors are not the copy's: set aside for the frame's check.
        gl.setAsideErrors();
        glGenTextures(1, &texture_);
        gl.bindTexture(texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, window.width, window.height, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        copy_ = Surface{framebuffer, window.width, window.height};
        gl.bindSurface(copy_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (glGetError() != GL_NO_ERROR || !complete) {
            release(gl);
            // A failed build is not tried again on later frames: keep() returns at its first test.
            possible_ = false;
            return false;
        }
    }
    gl.copySurface(window, copy_);
    return true;
}

void WindowCopy::release(GlState& gl) {
    if (copy_.framebuffer != 0) {
        // GL may hand a deleted name out again, so GlState forgets it first.
        gl.forgetFramebuffer(copy_.framebuffer);
        glDeleteFramebuffers(1, &copy_.framebuffer);
        copy_ = Surface{};
    }
    if (texture_ != 0) {
        gl.forgetTexture(texture_);
        glDeleteTextures(1, &texture_);
        texture_ = 0;
    }
}

}  // namespace olt
