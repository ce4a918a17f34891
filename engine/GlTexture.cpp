// GlTexture.cpp - texture creation, locking and upload.
#include "GlTexture.h"

#include "BatchRenderer.h"

#include <cstdint>
#include <new>

namespace olt {

namespace {
// ARGB in a uint32 is B, G, R, A in memory on little-endian machines, and
// exactly this pair on any machine.
constexpr GLenum kFormat = GL_BGRA;
constexpr GLenum kType = GL_UNSIGNED_INT_8_8_8_8_REV;
}  // namespace

GlTexture::GlTexture(BatchRenderer& owner, int width, int height, bool renderTarget, bool linear)
    : owner_(owner), width_(width), height_(height), renderTarget_(renderTarget), linear_(linear) {}

GlTexture::~GlTexture() {
    GlState& gl = owner_.gl();
    if (framebuffer_ != 0) {
        gl.forgetFramebuffer(framebuffer_);
        glDeleteFramebuffers(1, &framebuffer_);
    }
    if (texture_ != 0) {
        gl.forgetTexture(texture_);
        glDeleteTextures(1, &texture_);
    }
}

bool GlTexture::create(const std::uint32_t* pixels) {
    GlState& gl = owner_.gl();
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &texture_);
    gl.bindTexture(texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, kFormat, kType, pixels);
    if (glGetError() != GL_NO_ERROR) {
        return false;
    }
    glGenFramebuffers(1, &framebuffer_);
    gl.bindFramebuffer(framebuffer_, width_, height_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return false;
    }
    if (pixels == nullptr) {
        owner_.clearFramebuffer(framebuffer_, width_, height_, 0);
    }
    return glGetError() == GL_NO_ERROR;
}

void GlTexture::release() {
    owner_.destroyTexture(this);
}

std::uint32_t* GlTexture::lock(bool readOnly, int x, int y, int width, int height) {
    if (locked_) {
        return nullptr;
    }
    if (x == 0 && y == 0 && width == 0 && height == 0) {
        width = width_;
        height = height_;
    }
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || width > width_ - x ||
        height > height_ - y) {
        return nullptr;
    }
    // A queued batch that samples or draws into this texture must reach GL
    // before its pixels are read or replaced.
    owner_.flushIfUses(this);

    // Rows lie width_ apart in the copy; only the locked rows are held.
    // Without the memory for it the lock fails, as the interface promises.
    try {
        copy_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::uint32_t* first = copy_.data() + x;
    owner_.gl().bindFramebuffer(framebuffer_, width_, height_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, width_);
    glReadPixels(x, y, width, height, kFormat, kType, first);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);

    locked_ = true;
    lockReadOnly_ = readOnly;
    lockX_ = x;
    lockY_ = y;
    lockWidth_ = width;
    lockHeight_ = height;
    return first;
}

void GlTexture::unlock() {
    if (!locked_) {
        return;
    }
    locked_ = false;
    if (lockReadOnly_) {
        return;
    }
    owner_.flushIfUses(this);
    owner_.gl().bindTexture(texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, lockX_, lockY_, lockWidth_, lockHeight_, kFormat, kType,
                    copy_.data() + lockX_);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

int GlTexture::getWidth(bool) {
    return width_;
}

int GlTexture::getHeight(bool) {
    return height_;
}

}  // namespace olt
