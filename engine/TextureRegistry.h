// TextureRegistry.h - the textures the engine made and has not released:
// it owns them, hands out their handles, says which sizes may be made,
// counts the memory they hold, and tells its own from any other pointer.
//
// Handles never alias. A handle is not the texture's address but one of a
// range of addresses reserved for handles alone (4 GiB of address space,
// never mapped, so no object of anyone's lies there), each handed out once:
// a released handle stays refused, whatever the allocator does with the
// texture's memory, until 4,294,967,295 more textures have been made in
// the process (then the values come round, skipping live ones).
//
// Implemented: the above; a handle is checked with one hash lookup. Not
// implemented: handles shared between processes.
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

    // Takes the texture and gives it its handle (GlTexture::handle()).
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
