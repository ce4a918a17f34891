// ImageDecoder.h - turns image files held in memory (PNG, JPEG, BMP, TGA)
// into ARGB pixels, top row first, through SDL2_image.
#ifndef ORLITH_IMAGE_DECODER_H
#define ORLITH_IMAGE_DECODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace olt {

class ImageDecoder {
public:
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;  // width * height, rows packed
    };

    // False when the bytes are not a whole image in a format read here.
    static bool decode(const void* data, std::size_t size, Image& out);
};

}  // namespace olt

#endif
