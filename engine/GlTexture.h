// GlTexture.h - the engine's texture: a GL texture with a framebuffer of its
// own (render targets draw into it, locks read through it), a CPU copy that
// lock() hands out and unlock() uploads, whether every texel is opaque and
// where neighbouring texels are equal.
// A render target may also keep a second GL texture that draws sample: a
// copy of the drawn one, brought up to date before the first draw that
// samples it after a change (see Graphics::initiate for why).
#ifndef ORLITH_GL_TEXTURE_H
#define ORLITH_GL_TEXTURE_H

#include "DrawState.h"
#include "QueuedTexture.h"
#include "TexelOpacity.h"
#include "TileSplit.h"
#include "olt.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace olt {

class Graphics;

class GlTexture final : public QueuedTexture, public TexelSameness {
public:
    // sampledCopy: a render target keeps a copy for sampling.
    GlTexture(Graphics& owner, int width, int height, bool renderTarget, bool linear,
              bool sampledCopy);
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    // Makes the GL objects, filled from pixels (ARGB, top row first, width
    // pixels a row) or cleared to transparent for null. False, with why in a
    // few words, when GL cannot.
    bool create(const std::uint32_t* pixels, std::string& why);
    // What the GL objects of a texture of this size take: 4 bytes a texel,
    // twice for a render target that keeps a copy.
    static std::uint64_t bytesFor(int width, int height, bool keepsCopy);
    std::uint64_t bytes() const { return bytesFor(width_, height_, sampledCopy_); }

    // Fills rows y .. y + count - 1 of a texture made without pixels, from
    // pixels (ARGB, rows packed), as a load does a band at a time. Bands
    // written top to bottom count as one upload: the texture is opaque once
    // every row came opaque, and texels are compared across band edges.
    void writeRows(int y, int count, const std::uint32_t* pixels);

    // What the Texture_ calls do once the handle is known to be this one.
    void release();
    std::uint32_t* lock(bool readOnly, int x, int y, int width, int height);
    void unlock();
    int getWidth(bool imageData) const;
    int getHeight(bool imageData) const;

    // What draws sample.
    GLuint texture() const { return texture_; }
    // Brings the sampled copy up to date, in GL's order of commands.
    void refreshSampledCopy();
    // The framebuffer was drawn into (or cleared), or texels were written:
    // the copy is out of date, and the content version changes.
    void markDrawn();
    std::uint64_t contentVersion() const override { return contentVersion_; }
    GLuint framebuffer() const { return framebuffer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Surface surface() const { return Surface{framebuffer_, width_, height_}; }
    bool isRenderTarget() const { return renderTarget_; }
    // What the game holds for it (TextureRegistry), never its address.
    oltTexture* handle() const { return handle_; }
    void setHandle(oltTexture* handle) { handle_ = handle; }
    // Who else releases this texture (Texture_SetHolder); "" for none.
    const std::string& holder() const { return holder_; }
    void setHolder(const char* holder) { holder_ = holder != nullptr ? holder : ""; }
    bool prefersLinear() const { return linear_; }
    // Every texel has alpha 255, as far as the engine knows: always false
    // for a render target, whose texels are drawn.
    bool opaque() const { return opaque_; }
    // Every texel in columns x0..x1 and rows y0..y1 (inclusive, inside the
    // texture) has alpha 255, as far as the engine knows: false for a
    // render target. Costs nothing when asked again before the texels change.
    bool opaqueTexels(int x0, int y0, int x1, int y1) const {
        return !renderTarget_ && (opaque_ || texelOpacity_.opaque(x0, y0, x1, y1, contentVersion_));
    }
    // In columns x0..x1 and rows y0..y1 (inclusive, inside the texture),
    // each row holds one value across (each column one value down), as far
    // as the engine knows: always false for a render target.
    bool sameAlongRows(int x0, int y0, int x1, int y1) const override;
    bool sameAlongColumns(int x0, int y0, int x1, int y1) const override;
    // Bytes of the CPU copy a lock made and unlock kept.
    std::size_t lockCopyBytes() const { return copy_.capacity() * sizeof(std::uint32_t); }

private:
    Graphics& owner_;
    oltTexture* handle_ = nullptr;
    GLuint texture_ = 0;
    GLuint drawnTexture_ = 0;  // the framebuffer's; texture_ itself unless copied
    GLuint framebuffer_ = 0;
    bool sampledCopy_;
    bool copyStale_ = false;
    std::uint64_t contentVersion_ = 0;
    int width_;
    int height_;
    bool renderTarget_;
    bool linear_;
    bool opaque_ = false;
    std::string holder_;

    // Which texels equal their right and their lower neighbour, one bit
    // each, rows of wordsPerRow_ words; a texel not known counts as
    // different. Empty for a render target.
    void noteTexels(const std::uint32_t* pixels, int x, int y, int width, int height);
    bool inside(int x0, int y0, int x1, int y1) const;
    std::vector<std::uint64_t> sameAsRight_;
    std::vector<std::uint64_t> sameAsBelow_;
    std::size_t wordsPerRow_ = 0;
    TexelOpacity texelOpacity_;  // empty for a render target

    // The last row writeRows was given, and how many rows came opaque.
    std::vector<std::uint32_t> lastRow_;
    int lastRowY_ = -1;
    int opaqueRows_ = 0;

    // What a lock hands out; freed at unlock unless it is small.
    static constexpr std::size_t kKeptCopyPixels = 64 * 1024;
    void upload();
    std::vector<std::uint32_t> copy_;
    bool locked_ = false;
    bool lockReadOnly_ = true;
    int lockX_ = 0, lockY_ = 0, lockWidth_ = 0, lockHeight_ = 0;
};

}  // namespace olt

#endif
