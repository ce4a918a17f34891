// ImageDecoder.h - turns image files held in memory (PNG, JPEG, BMP, TGA)
// into ARGB pixels, once ImageHeader has found the file whole and inside the
// limits: PNG through libpng (PngDecoder), JPEG through libjpeg
// (JpegDecoder), TGA by TgaDecoder, BMP through SDL2_image.
//
// The pixels go to a sink in bands of rows, top to bottom, so that a load
// holds little more than the texture they go to: a band of rows, and what a
// coding needs of the whole picture (an interlaced PNG's rows, a progressive
// JPEG's coefficients, a BMP's pixels as SDL reads them).
#ifndef ORLITH_IMAGE_DECODER_H
#define ORLITH_IMAGE_DECODER_H

#include "ImageHeader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace olt {

// Where decoded pixels go.
class ImageSink {
public:
    // The image's size, before any pixel; false (with why) refuses it.
    virtual bool start(int width, int height, std::string& why) = 0;
    // Rows y .. y + count - 1, ARGB8888, width pixels a row, packed. Bands
    // come top to bottom, each row once.
    virtual void rows(int y, int count, const std::uint32_t* argb) = 0;

protected:
    ~ImageSink() = default;
};

struct DecodeLimits : ImageLimits {
    int maxScans = 0;  // scans a progressive JPEG may have
    // Polled during long decodes: true stops the decode.
    bool (*stop)() = nullptr;
};

// The rows of a band: as many as fit in about 1 MiB, at least one.
int bandRows(int width);

class ImageDecoder {
public:
    // False, with why in a few words, when the bytes are not a whole image
    // in a format read here, are outside the limits, the sink refuses them,
    // or there is not the memory to decode them. Throws nothing. After
    // false the sink may have had some of the rows.
    static bool decode(const void* data, std::size_t size, const DecodeLimits& limits,
                       ImageSink& sink, std::string& why) noexcept;
};

}  // namespace olt

#endif
