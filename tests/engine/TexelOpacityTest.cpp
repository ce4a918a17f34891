// TexelOpacityTest.cpp - which rectangles of a texture's texels are opaque,
// and that a remembered answer never outlives the texels it was about.
#include "TexelOpacity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace olt;

namespace {

constexpr std::uint32_t kOpaque = 0xFF102030u, kClear = 0x00000000u, kAlmost = 0xFE102030u;
// Wider than one word of bits, so rectangles cross word edges.
constexpr int kWidth = 130, kHeight = 4;

struct Rect {
    const char* name;
    int x0, y0, x1, y1;
    bool opaque;
};

TEST(TexelOpacity, ARectangleIsOpaqueOnlyWhenEveryTexelInItIs) {
    // Opaque but for one texel of alpha 254 at (64, 2) and a clear column 129.
    std::vector<std::uint32_t> pixels(kWidth * kHeight, kOpaque);
    pixels[2 * kWidth + 64] = kAlmost;
    for (int y = 0; y < kHeight; ++y) pixels[static_cast<std::size_t>(y * kWidth + 129)] = kClear;
    TexelOpacity o;
    o.reset(kWidth, kHeight);
    o.note(pixels.data(), 0, 0, kWidth, kHeight, kWidth);
    const Rect rects[] = {
        {"left of the almost opaque texel", 0, 0, 63, 3, true},
        {"its column, other rows", 60, 0, 70, 1, true},
        {"holding it, across a word edge", 63, 2, 65, 2, false},
        {"the texel alone", 64, 2, 64, 2, false},
        {"right of it up to the clear column", 65, 0, 128, 3, true},
        {"reaching the clear column", 65, 0, 129, 3, false},
        {"leaving the texture", 0, 0, 130, 0, false},
        {"above the texture", 0, -1, 3, 0, false},
        {"empty", 5, 0, 4, 0, false},
    };
    for (const Rect& r : rects) {
        // Asked twice: the remembered answer is the scanned one.
        EXPECT_EQ(o.opaque(r.x0, r.y0, r.x1, r.y1, 1), r.opaque) << r.name;
        EXPECT_EQ(o.opaque(r.x0, r.y0, r.x1, r.y1, 1), r.opaque) << r.name << ", asked again";
    }
}

TEST(TexelOpacity, TexelsNeverNotedAreNotOpaque) {
    TexelOpacity o;
    o.reset(kWidth, kHeight);
    const std::vector<std::uint32_t> band(kWidth, kOpaque);
    o.note(band.data(), 0, 1, kWidth, 1, kWidth);
    EXPECT_TRUE(o.opaque(0, 1, kWidth - 1, 1, 1));
    EXPECT_FALSE(o.opaque(0, 0, kWidth - 1, 1, 1));
    // A texture that is never noted, or sized anew, knows nothing.
    o.reset(kWidth, kHeight);
    EXPECT_FALSE(o.opaque(0, 1, kWidth - 1, 1, 1));
}

// A lock that writes one transparent texel into a rectangle that was opaque:
// the next answer about it is false, at the texture's next content version
// and even if the version were not to change.
TEST(TexelOpacity, ATexelMadeTransparentEndsTheRememberedAnswer) {
    std::vector<std::uint32_t> pixels(kWidth * kHeight, kOpaque);
    TexelOpacity o;
    o.reset(kWidth, kHeight);
    o.note(pixels.data(), 0, 0, kWidth, kHeight, kWidth);
    ASSERT_TRUE(o.opaque(10, 0, 20, 3, 7));
    // The locked rectangle 12..13 x 1..2, rows the texture's width apart.
    pixels[2 * kWidth + 13] = kClear;
    o.note(pixels.data() + kWidth + 12, 12, 1, 2, 2, kWidth);
    EXPECT_FALSE(o.opaque(10, 0, 20, 3, 8));
    EXPECT_FALSE(o.opaque(10, 0, 20, 3, 7));
    EXPECT_TRUE(o.opaque(10, 0, 12, 3, 8));
    // Made opaque again.
    pixels[2 * kWidth + 13] = kOpaque;
    o.note(pixels.data() + 2 * kWidth + 13, 13, 2, 1, 1, kWidth);
    EXPECT_TRUE(o.opaque(10, 0, 20, 3, 9));
}

// More rectangles than are remembered, asked in turn: each answer stays right.
TEST(TexelOpacity, ManyRectanglesInTurnKeepTheirAnswers) {
    std::vector<std::uint32_t> pixels(kWidth * kHeight, kOpaque);
    for (int x = 0; x < kWidth; x += 2) pixels[static_cast<std::size_t>(x)] = kClear;
    TexelOpacity o;
    o.reset(kWidth, kHeight);
    o.note(pixels.data(), 0, 0, kWidth, kHeight, kWidth);
    for (int pass = 0; pass < 3; ++pass) {
        for (int x = 0; x < static_cast<int>(2 * TexelOpacity::kRemembered) && x < kWidth; ++x) {
            EXPECT_EQ(o.opaque(x, 0, x, 3, 1), x % 2 == 1) << "column " << x << ", pass " << pass;
        }
    }
}

}  // namespace
