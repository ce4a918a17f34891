// ImageDecoder.cpp - the header check, then the format's decoder; BMP
// through SDL2_image, converted to ARGB8888 a band at a time.
#include "ImageDecoder.h"

#include "JpegDecoder.h"
#include "PngDecoder.h"
#include "Printable.h"
#include "TgaDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <memory>
#include <new>

namespace olt {

namespace {

// Lets every early return release its surface. unique_ptr does not call the deleter for null, so a
// failed SDL call needs no guard.
struct FreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

// SDL holds the picture in the file's own depth (1- and 4-bit pixels as 8);
// each band of rows is converted from it as SDL would convert the whole.
bool decodeBmp(const void* data, std::size_t size, const DecodeLimits& limits, ImageSink& sink,
               std::string& why) {
    // The cast cannot overflow, because decode refuses sizes above INT_MAX before it gets here.
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr) {
        why = "out of memory";
        return false;
    }
    // SDL keeps its last error until it is cleared, so without this the message below could quote
    // an older, unrelated failure.
    SDL_ClearError();
    // The 1 hands rw over to SDL_image, which closes it on failure too, so no path here frees it.
    const Surface decoded(IMG_LoadTyped_RW(rw, 1, "BMP"));
    if (!decoded) {
        const char* error = SDL_GetError();
        why = std::string("the BMP file is damaged") +
              (error[0] != '\0' ? std::string(" (") + printable(error) + ")" : std::string());
        return false;
    }
    SDL_Surface* s = decoded.get();
    // The pixels are read directly below, so a surface that needs locking is refused. A reason
    // given by the sink is kept, and the general text only fills an empty one.
    if (SDL_MUSTLOCK(s) || !sink.start(s->w, s->h, why)) {
        if (why.empty()) why = "the BMP file is damaged";
        return false;
    }
    const int band = bandRows(s->w);
    for (int y = 0; y < s->h; y += band) {
        if (limits.stop != nullptr && limits.stop()) {
            why = "the load was interrupted";
            return false;
        }
        // The last band is cut to the rows left: at width 1024 a band is 256 rows, so a height of
        // 1000 gives 256, 256, 256 and 232.
        const int count = band < s->h - y ? band : s->h - y;
        // This surface borrows the pixels of s instead of copying them, so decoded has to outlive
        // it.
        const Surface rows(SDL_CreateRGBSurfaceWithFormatFrom(
            static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch, s->w, count,
            s->format->BitsPerPixel, s->pitch, s->format->format));
        // The band's surface does not take over the palette of s. Without this, indexed pixels
        // would convert to the wrong colours.
        if (rows && s->format->palette != nullptr) {
            SDL_SetSurfacePalette(rows.get(), s->format->palette);
        }
        const Surface argb(rows ? SDL_ConvertSurfaceFormat(rows.get(), SDL_PIXELFORMAT_ARGB8888, 0)
                                : nullptr);
        // The sink gets a bare pointer without a pitch, so the converted rows must lie packed at
        // four bytes a pixel.
        if (!argb || argb->pitch != argb->w * 4 || SDL_MUSTLOCK(argb.get())) {
            why = "out of memory";
            return false;
        }
        sink.rows(y, count, static_cast<const std::uint32_t*>(argb->pixels));
    }
    return true;
}

}  // namespace

// Keeps a band to about 262144 pixels: width 800 gives 327 rows. Wider than 262144 the division
// gives 0, which is raised to 1 so that decodeBmp's loop still advances.
int bandRows(int width) {
    const int rows = (1 << 18) / (width > 0 ? width : 1);
    return rows > 0 ? rows : 1;
}

bool ImageDecoder::decode(const void* data, std::size_t size, const DecodeLimits& limits,
                          ImageSink& sink, std::string& why) noexcept {
    try {
        ImageHeader header;
        if (size > static_cast<std::size_t>(INT_MAX)) {
            why = "the file is larger than 2 GiB";
            return false;
        }
        if (!ImageHeader::read(static_cast<const unsigned char*>(data), size, limits, header, why)) {
            return false;
        }
        // Decoders may read more than the header said; what comes out must
        // still be what was checked.
        struct Checked final : ImageSink {
            ImageSink& sink;
            const ImageHeader& header;
            Checked(ImageSink& s, const ImageHeader& h) : sink(s), header(h) {}
            // The real sink is started only once the decoder's size equals the header's, so a
            // mismatch ends the load before the sink hears of it.
            bool start(int width, int height, std::string& reason) override {
                if (width != header.width || height != header.height) {
                    reason = "the image decodes to another size than its header gives";
                    return false;
                }
                return sink.start(width, height, reason);
            }
            void rows(int y, int count, const std::uint32_t* argb) override {
                sink.rows(y, count, argb);
            }
        } checked(sink, header);
        // Only the first letter of the format counts, and whatever is not P, J or B goes to the
        // TGA decoder.
        switch (header.format[0]) {
        case 'P': return PngDecoder::decode(data, size, limits, checked, why);
        case 'J': return JpegDecoder::decode(data, size, limits, checked, why);
        case 'B': return decodeBmp(data, size, limits, checked, why);
        default: return TgaDecoder::decode(data, size, limits, checked, why);
        }
    } catch (const std::bad_alloc&) {
        // decode is noexcept, so an exception that got out would end the program; the handlers
        // turn it into a reason and false.
        why = "out of memory";
    } catch (...) {
        why = "an unexpected error";
    }
    return false;
}

}  // namespace olt
