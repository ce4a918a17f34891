// RendererTest.cpp - OrlithRenderer: engine states read at construction, the
// display size and its event, the registries (order, foreign objects, names,
// failed constructors, nested and ordered destruction) and the bootstrap.
#include "UnitSupport.h"

#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>
#include <CEGUI/RendererModules/Orlith/OrlithImageCodec.h>
#include <CEGUI/RendererModules/Orlith/OrlithClipboardProvider.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>

#include <CEGUI/GeometryBuffer.h>
#include <CEGUI/SchemeManager.h>
#include <CEGUI/System.h>
#include <CEGUI/TextureTarget.h>

#include <functional>

using CEGUI::OrlithRenderer;
using CEGUI::Rectf;
using CEGUI::Sizef;
using CEGUI::Vector2f;
using Log = std::vector<std::string>;

namespace {

// Each test here starts with one live renderer over the recording engine and an empty call log, so
// what it reads from the log is what it caused itself. A test that destroys the renderer on its
// own must set the pointer back to null before TearDown runs.
class RendererTest : public unit::UnitTest {
protected:
    void SetUp() override {
        // The base set-up goes first because creating a renderer already reads states from the
        // engine.
        UnitTest::SetUp();
        renderer = OrlithRenderer::create();
        // Drops the state reads made by the constructor, which would otherwise break the tests
        // that expect an empty log.
        engine.clearLog();
    }
    void TearDown() override {
        // The renderer goes before the base class tears down, since destroying it releases
        // textures through the engine. A null pointer is accepted.
        OrlithRenderer::destroy(renderer);
        UnitTest::TearDown();
    }

    // The releases of engine textures, in order.
    Log releases() const {
        Log out;
        // The suffix ".release" is 8 characters long. Asking for more than 8 keeps the subtraction
        // from wrapping on short names and requires something before the dot: "tex#1.release" has
        // 13 characters, so the comparison starts at 5.
        for (const rec::Call& c : engine.calls())
            if (c.name.size() > 8 && c.name.compare(c.name.size() - 8, 8, ".release") == 0)
                out.push_back(c.name);
        return out;
    }

    OrlithRenderer* renderer = nullptr;
};

TEST_F(RendererTest, ReadsTheDisplayFromTheEngineOnce) {
    // The fixture's renderer was built on the earlier states, so a second one is made to read
    // these. The checks below tie state 2 to the width, 3 to the height and 6 to the largest
    // texture size.
    engine.intStates = {{2, 1024}, {3, 700}, {6, 4096}};
    engine.clearLog();
    OrlithRenderer* const r = OrlithRenderer::create();
    // The whole log is compared, so a repeated read, another order or any extra call during
    // construction fails here.
    EXPECT_EQ(engine.log(), (Log{"System_GetState(INT 2)", "System_GetState(INT 3)",
                                 "System_GetState(INT 6)"}));
    EXPECT_EQ(r->getDisplaySize(), Sizef(1024, 700));
    EXPECT_EQ(r->getDisplayDPI(), Vector2f(96, 96));
    EXPECT_EQ(r->getMaxTextureSize(), 4096u);
    EXPECT_EQ(r->getDefaultRenderTarget().getArea(), Rectf(0, 0, 1024, 700));
    EXPECT_FALSE(r->getDefaultRenderTarget().isImageryCache());
    EXPECT_EQ(r->getIdentifierString(), "CEGUI::OrlithRenderer.");
    OrlithRenderer::destroy(r);
    // Destroying null does nothing, which TearDown relies on after a test has destroyed the
    // renderer itself.
    OrlithRenderer::destroy(nullptr);
}

TEST_F(RendererTest, BeginAndEndRenderingMakeNoEngineCall) {
    renderer->beginRendering();
    renderer->endRendering();
    EXPECT_TRUE(engine.log().empty());
}

TEST_F(RendererTest, SetDisplaySizeMovesTheScreenTargetsFarEdgesAndTellsTheGui) {
    CEGUI::RenderTarget& screen = renderer->getDefaultRenderTarget();
    unit::AreaChanges changes(screen);
    renderer->setDisplaySize(Sizef(800, 600));
    EXPECT_EQ(changes.count, 0) << "the same size changes nothing";

    // Moves the area off the origin, so that near and far edges can be told apart afterwards. This
    // call raises the first of the two area events counted below.
    screen.setArea(Rectf(10, 20, 810, 620));
    renderer->setDisplaySize(Sizef(1024, 768));
    // The near edges stay at 10 and 20. The far ones grow with the display: 810 + (1024 - 800) =
    // 1034 and 620 + (768 - 600) = 788.
    EXPECT_EQ(screen.getArea(), Rectf(10, 20, 1034, 788));
    EXPECT_EQ(renderer->getDisplaySize(), Sizef(1024, 768));
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(changes.lastTarget, &screen);
    EXPECT_TRUE(engine.log().empty());
}

TEST_F(RendererTest, TexturesAreTakenOutKeepingTheOthersInCreationOrder) {
    renderer->createTexture("one", Sizef(4, 4));
    CEGUI::Texture& two = renderer->createTexture("two", Sizef(4, 4));
    renderer->createTexture("three", Sizef(4, 4));
    renderer->destroyTexture(two);
    renderer->destroyAllTextures();
    // tex#2 leads because it was destroyed by hand; the two that remained follow in the order they
    // were made.
    EXPECT_EQ(releases(), (Log{"tex#2.release", "tex#1.release", "tex#3.release"}));
}

TEST_F(RendererTest, ObjectsItDoesNotHoldAreLeftAlone) {
    // Both renderers share one engine, so an object wrongly destroyed by the first would show up
    // in the engine's count of live textures.
    OrlithRenderer* const other = OrlithRenderer::create();
    CEGUI::GeometryBuffer& buffer = other->createGeometryBuffer();
    CEGUI::TextureTarget* const target = other->createTextureTarget();
    CEGUI::Texture& texture = other->createTexture("theirs", Sizef(4, 4));

    renderer->destroyGeometryBuffer(buffer);
    renderer->destroyTextureTarget(target);
    renderer->destroyTexture(texture);
    // The lookup by name is also per renderer: the name exists in the other one, and here the call
    // finds nothing and does not throw.
    renderer->destroyTexture("theirs");
    renderer->destroyTextureTarget(nullptr);
    EXPECT_EQ(buffer.getVertexCount(), 0u) << "still alive";
    EXPECT_EQ(target->getArea(), Rectf(0, 0, 128, 128));
    EXPECT_TRUE(other->isTextureDefined("theirs"));
    // One texture backs the target and the other is "theirs"; the fixture's renderer has made
    // none.
    EXPECT_EQ(engine.liveTextures(), 2);

    other->destroyGeometryBuffer(buffer);
    other->destroyGeometryBuffer(buffer);  // already gone: nothing
    // The target and the texture were not destroyed by hand, so it is the renderer's own
    // destruction that brings the count from 2 to 0.
    OrlithRenderer::destroy(other);
    EXPECT_EQ(engine.liveTextures(), 0);
}

TEST_F(RendererTest, TexturesAreFoundByNameAndNamesAreUnique) {
    CEGUI::Texture& a = renderer->createTexture("a", Sizef(4, 4));
    EXPECT_TRUE(renderer->isTextureDefined("a"));
    EXPECT_EQ(&renderer->getTexture("a"), &a);
    EXPECT_EQ(a.getName(), "a");

    engine.clearLog();
    EXPECT_THROW(renderer->createTexture("a"), CEGUI::AlreadyExistsException);
    // The file is never asked for. A load would fail with another exception type, so this one
    // shows that the name is checked first.
    EXPECT_THROW(renderer->createTexture("a", "a.png", ""), CEGUI::AlreadyExistsException);
    EXPECT_THROW(renderer->createTexture("a", Sizef(8, 8)), CEGUI::AlreadyExistsException);
    EXPECT_TRUE(engine.log().empty()) << "refused before anything is made";
    EXPECT_EQ(&renderer->getTexture("a"), &a);

    EXPECT_FALSE(renderer->isTextureDefined("b"));
    EXPECT_THROW(renderer->getTexture("b"), CEGUI::UnknownObjectException);
    // Destroying an unknown name is silent, unlike getTexture, which throws for it.
    renderer->destroyTexture("b");

    // Fonts destroy and remake their glyph textures under the same names.
    renderer->destroyTexture("a");
    EXPECT_FALSE(renderer->isTextureDefined("a"));
    CEGUI::Texture& again = renderer->createTexture("a", Sizef(4, 4));
    EXPECT_EQ(&renderer->getTexture("a"), &again);
    // One release is expected: the old texture went, and its successor under the same name is
    // still alive.
    EXPECT_EQ(releases(), Log{"tex#1.release"});
}

TEST_F(RendererTest, AThrowingConstructorRegistersNothing) {
    engine.failNext("Texture_Create");
    EXPECT_THROW(renderer->createTexture("big", Sizef(4, 4)), CEGUI::RendererException);
    EXPECT_FALSE(renderer->isTextureDefined("big"));
    // No CEGUI system: the file load throws.
    EXPECT_THROW(renderer->createTexture("file", "pic.png", ""), CEGUI::RendererException);
    EXPECT_FALSE(renderer->isTextureDefined("file"));
    // The same name works at once after the failure, so the failed attempt left no entry that
    // would make this throw AlreadyExistsException.
    renderer->createTexture("big", Sizef(4, 4));
    EXPECT_TRUE(renderer->isTextureDefined("big"));
}

TEST_F(RendererTest, ATargetTheEngineCannotBackIsNotOffered) {
    engine.failNext("Texture_CreateRenderTarget");
    // A refused target is reported by a null result, not by an exception, so callers have to test
    // for it.
    EXPECT_EQ(renderer->createTextureTarget(), nullptr);
    EXPECT_EQ(engine.logOf({"Texture_", "Graph_"}),
              Log{"Texture_CreateRenderTarget(128, 128, false, true)"});
}

TEST_F(RendererTest, DestroyingATargetTakesItsTextureOutOfTheRegistry) {
    CEGUI::TextureTarget* const target = renderer->createTextureTarget();
    // The name is copied while the target lives, because its texture can no longer be asked once
    // the target is destroyed.
    const CEGUI::String name = target->getTexture().getName();
    EXPECT_TRUE(renderer->isTextureDefined(name));
    renderer->destroyTextureTarget(target);
    EXPECT_FALSE(renderer->isTextureDefined(name));
    renderer->destroyTextureTarget(target);  // already gone: nothing
    EXPECT_EQ(releases(), Log{"tex#1.release"});
}

// Destroying a live target's texture, alone or with all textures, would leave
// the target drawing into freed memory: it stays until its target goes.
TEST_F(RendererTest, ALiveTargetsTextureGoesOnlyWithItsTarget) {
    CEGUI::TextureTarget* const target = renderer->createTextureTarget();  // tex#1
    renderer->createTexture("a", Sizef(4, 4));                             // tex#2
    CEGUI::Texture& own = target->getTexture();
    const CEGUI::String name = own.getName();

    // Three ways of destroying are tried on the target's texture: by reference, by name and with
    // all the others. Each must pass it over, while the ordinary texture tex#2 does go.
    renderer->destroyTexture(own);
    renderer->destroyTexture(name);
    renderer->destroyAllTextures();
    EXPECT_TRUE(renderer->isTextureDefined(name));
    EXPECT_FALSE(renderer->isTextureDefined("a"));
    EXPECT_EQ(releases(), Log{"tex#2.release"});

    // Clearing the log also empties what releases() reports, so the last check sees tex#1 alone.
    engine.clearLog();
    target->activate();  // still draws into its engine texture
    target->deactivate();
    EXPECT_EQ(engine.logOf({"Graph_"}), (Log{"Graph_BeginScene(tex#1)", "Graph_EndScene()"}));

    renderer->destroyTextureTarget(target);
    EXPECT_FALSE(renderer->isTextureDefined(name));
    EXPECT_EQ(releases(), Log{"tex#1.release"});
}

TEST_F(RendererTest, TargetTexturesNeverCollideWithOtherNames) {
    // Whatever names are taken, a target picks a free one.
    CEGUI::TextureTarget* const first = renderer->createTextureTarget();
    const CEGUI::String taken = first->getTexture().getName();
    renderer->destroyTextureTarget(first);
    // An ordinary texture now occupies the very name a target had picked, so the next target has
    // to choose another or its creation would collide.
    renderer->createTexture(taken);
    CEGUI::TextureTarget* const second = renderer->createTextureTarget();
    EXPECT_NE(second->getTexture().getName(), taken);
}

TEST_F(RendererTest, DestructionTakesBuffersThenTargetsThenTexturesDown) {
    CEGUI::GeometryBuffer& buffer = renderer->createGeometryBuffer();
    renderer->createTextureTarget();  // tex#1
    renderer->createTextureTarget();  // tex#2
    CEGUI::Texture& texture = renderer->createTexture("a", Sizef(4, 4));  // tex#3
    renderer->createTexture("b", Sizef(4, 4));                          // tex#4
    renderer->createTexture("c", Sizef(4, 4));                          // tex#5
    // The buffer refers to a texture of the same renderer, which is why buffers have to go before
    // textures.
    buffer.setActiveTexture(&texture);
    buffer.appendVertex(unit::vertex(0, 0));

    engine.clearLog();
    OrlithRenderer::destroy(renderer);
    // Keeps TearDown from destroying the renderer a second time.
    renderer = nullptr;
    // The targets' textures come first, then the ordinary ones, each group in creation order.
    // Buffers own no engine texture and so leave no entry here.
    EXPECT_EQ(releases(), (Log{"tex#1.release", "tex#2.release", "tex#3.release",
                               "tex#4.release", "tex#5.release"}));
    EXPECT_EQ(engine.liveTextures(), 0);
}

// ---- bootstrap

using BootstrapTest = unit::UnitTest;

TEST_F(BootstrapTest, MakesTheSystemOverTheModuleAndTakesItAllDown) {
    OrlithRenderer& renderer = OrlithRenderer::bootstrapSystem();
    CEGUI::System* const system = CEGUI::System::getSingletonPtr();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getRenderer(), &renderer);
    EXPECT_NE(dynamic_cast<CEGUI::OrlithResourceProvider*>(system->getResourceProvider()), nullptr);
    EXPECT_EQ(system->getImageCodec().getIdentifierString(),
              "OrlithImageCodec - Integrated ImageCodec using the Orlith engine.");
    EXPECT_NE(dynamic_cast<CEGUI::OrlithClipboardProvider*>(
                  system->getClipboard()->getNativeProvider()),
              nullptr);
    system->getClipboard()->setText("copied");
    EXPECT_EQ(engine.clipboard, "copied") << "CEGUI's clipboard is the system's";
    // A second bootstrap is refused while a System exists.
    EXPECT_THROW(OrlithRenderer::bootstrapSystem(), CEGUI::InvalidRequestException);

    // Left undestroyed on purpose: destroySystem has to release it along with the renderer.
    renderer.createTexture("left over", Sizef(4, 4));
    OrlithRenderer::destroySystem();
    EXPECT_EQ(CEGUI::System::getSingletonPtr(), nullptr);
    EXPECT_EQ(engine.liveTextures(), 0);
    EXPECT_THROW(OrlithRenderer::destroySystem(), CEGUI::InvalidRequestException);
}

TEST_F(BootstrapTest, GivesItsGeometryBudgetToEveryBufferItMakes) {
    OrlithRenderer& renderer = OrlithRenderer::bootstrapSystem();
    EXPECT_EQ(renderer.getGeometryBudget(), 1000000u);
    // The budget is set before the buffer is made, because a buffer receives it from the renderer
    // at creation.
    renderer.setGeometryBudget(6);
    CEGUI::GeometryBuffer& buffer = renderer.createGeometryBuffer();
    const std::vector<CEGUI::Vertex> six(6, unit::vertex(0, 0));
    testing::internal::CaptureStderr();
    buffer.appendGeometry(six.data(), 6);
    // The first six vertices fill the budget exactly. Six more would make 12, so this append is
    // dropped whole, with a message on stderr, and the count stays at 6.
    buffer.appendGeometry(six.data(), 6);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(buffer.getVertexCount(), 6u);
    renderer.destroyGeometryBuffer(buffer);
    OrlithRenderer::destroySystem();
}

// A program that let bootstrapSystem make the provider turns what a load
// throws into one line naming the file, through one call and no cast.
TEST_F(BootstrapTest, DescribesAFailedLoadThroughTheSystemsProvider) {
    const std::runtime_error unrelated("not CEGUI's");
    // With no System there is no provider to ask, so the exception's own text comes back
    // unchanged.
    EXPECT_EQ(CEGUI::OrlithResourceProvider::describe(unrelated), "not CEGUI's") << "no System";
    OrlithRenderer::bootstrapSystem();
    // This switch is global to CEGUI and stops exceptions from printing themselves; it is turned
    // on again below for the tests that follow.
    CEGUI::Exception::setStdErrEnabled(false);
    try {
        CEGUI::SchemeManager::getSingleton().createFromFile("Missing.scheme");
        ADD_FAILURE() << "a missing scheme loaded";
    } catch (const CEGUI::Exception& e) {
        // Must run before destroySystem, since the static call reaches the provider, which
        // remembers the failed file, through the System.
        EXPECT_EQ(CEGUI::OrlithResourceProvider::describe(e),
                  "data file 'Missing.scheme' not found (searched the recording engine's files)");
    }
    CEGUI::Exception::setStdErrEnabled(true);
    OrlithRenderer::destroySystem();
}

// 2,000 frame windows took the texture budget, and then the font was
// refused: a line for each. A warning waits for its frame to end, and the
// failure's line takes its cause instead.
TEST_F(BootstrapTest, AWarningWaitsForTheFrameAndAFailureSaysItsCause) {
    OrlithRenderer& renderer = OrlithRenderer::bootstrapSystem();
    testing::internal::CaptureStderr();
    renderer.deferWarning("first", "first cause");
    // A warning is already waiting, so this one is dropped: the frame's end prints "first" alone,
    // without its cause.
    renderer.deferWarning("second", "second cause");
    renderer.beginRendering();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    renderer.endRendering();
    // The warning was used up by the first call, so ending another frame adds no second line.
    renderer.endRendering();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "orlith: first\n");

    testing::internal::CaptureStderr();
    renderer.deferWarning("targets refused", "a window's render texture had been refused before");
    // Describing a failure takes the waiting warning's cause, joins it on with a semicolon in
    // place of the full stop, and uses the warning up. The endRendering below therefore prints
    // nothing.
    EXPECT_EQ(CEGUI::OrlithResourceProvider::describe(std::runtime_error("the font's texture is refused.")),
              "the font's texture is refused; a window's render texture had been refused before");
    renderer.endRendering();
    // No frame ends after this one, so it is written when the renderer is destroyed instead of
    // being lost.
    renderer.deferWarning("said when the renderer goes", "");
    OrlithRenderer::destroySystem();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "orlith: said when the renderer goes\n");
}

// Before System_Initiate (or with no engine) the largest texture is 0 pixels:
// CEGUI used to take that and crash at its first text.
TEST_F(BootstrapTest, BeforeTheEngineIsInitiatedNothingIsMade) {
    engine.intStates.erase(olt::OLT_INT_MAX_TEXTURE_SIZE);
    // Both ways of making a renderer go through the same checks, as each must refuse on its own.
    for (const auto& make : {std::function<void()>([] { OrlithRenderer::bootstrapSystem(); }),
                             std::function<void()>([] { OrlithRenderer::create(); })}) {
        try {
            make();
            ADD_FAILURE() << "no exception";
        } catch (const CEGUI::InvalidRequestException& e) {
            EXPECT_NE(e.getMessage().find("olt::System_Initiate before"), CEGUI::String::npos)
                << e.getMessage();
        }
        // The refusal has to come before anything is built, leaving neither a System nor an engine
        // texture behind.
        EXPECT_EQ(CEGUI::System::getSingletonPtr(), nullptr);
        EXPECT_EQ(engine.textures().size(), 0u);
    }
}

}  // namespace
