// ImageHeader.cpp - per-format header reading and structure checks.
#include "ImageHeader.h"

#include <cstdint>
#include <cstring>

namespace olt {

namespace {

using u64 = std::uint64_t;

u64 be16(const unsigned char* p) { return (u64{p[0]} << 8) | p[1]; }
u64 be32(const unsigned char* p) { return (be16(p) << 16) | be16(p + 2); }
u64 le16(const unsigned char* p) { return (u64{p[1]} << 8) | p[0]; }
u64 le32(const unsigned char* p) { return (le16(p + 2) << 16) | le16(p); }

bool fail(std::string& why, const char* text) {
    why = text;
    return false;
}

std::string millions(u64 pixels) {
    const u64 tenths = (pixels + 50000) / 100000;
    return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") +
           " million";
}

// Both sides positive and inside the limits.
bool sizeFits(u64 width, u64 height, const ImageLimits& limits, ImageHeader& out,
              std::string& why) {
    if (width == 0 || height == 0) {
        return fail(why, "the image is declared empty (a side of 0 pixels)");
    }
    const auto maxSide = static_cast<u64>(limits.maxSide);
    if (width > maxSide || height > maxSide) {
        why = "the image is " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels, larger than the largest texture (" + std::to_string(maxSide) +
              " pixels a side)";
        return false;
    }
    if (width * height > static_cast<u64>(limits.maxPixels)) {
        why = "the image is " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels (" + millions(width * height) + "), more than the budget for one image (" +
              millions(static_cast<u64>(limits.maxPixels)) +
              " pixels; OLT_INT_IMAGE_PIXELS, ORLITH_IMAGE_PIXELS)";
        return false;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

// At least one byte of image data per kPixelsPerByte pixels.
bool dataCanHold(u64 dataBytes, const ImageHeader& header, const char* format,
                 std::string& why) {
    const u64 pixels = static_cast<u64>(header.width) * static_cast<u64>(header.height);
    if (dataBytes * static_cast<u64>(kPixelsPerByte) < pixels) {
        why = std::string("the ") + format + " file has too little image data for its size (" +
              std::to_string(dataBytes) + " bytes for " + std::to_string(header.width) + " x " +
              std::to_string(header.height) + " pixels)";
        return false;
    }
    return true;
}

// A coding that holds the whole picture while it decodes, inside its share
// of the budget for one image.
bool wholePictureFits(const ImageHeader& header, const ImageLimits& limits, const char* coding,
                      std::string& why) {
    const u64 pixels = static_cast<u64>(header.width) * static_cast<u64>(header.height);
    const u64 share = static_cast<u64>(limits.maxPixels / kWholePictureShare);
    if (pixels > share) {
        why = "the image is " + std::to_string(header.width) + " x " + std::to_string(header.height) +
              " pixels (" + millions(pixels) + "), more than the budget for one " + coding + " (" +
              millions(share) +
              " pixels, a quarter of OLT_INT_IMAGE_PIXELS, ORLITH_IMAGE_PIXELS: it is held whole "
              "while it decodes)";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- PNG

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Every chunk up to IEND must lie inside the file: libpng, reading through
// SDL_image, takes a short read for data and can loop for ever on a chunk
// whose length runs past the end.
bool readPng(const unsigned char* b, std::size_t size, const ImageLimits& limits,
             ImageHeader& out, std::string& why) {
    if (size < 8 + 8 + 13 + 4 || be32(b + 8) != 13 || std::memcmp(b + 12, "IHDR", 4) != 0) {
        return fail(why, "the PNG file has no header chunk");
    }
    const u64 width = be32(b + 16);
    const u64 height = be32(b + 20);
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
        return fail(why, "the PNG header is damaged");
    }
    if (!sizeFits(width, height, limits, out, why)) {
        return false;
    }
    const unsigned depth = b[24];
    const unsigned colourType = b[25];
    const unsigned channels = colourType == 0 || colourType == 3 ? 1
                              : colourType == 2              ? 3
                              : colourType == 4              ? 2
                              : colourType == 6              ? 4
                                                             : 0;
    if (channels == 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)) {
        return fail(why, "the PNG header is damaged");
    }

    u64 at = 8;
    u64 imageData = 0;
    for (;;) {
        if (size - at < 12) {
            return fail(why, "the PNG file is cut short");
        }
        const u64 length = be32(b + at);
        if (length > 0x7FFFFFFFu) {
            return fail(why, "the PNG file is damaged (a chunk of impossible length)");
        }
        if (length > size - at - 12) {
            return fail(why, "the PNG file is cut short");
        }
        const unsigned char* type = b + at + 4;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = type[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
                return fail(why, "the PNG file is damaged (a chunk without a name)");
            }
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            imageData += length;
        }
        at += 12 + length;
        if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
    }
    // Deflate expands by at most 1032 times: fewer compressed bytes than
    // that cannot hold the declared pixels (one filter byte a row, too).
    const u64 rowBytes = (width * channels * depth + 7) / 8 + 1;
    if (imageData * 1032 + 1024 < rowBytes * height) {
        why = "the PNG file has too little image data for its size (" + std::to_string(imageData) +
              " bytes for " + std::to_string(width) + " x " + std::to_string(height) + " pixels)";
        return false;
    }
    if (b[28] != 0 && !wholePictureFits(out, limits, "interlaced PNG", why)) {
        return false;
    }
    out.format = "PNG";
    return true;
}

// ---------------------------------------------------------------- JPEG

bool isFrameMarker(unsigned m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// The markers up to the first scan, then the scans up to an end marker:
// libjpeg makes up an end for a file cut short and returns the missing part
// grey. Only the scans' coded bytes count as image data: comments,
// application segments and tables between them hold no pixel.
bool readJpeg(const unsigned char* b, std::size_t size, const ImageLimits& limits,
              ImageHeader& out, std::string& why) {
    u64 at = 2;
    bool haveFrame = false;
    bool progressive = false;
    unsigned frameComponents = 0;
    u64 width = 0, height = 0;
    for (;;) {
        if (at >= size || b[at] != 0xFF) {
            return fail(why, "the JPEG file is damaged or cut short");
        }
        while (at < size && b[at] == 0xFF) {
            ++at;  // fill bytes
        }
        if (at >= size) {
            return fail(why, "the JPEG file is cut short");
        }
        const unsigned marker = b[at++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            continue;  // markers without a segment
        }
        if (marker == 0xD9) {
            return fail(why, "the JPEG file ends before its image data");
        }
        if (size - at < 2 || be16(b + at) < 2 || be16(b + at) > size - at) {
            return fail(why, "the JPEG file is cut short");
        }
        const u64 length = be16(b + at);
        if (isFrameMarker(marker)) {
            if (length < 8) {
                return fail(why, "the JPEG header is damaged");
            }
            height = be16(b + at + 3);
            width = be16(b + at + 5);
            frameComponents = b[at + 7];
            progressive = (marker & 0x03) == 0x02;  // SOF2, SOF6, SOF10, SOF14
            haveFrame = true;
            if (height == 0) {
                return fail(why, "the JPEG file gives its height only after the image data");
            }
            if (!sizeFits(width, height, limits, out, why)) {
                return false;
            }
        }
        if (marker == 0xDA) {
            if (!haveFrame) {
                return fail(why, "the JPEG file has image data before its header");
            }
            // A first scan of fewer components than the frame: the others
            // come in scans of their own, and libjpeg holds the picture's
            // coefficients until the last, as for a progressive file.
            if (length < 3 || b[at + 2] < frameComponents) progressive = true;
            at += length;
            break;
        }
        at += length;
    }
    // The coded bytes of every scan, skipping the segments between them.
    u64 scanData = 0;
    bool ended = false;
    while (at < size && !ended) {
        if (b[at] != 0xFF) {
            ++scanData;
            ++at;
            continue;
        }
        u64 next = at + 1;
        while (next < size && b[next] == 0xFF) {
            ++next;  // fill bytes
        }
        if (next >= size) {
            break;
        }
        const unsigned marker = b[next++];
        if (marker == 0x00) {
            ++scanData;  // a coded 0xFF
        } else if (marker == 0xD9) {
            ended = true;
        } else if (!(marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))) {
            if (size - next < 2 || be16(b + next) < 2 || be16(b + next) > size - next) {
                return fail(why, "the JPEG file is cut short");
            }
            next += be16(b + next);
        }
        at = next;
    }
    if (!ended) {
        return fail(why, "the JPEG file is cut short");
    }
    // Huffman coding spends at least one bit on every block of 32 x 32
    // pixels or less (a block's DC code, at the coarsest sampling): one byte
    // per 8192 pixels. Arithmetic coding has no such floor (a flat picture
    // of any size takes a few bytes), and is held to the same one.
    if (!dataCanHold(scanData, out, "JPEG", why)) {
        return false;
    }
    if (progressive && !wholePictureFits(out, limits, "progressive or multi-scan JPEG", why)) {
        return false;
    }
    out.format = "JPG";
    return true;
}

// ---------------------------------------------------------------- BMP

bool readBmp(const unsigned char* b, std::size_t size, const ImageLimits& limits,
             ImageHeader& out, std::string& why) {
    if (size < 26) {
        return fail(why, "the BMP file is cut short");
    }
    const u64 offset = le32(b + 10);
    const u64 headerSize = le32(b + 14);
    u64 width = 0, height = 0, bits = 0, compression = 0;
    if (headerSize == 12) {
        width = le16(b + 18);
        height = le16(b + 20);
        bits = le16(b + 24);
    } else {
        if (headerSize < 40 || size < 14 + 40) {
            return fail(why, "the BMP header is damaged or cut short");
        }
        const auto w = static_cast<std::int32_t>(le32(b + 18));
        const auto h = static_cast<std::int32_t>(le32(b + 22));
        if (w <= 0 || h == INT32_MIN) {
            return fail(why, "the BMP header is damaged");
        }
        width = static_cast<u64>(w);
        height = static_cast<u64>(h < 0 ? -static_cast<std::int64_t>(h) : h);  // negative: top row first
        bits = le16(b + 28);
        compression = le32(b + 30);
    }
    if (!sizeFits(width, height, limits, out, why)) {
        return false;
    }
    if (offset > size) {
        return fail(why, "the BMP file is cut short");
    }
    // Uncompressed pixels can be counted. Run-length ones are read with
    // checks by SDL itself, but their codes may skip any number of pixels
    // (to the end of a row, or of the bitmap).
    if (compression == 0 || compression == 3 || compression == 6) {
        const u64 stride = (width * bits + 31) / 32 * 4;
        if (bits == 0 || stride * height > size - offset) {
            return fail(why, "the BMP file is cut short");
        }
    } else if (!dataCanHold(size - offset, out, "BMP", why)) {
        return false;
    }
    out.format = "BMP";
    return true;
}

// ---------------------------------------------------------------- TGA

// SDL_image reads a TGA that ends early as if the missing pixels were there,
// so the file is checked to hold every pixel first.
bool readTga(const unsigned char* b, std::size_t size, const ImageLimits& limits,
             ImageHeader& out, std::string& why) {
    const char* const notAnImage = "not a PNG, JPEG, BMP or TGA image";
    if (size < 18) {
        return fail(why, notAnImage);
    }
    const unsigned type = b[2];
    const unsigned bits = b[16];
    if ((type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) ||
        (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)) {
        return fail(why, notAnImage);
    }
    if (!sizeFits(le16(b + 12), le16(b + 14), limits, out, why)) {
        return false;
    }
    const u64 pixelBytes = (bits + 7) / 8;
    // SDL_image skips a colour map whenever byte 1 is not zero.
    const u64 mapBytes = b[1] != 0 ? le16(b + 5) * ((b[7] + 7u) / 8u) : 0;
    u64 at = 18 + u64{b[0]} + mapBytes;
    u64 pixels = static_cast<u64>(out.width) * static_cast<u64>(out.height);
    if (type < 9) {
        if (at > size || pixels * pixelBytes > size - at) {
            return fail(why, "the TGA file is cut short");
        }
    } else {
        while (pixels > 0) {
            if (at >= size) {
                return fail(why, "the TGA file is cut short");
            }
            const u64 count = (b[at] & 0x7Fu) + 1;
            const u64 bytes = (b[at] & 0x80u) != 0 ? pixelBytes : count * pixelBytes;
            ++at;
            if (bytes > size - at) {
                return fail(why, "the TGA file is cut short");
            }
            at += bytes;
            pixels -= count < pixels ? count : pixels;
        }
    }
    out.format = "TGA";
    return true;
}

}  // namespace

bool ImageHeader::read(const unsigned char* bytes, std::size_t size, const ImageLimits& limits,
                       ImageHeader& out, std::string& why) {
    out = ImageHeader{};
    if (bytes == nullptr || size == 0) {
        return fail(why, "no data (an empty file)");
    }
    // A damaged file with a signature is never retried as another format.
    if (size >= 8 && std::memcmp(bytes, kPngSignature, 8) == 0) {
        return readPng(bytes, size, limits, out, why);
    }
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        return readJpeg(bytes, size, limits, out, why);
    }
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return readBmp(bytes, size, limits, out, why);
    }
    return readTga(bytes, size, limits, out, why);
}

}  // namespace olt
