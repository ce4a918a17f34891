// SceneTest.cpp - scenes on the screen and on render targets: nesting inside
// and outside a frame, returning to the enclosing scene, orientation, and the
// screen's own y flip for clipping and transforms.
#include "EngineFixture.h"

#include <functional>
#include <memory>

using namespace olt;
using namespace enginetest;

namespace {

using Scenes = enginetest::EngineFixture;

// Each scene must keep its own clipping and transform, and each queued draw must reach the target
// that was open when it was made. The inner scene is opened with a draw still pending in the outer
// one, so a mix-up would show in one of the two textures read back at the end.
TEST_F(Scenes, NestedTargetScenesOutsideAFrameReturnToTheEnclosingOne) {
    ASSERT_TRUE(startEngine());
    oltTexture* outer = Texture_CreateRenderTarget(16, 16, false, false);
    oltTexture* inner = Texture_CreateRenderTarget(8, 8, false, false);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);

    ASSERT_TRUE(Graph_BeginScene(outer));
    Graph_Clear(kBlack);
    // Clipping keeps columns 0 to 3 and the transform moves drawing down by 8. The red quad at
    // rows 0 to 1 therefore lands on rows 8 to 9, and the white one at rows 2 to 3 on rows 10 to
    // 11.
    Graph_SetClipping(0, 0, 4, 16);
    Graph_SetTransform(0, 0, 0, 8, 0, 1, 1);
    draw(quad(0, 0, 16, 2, kRed));  // queued when the inner scene begins

    ASSERT_TRUE(Graph_BeginScene(inner));
    Graph_Clear(kBlue);
    // A new scene starts unclipped and untransformed.
    draw(quad(0, 0, 8, 4, kGreen));
    Graph_EndScene();

    // Back in the outer scene with its clipping and transform.
    draw(quad(0, 2, 16, 4, kWhite));
    Graph_EndScene();

    const Pixels o = readTexture(outer);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Columns from 4 on were clipped away and stay black; within the first four, red fills
            // rows 8 and 9 and white rows 10 and 11.
            const std::uint32_t want = x >= 4 ? kBlack : y >= 8 && y < 10 ? kRed
                                                     : y >= 10 && y < 12 ? kWhite : kBlack;
            ASSERT_EQ(hex(o.at(x, y)), hex(want)) << "at " << x << ", " << y;
        }
    }
    // With the outer state still in force, the green quad would stop at column 4 and start at row
    // 8, which is below this 8-row target.
    EXPECT_TRUE(paintedExactly(readTexture(inner), 0, 0, 8, 4, kGreen, kBlue));
    outer->release();
    inner->release();
}

// Draws a stripe into one target, copies that target into a second, and reads the second. A flip
// on the way would put the stripe on rows 6 and 7 instead of 0 and 1.
TEST_F(Scenes, ContentDrawnIntoATargetIsUprightWhenDrawnWithV0AtTheTop) {
    ASSERT_TRUE(startEngine());
    oltTexture* first = Texture_CreateRenderTarget(8, 8, false, false);
    oltTexture* second = Texture_CreateRenderTarget(8, 8, false, false);
    ASSERT_TRUE(Graph_BeginScene(first));
    Graph_Clear(kBlack);
    draw(quad(0, 0, 8, 2, kRed));  // the top two rows
    Graph_EndScene();

    ASSERT_TRUE(Graph_BeginScene(second));
    Graph_Clear(kBlack);
    // Texture coordinates 0 to 1 over all 8 x 8 pixels give one texel per pixel, so the comparison
    // can be exact.
    draw(quad(0, 0, 8, 8, kWhite, 0, 0, 1, 1), first);
    Graph_EndScene();
    EXPECT_TRUE(paintedExactly(readTexture(second), 0, 0, 8, 2, kRed, kBlack));
    first->release();
    second->release();
}

TEST_F(Scenes, BeginSceneRefusesWhatItCannotDrawInto) {
    ASSERT_TRUE(startEngine());
    oltTexture* plain = Texture_Create(4, 4);
    oltTexture* target = Texture_CreateRenderTarget(4, 4, false, false);
    EXPECT_FALSE(Graph_BeginScene(plain));
    // The refused scene on the plain texture left nothing open, and the refused screen scene below
    // leaves this one open, so the first Graph_EndScene belongs to it.
    ASSERT_TRUE(Graph_BeginScene(target));
    EXPECT_FALSE(Graph_BeginScene(nullptr));  // the screen is only ever the outermost scene
    Graph_EndScene();
    Graph_EndScene();  // one too many: ignored
    plain->release();
    target->release();
}

// The released target's scene stays on the stack as a placeholder that swallows drawing, so begin
// and end calls still pair up and the outer scene resumes where it was.
TEST_F(Scenes, ReleasingTheTargetOfAnOpenSceneDropsItsDrawsAndKeepsTheStack) {
    ASSERT_TRUE(startEngine());
    oltTexture* outer = Texture_CreateRenderTarget(4, 4, false, false);
    oltTexture* doomed = Texture_CreateRenderTarget(4, 4, false, false);
    ASSERT_TRUE(Graph_BeginScene(outer));
    Graph_Clear(kBlack);
    ASSERT_TRUE(Graph_BeginScene(doomed));
    draw(quad(0, 0, 4, 4, kRed));
    doomed->release();
    // This quad and the clear come after the release. If they fell through to the outer target,
    // red would show outside the green 2 x 2 corner checked at the end.
    draw(quad(0, 0, 4, 4, kRed));
    Graph_Clear(kRed);
    Graph_EndScene();  // pairs with the released target's scene
    draw(quad(0, 0, 2, 2, kGreen));
    Graph_EndScene();
    EXPECT_TRUE(paintedExactly(readTexture(outer), 0, 0, 2, 2, kGreen, kBlack));
    outer->release();
}

// Screen scenes, read back through ORLITH_SCREENSHOT.
class Screen : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        shot_ = dir_.path() + "screen.png";
        // The variable is set before the engine starts, and env_ is a member so that it outlasts
        // SetUp and still holds while the test runs its frame.
        env_ = std::make_unique<enginetest::ScopedEnv>("ORLITH_SCREENSHOT", shot_.c_str());
        ASSERT_TRUE(startEngine(64, 32));
    }

    // Runs a single frame, since returning true from the callback ends the run, then loads the
    // screenshot as pixels. The engine's output has to mention the file's path, which ties the
    // picture to this run.
    Pixels screenAfter(const std::function<void()>& frame) {
        testing::internal::CaptureStdout();
        const bool ok = run([&] {
            frame();
            return true;
        });
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok);
        EXPECT_NE(out.find(shot_), std::string::npos) << out;
        return enginetest::readPng(shot_);
    }

    enginetest::TempDir dir_;
    std::string shot_;
    std::unique_ptr<enginetest::ScopedEnv> env_;
};

// Draws the same scene into a target and onto the screen and compares them pixel for pixel. The
// target acts as the reference, so the test needs no hand-computed positions for the transformed
// quad.
TEST_F(Screen, ClippingTransformAndTexturesLandAsOnATarget) {
    oltTexture* texture = Texture_Create(2, 2);
    writeTexture(texture, {kRed, kGreen, kBlue, kWhite});
    // A lopsided scene, so that any flip of the screen's rows shows.
    auto scene = [&] {
        Graph_Clear(kBlack);
        Graph_SetClipping(5, 3, 40, 20);
        Graph_SetTransform(20, 10, 3, 1, 90, 1, 2);
        draw(quad(10, 5, 30, 12, 0xFFFFFFFFu), texture);
        // The next quad starts at column 50, outside the clipping rectangle, so it appears only if
        // clipping is really off and the transform is back to neutral.
        Graph_DisableClipping();
        Graph_SetTransform(0, 0, 0, 0, 0, 1, 1);
        draw(quad(50, 2, 60, 6, 0xFFFF8000u));
    };
    oltTexture* target = Texture_CreateRenderTarget(64, 32, false, false);
    ASSERT_TRUE(Graph_BeginScene(target));
    scene();
    Graph_EndScene();
    const Pixels expected = readTexture(target);

    const Pixels screen = screenAfter([&] {
        ASSERT_TRUE(Graph_BeginScene(nullptr));
        scene();
        Graph_EndScene();
    });
    ASSERT_EQ(screen.width, 64);
    ASSERT_EQ(screen.height, 32);
    int painted = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(hex(screen.at(x, y)), hex(expected.at(x, y))) << "at " << x << ", " << y;
            // Counts pixels that are not black, so two blank pictures cannot pass as equal. The
            // plain quad covers 10 x 4 = 40 pixels, so passing 100 also needs the textured one.
            painted += screen.at(x, y) != kBlack;
        }
    }
    EXPECT_GT(painted, 100);
    texture->release();
    target->release();
}

// Draws the same translucent quads twice: through a layer composited onto the left half, and
// directly onto the right half. Both halves must then look alike, which fails if the layer's alpha
// is accumulated wrongly.
TEST_F(Screen, TargetCompositedPremultipliedMatchesDirectNormalDrawing) {
    oltTexture* layer = Texture_CreateRenderTarget(32, 32, false, false);
    ASSERT_NE(layer, nullptr);
    // Translucent, overlapping quads: the overlap needs the alpha factors.
    auto quads = [](float dx) {
        // dx moves the whole group, so 0 draws for the layer and 32 for the right half. All three
        // quads overlap in columns 10 to 13 and rows 16 to 19.
        draw(quad(dx + 2, 2, dx + 20, 20, 0x40FF0000u));
        draw(quad(dx + 10, 10, dx + 30, 30, 0xA000FF80u));
        draw(quad(dx + 4, 16, dx + 14, 28, 0xC02040FFu));
    };
    const Pixels screen = screenAfter([&] {
        ASSERT_TRUE(Graph_BeginScene(nullptr));
        Graph_Clear(0xFF336699u);
        // The band spans both halves, so each pixel on the left starts from the same background as
        // the one 32 columns to its right.
        draw(quad(0, 0, 64, 8, 0xFFC0C0C0u));  // a background that is not uniform

        // A target scene nested in the screen's frame.
        ASSERT_TRUE(Graph_BeginScene(layer));
        // Fully transparent, so the parts of the layer that no quad covers leave the background as
        // it was.
        Graph_Clear(0x00000000u);
        quads(0);
        Graph_EndScene();

        draw(quad(0, 0, 32, 32, 0xFFFFFFFFu), layer, BLEND_PREMULTIPLIED);
        quads(32);
        Graph_EndScene();
    });
    ASSERT_EQ(screen.width, 64);
    int worst = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            worst = std::max(worst, enginetest::channelDistance(screen.at(x, y), screen.at(x + 32, y)));
        }
    }
    // The layered half is rounded once in the layer and again on the screen, so a small difference
    // per channel is allowed.
    EXPECT_LE(worst, 2);
    EXPECT_NE(screen.at(12, 12), 0xFF336699u);  // the layer did arrive
    layer->release();
}

// The first frame leaves its scene open and returns false to ask for another. A screen scene is
// refused while any scene is open, so opening one in the second frame succeeds only if the end of
// the first frame closed the old one.
TEST_F(Screen, ScenesLeftOpenEndWithTheFrame) {
    int frames = 0;
    bool reopened = false;
    EXPECT_TRUE(run([&] {
        ++frames;
        if (frames == 2) {
            reopened = Graph_BeginScene(nullptr);
            Graph_EndScene();
            return true;
        }
        Graph_BeginScene(nullptr);  // never ended
        return false;
    }));
    EXPECT_TRUE(reopened);
}

// Each frame the screen shows a target as a scene that only cleared it left
// it, then the target is drawn again and shown beside: the second scene
// repeats the frame before's, and must not take the first one's clear away
// from the screen's first draw of it.
TEST_F(Screen, ATargetShownBetweenTwoOfItsScenesShowsBothInEveryFrame) {
    oltTexture* target = Texture_CreateRenderTarget(32, 32, false, false);
    ASSERT_NE(target, nullptr);
    testing::internal::CaptureStdout();
    int frames = 0;
    EXPECT_TRUE(run([&] {
        Graph_BeginScene(nullptr);
        Graph_Clear(kBlack);
        Graph_BeginScene(target);
        Graph_Clear(kGreen);
        Graph_EndScene();
        draw(quad(0, 0, 32, 32, kWhite), target);
        Graph_BeginScene(target);
        Graph_Clear(kRed);
        draw(quad(8, 8, 24, 24, kWhite));
        Graph_EndScene();
        draw(quad(32, 0, 64, 32, kWhite), target);
        Graph_EndScene();
        return ++frames == 3;
    }));
    testing::internal::GetCapturedStdout();
    const Pixels screen = enginetest::readPng(shot_);
    ASSERT_EQ(screen.width, 64);
    int wrongFirst = 0, wrongSecond = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool square = x >= 40 && x < 56 && y >= 8 && y < 24;
            const std::uint32_t expected = x < 32 ? kGreen : square ? kWhite : kRed;
            (x < 32 ? wrongFirst : wrongSecond) += screen.at(x, y) != expected;
        }
    }
    EXPECT_EQ(wrongFirst, 0) << "pixels of the first draw, of 1024";
    EXPECT_EQ(wrongSecond, 0) << "pixels of the second draw, of 1024";
    target->release();
}

}  // namespace
