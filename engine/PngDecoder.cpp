// PngDecoder.cpp - libpng with a bounded reader and quiet error handlers.
#include "PngDecoder.h"

#include "Printable.h"

#include <SDL.h>
#include <png.h>

#include <cstring>

namespace olt {

namespace {

// Decodes a PNG held in memory into a 32-bit SDL surface. decode sets up libpng and owns every
// resource, while decodeOrJump does the reading and may be left at any libpng call by a long jump.
// A Source travels with both callbacks: readBytes advances its position, and onError leaves the
// message there before jumping. Cleanup stays in decode, after the jump has landed.
struct Source {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
    char error[200];  // libpng's last message
};

// The position never passes size, so the subtraction cannot wrap, as adding count to it might.
// With size 100 and 90 bytes read, a request for 20 exceeds the 10 left and fails.
void readBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->size - source->at) {
        png_error(png, "the PNG file is cut short");
    }
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

// libpng requires that an error handler never return, hence the jump; a message over 199
// characters is cut.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source->error, sizeof source->error, "%s", message != nullptr ? message : "");
    png_longjmp(png, 1);
}

// Warnings (a damaged ancillary chunk, which libpng skips) change nothing
// in the image; they are not the player's business.
void onWarning(png_structp, png_const_charp) {}

// Everything setjmp's frame keeps across the jump is plain or volatile.
SDL_Surface* decodeOrJump(png_structp png, png_infop info, Source& source, int maxSide,
                          SDL_Surface* volatile& surface, png_bytep* volatile& rows) {
    // A libpng error comes back here with a nonzero value; decode then frees what surface and rows
    // hold.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return nullptr;
    }
    png_set_read_fn(png, &source, readBytes);
    png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);

    // Whatever the file holds becomes 8-bit B, G, R, A in memory: ARGB8888
    // as a 32-bit value on this little-endian layout.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Adds opaque alpha only to pixels without any, so real alpha and tRNS transparency survive.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    // Must follow the transformations, so that the row size checked next is the converted one: 400
    // bytes for 100 pixels.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        png_error(png, "the PNG file has a pixel layout the engine does not read");
    }

    surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height),
                                             32, SDL_PIXELFORMAT_ARGB8888);
    rows = static_cast<png_bytep*>(SDL_malloc(sizeof(png_bytep) * height));
    // png_error does not return, and decode frees whichever allocation succeeded.
    if (surface == nullptr || rows == nullptr) {
        png_error(png, "out of memory");
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        // Rows step by pitch, which may exceed width times 4.
        rows[y] = static_cast<png_bytep>(surface->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch);
    }
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file cut after its pixels still fails.
    png_read_end(png, nullptr);
    SDL_Surface* done = surface;
    surface = nullptr;
    return done;
}

}  // namespace

SDL_Surface* PngDecoder::decode(const void* data, std::size_t size, int maxSide,
                                std::string& why) noexcept {
    Source source{static_cast<const unsigned char*>(data), size, 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = "out of memory";
        return nullptr;
    }
    SDL_Surface* volatile surface = nullptr;
    png_bytep* volatile rows = nullptr;
    SDL_Surface* const decoded = decodeOrJump(png, info, source, maxSide, surface, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    SDL_free(rows);
    if (decoded == nullptr) {
        SDL_FreeSurface(surface);
        try {
            // Messages raised here pass unchanged; libpng's own are escaped and wrapped, as in
            // "the PNG file is damaged (IDAT: CRC error)".
            why = std::strncmp(source.error, "the PNG", 7) == 0 || std::strcmp(source.error, "out of memory") == 0
                      ? std::string(source.error)
                      : "the PNG file is damaged (" + printable(source.error) + ")";
        } catch (...) {
        }
    }
    return decoded;
}

}  // namespace olt
