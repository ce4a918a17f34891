// ImageDecoder.cpp - decoding (PNG through libpng, the rest through SDL2_image)
// and conversion to ARGB8888.
#include "ImageDecoder.h"

#include "ImageHeader.h"
#include "PngDecoder.h"
#include "Printable.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <new>

namespace olt {

int ImageDecoder::Image::width() const {
    return surface_ ? surface_->w : 0;
}

int ImageDecoder::Image::height() const {
    return surface_ ? surface_->h : 0;
}

// The pointer is borrowed from surface_: it dies with this Image, or as soon as the same Image is
// passed to decode again.
const std::uint32_t* ImageDecoder::Image::pixels() const {
    return surface_ ? static_cast<const std::uint32_t*>(surface_->pixels) : nullptr;
}

void ImageDecoder::Image::Free::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

// Settles the format and size from the header alone, then takes one of two paths: PngDecoder for
// PNG, SDL2_image plus a conversion for the rest.
bool ImageDecoder::decode(const void* data, std::size_t size, int maxSide, Image& out,
                          std::string& why) noexcept {
    // Emptied first, so every early return leaves no stale pixels, and the old surface is freed
    // before a new one is allocated.
    out.surface_.reset();
    try {
        ImageHeader header;
        // SDL_RWFromConstMem takes its size as an int; this bound keeps the cast below from
        // overflowing.
        if (size > static_cast<std::size_t>(INT_MAX)) {
            why = "the file is larger than 2 GiB";
            return false;
        }
        if (!ImageHeader::read(static_cast<const unsigned char*>(data), size, maxSide, header, why)) {
            return false;
        }
        // Of the four format names only "PNG" starts with 'P'. This path skips the conversion
        // below, so PngDecoder has to deliver packed ARGB8888 itself.
        if (header.format[0] == 'P') {
            SDL_Surface* png = PngDecoder::decode(data, size, maxSide, why);
            if (png == nullptr) {
                return false;
            }
            if (png->w != header.width || png->h != header.height) {
                SDL_FreeSurface(png);
                why = "the image decodes to another size than its header gives";
                return false;
            }
            out.surface_.reset(png);
            return true;
        }
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        if (rw == nullptr) {
            why = "out of memory";
            return false;
        }
        // Drops any older SDL message, so that the text added to why belongs to this load.
        SDL_ClearError();
        // The 1 has SDL_image close rw, on failure too, so no path here does. The format is named
        // because a TGA has no signature to detect.
        SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, header.format);
        if (decoded == nullptr) {
            const char* error = SDL_GetError();
            why = std::string("the ") + (header.format[0] == 'J' ? "JPEG" : header.format) +
                  " file is damaged" +
                  (error[0] != '\0' ? std::string(" (") + printable(error) + ")" : std::string());
            return false;
        }
        // Decoders may read more than the header said; what comes out must
        // still be what was checked.
        if (decoded->w != header.width || decoded->h != header.height) {
            SDL_FreeSurface(decoded);
            why = "the image decodes to another size than its header gives";
            return false;
        }
        // The only other copy: the decoded surface goes before the caller
        // uploads this one.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(decoded);
        // Callers of pixels() get neither a pitch nor a lock, so a row must be exactly w * 4
        // bytes: 400 for 100 pixels. SDL_FreeSurface accepts null, so one call serves all three
        // cases.
        if (argb == nullptr || argb->pitch != argb->w * 4 || SDL_MUSTLOCK(argb)) {
            SDL_FreeSurface(argb);
            why = "out of memory for a " + std::to_string(header.width) + " x " +
                  std::to_string(header.height) + " image";
            return false;
        }
        out.surface_.reset(argb);
        return true;
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    } catch (...) {
        why = "an unexpected error";
    }
    // Only the handlers arrive here.
    out.surface_.reset();
    return false;
}

}  // namespace olt
