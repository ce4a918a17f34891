// PngDecoder.h - PNG files held in memory decoded with libpng itself, not
// through SDL2_image: its reader ignores short reads (a damaged file could
// loop for ever), libpng's default handlers print to stderr, and it holds
// the whole picture where rows can go on as they come.
#ifndef ORLITH_PNG_DECODER_H
#define ORLITH_PNG_DECODER_H

#include "ImageDecoder.h"

#include <cstddef>
#include <string>

namespace olt {

class PngDecoder {
public:
    // True once every row went to the sink; false with why in a few words.
    // Reading past the end of the data is an error, never a short read;
    // libpng's messages go into why, not to stderr. An interlaced file is
    // held whole (its passes each cover the whole picture); other files a
    // band of rows at a time. Throws nothing.
    static bool decode(const void* data, std::size_t size, const DecodeLimits& limits,
                       ImageSink& sink, std::string& why) noexcept;
};

}  // namespace olt

#endif
