// TgaWriterTest.cpp - the background generator's TGA output: the header,
// packets that decode back to the pixels and never cross a row, and the
// limits of a packet's length.
#include "NightSky.h"
#include "TgaWriter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Checks the encoder by reading its output back with an independent, strict decoder and comparing
// size, pixels and packet count with what went in. decode stops at the first malformed spot and
// reports it in error, so the tests assert that error is empty before they trust the other fields.
// The row cases use tiny pictures with packet counts worked out by hand, while the last test sends
// a full painted background through the same path.
struct Decoded {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    int packets = 0;
    std::string error;  // empty when the file is well formed
};

// Reads a 24-bit RLE TGA strictly: every row must end on a packet boundary.
Decoded decode(const std::vector<std::uint8_t>& f) {
    Decoded d;
    // The comma operator sets the error and then returns d, so a failed decode still carries the
    // fields read so far.
    if (f.size() < 18) return d.error = "short header", d;
    if (f[0] != 0 || f[1] != 0 || f[2] != 10) return d.error = "not RLE true colour", d;
    if (f[16] != 24 || f[17] != 0x20) return d.error = "not 24 bit top-left", d;
    // Sizes are stored low byte first: 0x2C, 0x01 gives 44 + 256 = 300.
    d.width = f[12] | (f[13] << 8);
    d.height = f[14] | (f[15] << 8);
    std::size_t at = 18;
    // The file stores blue, green, red, so the bytes are swapped back. It does no bounds check;
    // the loop must make sure the bytes exist before calling it.
    auto pixelAt = [&](std::size_t i) { return Rgb{f[i + 2], f[i + 1], f[i]}; };
    for (int y = 0; y < d.height; ++y) {
        int x = 0;
        while (x < d.width) {
            if (at >= f.size()) return d.error = "truncated", d;
            const int header = f[at++];
            // The low seven bits hold the count less one, so 0 means 1 pixel and 127 means 128.
            // The top bit marks a run.
            const int count = (header & 0x7F) + 1;
            // Checked before any pixel is added, so x lands exactly on the width and the next row
            // starts with a new packet.
            if (x + count > d.width) return d.error = "packet crosses row " + std::to_string(y), d;
            const bool run = header & 0x80;
            // A run stores a single pixel however long it is; a raw packet stores each one. A run
            // of 128 takes 3 bytes, a raw packet of 128 takes 384.
            const std::size_t bytes = run ? 3u : 3u * static_cast<std::size_t>(count);
            if (at + bytes > f.size()) return d.error = "truncated", d;
            for (int k = 0; k < count; ++k) d.pixels.push_back(pixelAt(run ? at : at + 3u * k));
            at += bytes;
            x += count;
            ++d.packets;
        }
    }
    if (at != f.size()) d.error = "trailing bytes";
    return d;
}

// Only red varies, so equal letters make equal pixels and a string such as "aabcdd" shows its runs
// directly.
std::vector<Rgb> pattern(const std::string& row) {  // one letter a pixel
    std::vector<Rgb> out;
    for (char c : row) out.push_back(Rgb{static_cast<std::uint8_t>(c), 0, 0});
    return out;
}

struct RowCase {
    const char* name;
    std::vector<Rgb> pixels;
    int width;
    int packets;
};

class TgaRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(TgaRowTest, RoundTripsInTheFewestPackets) {
    const RowCase& c = GetParam();
    const int height = static_cast<int>(c.pixels.size()) / c.width;
    const Decoded d = decode(encodeTgaRle(c.width, height, c.pixels));
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, height);
    EXPECT_EQ(d.pixels, c.pixels);
    EXPECT_EQ(d.packets, c.packets);
}

// The last number is the fewest packets possible: "aabcdd" needs aa, bc, dd, and 300 equal pixels
// need 128 + 128 + 44. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, TgaRowTest,
    ::testing::Values(RowCase{"single_pixel", pattern("a"), 1, 1},
                      RowCase{"one_run", pattern("aaaa"), 4, 1},
                      RowCase{"raw_then_run", pattern("abcdd"), 5, 2},
                      RowCase{"run_raw_run", pattern("aabcdd"), 6, 3},
                      // Equal rows still end their packets at each row's end.
                      RowCase{"rows_do_not_merge", pattern("aaaaaaaa"), 4, 2},
                      RowCase{"run_split_at_128", pattern(std::string(300, 'a')), 300, 3},
                      RowCase{"raw_split_at_128", [] {
                                  // Neighbouring pixels always differ, so no run can form and 200
                                  // pixels split into raw packets of 128 and 72.
                                  std::vector<Rgb> v;
                                  for (int i = 0; i < 200; ++i)
                                      v.push_back(Rgb{static_cast<std::uint8_t>(i), 1, 2});
                                  return v;
                              }(),
                              200, 2}),
    [](const ::testing::TestParamInfo<RowCase>& param) { return std::string(param.param.name); });

TEST(TgaWriter, HeaderSaysSizeAndTopLeftOrigin) {
    const std::vector<std::uint8_t> f = encodeTgaRle(300, 2, std::vector<Rgb>(600, Rgb{1, 2, 3}));
    const std::vector<std::uint8_t> header(f.begin(), f.begin() + 18);
    EXPECT_EQ(header, (std::vector<std::uint8_t>{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x01, 2,
                                                 0, 24, 0x20}));
    EXPECT_EQ(f[18], 0x80 | 127);  // a run of 128 ...
    EXPECT_EQ((std::vector<std::uint8_t>(f.begin() + 19, f.begin() + 22)),
              (std::vector<std::uint8_t>{3, 2, 1}));  // ... of blue, green, red
}

TEST(TgaWriter, RejectsSizesItCannotWrite) {
    EXPECT_THROW(encodeTgaRle(0, 1, {}), std::invalid_argument);
    // The pixel count fits the size here, leaving the width as the reason to refuse: 65536 is one
    // more than the header's 16 bits can hold.
    EXPECT_THROW(encodeTgaRle(65536, 1, std::vector<Rgb>(65536)), std::invalid_argument);
    EXPECT_THROW(encodeTgaRle(2, 2, std::vector<Rgb>(3)), std::invalid_argument);
}

TEST(NightSky, BackgroundDecodesExactlyAndCompresses) {
    const std::vector<Rgb> picture = paintNightSky(800, 600);
    ASSERT_EQ(picture.size(), 800u * 600u);
    const std::vector<std::uint8_t> file = encodeTgaRle(800, 600, picture);
    const Decoded d = decode(file);
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.pixels, picture);
    // 480000 pixels * 3 / 4 is 360000 bytes, a quarter of the 1440000 that the raw pixels would
    // take.
    EXPECT_LT(file.size(), picture.size() * 3 / 4);
    EXPECT_EQ(paintNightSky(800, 600), picture) << "the same size paints the same picture";
}

}  // namespace
