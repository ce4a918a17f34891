// TextureRegistry.cpp - the engine's live textures.
#include "TextureRegistry.h"

#include "GlTexture.h"

#include <algorithm>

namespace olt {

TextureRegistry::TextureRegistry() = default;
TextureRegistry::~TextureRegistry() = default;

bool TextureRegistry::fits(int width, int height, bool renderTarget) const {
    return width > 0 && height > 0 && width <= maxTextureSize_ && height <= maxTextureSize_ &&
           (!renderTarget || (width <= maxViewport_ && height <= maxViewport_));
}

GlTexture* TextureRegistry::add(std::unique_ptr<GlTexture> texture) {
    textures_.push_back(std::move(texture));
    return textures_.back().get();
}

bool TextureRegistry::contains(const GlTexture* texture) const {
    return std::any_of(textures_.begin(), textures_.end(),
                       [texture](const std::unique_ptr<GlTexture>& t) { return t.get() == texture; });
}

bool TextureRegistry::remove(const GlTexture* texture) {
    auto it = std::find_if(textures_.begin(), textures_.end(),
                           [texture](const std::unique_ptr<GlTexture>& t) { return t.get() == texture; });
    if (it == textures_.end()) {
        return false;
    }
    textures_.erase(it);
    return true;
}

void TextureRegistry::clear() {
    textures_.clear();
}

}  // namespace olt
