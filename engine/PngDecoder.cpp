// PngDecoder.cpp - libpng with a bounded reader and quiet error handlers.
#include "PngDecoder.h"

#include "Printable.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
bool decodeOrJump(png_structp png, png_infop info, Source& source, const DecodeLimits& limits,
                  ImageSink& sink, std::string& why, std::uint32_t* volatile& pixels,
                  png_bytep* volatile& rows) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_read_fn(png, &source, readBytes);
    png_set_user_limits(png, static_cast<png_uint_32>(limits.maxSide),
                        static_cast<png_uint_32>(limits.maxSide));
    // Text (tEXt, zTXt, iTXt), colour profiles and every other ancillary
    // chunk but transparency change nothing the engine draws: skipped
    // unread, a thousand compressed texts cost no inflating.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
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
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        png_error(png, "the PNG file has a pixel layout the engine does not read");
    }
    if (!sink.start(static_cast<int>(width), static_cast<int>(height), why)) {
        png_error(png, "");
    }

    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<int>(height);
    const int band = passes > 1 ? h : bandRows(static_cast<int>(width));
    pixels = static_cast<std::uint32_t*>(std::malloc(w * static_cast<std::size_t>(band) * 4));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<std::size_t>(band)));
    if (pixels == nullptr || rows == nullptr) {
        png_error(png, "out of memory");
    }
    for (int y = 0; y < band; ++y) {
        rows[y] = reinterpret_cast<png_bytep>(pixels + w * static_cast<std::size_t>(y));
    }
    // Interlaced: every pass over the whole picture, each row combined with
    // what the passes before left in it.
    for (int pass = 0; passes > 1 && pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) {
            if ((y & 0xFF) == 0 && limits.stop != nullptr && limits.stop()) {
                png_error(png, "the load was interrupted");
            }
            png_read_row(png, rows[y], nullptr);
        }
    }
    for (int y = 0; y < h; y += band) {
        const int count = band < h - y ? band : h - y;
        if (passes == 1) {
            if (limits.stop != nullptr && limits.stop()) {
                png_error(png, "the load was interrupted");
            }
            png_read_rows(png, rows, nullptr, static_cast<png_uint_32>(count));
        }
        sink.rows(y, count, pixels);
    }
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool PngDecoder::decode(const void* data, std::size_t size, const DecodeLimits& limits,
                        ImageSink& sink, std::string& why) noexcept {
    Source source{static_cast<const unsigned char*>(data), size, 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = "out of memory";
        return false;
    }
    std::uint32_t* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    bool done = false;
    try {
        done = decodeOrJump(png, info, source, limits, sink, why, pixels, rows);
    } catch (...) {
        // The sink's doing.
        if (why.empty()) std::snprintf(source.error, sizeof source.error, "out of memory");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    std::free(pixels);
    if (!done && source.error[0] != '\0') {
        try {
            why = std::strncmp(source.error, "the ", 4) == 0 || std::strcmp(source.error, "out of memory") == 0
                      ? std::string(source.error)
                      : "the PNG file is damaged (" + printable(source.error) + ")";
        } catch (...) {
        }
    }
    return done;
}

}  // namespace olt
