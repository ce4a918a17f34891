// OrlithImageCodec.cpp - the image codec: passes encoded bytes to the texture.
#include <CEGUI/RendererModules/Orlith/OrlithImageCodec.h>

#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>

#include <cstdint>

namespace CEGUI {

OrlithImageCodec::OrlithImageCodec()
    : ImageCodec("OrlithImageCodec - Integrated ImageCodec using the Orlith engine.") {}

OrlithImageCodec::~OrlithImageCodec() = default;

Texture* OrlithImageCodec::load(const RawDataContainer& data, Texture* result) {
    static_cast<OrlithTexture*>(result)->loadFromMemory(
        data.getDataPtr(), static_cast<std::uint32_t>(data.getSize()));
    return result;
}

}  // namespace CEGUI
