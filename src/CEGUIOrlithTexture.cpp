// CEGUIOrlithTexture.cpp - OrlithTexture: engine textures made empty, loaded
// from files, from raw RGB/RGBA pixels or from encoded images, or adopted.
#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>

#include <CEGUI/DataContainer.h>
#include <CEGUI/Exceptions.h>
#include <CEGUI/ImageCodec.h>
#include <CEGUI/ResourceProvider.h>
#include <CEGUI/System.h>

#include <algorithm>
#include <cstddef>

namespace CEGUI {

namespace {

// Every failure of the texture names this file and a fixed line, so a report
// from the field points at the same place whatever the build.
const char* const kErrorFile = ".\\src\\CEGUIOrlithTexture";
constexpr int kLineCreateFailed = 36;
constexpr int kLineAlreadyHeld = 50;
constexpr int kLineNoSystem = 83;
constexpr int kLineCodecFailed = 99;
constexpr int kLineUnsupportedFormat = 106;
constexpr int kLineRawCreateFailed = 112;
constexpr int kLineLockFailed = 117;
constexpr int kLineDecodeFailed = 169;
constexpr int kLineUnimplemented = 176;
constexpr int kLineBlitNoTexture = 190;
constexpr int kLineBlitLockFailed = 196;

// CEGUI also defines RendererException as a one-argument macro that fills in
// __FILE__ and __LINE__; the alias lets us give our own.
using RendererError = RendererException;

[[noreturn]] void fail(const String& message, int line, const String& function) {
    throw RendererError(message, kErrorFile, line, function);
}

std::uint32_t argb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) |
           std::uint32_t{b};
}

// Hands file data back to the provider that lent it, also when decoding throws.
class HandBack {
public:
    HandBack(ResourceProvider& provider, RawDataContainer& data)
        : d_provider(provider), d_data(data) {}
    ~HandBack() { d_provider.unloadRawDataContainer(d_data); }
    HandBack(const HandBack&) = delete;
    HandBack& operator=(const HandBack&) = delete;

private:
    ResourceProvider& d_provider;
    RawDataContainer& d_data;
};

}  // namespace

OrlithTexture::OrlithTexture(const String& name) : d_name(name) {}

OrlithTexture::OrlithTexture(const String& name, const String& filename,
                             const String& resourceGroup)
    : d_name(name) {
    try {
        loadFromFile(filename, resourceGroup);
    } catch (...) {
        // No destructor runs for a constructor that throws: a codec that
        // loaded and then failed must not leave the engine texture behind.
        releaseEngineTexture();
        throw;
    }
}

OrlithTexture::OrlithTexture(const String& name, const Sizef& size)
    : d_name(name), d_dataSize(size) {
    d_texture = olt::Texture_Create(static_cast<int>(size.d_width), static_cast<int>(size.d_height));
    if (!d_texture)
        fail("OrlithTexture - Failed to create texture of specified size.", kLineCreateFailed,
             CEGUI_FUNCTION_NAME);
    refreshCachedSizes();
}

OrlithTexture::~OrlithTexture() { releaseEngineTexture(); }

const String& OrlithTexture::getName() const { return d_name; }

const Sizef& OrlithTexture::getSize() const { return d_size; }

const Sizef& OrlithTexture::getOriginalDataSize() const { return d_dataSize; }

const Vector2f& OrlithTexture::getTexelScaling() const { return d_texelScaling; }

void OrlithTexture::loadFromFile(const String& filename, const String& resourceGroup) {
    System* const system = System::getSingletonPtr();
    if (!system)
        fail("OrlithTexture::loadFromFile - CEGUI::System object has not been created!",
             kLineNoSystem, CEGUI_FUNCTION_NAME);

    ResourceProvider& provider = *system->getResourceProvider();
    ImageCodec& codec = system->getImageCodec();
    RawDataContainer data;
    provider.loadRawDataContainer(filename, data, resourceGroup);
    Texture* result = nullptr;
    {
        const HandBack handBack(provider, data);
        result = codec.load(data, this);
    }
    if (!result)
        fail("OrlithTexture::loadFromFile - " + codec.getIdentifierString() +
                 " failed to load image '" + filename + "'.",
             kLineCodecFailed, CEGUI_FUNCTION_NAME);
}

bool OrlithTexture::isPixelFormatSupported(const PixelFormat format) const {
    return format == PF_RGB || format == PF_RGBA;
}

void OrlithTexture::loadFromMemory(const void* buffer, const Sizef& bufferSize,
                                   PixelFormat pixelFormat) {
    // Refused before anything is released: reading a 16-bit or compressed
    // buffer as 3 bytes a pixel would run past its end.
    if (!isPixelFormatSupported(pixelFormat))
        fail("OrlithTexture::loadFromMemory - Unsupported pixel format.", kLineUnsupportedFormat,
             CEGUI_FUNCTION_NAME);

    releaseEngineTexture();
    // Whole pixels only, on both sides: source rows are the truncated width
    // long and the engine texture is made at the truncated size.
    const int width = static_cast<int>(bufferSize.d_width);
    const int height = static_cast<int>(bufferSize.d_height);
    d_texture = olt::Texture_Create(width, height);
    if (!d_texture)
        fail("OrlithTexture::loadFromMemory - Failed to create texture of specified size.",
             kLineRawCreateFailed, CEGUI_FUNCTION_NAME);
    refreshCachedSizes();

    std::uint32_t* const pixels = d_texture->lock(false, 0, 0, 0, 0);
    if (!pixels) {
        releaseEngineTexture();
        fail("OrlithTexture::loadFromMemory failed: IDirect3DTexture9::LockRect failed.",
             kLineLockFailed, CEGUI_FUNCTION_NAME);
    }

    // The engine's rows are its image data width apart; never write past its
    // image data, even if it made less than was asked for.
    const int pitch = d_texture->getWidth(true);
    const int rows = std::min(height, d_texture->getHeight(true));
    const int columns = std::min(width, pitch);
    const std::size_t sourceBytes = pixelFormat == PF_RGBA ? 4 : 3;
    const std::size_t sourcePitch = static_cast<std::size_t>(width) * sourceBytes;
    const auto* const source = static_cast<const std::uint8_t*>(buffer);
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* s = source + static_cast<std::size_t>(r) * sourcePitch;
        std::uint32_t* const d = pixels + static_cast<std::size_t>(r) * static_cast<std::size_t>(pitch);
        if (pixelFormat == PF_RGBA) {
            for (int i = 0; i < columns; ++i, s += 4) d[i] = argb(s[0], s[1], s[2], s[3]);
        } else {
            for (int i = 0; i < columns; ++i, s += 3) d[i] = argb(s[0], s[1], s[2], 0xFF);
        }
    }
    d_texture->unlock();
}

void OrlithTexture::blitFromMemory(const void* sourceData, const Rectf& area) {
    if (!d_texture)
        fail("OrlithTexture::blitFromMemory - Texture holds no image.", kLineBlitNoTexture,
             CEGUI_FUNCTION_NAME);

    const int left = static_cast<int>(area.left());
    const int top = static_cast<int>(area.top());
    const int width = static_cast<int>(area.getWidth());
    const int height = static_cast<int>(area.getHeight());
    if (width <= 0 || height <= 0) return;

    std::uint32_t* const pixels = d_texture->lock(false, 0, 0, 0, 0);
    if (!pixels)
        fail("OrlithTexture::blitFromMemory - Failed to lock the texture.", kLineBlitLockFailed,
             CEGUI_FUNCTION_NAME);

    // Only the part of the area that lies on the image data is written.
    const int pitch = d_texture->getWidth(true);
    const int dataHeight = d_texture->getHeight(true);
    const int x0 = std::max(left, 0), x1 = std::min(left + width, pitch);
    const int y0 = std::max(top, 0), y1 = std::min(top + height, dataHeight);
    const auto* const source = static_cast<const std::uint8_t*>(sourceData);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* s =
            source + (static_cast<std::size_t>(y - top) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x0 - left)) * 4;
        std::uint32_t* const d = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        for (int x = x0; x < x1; ++x, s += 4) d[x] = argb(s[0], s[1], s[2], s[3]);
    }
    d_texture->unlock();
}

void OrlithTexture::blitToMemory(void*) {
    fail("OrlithTexture::saveToMemory - Unimplemented!", kLineUnimplemented, CEGUI_FUNCTION_NAME);
}

void OrlithTexture::loadFromMemory(const void* data, std::uint32_t size) {
    releaseEngineTexture();
    d_texture = olt::Texture_Load(static_cast<const char*>(data), 0, size);
    if (!d_texture)
        fail("OrlithTexture::loadFromMemory - Failed!", kLineDecodeFailed, CEGUI_FUNCTION_NAME);
    refreshCachedSizes();
}

void OrlithTexture::setOrlithTexture(olt::oltTexture* texture) {
    if (d_texture && texture)
        fail("OrlithTexture::setOrlithTexture - Texture has already exists!", kLineAlreadyHeld,
             CEGUI_FUNCTION_NAME);
    // With null the held texture is let go, not released: its owner (the
    // texture target) releases it itself.
    d_texture = texture;
    refreshCachedSizes();
}

olt::oltTexture* OrlithTexture::getOrlithTexture() const { return d_texture; }

void OrlithTexture::refreshCachedSizes() {
    if (!d_texture) return;
    d_size.d_width = static_cast<float>(d_texture->getWidth(false));
    d_size.d_height = static_cast<float>(d_texture->getHeight(false));
    d_dataSize.d_width = static_cast<float>(d_texture->getWidth(true));
    d_dataSize.d_height = static_cast<float>(d_texture->getHeight(true));
    // Texture coordinates span the whole texture, also when the image in it
    // is smaller.
    d_texelScaling.d_x = 1.0f / d_size.d_width;
    d_texelScaling.d_y = 1.0f / d_size.d_height;
}

void OrlithTexture::releaseEngineTexture() {
    if (!d_texture) return;
    d_texture->release();
    d_texture = nullptr;
}

}  // namespace CEGUI
