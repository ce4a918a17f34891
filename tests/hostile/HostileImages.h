// HostileImages.h - image files that lie about what they hold, as an attacker
// would write them: a few bytes that declare the largest picture a format
// allows, or that ask a decoder for minutes of work. The tests, the fuzzers'
// seeds and the bad-data table all take their files from here.
#ifndef ORLITH_TEST_HOSTILE_IMAGES_H
#define ORLITH_TEST_HOSTILE_IMAGES_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace hostile {

// The byte order the formats' headers use, and a PNG chunk with its CRC, so
// that nothing but what a case damages on purpose stops a decoder.
std::string be32(std::uint32_t v);
std::string le16(unsigned v);
std::string le32(std::uint32_t v);
std::string pngChunk(const char* type, const std::string& data);

// A side x side grey progressive JPEG, arithmetic coded, of a flat picture
// whose last scan comes `repeats` more times: libjpeg only warns about a
// scan that repeats another, and decodes each one over the whole picture.
// 16384 and 300 give 4 KB; 2048 and 20000 a 240 KB picture.
std::string jpegScanBomb(int side, int repeats);

// A side x side grey JPEG, arithmetic coded (sequential), of a flat picture:
// arithmetic coding spends next to nothing on a flat block, so 211 bytes
// declare 16384 x 16384.
std::string arithmeticJpeg(int side);

// A side x side JPEG with Huffman coding whose picture is the real content
// of a 16 x 16 one: the sides are patched in, the data is the small one's.
std::string huffmanJpegDeclaring(int side);

// A side x side 16-colour BMP, run-length coded, whose only code ends the
// bitmap: 120 bytes for 16384 x 16384.
std::string rle4Bmp(int side);

// A side x side 1-bit grey PNG of zeros, deflated as far as zlib goes:
// 32 KB for 16384 x 16384.
std::string bilevelPng(int side);

// A width x height RGBA PNG of one colour (opaque red) but for its last
// pixel, for measuring what a large load costs. interlaced: Adam7.
std::string flatRgbaPng(int width, int height, bool interlaced,
                        unsigned lastPixel = 0xFFFF0000u);

// A side x side flat RGBA PNG carrying `texts` compressed text chunks
// (zTXt and iTXt in turn), each inflating to `inflated` bytes; by default
// almost 8 MB, the most libpng takes in one chunk, in 7.7 KB: 999 of them
// make 7.7 MB.
std::string pngWithTexts(int side, int texts, std::size_t inflated = 7900000);

// The JPEG with a segment of `bytes` (marker 0xFE a comment, 0xE0 to 0xEF
// an application's) after its start: bytes that are not image data.
std::string withSegment(const std::string& jpeg, unsigned marker, std::size_t bytes);

// A side x side colour JPEG (4:4:4) of a smooth picture, as libjpeg writes
// it: one interleaved scan, progressive, or a sequential scan per component.
enum class JpegScans { Interleaved, Progressive, PerComponent };
std::string photoJpeg(int side, JpegScans scans);

// A width x height 32-bit TGA, uncompressed, of one colour: a decoded image
// of exactly width * height * 4 bytes with no decoder state to speak of.
std::string flatTga(int width, int height);

}  // namespace hostile

#endif
