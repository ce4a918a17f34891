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

}  // namespace

bool ImageDecoder::decode(const void* data, std::size_t size, Image& out) {
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr) {
        return false;
    }
    SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 0, formatOf(rw));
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
