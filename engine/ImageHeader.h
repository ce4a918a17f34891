// ImageHeader.h - an image file's format and size, read from its header,
// and a check of its structure before any decoder sees it: the decoders
// trust a file to hold what it declares, so a cut-short or lying file can
// make them loop without end (PNG) or allocate gigabytes (all formats).
// Every compressed coding must also carry at least one byte of image data
// per kPixelsPerByte pixels: deflate cannot do better, and JPEG's arithmetic
// coding or a run-length BMP that skips its pixels could declare the
// largest picture in a hundred bytes. Codings that hold the whole picture
// while they decode (an interlaced PNG's rows, a progressive or multi-scan
// JPEG's coefficients, up to 8 bytes a pixel) have a quarter of the budget
// for one image: with that copy beside its texture such a load still costs
// less than the largest plain image's texture and a quarter more.
#ifndef ORLITH_IMAGE_HEADER_H
#define ORLITH_IMAGE_HEADER_H

#include <cstddef>
#include <string>

namespace olt {

// What one image may be.
struct ImageLimits {
    int maxSide = 0;            // pixels a side: the largest texture's
    long long maxPixels = 0;    // decoded pixels: the engine's budget for one image
};

constexpr long long kPixelsPerByte = 8192;
constexpr long long kWholePictureShare = 4;

struct ImageHeader {
    const char* format = "";  // "PNG", "JPG", "BMP" or "TGA", as SDL_image names them
    int width = 0;
    int height = 0;

    // False, with why in a few words, unless the bytes are a PNG, JPEG, BMP
    // or TGA file whose chunks, markers or pixels are all there, whose size
    // is inside the limits, and whose data could hold that many pixels.
    // Anything without another format's signature is taken as TGA.
    static bool read(const unsigned char* bytes, std::size_t size, const ImageLimits& limits,
                     ImageHeader& out, std::string& why);
};

}  // namespace olt

#endif
