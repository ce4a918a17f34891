// ImageHeader.h - an image file's format and size, read from its header,
// and a check of its structure before any decoder sees it: the decoders
// trust a file to hold what it declares, so a cut-short or lying file can
// make them loop without end (PNG) or allocate gigabytes (all formats).
#ifndef ORLITH_IMAGE_HEADER_H
#define ORLITH_IMAGE_HEADER_H

#include <cstddef>
#include <string>

namespace olt {

struct ImageHeader {
    const char* format = "";  // "PNG", "JPG", "BMP" or "TGA", as SDL_image names them
    int width = 0;
    int height = 0;

    // False, with why in a few words, unless the bytes are a PNG, JPEG, BMP
    // or TGA file whose chunks, markers or pixels are all there, whose size
    // is at most maxSide pixels a side, and whose data could hold that many
    // pixels. Anything without another format's signature is taken as TGA.
    static bool read(const unsigned char* bytes, std::size_t size, int maxSide, ImageHeader& out,
                     std::string& why);
};

}  // namespace olt

#endif
