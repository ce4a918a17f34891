// TgaDecoder.h - TGA files (colour-mapped, true-colour and grey, plain or
// run-length coded, either origin) decoded here rather than by SDL2_image,
// whose reader holds the whole picture in the file's format before it is
// converted: rows go on top to bottom in bands, from either origin. The
// pixels are SDL_image's: 15- and 16-bit pixels as RGB555 (the extra bit
// ignored), the last entry of a 32-bit colour map with alpha below 128 as
// clear, grey as a grey palette.
#ifndef ORLITH_TGA_DECODER_H
#define ORLITH_TGA_DECODER_H

#include "ImageDecoder.h"

#include <cstddef>
#include <string>

namespace olt {

class TgaDecoder {
public:
    // True once every row went to the sink; false with why in a few words
    // (a layout SDL_image does not read either: right to left, interleaved,
    // an 8-bit true-colour file). The file must have passed ImageHeader.
    // Throws std::bad_alloc.
    static bool decode(const void* data, std::size_t size, const DecodeLimits& limits,
                       ImageSink& sink, std::string& why);
};

}  // namespace olt

#endif
