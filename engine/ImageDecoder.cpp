// ImageDecoder.cpp - format detection and conversion to ARGB8888.
#include "ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace olt {

namespace {

// TGA has no signature, so it is the format of anything that carries none
// of the others'; a damaged PNG is then never retried as a TGA.
const char* formatOf(SDL_RWops* rw) {
    if (IMG_isPNG(rw)) {
        return "PNG";
    }
    if (IMG_isJPG(rw)) {
        return "JPG";
    }
    if (IMG_isBMP(rw)) {
        return "BMP";
    }
    return "TGA";
}

// SDL2_image reads a TGA that ends early as if the missing pixels were
// there, so the file is checked to hold every pixel first.
bool tgaIsWhole(const unsigned char* b, std::size_t size) {
    if (size < 18) {
        return false;
    }
    const unsigned type = b[2];
    const std::size_t width = b[12] | (b[13] << 8);
    const std::size_t height = b[14] | (b[15] << 8);
    const unsigned bits = b[16];
    if (width == 0 || height == 0 || (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)) {
        return false;
    }
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) {
        return false;
    }
    const std::size_t pixelBytes = (bits + 7) / 8;
    const std::size_t mapLength = b[5] | (b[6] << 8);
    const std::size_t mapBytes = b[1] == 1 ? mapLength * ((b[7] + 7u) / 8u) : 0;
    std::size_t at = 18 + b[0] + mapBytes;
    std::size_t pixels = width * height;
    if (type < 9) {
        return at <= size && pixels * pixelBytes <= size - at;
    }
    while (pixels > 0) {
        if (at >= size) {
            return false;
        }
        const std::size_t count = (b[at] & 0x7Fu) + 1;
        const std::size_t bytes = (b[at] & 0x80u) != 0 ? pixelBytes : count * pixelBytes;
        ++at;
        if (bytes > size - at) {
            return false;
        }
        at += bytes;
        pixels -= count < pixels ? count : pixels;
    }
    return true;
}

}  // namespace

bool ImageDecoder::decode(const void* data, std::size_t size, Image& out) {
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr) {
        return false;
    }
    const char* format = formatOf(rw);
    if (format[0] == 'T' && !tgaIsWhole(static_cast<const unsigned char*>(data), size)) {
        SDL_RWclose(rw);
        return false;
    }
    SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 0, format);
    SDL_RWclose(rw);
    if (decoded == nullptr) {
        return false;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (argb == nullptr) {
        return false;
    }
    bool ok = argb->w > 0 && argb->h > 0 && SDL_LockSurface(argb) == 0;
    if (ok) {
        out.width = argb->w;
        out.height = argb->h;
        const std::size_t rowBytes = static_cast<std::size_t>(argb->w) * 4;
        out.pixels.resize(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
        const auto* src = static_cast<const unsigned char*>(argb->pixels);
        for (int row = 0; row < argb->h; ++row) {
            std::memcpy(out.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(argb->w),
                        src + static_cast<std::size_t>(row) * static_cast<std::size_t>(argb->pitch),
                        rowBytes);
        }
        SDL_UnlockSurface(argb);
    }
    SDL_FreeSurface(argb);
    return ok;
}

}  // namespace olt
