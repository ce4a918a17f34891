// TextureRegistry.h - the textures the engine made and has not released:
// it owns them, says which sizes may be made, counts the memory they hold,
// and tells its own from any other pointer.
#ifndef ORLITH_TEXTURE_REGISTRY_H
#define ORLITH_TEXTURE_REGISTRY_H

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace olt {

class GlTexture;
class oltTexture;

class TextureRegistry {
public:
    TextureRegistry();
    ~TextureRegistry();
    TextureRegistry(const TextureRegistry&) = delete;
    TextureRegistry& operator=(const TextureRegistry&) = delete;

    // What the driver allows: the largest texture side, and the largest
    // viewport side, which a render target must also fit.
    void setLimits(int maxTextureSize, int maxViewport) {
        maxTextureSize_ = maxTextureSize;
        maxViewport_ = maxViewport;
    }
    int maxTextureSize() const { return maxTextureSize_; }
    bool fits(int width, int height, bool renderTarget) const;

    GlTexture* add(std::unique_ptr<GlTexture> texture);
    // The texture behind a handle; null for any pointer that is not one of
    // these (never made, or released), which is never read.
    GlTexture* find(const oltTexture* handle) const;
    bool contains(const GlTexture* texture) const;
    // Destroys the texture; false when it is not one of these.
    bool remove(const GlTexture* texture);
    // Destroys every texture.
    void clear();
    // What the live textures' GL objects take (GlTexture::bytes).
    std::uint64_t bytes() const { return bytes_; }

private:
    // By handle: every call that takes one looks it up.
    std::unordered_map<const oltTexture*, std::unique_ptr<GlTexture>> textures_;
    int maxTextureSize_ = 0;
    int maxViewport_ = 0;
    std::uint64_t bytes_ = 0;
};

}  // namespace olt

#endif
