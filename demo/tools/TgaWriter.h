// TgaWriter.h - writes 24-bit run-length encoded TGA images (type 10, top-left
// origin), the format of the demo's background picture.
#ifndef ORLITH_DEMO_TOOLS_TGA_WRITER_H
#define ORLITH_DEMO_TOOLS_TGA_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The whole file: an 18-byte header, then each row, top row first, as RLE
// packets that never cross a row. `pixels` holds width * height values, row
// by row from the top. Throws std::invalid_argument for a size outside
// 1..65535 or a pixel count that does not match it.
std::vector<std::uint8_t> encodeTgaRle(int width, int height, const std::vector<Rgb>& pixels);

// Writes the bytes to a file; throws std::runtime_error when it cannot.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

#endif
