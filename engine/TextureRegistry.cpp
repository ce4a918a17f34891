// TextureRegistry.cpp - the engine's live textures and their handles.
#include "TextureRegistry.h"

#include "GlTexture.h"

#include <sys/mman.h>

#include <cstdint>
#include <memory>

namespace olt {

namespace {

// The addresses handles are taken from, reserved once for the process and
// never given back, so that no value is handed out twice while they last.
class HandleSpace {
public:
    static HandleSpace& instance() {
        static HandleSpace space;
        return space;
    }
    // The next value, past every one handed out before; round again from
    // the start once all are used, skipping those `live` still holds.
    template <typename Live>
    oltTexture* next(Live&& live) {
        for (;;) {
            next_ = next_ + 1 < size_ ? next_ + 1 : 1;
            auto* handle = reinterpret_cast<oltTexture*>(base_ + next_);
            if (!live(handle)) {
                return handle;
            }
        }
    }

private:
    static constexpr std::uintptr_t kReserved = std::uintptr_t{1} << 32;
    // Without the reservation (no address space for it), a block of the
    // heap kept for the process serves, with fewer values.
    static constexpr std::uintptr_t kFallback = std::uintptr_t{1} << 20;

    HandleSpace() {
        void* reserved = mmap(nullptr, kReserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (reserved != MAP_FAILED) {
            base_ = reinterpret_cast<std::uintptr_t>(reserved);
            size_ = kReserved;
        } else {
            fallback_ = std::make_unique<char[]>(kFallback);
            base_ = reinterpret_cast<std::uintptr_t>(fallback_.get());
            size_ = kFallback;
        }
    }

    std::uintptr_t base_ = 0;
    std::uintptr_t size_ = 0;
    std::uintptr_t next_ = 0;
    std::unique_ptr<char[]> fallback_;
};

}  // namespace

TextureRegistry::TextureRegistry() = default;
TextureRegistry::~TextureRegistry() = default;

bool TextureRegistry::fits(int width, int height, bool renderTarget) const {
    return width > 0 && height > 0 && width <= maxTextureSize_ && height <= maxTextureSize_ &&
           (!renderTarget || (width <= maxViewport_ && height <= maxViewport_));
}

GlTexture* TextureRegistry::add(std::unique_ptr<GlTexture> texture) {
    oltTexture* handle =
        HandleSpace::instance().next([this](const oltTexture* h) { return textures_.count(h) != 0; });
    GlTexture* added = texture.get();
    added->setHandle(handle);
    textures_.emplace(handle, std::move(texture));
    bytes_ += added->bytes();
    return added;
}

GlTexture* TextureRegistry::find(const oltTexture* handle) const {
    const auto it = textures_.find(handle);
    return it != textures_.end() ? it->second.get() : nullptr;
}

bool TextureRegistry::contains(const GlTexture* texture) const {
    return texture != nullptr && find(texture->handle()) == texture;
}

bool TextureRegistry::remove(const GlTexture* texture) {
    if (!contains(texture)) {
        return false;
    }
    const auto it = textures_.find(texture->handle());
    bytes_ -= it->second->bytes();
    textures_.erase(it);
    return true;
}

void TextureRegistry::clear() {
    textures_.clear();
    bytes_ = 0;
}

}  // namespace olt
