// RgbaImage.cpp - PNG in and out through SDL2_image.
#include "RgbaImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

// Moves pictures between files and one tightly packed RGBA buffer: load converts what SDL2_image
// decoded and copies it in, savePng wraps the same buffer in a surface and writes it out. A new
// picture is zeroed, so it starts as transparent black.
RgbaImage::RgbaImage(int width, int height)
    : m_width(width), m_height(height),
      m_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0) {}

bool RgbaImage::load(const std::string& path, std::string& error) {
    *this = RgbaImage();
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = path + ": " + IMG_GetError();
        return false;
    }
    // RGBA32 means the byte order R, G, B, A on either endianness, which is what pixel() promises.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = path + ": " + SDL_GetError();
        return false;
    }
    *this = RgbaImage(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be larger than width * 4, while rows here
    // have no padding.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(pixel(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(m_width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool RgbaImage::savePng(const std::string& path, std::string& error) const {
    // SDL only reads the pixels through the surface; the const cast lets it
    // wrap them without a copy.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(m_pixels.data()), m_width, m_height, 32, m_width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = path + ": " + SDL_GetError();
        return false;
    }
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    // Frees the surface alone; the pixels stay with m_pixels.
    SDL_FreeSurface(surface);
    if (!saved)
        error = path + ": " + IMG_GetError();
    return saved;
}
