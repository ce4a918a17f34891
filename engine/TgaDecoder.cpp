// TgaDecoder.cpp - TGA pixels to ARGB, one file row at a time.
#include "TgaDecoder.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace olt {

namespace {

unsigned le16(const unsigned char* p) { return p[0] | unsigned{p[1]} << 8; }

// SDL scales five bits to eight as v * 255 / 31, rounded down.
unsigned expand5(unsigned v) { return v * 255 / 31; }

// Where a file row starts: run-length packets may run on from the row before.
struct RowStart {
    std::size_t at = 0;       // next byte to read
    unsigned literal = 0;     // pixels still to come from a literal packet
    unsigned repeat = 0;      // times the run's pixel still comes
    std::uint32_t pixel = 0;  // the run's pixel, converted
};

class Reader {
public:
    Reader(const unsigned char* bytes, int width, unsigned pixelBytes, bool rle,
           const std::uint32_t* palette, int bits)
        : b_(bytes), width_(width), pixelBytes_(pixelBytes), rle_(rle), palette_(palette),
          bits_(bits) {}

    // Decodes the file row that starts at `start` into out; returns where
    // the next one starts. ImageHeader has found every packet inside the file.
    RowStart row(RowStart s, std::uint32_t* out) const {
        if (!rle_) {
            for (int x = 0; x < width_; ++x, s.at += pixelBytes_) out[x] = convert(b_ + s.at);
            return s;
        }
        for (int x = 0; x < width_;) {
            if (s.literal > 0) {
                out[x++] = convert(b_ + s.at);
                s.at += pixelBytes_;
                --s.literal;
            } else if (s.repeat > 0) {
                out[x++] = s.pixel;
                --s.repeat;
            } else {
                const unsigned c = b_[s.at++];
                if ((c & 0x80u) != 0) {
                    s.pixel = convert(b_ + s.at);
                    s.at += pixelBytes_;
                    s.repeat = (c & 0x7Fu) + 1;
                } else {
                    s.literal = c + 1;
                }
            }
        }
        return s;
    }

private:
    std::uint32_t convert(const unsigned char* p) const {
        switch (bits_) {
        case 8: return palette_[p[0]];
        case 15:
        case 16: {
            const unsigned c = le16(p);
            return 0xFF000000u | expand5((c >> 10) & 31) << 16 | expand5((c >> 5) & 31) << 8 |
                   expand5(c & 31);
        }
        case 24: return 0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
        default:
            return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                   std::uint32_t{p[1]} << 8 | p[0];
        }
    }

    const unsigned char* b_;
    int width_;
    unsigned pixelBytes_;
    bool rle_;
    const std::uint32_t* palette_;
    int bits_;
};

}  // namespace

bool TgaDecoder::decode(const void* data, std::size_t size, const DecodeLimits& limits,
                        ImageSink& sink, std::string& why) {
    const auto* b = static_cast<const unsigned char*>(data);
    const unsigned type = b[2];
    const int bits = b[16];
    const unsigned flags = b[17];
    const bool rle = type >= 9;
    const bool indexed = type == 1 || type == 9;
    const bool grey = type == 3 || type == 11;
    const unsigned colours = le16(b + 5);
    const unsigned mapBits = b[7];
    if ((indexed && (b[1] == 0 || bits != 8 || colours > 256)) || (grey && bits != 8) ||
        (!indexed && !grey && bits == 8)) {
        why = "the TGA file has a pixel layout the engine does not read";
        return false;
    }
    if ((flags & 0xC0u) != 0 || (flags & 0x10u) != 0) {
        why = "the TGA file is interleaved or stored right to left, which the engine does not read";
        return false;
    }
    const int width = static_cast<int>(le16(b + 12));
    const int height = static_cast<int>(le16(b + 14));
    const unsigned pixelBytes = (static_cast<unsigned>(bits) + 7) / 8;
    std::size_t at = 18 + std::size_t{b[0]};

    // Colour-mapped and grey pixels go through a palette, as SDL keeps them.
    // Entries the map does not give are SDL's default, opaque white.
    std::vector<std::uint32_t> palette(256, 0xFFFFFFFFu);
    if (grey) {
        for (unsigned i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i * 0x010101u;
    }
    if (b[1] != 0) {
        const unsigned entryBytes = (mapBits + 7) / 8;
        const std::size_t mapBytes = std::size_t{colours} * entryBytes;
        if (indexed && !grey) {
            if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) {
                why = "the TGA file has a colour map of " + std::to_string(mapBits) +
                      " bits an entry, which the engine does not read";
                return false;
            }
            int key = -1;
            for (unsigned i = 0; i < colours; ++i) {
                const unsigned char* e = b + at + std::size_t{i} * entryBytes;
                if (mapBits <= 16) {
                    // SDL shifts the five bits up and leaves the low ones clear.
                    const unsigned c = le16(e);
                    palette[i] = 0xFF000000u | ((c >> 7) & 0xF8u) << 16 | ((c >> 2) & 0xF8u) << 8 |
                                 ((c << 3) & 0xF8u);
                } else {
                    palette[i] = 0xFF000000u | std::uint32_t{e[2]} << 16 |
                                 std::uint32_t{e[1]} << 8 | e[0];
                    if (mapBits == 32 && e[3] < 128) key = static_cast<int>(i);
                }
            }
            // SDL's colour key: that entry turns clear.
            if (key >= 0) palette[static_cast<unsigned>(key)] &= 0x00FFFFFFu;
        }
        at += mapBytes;
    }
    if (at > size || !sink.start(width, height, why)) {
        if (why.empty()) why = "the TGA file is cut short";
        return false;
    }

    const Reader reader(b, width, pixelBytes, rle, palette.data(), bits);
    const bool topFirst = (flags & 0x20u) != 0;
    // Bottom-first files are read backwards: each file row's start first
    // (packets may cross rows), then the rows from the last.
    std::vector<RowStart> starts;
    std::vector<std::uint32_t> scratch;
    if (!topFirst) {
        starts.resize(static_cast<std::size_t>(height));
        RowStart s{at, 0, 0, 0};
        if (rle) scratch.resize(static_cast<std::size_t>(width));
        for (int r = 0; r < height; ++r) {
            starts[static_cast<std::size_t>(r)] = s;
            if (rle) {
                s = reader.row(s, scratch.data());
            } else {
                s.at += static_cast<std::size_t>(width) * pixelBytes;
            }
        }
    }
    const int band = bandRows(width);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(band));
    RowStart next{at, 0, 0, 0};
    for (int y = 0; y < height; y += band) {
        if (limits.stop != nullptr && limits.stop()) {
            why = "the load was interrupted";
            return false;
        }
        const int count = band < height - y ? band : height - y;
        for (int i = 0; i < count; ++i) {
            std::uint32_t* out = pixels.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(width);
            if (topFirst) {
                next = reader.row(next, out);
            } else {
                reader.row(starts[static_cast<std::size_t>(height - 1 - (y + i))], out);
            }
        }
        sink.rows(y, count, pixels.data());
    }
    return true;
}

}  // namespace olt
