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
    return textures_.erase(texture) != 0;
}

void TextureRegistry::clear() {
    textures_.clear();
}

}  // namespace olt
