// DrawingTest.cpp - pixels drawn into render targets: placement, texture
// modulation, clipping, transforms, blend modes, filtering and the batch
// queue's handling of state changes.
#include "EngineFixture.h"
#include "StreamBuffer.h"

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <vector>

using namespace olt;
using namespace enginetest;

namespace {

class Drawing : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(startEngine());
        target_ = Texture_CreateRenderTarget(16, 16, false, false);
        ASSERT_NE(target_, nullptr);
    }

    // One scene on the target, cleared first; returns what it holds after.
    Pixels drawOn(std::uint32_t clearColour, const std::function<void()>& body) {
        EXPECT_TRUE(Graph_BeginScene(target_));
        Graph_Clear(clearColour);
        body();
        Graph_EndScene();
        return readTexture(target_);
    }

    oltTexture* target_ = nullptr;
};

TEST_F(Drawing, UntexturedQuadCoversExactlyItsPixelsInWhiteTimesColour) {
    const Pixels p = drawOn(kBlack, [] { draw(quad(4, 2, 10, 6, 0xFF20C040u)); });
    // Row 0 of the read-back is y = 0: the quad sits near the top.
    EXPECT_TRUE(paintedExactly(p, 4, 2, 10, 6, 0xFF20C040u, kBlack));
}

TEST_F(Drawing, TextureIsModulatedByVertexColourAndKeepsItsTopRowAtV0) {
    oltTexture* texture = Texture_Create(2, 2);
    ASSERT_NE(texture, nullptr);
    writeTexture(texture, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    const Pixels p = drawOn(kBlack, [&] { draw(quad(0, 0, 2, 2, 0xFF808080u), texture); });
    const std::uint32_t expected[4] = {0xFF800000u, 0xFF008000u, 0xFF000080u, 0xFF808080u};
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(enginetest::channelDistance(p.at(i % 2, i / 2), expected[i]), 1)
            << "texel " << i << " drew " << hex(p.at(i % 2, i / 2));
    }
    texture->release();
}

struct ClipCase {
    const char* name;
    int x, y, width, height;   // Graph_SetClipping
    int x0, y0, x1, y1;        // what gets painted; empty when x0 == x1
};

class Clipping : public Drawing, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(Clipping, FullTargetQuadIsCutToTheRectangle) {
    const ClipCase& c = GetParam();
    const Pixels p = drawOn(kBlack, [&] {
        Graph_SetClipping(c.x, c.y, c.width, c.height);
        draw(quad(0, 0, 16, 16, kRed));
    });
    EXPECT_TRUE(paintedExactly(p, c.x0, c.y0, c.x1, c.y1, kRed, kBlack));
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, Clipping,
    ::testing::Values(ClipCase{"Inside", 2, 3, 5, 4, 2, 3, 7, 7},
                      ClipCase{"OverTheTopLeft", -2, -3, 5, 6, 0, 0, 3, 3},
                      ClipCase{"OverTheBottomRight", 12, 13, 10, 10, 12, 13, 16, 16},
                      ClipCase{"ZeroWidth", 2, 2, 0, 5, 0, 0, 0, 0},
                      ClipCase{"NegativeHeight", 2, 2, 5, -1, 0, 0, 0, 0},
                      ClipCase{"OutsideTheTarget", 20, 20, 4, 4, 0, 0, 0, 0},
                      ClipCase{"HugeValuesDoNotOverflow", 2147483600, 0, 2147483647, 4, 0, 0, 0, 0}),
    enginetest::CaseName());

TEST_F(Drawing, DisableClippingAndClearIgnoreTheLastRectangle) {
    Pixels p = drawOn(kBlack, [] {
        Graph_SetClipping(0, 0, 0, 0);
        Graph_DisableClipping();
        draw(quad(0, 0, 16, 16, kRed));
    });
    EXPECT_TRUE(paintedExactly(p, 0, 0, 16, 16, kRed, kRed));

    p = drawOn(kBlack, [] {
        Graph_SetClipping(1, 1, 2, 2);
        Graph_Clear(kGreen);
    });
    EXPECT_TRUE(paintedExactly(p, 0, 0, 16, 16, kGreen, kGreen));
}

struct TransformCase {
    const char* name;
    float pivotX, pivotY, translationX, translationY, rotation, scaleX, scaleY;
    float pointX, pointY;  // centre of a 2 x 2 marker
    int x0, y0, x1, y1;    // where the marker lands
};

class Transform : public Drawing, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(Transform, MarkerLandsWherePivotPlusTranslationPlusRotatedScaledOffsetSays) {
    const TransformCase& c = GetParam();
    const Pixels p = drawOn(kBlack, [&] {
        Graph_SetTransform(c.pivotX, c.pivotY, c.translationX, c.translationY, c.rotation, c.scaleX,
                           c.scaleY);
        draw(quad(c.pointX - 1, c.pointY - 1, c.pointX + 1, c.pointY + 1, kRed));
    });
    EXPECT_TRUE(paintedExactly(p, c.x0, c.y0, c.x1, c.y1, kRed, kBlack));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Transform,
    ::testing::Values(
        TransformCase{"Identity", 0, 0, 0, 0, 0, 1, 1, 5, 5, 4, 4, 6, 6},
        TransformCase{"Translation", 0, 0, 3, 2, 0, 1, 1, 5, 5, 7, 6, 9, 8},
        // (12, 8) is 4 right of the pivot; a quarter turn clockwise on a
        // y-down screen puts it 4 below.
        TransformCase{"QuarterTurnClockwise", 8, 8, 0, 0, 90, 1, 1, 12, 8, 7, 11, 9, 13},
        // 4 above the pivot turns to 4 right of it: a turn, not a mirror.
        TransformCase{"QuarterTurnOfAPointAbove", 8, 8, 0, 0, 90, 1, 1, 8, 4, 11, 7, 13, 9},
        TransformCase{"HalfTurn", 8, 8, 0, 0, 180, 1, 1, 12, 6, 3, 9, 5, 11},
        TransformCase{"ScaleAboutPivot", 4, 4, 0, 0, 0, 2, 3, 6, 5, 6, 4, 10, 10},
        // offset (2, 0), scaled (4, 0), turned (0, 4); the 4 x 2 marker turns to 2 x 4.
        TransformCase{"AllTogether", 8, 8, 1, -2, 90, 2, 1, 10, 8, 8, 8, 10, 12}),
    enginetest::CaseName());

// Graph_RenderQuad on a 2 x 2 texture red, green / blue, white, or on a
// 2 x 1 one red, green, or untextured.
struct QuadCase {
    const char* name;
    int texture;  // 0 none, 1 the 2 x 2, 2 the 2 x 1
    float x, y, width, height, rotation;
    std::uint32_t tint;
    // Painted rectangles (x0, y0, x1, y1) and their colours; black elsewhere.
    std::vector<std::array<int, 4>> rects;
    std::vector<std::uint32_t> colours;
};

class Quads : public Drawing, public ::testing::WithParamInterface<QuadCase> {};

TEST_P(Quads, DrawTheWholeTextureTurnedAndTintedInOneCall) {
    const QuadCase& c = GetParam();
    oltTexture* texture = nullptr;
    if (c.texture == 1) {
        texture = Texture_Create(2, 2);
        writeTexture(texture, {kRed, kGreen, kBlue, kWhite});
    } else if (c.texture == 2) {
        texture = Texture_Create(2, 1);
        writeTexture(texture, {kRed, kGreen});
    }
    const Pixels p = drawOn(kBlack, [&] {
        Graph_RenderQuad(texture, c.x, c.y, c.width, c.height, c.rotation, c.tint);
    });
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            std::uint32_t want = kBlack;
            for (std::size_t i = 0; i < c.rects.size(); ++i) {
                const auto& r = c.rects[i];
                if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) want = c.colours[i];
            }
            ASSERT_LE(channelDistance(p.at(x, y), want), 1)
                << "(" << x << ", " << y << ") is " << hex(p.at(x, y)) << ", expected " << hex(want);
        }
    }
    if (texture != nullptr) texture->release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Quads,
    ::testing::Values(
        QuadCase{"TexelsOnPixels", 1, 4, 2, 2, 2, 0, kWhite,
                 {{4, 2, 5, 3}, {5, 2, 6, 3}, {4, 3, 5, 4}, {5, 3, 6, 4}}, {kRed, kGreen, kBlue, kWhite}},
        QuadCase{"Stretched", 1, 4, 2, 4, 4, 0, kWhite,
                 {{4, 2, 6, 4}, {6, 2, 8, 4}, {4, 4, 6, 6}, {6, 4, 8, 6}}, {kRed, kGreen, kBlue, kWhite}},
        // A quarter turn clockwise: the top-left texel goes to the top right.
        QuadCase{"QuarterTurn", 1, 4, 2, 2, 2, 90, kWhite,
                 {{5, 2, 6, 3}, {5, 3, 6, 4}, {4, 2, 5, 3}, {4, 3, 5, 4}}, {kRed, kGreen, kBlue, kWhite}},
        // 4 x 2 about its centre (6, 5) stands 2 x 4: left half on top.
        QuadCase{"QuarterTurnOfAWideQuad", 2, 4, 4, 4, 2, 90, kWhite,
                 {{5, 3, 7, 5}, {5, 5, 7, 7}}, {kRed, kGreen}},
        QuadCase{"HalfTurn", 2, 4, 4, 4, 2, 180, kWhite, {{4, 4, 6, 6}, {6, 4, 8, 6}}, {kGreen, kRed}},
        QuadCase{"Tinted", 1, 0, 0, 2, 2, 0, 0xFF808080u,
                 {{0, 0, 1, 1}, {1, 0, 2, 1}, {0, 1, 1, 2}, {1, 1, 2, 2}},
                 {0xFF800000u, 0xFF008000u, 0xFF000080u, 0xFF808080u}},
        QuadCase{"Untextured", 0, 3, 3, 5, 2, 0, 0xFF20C040u, {{3, 3, 8, 5}}, {0xFF20C040u}}),
    enginetest::CaseName());

struct BlendCase {
    const char* name;
    BLEND_MODE mode;
    std::uint32_t destination, source, expected;
};

class Blending : public Drawing, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blending, ResultFollowsTheModesFactors) {
    const BlendCase& c = GetParam();
    const Pixels p = drawOn(c.destination, [&] { draw(quad(0, 0, 16, 16, c.source), nullptr, c.mode); });
    EXPECT_LE(enginetest::channelDistance(p.at(5, 5), c.expected), 2)
        << "got " << hex(p.at(5, 5)) << ", expected " << hex(c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Blending,
    ::testing::Values(
        // colour src*a + dst*(1-a); alpha src*(1-dstA) + dstA.
        BlendCase{"NormalOverOpaque", BLEND_NORMAL, 0xFF0000FFu, 0x80FF0000u, 0xFF80007Fu},
        BlendCase{"NormalOverTransparentKeepsCoverage", BLEND_NORMAL, 0x00000000u, 0x80FF0000u,
                  0x80800000u},
        BlendCase{"NormalOverHalfCovered", BLEND_NORMAL, 0x800000FFu, 0x80FF0000u, 0xC080007Fu},
        // colour and alpha src + dst*(1-a).
        BlendCase{"PremultipliedOverOpaque", BLEND_PREMULTIPLIED, 0xFF0000FFu, 0x80800000u,
                  0xFF80007Fu},
        BlendCase{"PremultipliedOverTransparent", BLEND_PREMULTIPLIED, 0x00000000u, 0x80800000u,
                  0x80800000u},
        BlendCase{"PremultipliedOverHalfCovered", BLEND_PREMULTIPLIED, 0x800000FFu, 0x80800000u,
                  0xC080007Fu}),
    enginetest::CaseName());

struct FilterCase {
    const char* name;
    bool linearState;   // OLT_BOOL_LINEAR_FILTER while drawing
    bool linearTarget;  // the sampled render target asked for linear
    bool blended;       // stretched texels show in-between values
};

class Filtering : public Drawing, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filtering, StretchedTexelsBlendOnlyWhenLinearIsAsked) {
    const FilterCase& c = GetParam();
    // A black and a white texel, stretched over 16 pixels.
    oltTexture* source = Texture_CreateRenderTarget(2, 1, false, c.linearTarget);
    ASSERT_NE(source, nullptr);
    writeTexture(source, {0xFF000000u, 0xFFFFFFFFu});
    System_SetState(OLT_BOOL_LINEAR_FILTER, c.linearState);
    EXPECT_EQ(System_GetState(OLT_BOOL_LINEAR_FILTER), c.linearState);
    const Pixels p = drawOn(kBlack, [&] { draw(quad(0, 0, 16, 16, 0xFFFFFFFFu), source); });
    int between = 0;
    for (int x = 0; x < 16; ++x) {
        const std::uint32_t red = (p.at(x, 0) >> 16) & 0xFFu;
        between += red != 0 && red != 0xFF;
    }
    if (c.blended) {
        EXPECT_GT(between, 4);
    } else {
        EXPECT_EQ(between, 0);
    }
    source->release();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Filtering,
    ::testing::Values(FilterCase{"NearestByDefault", false, false, false},
                      FilterCase{"LinearState", true, false, true},
                      FilterCase{"LinearTarget", false, true, true}),
    enginetest::CaseName());

TEST_F(Drawing, EachBatchKeepsTheStateItWasQueuedWith) {
    // Every setting changes between batches that would otherwise merge.
    const Pixels p = drawOn(kBlack, [] {
        Graph_SetClipping(0, 0, 8, 16);
        draw(quad(0, 0, 16, 4, kRed));
        Graph_SetTransform(0, 0, 0, 4, 0, 1, 1);
        draw(quad(0, 0, 16, 4, kGreen));
        Graph_DisableClipping();
        Graph_SetTransform(0, 0, 0, 0, 0, 1, 1);
        draw(quad(0, 8, 16, 12, kBlue));
    });
    EXPECT_EQ(p.at(7, 1), kRed);
    EXPECT_EQ(p.at(8, 1), kBlack);
    EXPECT_EQ(p.at(7, 5), kGreen);
    EXPECT_EQ(p.at(8, 5), kBlack);
    EXPECT_EQ(p.at(15, 9), kBlue);
    EXPECT_EQ(p.at(15, 13), kBlack);
}

TEST_F(Drawing, ManyMergedBatchesAllArrive) {
    // 256 one-pixel quads with one state: one draw call, each pixel painted.
    const Pixels p = drawOn(kBlack, [] {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
                draw(quad(fx, fy, fx + 1, fy + 1, 0xFF000000u | static_cast<std::uint32_t>(y * 16 + x)));
            }
        }
    });
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(p.at(i % 16, i / 16), 0xFF000000u | static_cast<std::uint32_t>(i)) << "pixel " << i;
    }
}

// ---- the cheapest state for the same pixels: each shortcut must keep them

TEST_F(Drawing, OnlyOpaqueGeometryIsDrawnUnblended) {
    oltTexture* opaque = Texture_Create(2, 2);
    oltTexture* holed = Texture_Create(2, 2);
    ASSERT_TRUE(opaque && holed);
    writeTexture(opaque, {kRed, kRed, kRed, kRed});
    writeTexture(holed, {kRed, 0x00000000u, kRed, kRed});
    const Pixels p = drawOn(kBlue, [&] {
        draw(quad(0, 0, 2, 2, kWhite), opaque);
        draw(quad(2, 0, 4, 2, 0x80FFFFFFu), opaque);  // a translucent colour
        draw(quad(4, 0, 6, 2, kWhite), holed);        // a transparent texel
        draw(quad(6, 0, 8, 2, 0x80FF0000u));          // untextured, translucent
    });
    EXPECT_EQ(p.at(1, 1), kRed);
    EXPECT_LE(channelDistance(p.at(3, 1), 0xFF80007Fu), 1) << hex(p.at(3, 1));
    EXPECT_EQ(p.at(5, 0), kBlue);
    EXPECT_EQ(p.at(4, 0), kRed);
    EXPECT_LE(channelDistance(p.at(7, 1), 0xFF80007Fu), 1) << hex(p.at(7, 1));
    opaque->release();
    holed->release();
}

TEST_F(Drawing, WritesThroughALockDecideWhetherATextureIsOpaque) {
    oltTexture* texture = Texture_Create(2, 2);  // transparent until written
    ASSERT_NE(texture, nullptr);
    // Opaque texels in one corner leave the other three transparent.
    std::uint32_t* texel = texture->lock(false, 0, 0, 1, 1);
    ASSERT_NE(texel, nullptr);
    *texel = kRed;
    texture->unlock();
    Pixels p = drawOn(kBlue, [&] { draw(quad(0, 0, 2, 2, kWhite), texture); });
    EXPECT_EQ(p.at(0, 0), kRed);
    EXPECT_EQ(p.at(1, 1), kBlue);

    // All of it opaque, then one texel made transparent again.
    writeTexture(texture, {kRed, kRed, kRed, kRed});
    texel = texture->lock(false, 1, 1, 1, 1);
    ASSERT_NE(texel, nullptr);
    *texel = 0x00000000u;
    texture->unlock();
    p = drawOn(kBlue, [&] { draw(quad(0, 0, 2, 2, kWhite), texture); });
    EXPECT_EQ(p.at(0, 0), kRed);
    EXPECT_EQ(p.at(1, 1), kBlue);
    texture->release();
}

// Blending is off where every texel a batch reads is opaque, though others
// in its texture are not; a lock that makes one of them transparent turns it
// back on for the next frame's same batch.
TEST_F(Drawing, TheTexelsABatchReadsDecideWhetherItIsBlended) {
    oltTexture* texture = Texture_Create(6, 2);
    ASSERT_NE(texture, nullptr);
    // Columns 0-2 opaque, 3-5 transparent.
    writeTexture(texture, {kRed, kRed, kRed, 0, 0, 0, kRed, kRed, kRed, 0, 0, 0});
    // Texels 0-1 and the one bilinear sampling may reach beside them.
    const auto leftPart = [&] { draw(quad(0, 0, 2, 2, kWhite, 0.0f, 0.0f, 2.0f / 6.0f, 1.0f), texture); };
    Pixels p = drawOn(kBlue, leftPart);
    EXPECT_EQ(p.at(0, 0), kRed);
    EXPECT_EQ(p.at(1, 1), kRed);
    std::uint32_t* texel = texture->lock(false, 1, 0, 1, 1);
    ASSERT_NE(texel, nullptr);
    *texel = 0x00000000u;
    texture->unlock();
    p = drawOn(kBlue, leftPart);
    EXPECT_EQ(p.at(0, 0), kRed);
    EXPECT_EQ(p.at(1, 0), kBlue) << hex(p.at(1, 0));
    EXPECT_EQ(p.at(1, 1), kRed);
    texture->release();
}

struct CoverCase {
    const char* name;
    std::function<void()> draw;  // after a clear to green
    int probeX, probeY;
    std::uint32_t expected;  // at the probe
};

class ClearAndCover : public Drawing, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(ClearAndCover, TheClearGoesOnlyWhereAnOpaqueBatchPaintsEveryPixel) {
    const CoverCase& c = GetParam();
    const Pixels p = drawOn(kGreen, c.draw);
    EXPECT_LE(channelDistance(p.at(c.probeX, c.probeY), c.expected), 1)
        << hex(p.at(c.probeX, c.probeY)) << ", expected " << hex(c.expected);
}

std::vector<oltVertex> triangles(std::initializer_list<std::pair<float, float>> corners) {
    std::vector<oltVertex> v;
    for (const auto& [x, y] : corners) v.push_back(oltVertex{x, y, 0, kRed, 0, 0});
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Batches, ClearAndCover,
    ::testing::Values(
        CoverCase{"OpaqueQuadOverEverything", [] { draw(quad(0, 0, 16, 16, kRed)); }, 15, 15, kRed},
        CoverCase{"OneColumnShort", [] { draw(quad(0, 0, 15, 16, kRed)); }, 15, 8, kGreen},
        CoverCase{"Translucent", [] { draw(quad(0, 0, 16, 16, 0x80FF0000u)); }, 8, 8, 0xFF807F00u},
        // Halves of two different diagonals leave a triangle near the bottom edge.
        CoverCase{"TwoDiagonals",
                  [] { draw(triangles({{0, 0}, {16, 0}, {0, 16}, {0, 0}, {16, 0}, {16, 16}})); },
                  8, 15, kGreen},
        CoverCase{"CutByTheClipping",
                  [] {
                      Graph_SetClipping(0, 0, 8, 16);
                      draw(quad(0, 0, 16, 16, kRed));
                  },
                  12, 8, kGreen},
        CoverCase{"DrawnIntoAnotherTarget",
                  [] {
                      oltTexture* other = Texture_CreateRenderTarget(16, 16, false, false);
                      Graph_BeginScene(other);
                      draw(quad(0, 0, 16, 16, kRed));
                      Graph_EndScene();
                      other->release();
                  },
                  8, 8, kGreen}),
    enginetest::CaseName());

TEST_F(Drawing, ATargetDrawnAgainBetweenTwoUsesShowsWhatItHeldAtEach) {
    oltTexture* other = Texture_CreateRenderTarget(4, 4, false, false);
    ASSERT_NE(other, nullptr);
    const auto fill = [other](std::uint32_t argb) {
        Graph_BeginScene(other);
        Graph_Clear(argb);
        Graph_EndScene();
    };
    const Pixels p = drawOn(kBlack, [&] {
        fill(kRed);
        draw(quad(0, 0, 4, 4, kWhite), other);
        fill(kGreen);
        draw(quad(4, 0, 8, 4, kWhite), other);
        writeTexture(other, std::vector<std::uint32_t>(16, kBlue));
        draw(quad(8, 0, 12, 4, kWhite), other);
    });
    EXPECT_EQ(p.at(1, 1), kRed);
    EXPECT_EQ(p.at(5, 1), kGreen);
    EXPECT_EQ(p.at(9, 1), kBlue);
    other->release();
}

// A clear that a draw elsewhere sampled must reach GL before an opaque
// repaint covers it, though the repaint makes it look unneeded.
TEST_F(Drawing, ATargetClearedUsedAndRepaintedShowsTheClearAtItsUse) {
    oltTexture* other = Texture_CreateRenderTarget(4, 4, false, false);
    ASSERT_NE(other, nullptr);
    writeTexture(other, std::vector<std::uint32_t>(16, kRed));
    const Pixels p = drawOn(kBlack, [&] {
        Graph_BeginScene(other);
        Graph_Clear(kBlue);
        Graph_EndScene();
        draw(quad(0, 0, 4, 4, kWhite), other);
        Graph_BeginScene(other);
        draw(quad(0, 0, 4, 4, kGreen));
        Graph_EndScene();
        draw(quad(4, 0, 8, 4, kWhite), other);
    });
    EXPECT_EQ(hex(p.at(1, 1)), hex(kBlue));
    EXPECT_EQ(hex(p.at(5, 1)), hex(kGreen));
    other->release();
}

// A batch may be drawn before batches queued ahead of it only where it
// shares no pixel with them.
TEST_F(Drawing, BatchesKeepTheirOrderWhereTheyOverlap) {
    oltTexture* a = Texture_Create(1, 1);
    oltTexture* b = Texture_Create(1, 1);
    ASSERT_TRUE(a && b);
    writeTexture(a, {kWhite});
    writeTexture(b, {kWhite});
    const Pixels p = drawOn(kBlack, [&] {
        draw(quad(0, 0, 2, 2, kRed), a);
        draw(quad(0, 4, 8, 8, 0x8000FF00u), b);  // translucent green
        draw(quad(6, 0, 8, 2, kBlue), a);       // beside the green: may go first
        draw(quad(2, 6, 4, 8, kBlue), a);       // over the green: must stay after it
    });
    EXPECT_EQ(p.at(1, 1), kRed);
    EXPECT_EQ(p.at(7, 1), kBlue);
    EXPECT_EQ(p.at(3, 7), kBlue);
    EXPECT_LE(channelDistance(p.at(5, 5), 0xFF008000u), 1) << hex(p.at(5, 5));
    a->release();
    b->release();
}

// A target's clear may wait for that target's drawing while other targets
// are drawn, but never past a draw that samples it.
TEST_F(Drawing, TargetsClearedInAnyOrderHoldWhatWasDrawnIntoThem) {
    oltTexture* a = Texture_CreateRenderTarget(4, 4, false, false);
    oltTexture* b = Texture_CreateRenderTarget(4, 4, false, false);
    oltTexture* c = Texture_CreateRenderTarget(4, 4, false, false);
    ASSERT_TRUE(a && b && c);
    const auto scene = [](oltTexture* target, const std::function<void()>& body) {
        Graph_BeginScene(target);
        body();
        Graph_EndScene();
    };
    const Pixels p = drawOn(kBlack, [&] {
        scene(a, [] { Graph_Clear(kGreen); });
        scene(b, [] {
            Graph_Clear(kRed);
            draw(quad(0, 0, 2, 2, kBlue));
        });
        scene(c, [&] { draw(quad(0, 0, 4, 4, kWhite), a); });  // a, cleared
        scene(a, [&] { draw(quad(2, 2, 4, 4, kWhite), b); });  // b's red corner
        draw(quad(0, 0, 4, 4, kWhite), a);
        draw(quad(4, 0, 8, 4, kWhite), c);
    });
    const Pixels inA = readTexture(a), inB = readTexture(b), inC = readTexture(c);
    EXPECT_EQ(inA.at(0, 0), kGreen);
    EXPECT_EQ(inA.at(3, 3), kRed);
    EXPECT_EQ(inB.at(0, 0), kBlue);
    EXPECT_EQ(inB.at(3, 3), kRed);
    EXPECT_EQ(inC.at(3, 3), kGreen);
    EXPECT_EQ(p.at(0, 0), kGreen);
    EXPECT_EQ(p.at(3, 3), kRed);
    EXPECT_EQ(p.at(7, 3), kGreen);
    for (oltTexture* t : {a, b, c}) t->release();
}

TEST_F(Drawing, LinearSamplingKeepsTexelsOnPixelsAndFiltersTheRest) {
    oltTexture* texture = Texture_Create(4, 1);
    ASSERT_NE(texture, nullptr);
    writeTexture(texture, {kBlack, kWhite, kBlack, kWhite});
    System_SetState(OLT_BOOL_LINEAR_FILTER, true);
    const Pixels p = drawOn(kBlue, [&] {
        draw(quad(0, 0, 4, 1, kWhite), texture);      // 1:1
        draw(quad(4.5f, 2, 8.5f, 3, kWhite), texture);  // half a pixel off
        draw(quad(0, 4, 8, 5, kWhite), texture);      // stretched
    });
    System_SetState(OLT_BOOL_LINEAR_FILTER, false);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(p.at(x, 0), x % 2 ? kWhite : kBlack) << x;
    int between = 0;
    for (int x = 5; x < 8; ++x) between += p.at(x, 2) != kWhite && p.at(x, 2) != kBlack;
    EXPECT_EQ(between, 3);
    between = 0;
    for (int x = 0; x < 8; ++x) between += p.at(x, 4) != kWhite && p.at(x, 4) != kBlack;
    EXPECT_GT(between, 4);
    texture->release();
}

TEST_F(Drawing, ClippingDropsWhatLiesOutsideAndCutsWhatCrossesAnEdge) {
    const Pixels p = drawOn(kBlack, [] {
        Graph_SetClipping(4, 4, 8, 8);
        draw(quad(5, 5, 7, 7, kRed));      // inside
        draw(quad(0, 0, 2, 2, kRed));      // outside
        draw(quad(10, 10, 14, 14, kRed));  // across the corner
        draw(quad(4, 8, 12, 12, kGreen));  // touching the edges
    });
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool green = x >= 4 && x < 12 && y >= 8 && y < 12;
            const bool red = !green && ((x >= 5 && x < 7 && y >= 5 && y < 7) ||
                                        (x >= 10 && x < 12 && y >= 10 && y < 12));
            ASSERT_EQ(p.at(x, y), green ? kGreen : red ? kRed : kBlack) << x << ", " << y;
        }
    }
}

TEST_F(Drawing, ABatchLargerThanTheQueueIsDrawnInWholeTriangles) {
    // 349,524 degenerate triangles, then a quad over the whole target: one
    // batch of 1,048,578 vertices, more than the queue holds at once.
    std::vector<oltVertex> v(std::size_t{349524} * 3, oltVertex{0, 0, 0, kRed, 0, 0});
    const std::vector<oltVertex> cover = quad(0, 0, 16, 16, kRed);
    v.insert(v.end(), cover.begin(), cover.end());
    const Pixels p = drawOn(kBlack, [&] {
        Graph_RenderBatch(v.data(), static_cast<int>(v.size() / 3), nullptr, BLEND_NORMAL);
    });
    EXPECT_TRUE(paintedExactly(p, 0, 0, 16, 16, kRed, kRed));
}

// 64 flushes of half a megabyte each stream through the vertex buffers, round
// their ring several times: each lands where it was sent, in its colour.
TEST_F(Drawing, VerticesStreamedRoundTheBuffersRingLandWhereTheyWereSent) {
    oltTexture* grid = Texture_CreateRenderTarget(8, 8, false, false);
    ASSERT_NE(grid, nullptr);
    const auto colour = [](int i) { return 0xFF000000u | static_cast<std::uint32_t>(i * 0x030507); };
    for (int i = 0; i < 64; ++i) {
        const auto x = static_cast<float>(i % 8), y = static_cast<float>(i / 8);
        const std::vector<oltVertex> one = quad(x, y, x + 1, y + 1, colour(i));
        std::vector<oltVertex> v;
        for (int k = 0; k < 3000; ++k) v.insert(v.end(), one.begin(), one.end());
        ASSERT_TRUE(Graph_BeginScene(grid));
        Graph_RenderBatch(v.data(), static_cast<int>(v.size() / 3), nullptr, BLEND_NORMAL);
        Graph_EndScene();
    }
    const Pixels p = readTexture(grid);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(hex(p.at(i % 8, i / 8)), hex(colour(i))) << "flush " << i;
    }
    grid->release();
}

// The ring on its own, in the engine's context: buffers grown for large
// flushes keep their size while such flushes go on, and go back to their
// first size once small flushes have long followed the last large one.
TEST_F(Drawing, TheVertexRingGivesBackBuffersGrownForFlushesThatStopped) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    StreamBuffer ring;
    ring.initiate();
    ASSERT_EQ(ring.storeBytes(), 4 * kMiB);
    const std::vector<GpuVertex> large(10 * kMiB / sizeof(GpuVertex));
    std::vector<GpuVertex> half(kMiB / 2 / sizeof(GpuVertex));
    GpuVertex one{};
    // Each flush differs from the last, so none is drawn from where the last lies.
    const auto small = [&] {
        one.x += 1.0f;
        ring.upload(&one, 1);
    };
    const auto largeThenSmall = [&] {
        ring.upload(large.data(), large.size());
        for (int k = 0; k < 200; ++k) small();
    };
    for (int i = 0; i < 4; ++i) largeThenSmall();
    const std::size_t grown = ring.storeBytes();
    EXPECT_GT(grown, 13 * kMiB);
    for (int i = 0; i < 8; ++i) largeThenSmall();
    EXPECT_EQ(ring.storeBytes(), grown) << "resized while large flushes went on";

    for (int k = 0; k < 1100; ++k) small();
    for (int k = 0; k < 16; ++k) {
        half[0].x = static_cast<float>(k);
        ring.upload(half.data(), half.size());
    }
    EXPECT_EQ(ring.storeBytes(), 4 * kMiB);
    // Repeats of one small flush while buffers wait to shrink still move the
    // ring round, so they shrink.
    for (int i = 0; i < 4; ++i) largeThenSmall();
    ASSERT_GT(ring.storeBytes(), 13 * kMiB);
    for (int k = 0; k < 1100; ++k) small();
    for (int k = 0; k < 64; ++k) ring.upload(half.data(), half.size());
    EXPECT_EQ(ring.storeBytes(), 4 * kMiB);
    ring.release();
}

TEST_F(Drawing, QueuedDrawsSeeATextureAsItWasBeforeALockChangesIt) {
    oltTexture* texture = Texture_Create(1, 1);
    ASSERT_NE(texture, nullptr);
    writeTexture(texture, {kRed});
    const Pixels p = drawOn(kBlack, [&] {
        draw(quad(0, 0, 4, 4, 0xFFFFFFFFu), texture);
        writeTexture(texture, {kGreen});
        draw(quad(4, 0, 8, 4, 0xFFFFFFFFu), texture);
        // Released while a batch that samples it is queued.
        draw(quad(8, 0, 12, 4, 0xFFFFFFFFu), texture);
        texture->release();
    });
    EXPECT_EQ(p.at(1, 1), kRed);
    EXPECT_EQ(p.at(5, 1), kGreen);
    EXPECT_EQ(p.at(9, 1), kGreen);
}

// A target's scene that repeats the one before it is not sent again; what
// was written between the two, into the texture it samples or into the
// target itself, must still show.
struct RepeatCase {
    const char* name;
    bool writeSampled, writeTarget;
    std::uint32_t sampledPixel, clearedPixel;  // at (1, 1) and (10, 10) after
};

void PrintTo(const RepeatCase& c, std::ostream* out) { *out << c.name; }

class RepeatedScenes : public Drawing, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatedScenes, ShowWhatWasWrittenBetween) {
    const RepeatCase& c = GetParam();
    oltTexture* texture = Texture_Create(1, 1);
    ASSERT_NE(texture, nullptr);
    writeTexture(texture, {kRed});
    const auto scene = [texture] { draw(quad(0, 0, 4, 4, kWhite), texture); };
    drawOn(kBlack, scene);
    drawOn(kBlack, scene);
    if (c.writeSampled) writeTexture(texture, {kGreen});
    if (c.writeTarget) writeTexture(target_, std::vector<std::uint32_t>(16 * 16, kBlue));
    const Pixels p = drawOn(kBlack, scene);
    EXPECT_EQ(hex(p.at(1, 1)), hex(c.sampledPixel));
    EXPECT_EQ(hex(p.at(10, 10)), hex(c.clearedPixel));
    texture->release();
}

INSTANTIATE_TEST_SUITE_P(
    Drawing, RepeatedScenes,
    ::testing::Values(RepeatCase{"NothingWritten", false, false, kRed, kBlack},
                      RepeatCase{"TheSampledTextureWritten", true, false, kGreen, kBlack},
                      RepeatCase{"TheTargetWritten", false, true, kRed, kBlack}),
    enginetest::CaseName());

// A target's scene that repeats is dropped while another target's draws
// queued in the middle of it stay; a later draw of that other target joins
// them and must still draw its own vertices, not the dropped scene's.
TEST_F(Drawing, ADroppedSceneLeavesTheDrawsAroundItTheirOwnVertices) {
    oltTexture* other = Texture_CreateRenderTarget(16, 16, false, false);
    ASSERT_NE(other, nullptr);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(Graph_BeginScene(target_));
        Graph_Clear(kBlack);
        draw(quad(0, 0, 4, 4, kGreen));
        ASSERT_TRUE(Graph_BeginScene(other));
        Graph_Clear(kBlack);
        draw(quad(0, 0, 4, 4, kRed));
        ASSERT_TRUE(Graph_BeginScene(target_));  // the same target again, inside
        draw(quad(12, 12, 16, 16, kBlue));
        Graph_EndScene();
        draw(quad(8, 0, 12, 4, kRed));  // joins the red quad above
        Graph_EndScene();
        Graph_EndScene();
        const Pixels p = readTexture(other);
        EXPECT_EQ(hex(p.at(9, 1)), hex(kRed)) << "round " << round;
        EXPECT_EQ(hex(p.at(13, 13)), hex(kBlack)) << "round " << round;
        const Pixels t = readTexture(target_);
        EXPECT_EQ(hex(t.at(1, 1)), hex(kGreen)) << "round " << round;
        EXPECT_EQ(hex(t.at(13, 13)), hex(kBlue)) << "round " << round;
    }
    other->release();
}

// ---- bilinear sampling skipped only where it would mix equal texels

// Red values strictly between 0 and 255: pixels bilinear sampling mixed
// from black and white texels.
int mixedPixels(const Pixels& p) {
    int mixed = 0;
    for (const std::uint32_t argb : p.argb) {
        const std::uint32_t red = (argb >> 16) & 0xFFu;
        mixed += red != 0 && red != 0xFF;
    }
    return mixed;
}

struct StretchCase {
    const char* name;
    int width, height;                          // of the texture
    std::function<std::uint32_t(int, int)> texel;
    float x1, y1;                               // the quad covers [0, x1) x [0, y1)
    float u0, v0, u1, v1;                       // in texels
    // What every pixel must be; empty: some pixels must be mixed.
    std::function<std::uint32_t(int, int)> expected;
};

class Stretching : public Drawing, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(Stretching, EqualTexelsGiveTheirValueAndOthersMix) {
    const StretchCase& c = GetParam();
    oltTexture* texture = Texture_Create(c.width, c.height);
    ASSERT_NE(texture, nullptr);
    std::vector<std::uint32_t> texels;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) texels.push_back(c.texel(x, y));
    writeTexture(texture, texels);
    System_SetState(OLT_BOOL_LINEAR_FILTER, true);
    const auto w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    const Pixels p = drawOn(kBlue, [&] {
        draw(quad(0, 0, c.x1, c.y1, kWhite, c.u0 / w, c.v0 / h, c.u1 / w, c.v1 / h), texture);
    });
    System_SetState(OLT_BOOL_LINEAR_FILTER, false);
    const auto x1 = static_cast<int>(c.x1), y1 = static_cast<int>(c.y1);
    if (!c.expected) {
        EXPECT_GT(mixedPixels(p), 0);
    } else {
        for (int y = 0; y < y1; ++y)
            for (int x = 0; x < x1; ++x)
                ASSERT_EQ(p.at(x, y), c.expected(x, y)) << "pixel " << x << ", " << y;
    }
    texture->release();
}

const auto mixed = nullptr;
std::uint32_t black(int, int) { return kBlack; }
std::uint32_t red(int, int) { return kRed; }

INSTANTIATE_TEST_SUITE_P(
    Textures, Stretching,
    ::testing::Values(
        // Black but for a white last row and column, which bilinear sampling
        // of texels 0..1 reaches only from texel 2 on.
        StretchCase{"AllTheTexelsReachedAreEqual", 4, 4,
                    [](int x, int y) { return x == 3 || y == 3 ? kWhite : kBlack; }, 16, 16, 0, 0,
                    2, 2, black},
        StretchCase{"TheReachMeetsAnotherTexel", 4, 4,
                    [](int x, int y) { return x == 3 || y == 3 ? kWhite : kBlack; }, 16, 16, 0, 0,
                    3, 2, mixed},
        // Rows land 1:1 on pixels and each holds one value across.
        StretchCase{"RowsLandAndEachIsEven", 4, 2,
                    [](int, int y) { return y == 0 ? kRed : kGreen; }, 16, 2, 0, 0, 4, 2,
                    [](int, int y) { return y == 0 ? kRed : kGreen; }},
        // Rows land but change across: even columns must not be enough.
        StretchCase{"RowsLandButChangeAcross", 4, 2,
                    [](int x, int) { return x == 3 ? kWhite : kBlack; }, 16, 2, 0, 0, 4, 2, mixed},
        StretchCase{"ColumnsLandAndEachIsEven", 2, 4,
                    [](int x, int) { return x == 0 ? kBlack : kWhite; }, 2, 16, 0, 0, 2, 4,
                    [](int x, int) { return x == 0 ? kBlack : kWhite; }},
        StretchCase{"ColumnsLandButChangeDown", 2, 4,
                    [](int, int y) { return y == 2 ? kWhite : kBlack; }, 2, 16, 0, 0, 2, 4, mixed},
        // Wider than a 64-bit word of the texture's record: the texel that
        // differs sits in the second word.
        StretchCase{"AWideRowEvenAcrossWords", 130, 1, red, 16, 1, 60, 0, 75, 1, red},
        StretchCase{"AWideRowChangingInItsSecondWord", 130, 1,
                    [](int x, int) { return x == 70 ? kWhite : kBlack; }, 16, 1, 60, 0, 75, 1,
                    mixed}),
    enginetest::CaseName());

TEST_F(Drawing, ALockThatChangesATexelBringsBackBilinearSampling) {
    oltTexture* texture = Texture_Create(4, 4);
    ASSERT_NE(texture, nullptr);
    writeTexture(texture, std::vector<std::uint32_t>(16, kBlack));
    System_SetState(OLT_BOOL_LINEAR_FILTER, true);
    const auto stretched = [&] { draw(quad(0, 0, 16, 16, kWhite, 0, 0, 0.5f, 0.5f), texture); };
    EXPECT_EQ(mixedPixels(drawOn(kBlue, stretched)), 0);
    std::uint32_t* texel = texture->lock(false, 1, 1, 1, 1);
    ASSERT_NE(texel, nullptr);
    *texel = kWhite;
    texture->unlock();
    EXPECT_GT(mixedPixels(drawOn(kBlue, stretched)), 0);
    System_SetState(OLT_BOOL_LINEAR_FILTER, false);
    texture->release();
}

TEST_F(Drawing, ABatchSampledBothWaysKeepsItsOrder) {
    // Texels 0..1 of each row alternate black and white, 2..3 are red.
    oltTexture* texture = Texture_Create(4, 2);
    ASSERT_NE(texture, nullptr);
    writeTexture(texture, {kBlack, kWhite, kRed, kRed, kWhite, kBlack, kRed, kRed});
    System_SetState(OLT_BOOL_LINEAR_FILTER, true);
    // A stretched quad, a red one landing 1:1 on top of it and the
    // stretched one again over both: one batch in three runs.
    std::vector<oltVertex> v = quad(0, 0, 16, 16, kWhite, 0, 0, 0.5f, 1);
    const std::vector<oltVertex> red = quad(4, 4, 6, 6, kWhite, 0.5f, 0, 1, 1);
    v.insert(v.end(), red.begin(), red.end());
    v.insert(v.end(), v.begin(), v.begin() + 6);
    const Pixels once = drawOn(kBlue, [&] { draw(quad(0, 0, 16, 16, kWhite, 0, 0, 0.5f, 1), texture); });
    const Pixels p = drawOn(kBlue, [&] { draw(v, texture); });
    System_SetState(OLT_BOOL_LINEAR_FILTER, false);
    EXPECT_GT(mixedPixels(p), 0);
    EXPECT_EQ(p.argb, once.argb) << "the last quad must cover the red one";
    texture->release();
}

TEST_F(Drawing, BadBatchesDrawNothing) {
    const Pixels p = drawOn(kBlack, [] {
        const auto v = quad(0, 0, 16, 16, kRed);
        Graph_RenderBatch(nullptr, 2, nullptr, BLEND_NORMAL);
        Graph_RenderBatch(v.data(), 0, nullptr, BLEND_NORMAL);
        Graph_RenderBatch(v.data(), -1, nullptr, BLEND_NORMAL);
    });
    EXPECT_TRUE(paintedExactly(p, 0, 0, 0, 0, kRed, kBlack));
}

}  // namespace

// ---- opaque tiles sampled nearest where that keeps their pixels

// HUDDemo's background tile from CEGUI's own imageset, tiled over a target
// at 45.83 px as HUDDemoIngame tiles it, moved by a fraction of a pixel.
class TiledBackground : public enginetest::EngineFixture {
protected:
    static constexpr int kWidth = 256, kHeight = 192;
    static constexpr float kTileX = 220, kTileY = 9, kTile = 55, kAtlas = 1280, kSize = 45.8333f;

    struct Drawn {
        std::vector<Pixels> frames;
        std::vector<int> drawCalls;  // the frame's, read at the start of the next
    };

    static std::vector<oltVertex> tiles() {
        std::vector<oltVertex> out;
        for (float y = 0; y < kHeight; y += kSize) {
            for (float x = 0; x < kWidth; x += kSize) {
                const float w = std::min(kSize, kWidth - x), h = std::min(kSize, kHeight - y);
                const std::vector<oltVertex> q =
                    quad(x, y, x + w, y + h, kWhite, kTileX / kAtlas, kTileY / kAtlas,
                         (kTileX + kTile * w / kSize) / kAtlas, (kTileY + kTile * h / kSize) / kAtlas);
                out.insert(out.end(), q.begin(), q.end());
            }
        }
        return out;
    }

    // Four frames, the same batch each time; before the third a lock draws a
    // line down the tile's flat left half.
    Drawn draw(const char* split) {
        const ScopedEnv setting("ORLITH_TILE_SPLIT", split);
        Drawn d;
        EXPECT_TRUE(startEngine());
        Resource_AddPath(CEGUI_DATAFILES "/imagesets/");
        oltTexture* atlas = Texture_LoadFile("HUDDemo.png");
        oltTexture* target = Texture_CreateRenderTarget(kWidth, kHeight, false, false);
        EXPECT_NE(atlas, nullptr);
        EXPECT_NE(target, nullptr);
        if (atlas == nullptr || target == nullptr) return d;
        System_SetState(OLT_BOOL_LINEAR_FILTER, true);
        const std::vector<oltVertex> v = tiles();
        int frame = 0;
        run([&] {
            if (frame > 0) d.drawCalls.push_back(System_GetState(OLT_INT_DRAW_CALLS));
            if (frame == 4) return true;
            if (frame == 2) {
                std::uint32_t* line = atlas->lock(false, static_cast<int>(kTileX) + 10, static_cast<int>(kTileY), 1,
                                                  static_cast<int>(kTile));
                EXPECT_NE(line, nullptr);
                if (line != nullptr) std::fill(line, line + static_cast<int>(kTile), 0xFF203040u);
                atlas->unlock();
            }
            EXPECT_TRUE(Graph_BeginScene(target));
            // A clear of its own each frame, so that no scene repeats the last.
            Graph_Clear(frame % 2 == 0 ? kBlack : kBlue);
            Graph_SetTransform(0, 0, 0.37f, 0.61f, 0, 1, 1);
            enginetest::draw(v, atlas);
            Graph_ResetClippingAndTransform();
            Graph_EndScene();
            d.frames.push_back(readTexture(target));
            ++frame;
            return false;
        });
        target->release();
        atlas->release();
        Engine_Release();
        created_ = false;
        return d;
    }
};

TEST_F(TiledBackground, GivesTheSamePixelsSplitOrNot) {
    const Drawn plain = draw("off");
    const Drawn split = draw("on");
    ASSERT_EQ(plain.frames.size(), 4u);
    ASSERT_EQ(split.frames.size(), 4u);
    for (std::size_t f = 0; f < 4; ++f) {
        int differing = 0;
        for (std::size_t i = 0; i < plain.frames[f].argb.size(); ++i)
            differing += plain.frames[f].argb[i] != split.frames[f].argb[i] ? 1 : 0;
        EXPECT_EQ(differing, 0) << "frame " << f;
        // The split draws nearest, then the strips: one draw more.
        EXPECT_EQ(split.drawCalls[f], plain.drawCalls[f] + 1) << "frame " << f;
    }
    // Frames 0 and 2 share their clear: only the lock's line tells them apart.
    EXPECT_NE(plain.frames[0].argb, plain.frames[2].argb) << "the lock's line must show";
}

// A flush of the vertices just sent is drawn from where they lie; any other
// flush in between, or the ring moving on, makes it go to GL again.
TEST_F(Drawing, TheVertexRingDrawsARepeatedFlushFromWhereItLies) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    StreamBuffer ring;
    ring.initiate();
    std::vector<GpuVertex> a(1000), b(1000);
    for (std::size_t i = 0; i < a.size(); ++i) a[i].x = b[i].x = static_cast<float>(i);
    b.back().u = 0.5f;  // one vertex apart
    const GLint atA = ring.upload(a.data(), a.size());
    EXPECT_EQ(ring.upload(a.data(), a.size()), atA);
    const GLint atB = ring.upload(b.data(), b.size());
    EXPECT_EQ(atB, atA + 1000);
    EXPECT_EQ(ring.upload(b.data(), b.size()), atB);
    EXPECT_EQ(ring.upload(a.data(), a.size()), atB + 1000) << "b was sent after a";
    // A flush that takes the ring on to the next buffer, and a repeat of it.
    const std::vector<GpuVertex> big(kMiB / sizeof(GpuVertex));
    EXPECT_EQ(ring.upload(big.data(), big.size()), 0);
    EXPECT_EQ(ring.upload(big.data(), big.size()), 0);
    EXPECT_EQ(ring.upload(a.data(), a.size()), 0) << "a does not fit after big: the next buffer";
    EXPECT_EQ(ring.upload(a.data(), a.size()), 0);
    ring.release();
}

// A frame drawn again with the same vertices but the texture changed between
// them shows the new texels, in a real frame loop.
TEST_F(Drawing, ARepeatedFrameWithANewTextureShowsIt) {
    oltTexture* texture = Texture_Create(1, 1);
    ASSERT_NE(texture, nullptr);
    std::vector<std::uint32_t> seen;
    int frame = 0;
    run([&] {
        if (frame == 4) return true;
        if (frame == 2) writeTexture(texture, {kGreen});
        if (frame < 2) writeTexture(texture, {kRed});
        EXPECT_TRUE(Graph_BeginScene(target_));
        Graph_Clear(kBlack);
        draw(quad(0, 0, 4, 4, kWhite), texture);
        Graph_EndScene();
        seen.push_back(readTexture(target_).at(1, 1));
        ++frame;
        return false;
    });
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(hex(seen[1]), hex(kRed));
    EXPECT_EQ(hex(seen[2]), hex(kGreen));
    EXPECT_EQ(hex(seen[3]), hex(kGreen));
    texture->release();
}
