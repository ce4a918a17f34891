// TextureTargetTest.cpp - OrlithTextureTarget: its engine texture and exact
// engine calls on creation, resizing, scenes and destruction, and what it does
// when the engine refuses a texture or a scene.
#include "UnitSupport.h"

#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>
#include <CEGUI/RendererModules/Orlith/OrlithGeometryBuffer.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <CEGUI/RendererModules/Orlith/OrlithTextureTarget.h>

#include <cmath>

using CEGUI::OrlithRenderer;
using CEGUI::OrlithTexture;
using CEGUI::OrlithTextureTarget;
using CEGUI::Rectf;
using CEGUI::Sizef;
using CEGUI::Vector2f;
using Log = std::vector<std::string>;

namespace {

// The last two calls of clearing a target. The Graph_BeginScene before them is written out in each
// expected log because it names the engine texture, which changes on a resize.
const char* const kClear[] = {"Graph_Clear(0x00000000)", "Graph_EndScene()"};

class TextureTargetTest : public unit::UnitTest {
protected:
    // The log is cleared between the two creations: the renderer's queries are dropped, while the
    // calls made by the new target stay for the first test to compare.
    void SetUp() override {
        UnitTest::SetUp();
        renderer = OrlithRenderer::create();
        engine.clearLog();
        target = static_cast<OrlithTextureTarget*>(renderer->createTextureTarget());
        // A null result passes through the cast unchanged. A fatal failure in SetUp keeps the test
        // body from running on a null target.
        ASSERT_NE(target, nullptr);
    }
    // The target needs no separate destruction, because the renderer still holds it and takes it
    // down.
    void TearDown() override {
        OrlithRenderer::destroy(renderer);
        UnitTest::TearDown();
    }

    // Looks the texture up through the target on each call, so it must not be used once the target
    // has been destroyed.
    const OrlithTexture& texture() const {
        return static_cast<const OrlithTexture&>(target->getTexture());
    }

    OrlithRenderer* renderer = nullptr;
    OrlithTextureTarget* target = nullptr;
};

TEST_F(TextureTargetTest, StartsAt128SquareClearedToTransparent) {
    EXPECT_EQ(unit::logWithoutQueries(),
              (Log{"Texture_CreateRenderTarget(128, 128, false, true)", "Graph_BeginScene(tex#1)",
                   kClear[0], kClear[1]}));
    EXPECT_EQ(target->getArea(), Rectf(0, 0, 128, 128));
    EXPECT_EQ(texture().getOrlithTexture(), engine.texture(1));
    EXPECT_EQ(texture().getSize(), Sizef(128, 128));
    EXPECT_EQ(&renderer->getTexture(texture().getName()), &target->getTexture())
        << "its texture stands in the renderer's registry";
}

TEST_F(TextureTargetTest, IsAnUninvertedImageryCache) {
    EXPECT_TRUE(target->isImageryCache());
    EXPECT_FALSE(target->isRenderingInverted());
    CEGUI::OrlithGeometryBuffer buffer;
    Vector2f out(5, 7);
    target->unprojectPoint(buffer, Vector2f(1, 2), out);
    EXPECT_EQ(out, Vector2f(5, 7));
}

// One declared size with the area and the engine calls expected afterwards. An empty log means
// that the engine must not be called at all, apart from queries.
struct DeclareCase {
    const char* name;
    Sizef size;
    Rectf area;
    Log log;
};

// GoogleTest finds this by the type's namespace and prints the case name in messages instead of
// the raw bytes of the struct.
void PrintTo(const DeclareCase& c, std::ostream* os) { *os << c.name; }

// Every case gets a fresh fixture, so each starts from tex#1 with an area 128 square.
class DeclareRenderSizeTest : public TextureTargetTest,
                              public ::testing::WithParamInterface<DeclareCase> {};

TEST_P(DeclareRenderSizeTest, RemakesTheEngineTextureOnlyWhenTheAreaIsTooSmall) {
    engine.clearLog();
    target->declareRenderSize(GetParam().size);
    EXPECT_EQ(target->getArea(), GetParam().area);
    EXPECT_EQ(unit::logWithoutQueries(), GetParam().log);
    // If the texture was remade this is the new one. If the engine refused, the last texture made
    // is still tex#1, which the target must have kept.
    EXPECT_EQ(texture().getOrlithTexture(), engine.lastTexture());
}

// One dimension above 128 is enough to remake the texture. In "Fractional" only the height, 300,
// is too large; the engine gets the width cut to 100 while the area keeps 100.7. In "Huge", 3e9
// and 1e30 both become 2147483647, the largest int. In "NotANumber" the height triggers the resize
// and the width reaches the engine as 0, which it refuses, so area and texture stay as they were.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DeclareRenderSizeTest,
    ::testing::Values(
        DeclareCase{"Smaller", Sizef(100, 100), Rectf(0, 0, 128, 128), {}},
        DeclareCase{"Same", Sizef(128, 128), Rectf(0, 0, 128, 128), {}},
        // The area takes the declared size in both dimensions: the height shrinks.
        // The new engine texture is made before the old one goes.
        DeclareCase{"Wider", Sizef(200, 100), Rectf(0, 0, 200, 100),
                    {"Texture_CreateRenderTarget(200, 100, false, true)", "tex#1.release()",
                     "Graph_BeginScene(tex#2)", kClear[0], kClear[1]}},
        DeclareCase{"Fractional", Sizef(100.7f, 300), Rectf(0, 0, 100.7f, 300),
                    {"Texture_CreateRenderTarget(100, 300, false, true)", "tex#1.release()",
                     "Graph_BeginScene(tex#2)", kClear[0], kClear[1]}},
        // Beyond int's range the size is clamped before it becomes an int
        // (the engine then refuses it, and the old texture stays).
        DeclareCase{"Huge", Sizef(3e9f, 1e30f), Rectf(0, 0, 128, 128),
                    {"Texture_CreateRenderTarget(2147483647, 2147483647, false, true)"}},
        DeclareCase{"NotANumber", Sizef(std::nanf(""), 300), Rectf(0, 0, 128, 128),
                    {"Texture_CreateRenderTarget(0, 300, false, true)"}}),
    unit::caseName<DeclareCase>);

// CEGUI composites the window at its own size with coordinates of size *
// texel scaling: a fractional picture, fitted into its whole texels, must
// span exactly those; a whole one spans its own texels as before.
TEST_F(TextureTargetTest, FitsAFractionalPictureIntoItsWholeTexels) {
    const auto spans = [this](Sizef picture) {
        const Vector2f s = texture().getTexelScaling();
        return Vector2f(picture.d_width * s.d_x * texture().getSize().d_width,
                        picture.d_height * s.d_y * texture().getSize().d_height);
    };
    engine.clearLog();
    target->declareRenderSize(Sizef(200.6f, 100.6f));
    EXPECT_EQ(engine.logOf({"Texture_"}), Log{"Texture_CreateRenderTarget(200, 100, false, true)"});
    EXPECT_NEAR(spans(Sizef(200.6f, 100.6f)).d_x, 200.0f, 1e-3f);
    EXPECT_NEAR(spans(Sizef(200.6f, 100.6f)).d_y, 100.0f, 1e-3f);

    // A smaller fractional picture gets a texture of its own whole texels,
    // so that sampling past its edge repeats the edge.
    engine.clearLog();
    target->declareRenderSize(Sizef(150.5f, 80));
    EXPECT_EQ(engine.logOf({"Texture_"}), Log{"Texture_CreateRenderTarget(150, 80, false, true)"});
    EXPECT_EQ(target->getArea(), Rectf(0, 0, 150.5f, 80));
    EXPECT_NEAR(spans(Sizef(150.5f, 80)).d_x, 150.0f, 1e-3f);

    // A smaller whole one changes nothing but the scaling, back to 1 / size.
    engine.clearLog();
    target->declareRenderSize(Sizef(100, 60));
    EXPECT_EQ(engine.logOf({"Texture_"}), Log{});
    EXPECT_EQ(texture().getTexelScaling(), Vector2f(1.0f / 150, 1.0f / 80));
}

TEST_F(TextureTargetTest, DrawsAFractionalPictureFitted) {
    target->declareRenderSize(Sizef(200.6f, 100.6f));
    CEGUI::OrlithGeometryBuffer buffer;
    buffer.setClippingRegion(Rectf(0, 0, 200.6f, 100.6f));
    buffer.appendGeometry(std::vector<CEGUI::Vertex>(3, unit::vertex(0, 0)).data(), 3);
    engine.clearLog();
    target->activate();
    target->draw(buffer);
    target->deactivate();
    const auto transforms = engine.callsNamed("Graph_SetTransform");
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(transforms[0]->values[5]), 200.0f / 200.6f);
    EXPECT_FLOAT_EQ(static_cast<float>(transforms[0]->values[6]), 100.0f / 100.6f);
    EXPECT_EQ(engine.logOf({"Graph_SetClipping"}), Log{"Graph_SetClipping(0, 0, 200, 100)"});
}

// The area is 178 - 50 = 128 wide when the larger size is declared. Growing keeps the corner at
// 50, 50 and moves the far edges to 50 + 256 = 306.
TEST_F(TextureTargetTest, GrowsFromAnOffsetArea) {
    target->setArea(Rectf(50, 50, 178, 178));
    engine.clearLog();
    target->declareRenderSize(Sizef(256, 256));
    EXPECT_EQ(target->getArea(), Rectf(50, 50, 306, 306));
    EXPECT_EQ(engine.logOf({"Texture_"}), Log{"Texture_CreateRenderTarget(256, 256, false, true)"});
}

// A resize replaces the engine texture inside the same texture object, so references to that
// object and its registered name stay valid.
TEST_F(TextureTargetTest, KeepsOneTextureObjectAcrossResizes) {
    const CEGUI::Texture* const before = &target->getTexture();
    const CEGUI::String name = before->getName();
    target->declareRenderSize(Sizef(300, 200));
    target->declareRenderSize(Sizef(400, 400));
    EXPECT_EQ(&target->getTexture(), before);
    EXPECT_EQ(target->getTexture().getName(), name);
    EXPECT_EQ(texture().getSize(), Sizef(400, 400));
    // Both declared sizes exceed the area before them, so each makes a new engine texture. One
    // live texture at the end means that both earlier ones were released.
    EXPECT_EQ(engine.liveTextures(), 1);
}

// CEGUI may draw a buffer filled before the resize before it fills it again.
TEST_F(TextureTargetTest, ABufferFilledBeforeAResizeDrawsTheNewEngineTexture) {
    CEGUI::OrlithGeometryBuffer buffer;
    buffer.setClippingRegion(Rectf(0, 0, 10, 10));
    buffer.setActiveTexture(&target->getTexture());
    buffer.appendGeometry(std::vector<CEGUI::Vertex>(3, unit::vertex(0, 0)).data(), 3);
    target->declareRenderSize(Sizef(300, 200));
    engine.clearLog();
    buffer.draw();
    EXPECT_EQ(engine.logOf({"Graph_RenderBatch"}), Log{"Graph_RenderBatch(1, tex#2, 0)"});
}

TEST_F(TextureTargetTest, DrawsIntoItsOwnSceneBetweenActivateAndDeactivate) {
    CEGUI::OrlithGeometryBuffer buffer;
    // Three vertices make one triangle. The vector is a temporary that ends with this statement,
    // so the buffer must not depend on its memory when it is drawn later.
    buffer.appendGeometry(std::vector<CEGUI::Vertex>(3, unit::vertex(0, 0)).data(), 3);
    engine.clearLog();
    target->activate();
    target->draw(buffer);
    target->deactivate();
    EXPECT_EQ(engine.logOf({"Graph_BeginScene", "Graph_EndScene"}),
              (Log{"Graph_BeginScene(tex#1)", "Graph_EndScene()"}));
    const auto batches = engine.callsNamed("Graph_RenderBatch");
    ASSERT_EQ(batches.size(), 1u);
    // The batch was recorded in the scene of tex#1, the target's own texture.
    EXPECT_EQ(batches[0]->scene, 1);
}

TEST_F(TextureTargetTest, ActivateAndDeactivateMakeExactlyTheSceneCalls) {
    engine.clearLog();
    target->activate();
    target->deactivate();
    // Compares the unfiltered log, so even a state query added to either call would fail here.
    EXPECT_EQ(engine.log(), (Log{"Graph_BeginScene(tex#1)", "Graph_EndScene()"}));
}

TEST_F(TextureTargetTest, DestructionReleasesItsEngineTextureOnceAndItsTexture) {
    const CEGUI::String name = target->getTexture().getName();
    renderer->destroyTextureTarget(target);
    EXPECT_EQ(engine.texture(1)->releases(), 1);
    EXPECT_FALSE(renderer->isTextureDefined(name));
}

// ---- the engine refuses

// A refused resize used to leave the target with no engine texture: CEGUI
// went on compositing it, and a null texture draws white over the window.
TEST_F(TextureTargetTest, AResizeTheEngineRefusesKeepsTheOldTextureAndIsRetried) {
    engine.clearLog();
    // Refuses one creation only, so the second attempt further down reaches a working engine.
    engine.failNext("Texture_CreateRenderTarget");
    unit::AreaChanges changes(*target);
    target->declareRenderSize(Sizef(200, 100));
    EXPECT_EQ(unit::logWithoutQueries(), (Log{"Texture_CreateRenderTarget(200, 100, false, true)"}));
    EXPECT_TRUE(target->hasRenderTexture());
    EXPECT_EQ(texture().getOrlithTexture(), engine.texture(1));
    EXPECT_EQ(target->getArea(), Rectf(0, 0, 128, 128)) << "the area stays with the texture";
    EXPECT_EQ(changes.count, 2) << "told of the new area, then of the old one again";

    CEGUI::OrlithGeometryBuffer buffer;
    buffer.appendGeometry(std::vector<CEGUI::Vertex>(3, unit::vertex(0, 0)).data(), 3);
    engine.clearLog();
    target->activate();
    target->draw(buffer);
    target->deactivate();
    EXPECT_EQ(engine.callsNamed("Graph_RenderBatch").size(), 1u);
    EXPECT_EQ(engine.callsNamed("Graph_RenderBatch")[0]->scene, 1) << "drawn into the old texture";

    engine.clearLog();
    // The retry needs no special flag: the failed attempt put the area back to 128 square, so 200
    // by 100 counts as too small again and the resize starts over.
    target->declareRenderSize(Sizef(200, 100));
    EXPECT_EQ(unit::logWithoutQueries(),
              (Log{"Texture_CreateRenderTarget(200, 100, false, true)", "tex#1.release()",
                   "Graph_BeginScene(tex#2)", kClear[0], kClear[1]}));
    EXPECT_EQ(texture().getOrlithTexture(), engine.texture(2));
}

// The target's texture can be reached by name; loading into it would release
// the engine texture the target still draws into, and destroying the target
// would then release it again and leak the new one.
TEST_F(TextureTargetTest, ItsTextureRefusesLoadsAndStaysTheTargets) {
    // The lookup hands out the target's own texture object, not a copy, so a load through it would
    // act on what the target draws into.
    CEGUI::Texture& shown = renderer->getTexture(texture().getName());
    const std::uint8_t pixel[4] = {1, 2, 3, 4};
    const std::string png = unit::pngHeader(4, 4);
    engine.clearLog();
    // Both kinds of load are refused, raw pixels here and encoded image data below, and the
    // refusal must come before any engine call.
    EXPECT_THROW(shown.loadFromMemory(pixel, Sizef(1, 1), CEGUI::Texture::PF_RGBA),
                 CEGUI::InvalidRequestException);
    EXPECT_THROW(static_cast<OrlithTexture&>(shown).loadFromMemory(
                     png.data(), static_cast<std::uint32_t>(png.size())),
                 CEGUI::InvalidRequestException);
    EXPECT_TRUE(unit::logWithoutQueries().empty());
    EXPECT_EQ(texture().getOrlithTexture(), engine.texture(1));

    renderer->destroyTextureTarget(target);
    // The pointer is cleared because the target is gone; the renderer is still destroyed by
    // TearDown.
    target = nullptr;
    EXPECT_EQ(engine.texture(1)->releases(), 1);
    EXPECT_EQ(engine.liveTextures(), 0);
}

TEST_F(TextureTargetTest, ARefusedSceneDrawsNothingAndLeavesTheScreenSceneOpen) {
    CEGUI::OrlithGeometryBuffer buffer;
    // Opens the outer scene that must survive everything below.
    olt::Graph_BeginScene(nullptr);
    engine.clearLog();
    // Two refusals are needed: one for activate and one for clear, which begins a scene of its
    // own.
    engine.failNext("Graph_BeginScene", 2);
    target->activate();
    target->draw(buffer);
    // No scene was begun for this target, so ending one here would close the outer scene instead.
    // Deactivate therefore has to know whether activate succeeded, and draw must skip the buffer,
    // including its clipping call.
    target->deactivate();
    target->clear();
    EXPECT_EQ(engine.log(), (Log{"Graph_BeginScene(tex#1)", "Graph_BeginScene(tex#1)"}));
    // Exactly the scene opened at the start is still open.
    EXPECT_EQ(engine.sceneDepth(), 1);
    // Closes that scene, so that begin and end calls balance when the test finishes.
    olt::Graph_EndScene();
}

}  // namespace
