// JpegDecoder.h - JPEG files held in memory decoded with libjpeg itself, not
// through SDL2_image, for three things SDL_image cannot give: a progress
// monitor that stops a progressive file past its scan limit (libjpeg only
// warns about a scan that repeats another, and decodes each over the whole
// picture), rows handed on as they come, and messages kept off stderr.
#ifndef ORLITH_JPEG_DECODER_H
#define ORLITH_JPEG_DECODER_H

#include "ImageDecoder.h"

#include <cstddef>
#include <string>

namespace olt {

class JpegDecoder {
public:
    // True once every row went to the sink; false with why in a few words.
    // CMYK files (Adobe's, inverted) come out as RGB. Throws nothing.
    static bool decode(const void* data, std::size_t size, const DecodeLimits& limits,
                       ImageSink& sink, std::string& why) noexcept;
};

}  // namespace olt

#endif
