// TgaWriter.cpp - TGA run-length encoding. A packet starts with a byte whose
// top bit tells a run (one pixel repeated) from a raw packet (pixels as they
// are) and whose low seven bits hold the pixel count less one.
#include "TgaWriter.h"

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int maxPacket = 128;

void put16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void putPixel(std::vector<std::uint8_t>& out, const Rgb& p) {
    out.push_back(p.b);  // TGA stores blue, green, red
    out.push_back(p.g);
    out.push_back(p.r);
}

// Length of the run of equal pixels at row[i], at most one packet long.
int runAt(const Rgb* row, int i, int width) {
    int n = 1;
    while (i + n < width && n < maxPacket && row[i + n] == row[i]) ++n;
    return n;
}

void encodeRow(std::vector<std::uint8_t>& out, const Rgb* row, int width) {
    int i = 0;
    while (i < width) {
        const int run = runAt(row, i, width);
        if (run >= 2) {
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            putPixel(out, row[i]);
            i += run;
            continue;
        }
        // Raw pixels up to the next run of two or more.
        int n = 1;
        while (i + n < width && n < maxPacket && runAt(row, i + n, width) < 2) ++n;
        out.push_back(static_cast<std::uint8_t>(n - 1));
        for (int k = 0; k < n; ++k) putPixel(out, row[i + k]);
        i += n;
    }
}

}  // namespace

std::vector<std::uint8_t> encodeTgaRle(int width, int height, const std::vector<Rgb>& pixels) {
    if (width < 1 || width > 0xFFFF || height < 1 || height > 0xFFFF)
        throw std::invalid_argument("TGA size out of range");
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("pixel count does not match the TGA size");

    std::vector<std::uint8_t> out;
    out.push_back(0);   // no image ID
    out.push_back(0);   // no colour map
    out.push_back(10);  // run-length encoded true colour
    for (int i = 0; i < 5; ++i) out.push_back(0);  // colour map specification
    put16(out, 0);      // x origin
    put16(out, 0);      // y origin
    put16(out, width);
    put16(out, height);
    out.push_back(24);    // bits per pixel
    out.push_back(0x20);  // top-left origin, no alpha bits
    for (int y = 0; y < height; ++y)
        encodeRow(out, pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                  width);
    return out;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot open " + path + " for writing");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) throw std::runtime_error("cannot write " + path);
}
