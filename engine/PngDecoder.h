// PngDecoder.h - PNG files held in memory decoded with libpng itself, not
// through SDL2_image: its reader ignores short reads (a damaged file could
// loop for ever) and libpng's default handlers print to stderr.
#ifndef ORLITH_PNG_DECODER_H
#define ORLITH_PNG_DECODER_H

#include <cstddef>
#include <string>

struct SDL_Surface;

namespace olt {

class PngDecoder {
public:
    // An ARGB8888 surface of the image, or null with why in a few words.
    // Reading past the end of the data is an error, never a short read;
    // libpng's messages go into why, not to stderr. Throws nothing.
    static SDL_Surface* decode(const void* data, std::size_t size, int maxSide,
                               std::string& why) noexcept;
};

}  // namespace olt

#endif
