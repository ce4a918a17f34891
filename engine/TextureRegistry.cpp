// TextureRegistry.cpp - the engine's live textures.
#include "TextureRegistry.h"

#include "GlTexture.h"

namespace olt {

TextureRegistry::TextureRegistry() = default;
TextureRegistry::~TextureRegistry() = default;

bool TextureRegistry::fits(int width, int height, bool renderTarget) const {
    return width > 0 && height > 0 && width <= maxTextureSize_ && height <= maxTextureSize_ &&
           (!renderTarget || (width <= maxViewport_ && height <= maxViewport_));
}

GlTexture* TextureRegistry::add(std::unique_ptr<GlTexture> texture) {
    GlTexture* added = texture.get();
    textures_.emplace(added, std::move(texture));
    bytes_ += added->bytes();
    return added;
}

GlTexture* TextureRegistry::find(const oltTexture* handle) const {
    const auto it = textures_.find(handle);
    return it != textures_.end() ? it->second.get() : nullptr;
}

bool TextureRegistry::contains(const GlTexture* texture) const {
    return textures_.count(texture) != 0;
}

bool TextureRegistry::remove(const GlTexture* texture) {
    const auto it = textures_.find(texture);
    if (it == textures_.end()) {
        return false;
    }
    bytes_ -= it->second->bytes();
    textures_.erase(it);
    return true;
}

void TextureRegistry::clear() {
    textures_.clear();
    bytes_ = 0;
}

}  // namespace olt
