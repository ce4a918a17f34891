// CEGUIOrlithTexture.cpp - OrlithTexture: engine textures made empty, loaded
// from files, from raw RGB/RGBA pixels or from encoded images, or adopted.
#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>

#include "WholePixels.h"

#include <CEGUI/DataContainer.h>
#include <CEGUI/Exceptions.h>
#include <CEGUI/ImageCodec.h>
#include <CEGUI/Logger.h>
#include <CEGUI/ResourceProvider.h>
#include <CEGUI/System.h>

#include <algorithm>
#include <cstddef>
#include <exception>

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

// Why the engine refused a texture, after the designed message: the engine
// prints nothing of its own, so the exception is the one line there is.
String engineReason(const String& name) {
    const char* why = olt::Texture_GetLoadError();
    return why[0] != '\0' ? " '" + name + "': " + String(why) + "." : String();
}

[[noreturn]] void fail(const String& message, int line, const String& function) {
    throw RendererError(message, kErrorFile, line, function);
}

std::uint32_t argb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) |
           std::uint32_t{b};
}

// Hands file data back after a failure. What the provider throws then is
// logged, not thrown: the failure already on its way is the one to report,
// and a second exception would end the program.
void handBackAfterFailure(ResourceProvider& provider, RawDataContainer& data,
                          const String& filename) {
    try {
        provider.unloadRawDataContainer(data);
    } catch (const std::exception& e) {
        if (Logger* log = Logger::getSingletonPtr())
            log->logEvent("OrlithTexture::loadFromFile - the resource provider failed to take back '" +
                              filename + "' after an error: " + e.what(),
                          Errors);
    } catch (...) {
        if (Logger* log = Logger::getSingletonPtr())
            log->logEvent("OrlithTexture::loadFromFile - the resource provider failed to take back '" +
                              filename + "' after an error.",
                          Errors);
    }
}

// A load would release the engine texture that whoever handed it in (a
// texture target) still draws into and will release itself.
void refuseIfAdopted(bool adopted, const String& operation, const String& name) {
    if (adopted)
        CEGUI_THROW(InvalidRequestException(
            "OrlithTexture::" + operation + " - the texture '" + name +
            "' shows an engine texture it was handed (a texture target's); nothing can be "
            "loaded into it."));
}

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
    d_texture = olt::Texture_Create(wholePixels(size.d_width), wholePixels(size.d_height));
    if (!d_texture)
        fail("OrlithTexture - Failed to create texture of specified size." + engineReason(d_name),
             kLineCreateFailed, CEGUI_FUNCTION_NAME);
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
    refuseIfAdopted(d_adopted, "loadFromFile", d_name);

    ResourceProvider& provider = *system->getResourceProvider();
    ImageCodec& codec = system->getImageCodec();
    RawDataContainer data;
    provider.loadRawDataContainer(filename, data, resourceGroup);
    Texture* result = nullptr;
    // The encoded load names the file when it fails.
    d_loadingFile = filename;
    try {
        result = codec.load(data, this);
    } catch (...) {
        d_loadingFile.clear();
        handBackAfterFailure(provider, data, filename);
        throw;
    }
    d_loadingFile.clear();
    provider.unloadRawDataContainer(data);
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
    refuseIfAdopted(d_adopted, "loadFromMemory", d_name);

    releaseEngineTexture();
    // Whole pixels only, on both sides: source rows are the truncated width
    // long and the engine texture is made at the truncated size.
    const int width = wholePixels(bufferSize.d_width);
    const int height = wholePixels(bufferSize.d_height);
    d_texture = olt::Texture_Create(width, height);
    if (!d_texture)
        fail("OrlithTexture::loadFromMemory - Failed to create texture of specified size." +
                 engineReason(d_name),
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

    // In 64 bits: an area near the edge of int's range must not overflow
    // when its edges are added up.
    const long long left = wholePixels(area.left());
    const long long top = wholePixels(area.top());
    const long long width = wholePixels(area.getWidth());
    const long long height = wholePixels(area.getHeight());
    if (width <= 0 || height <= 0) return;

    std::uint32_t* const pixels = d_texture->lock(false, 0, 0, 0, 0);
    if (!pixels)
        fail("OrlithTexture::blitFromMemory - Failed to lock the texture.", kLineBlitLockFailed,
             CEGUI_FUNCTION_NAME);

    // Only the part of the area that lies on the image data is written.
    const long long pitch = d_texture->getWidth(true);
    const long long dataHeight = d_texture->getHeight(true);
    const long long x0 = std::max(left, 0LL), x1 = std::min(left + width, pitch);
    const long long y0 = std::max(top, 0LL), y1 = std::min(top + height, dataHeight);
    const auto* const source = static_cast<const std::uint8_t*>(sourceData);
    for (long long y = y0; y < y1; ++y) {
        const std::uint8_t* s =
            source + (static_cast<std::size_t>(y - top) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x0 - left)) * 4;
        std::uint32_t* const d = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        for (long long x = x0; x < x1; ++x, s += 4) d[x] = argb(s[0], s[1], s[2], s[3]);
    }
    d_texture->unlock();
}

void OrlithTexture::blitToMemory(void*) {
    fail("OrlithTexture::saveToMemory - Unimplemented!", kLineUnimplemented, CEGUI_FUNCTION_NAME);
}

void OrlithTexture::loadFromMemory(const void* data, std::uint32_t size) {
    refuseIfAdopted(d_adopted, "loadFromMemory", d_name);
    releaseEngineTexture();
    d_texture = olt::Texture_Load(static_cast<const char*>(data), 0, size);
    if (!d_texture) {
        // The designed message, then which file (when loading one) and why.
        const String why = olt::Texture_GetLoadError();
        String message = "OrlithTexture::loadFromMemory - Failed!";
        if (!d_loadingFile.empty())
            message += " data file '" + d_loadingFile + "' could not be decoded" +
                       (why.empty() ? String(".") : ": " + why + ".");
        else if (!why.empty())
            message += " " + why + ".";
        fail(message, kLineDecodeFailed, CEGUI_FUNCTION_NAME);
    }
    refreshCachedSizes();
}

void OrlithTexture::setOrlithTexture(olt::oltTexture* texture) {
    if (d_texture && texture)
        fail("OrlithTexture::setOrlithTexture - Texture has already exists!", kLineAlreadyHeld,
             CEGUI_FUNCTION_NAME);
    // With null the held texture is given back, not released: the giver
    // (the texture target) releases it itself.
    if (d_texture && d_adopted) olt::Texture_SetHolder(d_texture, nullptr);
    if (texture) {
        const String holder = "the CEGUI texture '" + d_name + "' (OrlithTexture::setOrlithTexture)";
        olt::Texture_SetHolder(texture, holder.c_str());
    }
    d_texture = texture;
    d_adopted = texture != nullptr;
    refreshCachedSizes();
}

void OrlithTexture::abandonEngineTexture() {
    d_texture = nullptr;
    d_adopted = false;
}

olt::oltTexture* OrlithTexture::getOrlithTexture() const { return d_texture; }

void OrlithTexture::setTexelScaling(const Vector2f& scaling) { d_texelScaling = scaling; }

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
    // The engine refuses a held texture's release: this texture is its holder.
    if (d_adopted) olt::Texture_SetHolder(d_texture, nullptr);
    d_texture->release();
    d_texture = nullptr;
    d_adopted = false;
}

}  // namespace CEGUI
