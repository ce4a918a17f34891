// TileSplitTest.cpp - the tile split against the batch drawn bilinearly as
// it came, both on the CPU (SamplingModel): which batches split, and that
// every pixel drawn nearest has a footprint of one value and the pixel the
// batch gives it.
#include "SamplingModel.h"
#include "TileSplit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace olt {
namespace {

using model::Texels;

constexpr std::uint32_t kRing = 0xFF402010u, kDark = 0xFFAD957Au, kLight = 0xFFB7A084u;
constexpr int kAtlas = 64;
// Where the tile lies in its atlas, as HUDDemo's background does.
constexpr int kTileX = 4, kTileY = 4, kTile = 55;

// A 55-texel tile of two colours split at its middle both ways, inside a
// ring of another colour.
Texels gridTile() {
    Texels t(kAtlas, kAtlas, kRing);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) t.at(kTileX + x, kTileY + y) = (x < 28) == (y < 28) ? kDark : kLight;
    return t;
}

// The tile repeated at `size` pixels from (x, y) over w x h pixels, the last
// column and row cut short with their texture coordinates, as CEGUI tiles.
std::vector<GpuVertex> tiled(float x, float y, float w, float h, float size, bool mirrored = false,
                             std::uint32_t colour = 0xFFFFFFFFu) {
    std::vector<GpuVertex> out;
    const float a = static_cast<float>(kAtlas);
    for (float ty = 0; ty < h; ty += size) {
        for (float tx = 0; tx < w; tx += size) {
            const float cw = std::min(size, w - tx), ch = std::min(size, h - ty);
            float u0 = kTileX / a, u1 = (kTileX + kTile * cw / size) / a;
            const float v0 = kTileY / a, v1 = (kTileY + kTile * ch / size) / a;
            if (mirrored) std::swap(u0, u1);
            model::appendQuad(out, x + tx, y + ty, x + tx + cw, y + ty + ch, u0, v0, u1, v1, colour);
        }
    }
    return out;
}

constexpr int kW = 200, kH = 150;

struct SplitCase {
    const char* name;
    std::function<Texels()> texels;
    std::function<std::vector<GpuVertex>()> batch;
    Affine transform;
    bool splits;
    double minNearestShare;  // of the surface's pixels, when it splits
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

Affine moved(float tx, float ty) {
    Affine t;
    t.tx = tx, t.ty = ty;
    return t;
}

class Splits : public testing::TestWithParam<SplitCase> {};

TEST_P(Splits, NearestOnlyWhereTheFootprintIsOneValue) {
    const SplitCase& c = GetParam();
    const Texels tex = c.texels();
    const std::vector<GpuVertex> batch = c.batch();
    TileSplit split;
    TileSplit::Parts parts{};
    const bool made = split.split(batch.data(), batch.size(), c.transform,
                                  TileSplit::Texture{&tex, 1, tex.width, tex.height, &tex}, parts);
    ASSERT_EQ(made, c.splits);
    if (!made) return;
    const model::Differences d =
        model::compareSplit(batch.data(), batch.size(), parts, c.transform.tx, c.transform.ty, tex, kW, kH);
    EXPECT_EQ(d.coverage, 0);
    EXPECT_EQ(d.nearestWrong, 0);
    EXPECT_EQ(d.stripWrong, 0);
    EXPECT_GE(d.nearestPixels, c.minNearestShare * kW * kH);
}

// Pixel centres that land 1/200 of a texel past a footprint's edge, beside
// the tile's middle line: 20 texels over 20 pixels, shifted by 0.005.
std::vector<GpuVertex> nearTheEdge() {
    std::vector<GpuVertex> out;
    const float a = static_cast<float>(kAtlas);
    for (int k = 0; k < 4; ++k) {
        const float x = 40.0f * static_cast<float>(k);
        const float u0 = (kTileX + 18.005f) / a, u1 = (kTileX + 38.005f) / a;
        model::appendQuad(out, x, 0, x + 20, 150, u0, kTileY / a, u1, (kTileY + 20) / a);
    }
    return out;
}

Texels checkerboard() {
    Texels t(kAtlas, kAtlas, kDark);
    for (int y = 0; y < kAtlas; ++y)
        for (int x = 0; x < kAtlas; ++x)
            if ((x + y) % 2 != 0) t.at(x, y) = kLight;
    return t;
}

Texels withADot() {
    Texels t = gridTile();
    t.at(kTileX + 12, kTileY + 40) = kRing;
    return t;
}

std::vector<GpuVertex> overlapping() {
    std::vector<GpuVertex> out = tiled(0, 0, 200, 150, 45.8333f);
    std::vector<GpuVertex> more = tiled(30, 20, 40, 40, 45.8333f);
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

// Neighbours whose shared edge is a hair apart, overlapping by less than
// could ever cover a pixel centre: still tiles.
std::vector<GpuVertex> touchingByAHair() {
    std::vector<GpuVertex> out;
    const float a = static_cast<float>(kAtlas);
    for (int k = 0; k < 4; ++k) {
        const float x0 = 50.0f * static_cast<float>(k) - (k > 0 ? 1e-4f : 0.0f), x1 = 50.0f * static_cast<float>(k + 1);
        model::appendQuad(out, x0, 0, x1, 150, kTileX / a, kTileY / a, (kTileX + kTile) / a, (kTileY + kTile) / a);
    }
    return out;
}

// Each tile reaches 0.7 px into the next: a column of pixel centres is
// covered twice.
std::vector<GpuVertex> overlappingByLessThanAPixel() {
    std::vector<GpuVertex> out;
    const float a = static_cast<float>(kAtlas);
    for (int k = 0; k < 4; ++k) {
        const float x0 = 50.0f * static_cast<float>(k) - (k > 0 ? 0.7f : 0.0f), x1 = 50.0f * static_cast<float>(k + 1);
        model::appendQuad(out, x0, 0, x1, 150, kTileX / a, kTileY / a, (kTileX + kTile) / a, (kTileY + kTile) / a);
    }
    return out;
}

std::vector<GpuVertex> gradient() {
    std::vector<GpuVertex> out = tiled(0, 0, 200, 150, 45.8333f);
    out[1].colour = 0xFF808080u;
    return out;
}

Affine turned() {
    Affine t;
    t.m00 = 0.0f, t.m01 = -1.0f, t.m10 = 1.0f, t.m11 = 0.0f, t.tx = 150.0f;
    return t;
}

const SplitCase kSplitCases[] = {
    {"HudTilesScaledDown", gridTile, [] { return tiled(0, 0, 200, 150, 45.8333f); }, Affine{}, true, 0.8},
    {"ScaledUp", gridTile, [] { return tiled(0, 0, 200, 150, 77.1f); }, Affine{}, true, 0.8},
    {"Mirrored", gridTile, [] { return tiled(0, 0, 200, 150, 45.8333f, true); }, Affine{}, true, 0.8},
    {"MovedByAFractionOfAPixel", gridTile, [] { return tiled(0, 0, 199, 149, 45.8333f); }, moved(0.37f, 0.61f), true, 0.8},
    {"Tinted", gridTile, [] { return tiled(0, 0, 200, 150, 45.8333f, false, 0xFF80C0FFu); }, Affine{}, true, 0.8},
    {"OneTexelTileByTileAlmostOnPixels", gridTile, nearTheEdge, Affine{}, true, 0.3},
    {"ALoneDotMakesItsRowAndColumnBilinear", withADot, [] { return tiled(0, 0, 200, 150, 45.8333f); }, Affine{}, true, 0.7},
    {"TouchingByAHair", gridTile, touchingByAHair, Affine{}, true, 0.8},
    {"OverlappingTilesDoNotSplit", gridTile, overlapping, Affine{}, false, 0},
    {"OverlappingByLessThanAPixelDoesNotSplit", gridTile, overlappingByLessThanAPixel, Affine{}, false, 0},
    {"AGradientDoesNotSplit", gridTile, gradient, Affine{}, false, 0},
    {"ATurnedTransformDoesNotSplit", gridTile, [] { return tiled(0, 0, 150, 150, 45.8333f); }, turned(), false, 0},
    {"NoFlatFootprintsDoNotSplit", checkerboard, [] { return tiled(0, 0, 200, 150, 45.8333f); }, Affine{}, false, 0},
    // Far out, where pixels could not be counted as ints: drawn as they came.
    {"FarAwayDoesNotSplit", gridTile, [] { return tiled(0, 0, 8192, 150, 2048); }, moved(3.0e9f, 0), false, 0},
    {"TooSmallToPay", gridTile, [] { return tiled(0, 0, 40, 40, 45.8333f); }, Affine{}, false, 0},
};

INSTANTIATE_TEST_SUITE_P(TileSplit, Splits, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

// ---- what is remembered from one call to the next

TileSplit::Texture keyOf(const Texels& tex, std::uint64_t version) {
    return TileSplit::Texture{&tex, version, tex.width, tex.height, &tex};
}

TEST(TileSplitMemory, ARepeatedBatchIsRemembered) {
    const Texels tex = gridTile();
    const std::vector<GpuVertex> batch = tiled(0, 0, 200, 150, 45.8333f);
    TileSplit split;
    TileSplit::Parts first{}, second{};
    bool computed = false;
    ASSERT_TRUE(split.split(batch.data(), batch.size(), Affine{}, keyOf(tex, 1), first, &computed));
    EXPECT_TRUE(computed);
    ASSERT_TRUE(split.split(batch.data(), batch.size(), Affine{}, keyOf(tex, 1), second, &computed));
    EXPECT_FALSE(computed);
    EXPECT_EQ(first.nearest, second.nearest);
    // Moved, or one vertex changed: worked out again.
    ASSERT_TRUE(split.split(batch.data(), batch.size(), moved(1, 0), keyOf(tex, 1), second, &computed));
    EXPECT_TRUE(computed);
    std::vector<GpuVertex> changed = batch;
    changed[0].u += 1.0f / 1024.0f;
    changed[5].u = changed[0].u;
    split.split(changed.data(), changed.size(), Affine{}, keyOf(tex, 1), second, &computed);
    EXPECT_TRUE(computed);
}

// A lock writes a line across the flat middle of the tile: the texture's
// new version makes the split see it.
TEST(TileSplitMemory, ATexelChangedByALockIsSeen) {
    Texels tex = gridTile();
    const std::vector<GpuVertex> batch = tiled(0, 0, 200, 150, 45.8333f);
    TileSplit split;
    TileSplit::Parts parts{};
    ASSERT_TRUE(split.split(batch.data(), batch.size(), Affine{}, keyOf(tex, 1), parts));
    for (int y = 0; y < kTile; ++y) tex.at(kTileX + 10, kTileY + y) = kRing;
    bool computed = false;
    ASSERT_TRUE(split.split(batch.data(), batch.size(), Affine{}, keyOf(tex, 2), parts, &computed));
    EXPECT_TRUE(computed);
    const model::Differences d = model::compareSplit(batch.data(), batch.size(), parts, 0, 0, tex, kW, kH);
    EXPECT_EQ(d.nearestWrong, 0);
    EXPECT_EQ(d.stripWrong, 0);
    EXPECT_EQ(d.coverage, 0);
}

// More batches than slots, in turn: each is right, the oldest goes first.
TEST(TileSplitMemory, MoreBatchesThanSlots) {
    const Texels tex = gridTile();
    std::vector<std::vector<GpuVertex>> batches;
    for (std::size_t k = 0; k <= TileSplit::kSlots; ++k)
        batches.push_back(tiled(static_cast<float>(k), 0, 190, 150, 45.8333f));
    TileSplit split;
    for (int round = 0; round < 2; ++round) {
        for (const std::vector<GpuVertex>& b : batches) {
            TileSplit::Parts parts{};
            bool computed = false;
            ASSERT_TRUE(split.split(b.data(), b.size(), Affine{}, keyOf(tex, 1), parts, &computed));
            EXPECT_TRUE(computed);  // the slot it had was taken by the batch after the last
            const model::Differences d = model::compareSplit(b.data(), b.size(), parts, 0, 0, tex, kW, kH);
            EXPECT_EQ(d.nearestWrong + d.stripWrong + d.coverage, 0);
        }
    }
    // The last kSlots are remembered.
    TileSplit::Parts parts{};
    bool computed = true;
    split.split(batches.back().data(), batches.back().size(), Affine{}, keyOf(tex, 1), parts, &computed);
    EXPECT_FALSE(computed);
    split.forget(&tex);
    split.split(batches.back().data(), batches.back().size(), Affine{}, keyOf(tex, 1), parts, &computed);
    EXPECT_TRUE(computed);
}

}  // namespace
}  // namespace olt
