// GlTexture.cpp - texture creation, locking and upload.
#include "GlTexture.h"

#include "Graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace olt {

namespace {
// ARGB in a uint32 is B, G, R, A in memory on little-endian machines, and
// exactly this pair on any machine.
constexpr GLenum kFormat = GL_BGRA;
constexpr GLenum kType = GL_UNSIGNED_INT_8_8_8_8_REV;
// Unsized, so that the driver may keep the texels in the order they come
// in: uploads are plain copies, and Mesa's software rasteriser then copies
// and blends them on its direct paths instead of converting every texel.
constexpr GLint kInternalFormat = GL_RGBA;

// One count for every texture: a texture made where a released one was
// never takes its versions.
std::uint64_t nextContentVersion() {
    static std::uint64_t versions = 0;
    return ++versions;
}

// Rows `width` pixels long, `stride` pixels apart.
bool allOpaque(const std::uint32_t* pixels, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        if (!std::all_of(row, row + width, [](std::uint32_t p) { return p >= 0xFF000000u; })) {
            return false;
        }
    }
    return true;
}
void setBit(std::vector<std::uint64_t>& bits, std::size_t wordsPerRow, int x, int y, bool on) {
    std::uint64_t& word =
        bits[static_cast<std::size_t>(y) * wordsPerRow + static_cast<std::size_t>(x) / 64];
    const std::uint64_t mask = std::uint64_t{1} << (x % 64);
    word = on ? word | mask : word & ~mask;
}

// Bits from..to of a row, inclusive, are all set.
bool allSet(const std::uint64_t* row, int from, int to) {
    for (int x = from; x <= to;) {
        const int bit = x % 64;
        const int n = std::min(64 - bit, to - x + 1);
        const std::uint64_t mask = (n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1) << bit;
        if ((row[x / 64] & mask) != mask) {
            return false;
        }
        x += n;
    }
    return true;
}
}  // namespace

GlTexture::GlTexture(Graphics& owner, int width, int height, bool renderTarget, bool linear,
                     bool sampledCopy)
    : owner_(owner), sampledCopy_(renderTarget && sampledCopy), width_(width), height_(height),
      renderTarget_(renderTarget), linear_(linear) {}

GlTexture::~GlTexture() {
    GlState& gl = owner_.gl();
    if (framebuffer_ != 0) {
        gl.forgetFramebuffer(framebuffer_);
        glDeleteFramebuffers(1, &framebuffer_);
    }
    for (GLuint* t : {&texture_, &drawnTexture_}) {
        if (*t != 0 && (t == &texture_ || *t != texture_)) {
            gl.forgetTexture(*t);
            glDeleteTextures(1, t);
        }
    }
}

namespace {

// Fills the bound texture with transparent black, in strips of at most
// about a MiB. False, with nothing written, without the memory for a strip.
bool uploadTransparent(GlState& gl, int width, int height) {
    const int rows = std::clamp((1 << 18) / std::max(width, 1), 1, height);
    std::vector<std::uint32_t> zeros;
    try {
        zeros.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows), 0u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    gl.setUnpackRowLength(0);
    for (int y = 0; y < height; y += rows) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, std::min(rows, height - y), kFormat, kType,
                        zeros.data());
    }
    return true;
}

GLuint makeTexture(GlState& gl, int width, int height, const std::uint32_t* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    gl.bindTexture(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.setUnpackRowLength(0);
    glTexImage2D(GL_TEXTURE_2D, 0, kInternalFormat, width, height, 0, kFormat, kType, pixels);
    return texture;
}

}  // namespace

namespace {

std::string glFailure(int width, int height, GLenum error) {
    char text[120];
    std::snprintf(text, sizeof text, "the graphics driver could not make a %d x %d texture (%s)",
                  width, height,
                  error == GL_OUT_OF_MEMORY ? "out of memory" : "GL error");
    return text + (error == GL_OUT_OF_MEMORY ? std::string() : " " + std::to_string(error));
}

}  // namespace

bool GlTexture::create(const std::uint32_t* pixels, std::string& why) {
    GlState& gl = owner_.gl();
    contentVersion_ = nextContentVersion();
    // Earlier errors are not this texture's: set aside for the frame's check.
    gl.setAsideErrors();
    texture_ = makeTexture(gl, width_, height_, pixels);
    drawnTexture_ = sampledCopy_ ? makeTexture(gl, width_, height_, pixels) : texture_;
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        why = glFailure(width_, height_, error);
        return false;
    }
    glGenFramebuffers(1, &framebuffer_);
    gl.bindSurface(surface());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, drawnTexture_, 0);
    if (const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        status != GL_FRAMEBUFFER_COMPLETE) {
        char text[120];
        std::snprintf(text, sizeof text,
                      "a %d x %d texture cannot be drawn into or read (framebuffer status 0x%04X)",
                      width_, height_, status);
        why = text;
        return false;
    }
    // A plain texture starts transparent from an upload rather than a clear
    // through its framebuffer: llvmpipe keeps a framebuffer that a finished
    // scene drew into referenced, and flushes the scene it is building each
    // time a texture so referenced is bound for sampling. A font's glyph
    // texture, made in the middle of a frame, cost a second pass of its
    // threads in every frame that drew text.
    if (pixels == nullptr) {
        gl.bindTexture(texture_);
        if (renderTarget_ || !uploadTransparent(gl, width_, height_)) {
            owner_.clearNow(surface(), 0);
        }
        markDrawn();
    }
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        why = glFailure(width_, height_, error);
        return false;
    }
    opaque_ = !renderTarget_ && pixels != nullptr && allOpaque(pixels, width_, height_, width_);
    if (!renderTarget_) {
        // Without the memory for them the texture works all the same; only
        // bilinear sampling is never skipped.
        try {
            wordsPerRow_ = (static_cast<std::size_t>(width_) + 63) / 64;
            const std::size_t words = wordsPerRow_ * static_cast<std::size_t>(height_);
            // A new texture without pixels is cleared: all one value.
            sameAsRight_.assign(words, pixels != nullptr ? 0 : ~std::uint64_t{0});
            sameAsBelow_.assign(words, pixels != nullptr ? 0 : ~std::uint64_t{0});
        } catch (const std::bad_alloc&) {
            sameAsRight_.clear();
            sameAsBelow_.clear();
        }
        if (pixels != nullptr) {
            noteTexels(pixels, 0, 0, width_, height_);
        }
        texelOpacity_.reset(width_, height_);
        if (pixels != nullptr) {
            texelOpacity_.note(pixels, 0, 0, width_, height_, width_);
        }
    }
    return true;
}

void GlTexture::noteTexels(const std::uint32_t* pixels, int x, int y, int width, int height) {
    if (sameAsRight_.empty()) {
        return;
    }
    for (int row = y; row < y + height; ++row) {
        const std::uint32_t* p = pixels + static_cast<std::ptrdiff_t>(row - y) * width_;
        const std::uint32_t* below = row + 1 < y + height ? p + width_ : p;
        const bool belowKnown = row + 1 < y + height;
        std::uint64_t* right = &sameAsRight_[static_cast<std::size_t>(row) * wordsPerRow_];
        std::uint64_t* down = &sameAsBelow_[static_cast<std::size_t>(row) * wordsPerRow_];
        // A word at a time: the texels of [i, i + n) are bits bit.. of word col / 64.
        for (int i = 0; i < width;) {
            const int col = x + i;
            const int bit = col % 64;
            const int n = std::min(64 - bit, width - i);
            // The last texel's right neighbour is not known here.
            const int compared = std::min(n, width - 1 - i);
            std::uint64_t r = 0, d = 0;
            for (int k = 0; k < compared; ++k) {
                r |= static_cast<std::uint64_t>(p[i + k] == p[i + k + 1]) << k;
            }
            for (int k = 0; k < n && belowKnown; ++k) {
                d |= static_cast<std::uint64_t>(p[i + k] == below[i + k]) << k;
            }
            const std::uint64_t mask = (n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1) << bit;
            std::uint64_t& rw = right[col / 64];
            std::uint64_t& dw = down[col / 64];
            rw = (rw & ~mask) | (r << bit);
            dw = (dw & ~mask) | (d << bit);
            i += n;
        }
        // The texels next to the given ones are not known here.
        if (x > 0) {
            setBit(sameAsRight_, wordsPerRow_, x - 1, row, false);
        }
    }
    for (int i = 0; y > 0 && i < width; ++i) {
        setBit(sameAsBelow_, wordsPerRow_, x + i, y - 1, false);
    }
}

bool GlTexture::inside(int x0, int y0, int x1, int y1) const {
    return !sameAsRight_.empty() && x0 >= 0 && y0 >= 0 && x0 <= x1 && y0 <= y1 && x1 < width_ &&
           y1 < height_;
}

bool GlTexture::sameAlongRows(int x0, int y0, int x1, int y1) const {
    if (!inside(x0, y0, x1, y1)) {
        return false;
    }
    for (int y = y0; y <= y1 && x1 > x0; ++y) {
        if (!allSet(&sameAsRight_[static_cast<std::size_t>(y) * wordsPerRow_], x0, x1 - 1)) {
            return false;
        }
    }
    return true;
}

bool GlTexture::sameAlongColumns(int x0, int y0, int x1, int y1) const {
    if (!inside(x0, y0, x1, y1)) {
        return false;
    }
    for (int y = y0; y < y1; ++y) {
        if (!allSet(&sameAsBelow_[static_cast<std::size_t>(y) * wordsPerRow_], x0, x1)) {
            return false;
        }
    }
    return true;
}

void GlTexture::markDrawn() {
    copyStale_ = drawnTexture_ != texture_;
    contentVersion_ = nextContentVersion();
}

void GlTexture::refreshSampledCopy() {
    if (!copyStale_) {
        return;
    }
    glCopyImageSubData(drawnTexture_, GL_TEXTURE_2D, 0, 0, 0, 0, texture_, GL_TEXTURE_2D, 0, 0, 0,
                       0, width_, height_, 1);
    copyStale_ = false;
}

std::uint64_t GlTexture::bytesFor(int width, int height, bool keepsCopy) {
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 *
           (keepsCopy ? 2 : 1);
}

void GlTexture::writeRows(int y, int count, const std::uint32_t* pixels) {
    if (y < 0 || count <= 0 || count > height_ - y) {
        return;
    }
    owner_.flushIfUses(this);
    owner_.gl().bindTexture(drawnTexture_);
    owner_.gl().setUnpackRowLength(0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width_, count, kFormat, kType, pixels);
    markDrawn();
    if (renderTarget_) {
        return;
    }
    opaqueRows_ = y == 0 ? 0 : opaqueRows_;
    if (allOpaque(pixels, width_, count, width_)) {
        opaqueRows_ += count;
    }
    opaque_ = opaqueRows_ == height_;
    noteTexels(pixels, 0, y, width_, count);
    texelOpacity_.note(pixels, 0, y, width_, count, width_);
    // The row above, written last, against this band's first.
    if (!sameAsBelow_.empty() && y > 0 && lastRowY_ == y - 1) {
        for (int x = 0; x < width_; ++x) {
            setBit(sameAsBelow_, wordsPerRow_, x, y - 1,
                   lastRow_[static_cast<std::size_t>(x)] == pixels[x]);
        }
    }
    const std::uint32_t* last = pixels + static_cast<std::ptrdiff_t>(count - 1) * width_;
    lastRow_.assign(last, last + width_);
    lastRowY_ = y + count - 1;
    if (lastRowY_ == height_ - 1) {
        std::vector<std::uint32_t>().swap(lastRow_);
    }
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
    owner_.gl().bindSurface(surface());
    owner_.gl().setPackRowLength(width_);
    glReadPixels(x, y, width, height, kFormat, kType, first);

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
    if (!lockReadOnly_) {
        upload();
    }
    // A large copy would stay beside the texture for its whole life (an
    // 8192 x 8192 texture went from 352 to 616 MB after one lock); a small
    // one is kept, so that a texture locked every frame allocates nothing.
    if (copy_.size() > kKeptCopyPixels) {
        std::vector<std::uint32_t>().swap(copy_);
    }
}

void GlTexture::upload() {
    owner_.flushIfUses(this);
    // The written texels decide for the whole texture only when they are
    // all of it; otherwise they can only make it less opaque.
    const bool written = allOpaque(copy_.data() + lockX_, lockWidth_, lockHeight_, width_);
    const bool whole = lockWidth_ == width_ && lockHeight_ == height_;
    opaque_ = !renderTarget_ && written && (whole || opaque_);
    noteTexels(copy_.data() + lockX_, lockX_, lockY_, lockWidth_, lockHeight_);
    texelOpacity_.note(copy_.data() + lockX_, lockX_, lockY_, lockWidth_, lockHeight_, width_);
    owner_.gl().bindTexture(drawnTexture_);
    markDrawn();
    owner_.gl().setUnpackRowLength(width_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, lockX_, lockY_, lockWidth_, lockHeight_, kFormat, kType,
                    copy_.data() + lockX_);
}

int GlTexture::getWidth(bool) const {
    return width_;
}

int GlTexture::getHeight(bool) const {
    return height_;
}

}  // namespace olt
