// HostileImages.cpp - the files, written with libjpeg and zlib.
#include "HostileImages.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

namespace hostile {

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string le16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

std::string le32(std::uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}

std::string pngChunk(const char* type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc);
}

namespace {

// libjpeg's compression into memory of a side x side picture: `configure`
// sets it up after the defaults, `fill` writes row y.
std::string compressJpeg(int side, int components, J_COLOR_SPACE space,
                         const std::function<void(jpeg_compress_struct&)>& configure,
                         const std::function<void(unsigned y, std::vector<JSAMPLE>& row)>& fill) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(side);
    cinfo.image_height = static_cast<JDIMENSION>(side);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    configure(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(side) * static_cast<std::size_t>(components));
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.next_scanline < cinfo.image_height) {
        fill(cinfo.next_scanline, row);
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

// A 16 x 16 grey picture of one value.
std::string smallJpeg(bool arithmetic, bool progressive) {
    return compressJpeg(
        16, 1, JCS_GRAYSCALE,
        [&](jpeg_compress_struct& cinfo) {
            cinfo.arith_code = arithmetic ? TRUE : FALSE;
            if (progressive) jpeg_simple_progression(&cinfo);
        },
        [](unsigned, std::vector<JSAMPLE>& row) { std::fill(row.begin(), row.end(), JSAMPLE{0x60}); });
}

// Writes side into the frame header of a JPEG made by smallJpeg.
std::string withSides(std::string jpeg, int side) {
    for (std::size_t at = 2; at + 9 < jpeg.size();) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        const std::size_t length = static_cast<unsigned char>(jpeg[at + 2]) * 256u +
                                   static_cast<unsigned char>(jpeg[at + 3]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            jpeg[at + 5] = static_cast<char>(side >> 8);
            jpeg[at + 6] = static_cast<char>(side & 0xFF);
            jpeg[at + 7] = static_cast<char>(side >> 8);
            jpeg[at + 8] = static_cast<char>(side & 0xFF);
            return jpeg;
        }
        at += 2 + length;
    }
    throw std::logic_error("no frame header in the JPEG libjpeg wrote");
}

// Compresses everything `row(y, bytes)` gives, row by row, as a zlib stream.
template <typename Row>
std::string deflated(std::size_t rows, std::size_t rowBytes, Row row) {
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<unsigned char> in(rowBytes), out(1 << 16);
    std::string result;
    for (std::size_t y = 0; y <= rows; ++y) {
        const bool last = y == rows;
        if (!last) row(y, in.data());
        z.next_in = in.data();
        z.avail_in = last ? 0 : static_cast<uInt>(rowBytes);
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            result.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return result;
}

std::string png(int width, int height, int depth, int colourType, bool interlaced,
                const std::string& data) {
    const std::string header = be32(static_cast<std::uint32_t>(width)) +
                               be32(static_cast<std::uint32_t>(height)) +
                               static_cast<char>(depth) + static_cast<char>(colourType) +
                               std::string(1, '\0') + std::string(1, '\0') +
                               static_cast<char>(interlaced ? 1 : 0);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", data) + pngChunk("IEND", "");
}

}  // namespace

std::string jpegScanBomb(int side, int repeats) {
    const std::string jpeg = withSides(smallJpeg(true, true), side);
    const std::size_t lastScan = jpeg.rfind("\xFF\xDA");
    const std::size_t end = jpeg.size() - 2;  // the end marker
    const std::string scan = jpeg.substr(lastScan, end - lastScan);
    std::string bomb = jpeg.substr(0, end);
    for (int i = 0; i < repeats; ++i) bomb += scan;
    return bomb + "\xFF\xD9";
}

std::string arithmeticJpeg(int side) {
    return withSides(smallJpeg(true, false), side);
}

std::string huffmanJpegDeclaring(int side) {
    return withSides(smallJpeg(false, false), side);
}

std::string rle4Bmp(int side) {
    const std::uint32_t offset = 14 + 40 + 16 * 4;
    std::string palette;
    for (unsigned i = 0; i < 16; ++i) palette += le32(i * 0x111111u);
    const std::string info = le32(40) + le32(static_cast<std::uint32_t>(side)) +
                             le32(static_cast<std::uint32_t>(side)) + le16(1) + le16(4) +
                             le32(2) /* BI_RLE4 */ + le32(2) + le32(2835) + le32(2835) + le32(16) +
                             le32(0);
    const std::string pixels("\0\x01", 2);  // end of bitmap
    return "BM" + le32(offset + 2) + le32(0) + le32(offset) + info + palette + pixels;
}

std::string bilevelPng(int side) {
    const auto rowBytes = static_cast<std::size_t>(1 + (side + 7) / 8);
    const std::string data = deflated(static_cast<std::size_t>(side), rowBytes,
                                      [&](std::size_t, unsigned char* row) { std::memset(row, 0, rowBytes); });
    return png(side, side, 1, 0, false, data);
}

std::string flatRgbaPng(int width, int height, bool interlaced, unsigned lastPixel) {
    // Adam7's passes: where each starts and how far apart its pixels lie.
    struct Pass {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes =
        interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                   : std::vector<Pass>{{0, 0, 1, 1}};
    z_stream z{};
    deflateInit(&z, 1);
    std::vector<unsigned char> out(1 << 16), row;
    std::string data;
    const auto put = [&](const unsigned char* bytes, std::size_t count, int flush) {
        z.next_in = const_cast<unsigned char*>(bytes);
        z.avail_in = static_cast<uInt>(count);
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            data.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    for (const Pass& p : passes) {
        // One row of red serves every row of the pass but the image's last.
        row.assign(1, 0);  // no filter
        for (int x = p.x0; x < width; x += p.dx) {
            const unsigned char red[4] = {0xFF, 0, 0, 0xFF};
            row.insert(row.end(), red, red + 4);
        }
        if (row.size() == 1) continue;
        for (int y = p.y0; y < height; y += p.dy) {
            const bool last = y == height - 1 && (width - 1 - p.x0) % p.dx == 0;
            if (last) {
                unsigned char* px = &row[row.size() - 4];
                px[0] = static_cast<unsigned char>(lastPixel >> 16);
                px[1] = static_cast<unsigned char>(lastPixel >> 8);
                px[2] = static_cast<unsigned char>(lastPixel);
                px[3] = static_cast<unsigned char>(lastPixel >> 24);
            }
            put(row.data(), row.size(), Z_NO_FLUSH);
        }
    }
    put(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return png(width, height, 8, 6, interlaced, data);
}

std::string pngWithTexts(int side, int texts, std::size_t inflated) {
    const std::string plain = flatRgbaPng(side, side, false);
    const std::string text = deflated(inflated / 4096, 4096, [](std::size_t, unsigned char* row) {
        std::memset(row, 'A', 4096);
    });
    std::string chunks;
    for (int i = 0; i < texts; ++i) {
        // keyword, NUL, then zTXt: method; iTXt: flag, method, language, NUL, keyword, NUL
        chunks += i % 2 == 0 ? pngChunk("zTXt", std::string("Comment\0\0", 9) + text)
                             : pngChunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + text);
    }
    const std::size_t afterHeader = 8 + 12 + 13;
    return plain.substr(0, afterHeader) + chunks + plain.substr(afterHeader);
}

std::string withSegment(const std::string& jpeg, unsigned marker, std::size_t bytes) {
    std::string segments;
    for (std::size_t left = bytes; left > 0;) {
        const std::size_t part = left < 65533 ? left : 65533;
        segments += std::string{'\xFF', static_cast<char>(marker), static_cast<char>((part + 2) >> 8),
                                static_cast<char>((part + 2) & 0xFF)} +
                    std::string(part, 'c');
        left -= part;
    }
    return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

std::string photoJpeg(int side, JpegScans scans) {
    jpeg_scan_info perComponent[3] = {};  // read by libjpeg until it has finished
    return compressJpeg(
        side, 3, JCS_RGB,
        [&](jpeg_compress_struct& cinfo) {
            jpeg_set_quality(&cinfo, 50, TRUE);
            for (int c = 0; c < 3; ++c) {
                cinfo.comp_info[c].h_samp_factor = 1;
                cinfo.comp_info[c].v_samp_factor = 1;
            }
            if (scans == JpegScans::Progressive) jpeg_simple_progression(&cinfo);
            if (scans == JpegScans::PerComponent) {
                for (int c = 0; c < 3; ++c) {
                    perComponent[c].comps_in_scan = 1;
                    perComponent[c].component_index[0] = c;
                    perComponent[c].Se = 63;
                }
                cinfo.scan_info = perComponent;
                cinfo.num_scans = 3;
            }
        },
        [side](unsigned y, std::vector<JSAMPLE>& row) {
            for (int x = 0; x < side; ++x) {
                row[static_cast<std::size_t>(x) * 3] = static_cast<JSAMPLE>(x / 16);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<JSAMPLE>(y / 16);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<JSAMPLE>((x + y) / 32);
            }
        });
}

std::string flatTga(int width, int height) {
    std::string h(18, '\0');
    h[2] = 2;
    h[12] = static_cast<char>(width & 0xFF);
    h[13] = static_cast<char>(width >> 8);
    h[14] = static_cast<char>(height & 0xFF);
    h[15] = static_cast<char>(height >> 8);
    h[16] = 32;
    h[17] = static_cast<char>(8 | 0x20);
    std::string pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (long long i = 0; i < static_cast<long long>(width) * height; ++i) pixels.append("\0\0\xFF\xFF", 4);
    return h + pixels;
}

}  // namespace hostile
