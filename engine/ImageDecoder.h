// ImageDecoder.h - turns image files held in memory (PNG, JPEG, BMP, TGA)
// into ARGB pixels, top row first, once ImageHeader has found the file whole
// and of a size a texture can take: PNG through libpng (PngDecoder), the
// others through SDL2_image.
#ifndef ORLITH_IMAGE_DECODER_H
#define ORLITH_IMAGE_DECODER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;

namespace olt {

class ImageDecoder {
public:
    // Decoded pixels, ARGB8888, rows packed (width pixels a row).
    class Image {
    public:
        int width() const;
        int height() const;
        const std::uint32_t* pixels() const;

    private:
        friend class ImageDecoder;
        struct Free {
            void operator()(SDL_Surface* surface) const;
        };
        std::unique_ptr<SDL_Surface, Free> surface_;
    };

    // False, with why in a few words, when the bytes are not a whole image
    // in a format read here, are larger than maxSide pixels a side, or there
    // is not the memory to decode them. Throws nothing.
    static bool decode(const void* data, std::size_t size, int maxSide, Image& out,
                       std::string& why) noexcept;
};

}  // namespace olt

#endif
