// GeometryBufferTest.cpp - OrlithGeometryBuffer: vertex conversion, batching
// by texture and clipping flag, and the engine calls of draw.
#include "UnitSupport.h"

#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>
#include <CEGUI/RendererModules/Orlith/OrlithGeometryBuffer.h>

#include <CEGUI/Quaternion.h>
#include <CEGUI/RenderEffect.h>

#include <cmath>
#include <stdexcept>

using CEGUI::OrlithGeometryBuffer;
using CEGUI::OrlithTexture;
using CEGUI::Rectf;
using CEGUI::Sizef;
using CEGUI::Vector3f;
using CEGUI::Vertex;
using Log = std::vector<std::string>;

namespace {

// Records its calls in the engine log, so they read in order with the draws.
class RecordingEffect : public CEGUI::RenderEffect {
public:
    // The pass count is handed to draw() through getPassCount(); 0 is allowed and makes draw()
    // skip the geometry.
    explicit RecordingEffect(int passes) : d_passes(passes) {}
    int getPassCount() const override { return d_passes; }
    void performPreRenderFunctions(const int pass) override {
        rec::engine().record("effect.pre", std::to_string(pass));
    }
    void performPostRenderFunctions() override { rec::engine().record("effect.post"); }
    bool realiseGeometry(CEGUI::RenderingWindow&, CEGUI::GeometryBuffer&) override { return false; }
    bool update(const float, CEGUI::RenderingWindow&) override { return false; }

private:
    int d_passes;
};

// The fixture of all the tests below: two textures that the engine log calls tex#1 and tex#2, one
// that holds no engine texture, and a buffer whose clipping region (1, 2)-(11, 22) reads in the
// log as position 1, 2 and size 10, 20.
class GeometryBufferTest : public unit::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // The log numbers textures in the order they are made, so swapping these two lines would
        // break the expected logs below.
        a = std::make_unique<OrlithTexture>("a", Sizef(4, 4));  // tex#1
        b = std::make_unique<OrlithTexture>("b", Sizef(4, 4));  // tex#2
        empty = std::make_unique<OrlithTexture>("empty");
        buffer.setClippingRegion(Rectf(1, 2, 11, 22));
        // Making the textures leaves calls in the log; tests that compare the whole log need it to
        // start empty.
        engine.clearLog();
    }
    // The two textures with an engine texture behind them are released while the base fixture is
    // still set up.
    void TearDown() override {
        a.reset();
        b.reset();
        UnitTest::TearDown();
    }

    // Texture and clipping flag are set before the vertices, since an append goes into a batch by
    // the settings in force at that moment. The vertices are all the same point: these tests look
    // at counts and offsets, not positions.
    void append(OrlithTexture* texture, CEGUI::uint count, bool clipped = true) {
        buffer.setActiveTexture(texture);
        buffer.setClippingActive(clipped);
        const std::vector<Vertex> vertices(count, unit::vertex(0, 0));
        buffer.appendGeometry(vertices.data(), count);
    }

    // Clearing first makes the log hold the calls of this one draw, so a test can draw several
    // times and read each draw by itself.
    void drawBuffer() {
        engine.clearLog();
        buffer.draw();
    }

    std::unique_ptr<OrlithTexture> a, b, empty;
    OrlithGeometryBuffer buffer;
};

// Each field has its own value, so two swapped fields would show. Floats are compared exactly
// because they are only copied, and the colours cover a half, a full and a zero alpha in the top
// byte.
TEST_F(GeometryBufferTest, ConvertsVerticesOnceIntoTheEngineLayout) {
    const Vertex in[3] = {unit::vertex(1.5f, 2.5f, 3.5f, 0.25f, 0.75f, 0x80FF4020),
                          unit::vertex(-4, 5, 0, 1, 0, 0xFF000000),
                          unit::vertex(6, 7, 0, 0, 1, 0x00FFFFFF)};
    buffer.setActiveTexture(a.get());
    buffer.appendGeometry(in, 3);
    drawBuffer();
    const auto batches = engine.callsNamed("Graph_RenderBatch");
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0]->vertices.size(), 3u);
    const olt::oltVertex& v = batches[0]->vertices[0];
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, 2.5f);
    EXPECT_EQ(v.z, 3.5f);
    EXPECT_EQ(v.colour, 0x80FF4020u);
    EXPECT_EQ(v.u, 0.25f);
    EXPECT_EQ(v.v, 0.75f);
    EXPECT_EQ(batches[0]->vertices[1].colour, 0xFF000000u);
    EXPECT_EQ(batches[0]->vertices[2].colour, 0x00FFFFFFu);
}

// The colour is given as floats and the expected result as packed ARGB, alpha in the top byte.
struct ColourCase {
    const char* name;
    CEGUI::Colour colour;
    std::uint32_t packed;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ColourPackingTest : public GeometryBufferTest,
                          public ::testing::WithParamInterface<ColourCase> {};

// Rounded to the nearest step, as GL converts the floats CEGUI's OpenGL3
// renderer hands it; getARGB() truncates.
TEST_P(ColourPackingTest, RoundsToTheNearestStep) {
    // The colour is put into the vertex as floats, past the packed value the helper starts from,
    // so that values between two steps and outside 0 to 1 reach the conversion. Three vertices
    // make the one primitive that carries it to the engine.
    Vertex v = unit::vertex(0, 0);
    v.colour_val = GetParam().colour;
    buffer.appendGeometry(std::vector<Vertex>(3, v).data(), 3);
    drawBuffer();
    const auto batches = engine.callsNamed("Graph_RenderBatch");
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]->vertices[0].colour, GetParam().packed);
}

// In Multiplied, red is 20 * 127 / 255 = 9.96, which rounds to 0A where truncation gives 09; green
// is 13.45 and stays 0D; blue is 27.89 and becomes 1C. In Half, 127.5 goes up to 80. Out of range,
// 1.5 and 2 are held at FF, while -0.5 and a NaN become 0.
INSTANTIATE_TEST_SUITE_P(
    Colours, ColourPackingTest,
    ::testing::Values(
        // A disabled frame window's, FF141B38 times 7F7F7F: getARGB() gives
        // FF090D1B.
        ColourCase{"Multiplied",
                   CEGUI::Colour(0x14 / 255.0f * (0x7F / 255.0f), 0x1B / 255.0f * (0x7F / 255.0f),
                                 0x38 / 255.0f * (0x7F / 255.0f), 1.0f),
                   0xFF0A0D1Cu},
        ColourCase{"Half", CEGUI::Colour(0.5f, 0.5f, 0.5f, 0.5f), 0x80808080u},
        ColourCase{"OutOfRange", CEGUI::Colour(1.5f, -0.5f, std::nanf(""), 2.0f), 0xFFFF0000u}),
    unit::caseName<ColourCase>);

// ---- batching

struct Append {
    char texture;  // 'A', 'B', '-' none, 'e' an OrlithTexture holding no engine texture
    // Need not be a multiple of three, and may be 0.
    CEGUI::uint count;
    bool clipped;
};

struct Drawn {
    const char* texture;  // as the log names it
    // Whole triangles: the batch's vertex count divided by three, the rest dropped.
    int primitives;
    std::ptrdiff_t offset;  // first vertex, counted from the buffer's first
};

// The appends are made in order into one buffer; each entry of drawn is one expected engine call,
// also in order.
struct BatchCase {
    const char* name;
    std::vector<Append> appends;
    std::vector<Drawn> drawn;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class BatchingTest : public GeometryBufferTest, public ::testing::WithParamInterface<BatchCase> {
protected:
    // A key without a case, '-' among them, gives a null texture.
    OrlithTexture* textureFor(char key) {
        switch (key) {
            case 'A': return a.get();
            case 'B': return b.get();
            case 'e': return empty.get();
            default: return nullptr;
        }
    }
};

// Runs the appends, then compares the buffer's own counts and the engine calls. The vertex count
// is that of everything appended, so vertices left over from an incomplete triangle count too,
// though no primitive draws them.
TEST_P(BatchingTest, OpensABatchWhereTextureOrClippingChanges) {
    CEGUI::uint vertices = 0;
    for (const Append& ap : GetParam().appends) {
        append(textureFor(ap.texture), ap.count, ap.clipped);
        vertices += ap.count;
    }
    const std::vector<Drawn>& expected = GetParam().drawn;
    EXPECT_EQ(buffer.getBatchCount(), expected.size());
    EXPECT_EQ(buffer.getVertexCount(), vertices);

    drawBuffer();
    const auto calls = engine.callsNamed("Graph_RenderBatch");
    ASSERT_EQ(calls.size(), expected.size());
    // Batches share one vertex array, so the distance between the pointers of two calls is the
    // offset between their first vertices. Each case expects at least one batch, and the size
    // check above stops the test before this line if there is none.
    const auto* first = static_cast<const olt::oltVertex*>(calls[0]->pointer);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i]->str(), "Graph_RenderBatch(" + std::to_string(expected[i].primitives) +
                                       ", " + expected[i].texture + ", 0)")
            << "batch " << i;
        EXPECT_EQ(static_cast<const olt::oltVertex*>(calls[i]->pointer) - first, expected[i].offset)
            << "batch " << i;
    }
}

// In the first case two appends with A merge into 6 vertices, 2 primitives; B starts at vertex 6,
// and the last A opens a third batch at 9, since joining the first would change the drawing order.
// With seven vertices, 7 / 3 gives 2 primitives, yet the next batch starts at 7: the odd vertex
// keeps its place in the array. A batch of no vertices is still drawn, with 0 primitives.
INSTANTIATE_TEST_SUITE_P(
    Appends, BatchingTest,
    ::testing::Values(
        BatchCase{"OnlyTheLastBatchIsReused",
                  {{'A', 3, true}, {'A', 3, true}, {'B', 3, true}, {'A', 3, true}},
                  {{"tex#1", 2, 0}, {"tex#2", 1, 6}, {"tex#1", 1, 9}}},
        BatchCase{"NoTextureAndAnEmptyTextureShareANullBatch",
                  {{'-', 3, true}, {'e', 3, true}},
                  {{"null", 2, 0}}},
        BatchCase{"ZeroCountStillOpensABatch",
                  {{'A', 3, true}, {'B', 0, true}},
                  {{"tex#1", 1, 0}, {"tex#2", 0, 3}}},
        BatchCase{"SevenVerticesAreTwoPrimitives",
                  {{'A', 7, true}, {'B', 3, true}},
                  {{"tex#1", 2, 0}, {"tex#2", 1, 7}}},
        BatchCase{"TheClippingFlagSplitsBatches",
                  {{'A', 3, true}, {'A', 3, false}, {'A', 3, true}},
                  {{"tex#1", 1, 0}, {"tex#1", 1, 3}, {"tex#1", 1, 6}}}),
    unit::caseName<BatchCase>);

// A batch opens at the append, not at the setting of the texture. Setting the same texture again
// between two vertices must not split them, so both end up in one batch.
TEST_F(GeometryBufferTest, SettingATextureAloneOpensNoBatch) {
    buffer.setActiveTexture(a.get());
    EXPECT_EQ(buffer.getBatchCount(), 0u);
    buffer.appendVertex(unit::vertex(0, 0));
    buffer.setActiveTexture(a.get());
    buffer.appendVertex(unit::vertex(1, 1));
    EXPECT_EQ(buffer.getBatchCount(), 1u);
    EXPECT_EQ(buffer.getVertexCount(), 2u);
    EXPECT_EQ(buffer.getActiveTexture(), a.get());
}

// Every draw starts by setting the region, even when the first batch is unclipped and switches it
// off at once. The second unclipped batch makes no clipping call, and the clipped one after it has
// to set the region again.
TEST_F(GeometryBufferTest, ClippingIsSwitchedOnlyWhereTheFlagChanges) {
    append(a.get(), 3, false);
    append(b.get(), 3, false);
    append(a.get(), 3, true);
    drawBuffer();
    EXPECT_EQ(engine.logOf({"Graph_SetClipping", "Graph_DisableClipping", "Graph_RenderBatch"}),
              (Log{"Graph_SetClipping(1, 2, 10, 20)", "Graph_DisableClipping()",
                   "Graph_RenderBatch(1, tex#1, 0)", "Graph_RenderBatch(1, tex#2, 0)",
                   "Graph_SetClipping(1, 2, 10, 20)", "Graph_RenderBatch(1, tex#1, 0)"}));
}

// ---- draw

TEST_F(GeometryBufferTest, AClippedBufferMakesExactlyTheseCalls) {
    // The whole log is compared, so an extra call or another order fails. The region gives width
    // 50.2 - 10.7 = 39.5, cut to 39, and height 20.7, cut to 20. The transform takes x and y of
    // pivot and translation; their z values, 3 and 7, do not appear. BOOL 4 is the linear filter,
    // read first so that it can be put back at the end.
    buffer.setClippingRegion(Rectf(10.7f, 5.2f, 50.2f, 25.9f));
    buffer.setTranslation(Vector3f(5, 6, 7));
    buffer.setPivot(Vector3f(1, 2, 3));
    append(a.get(), 3);
    drawBuffer();
    EXPECT_EQ(engine.log(),
              (Log{"Graph_SetClipping(10, 6, 39, 20)", "Graph_SetTransform(1, 2, 5, 6, 0, 1, 1)",
                   "System_GetState(BOOL 4)", "System_SetState(BOOL 4, true)",
                   "Graph_RenderBatch(1, tex#1, 0)", "System_SetState(BOOL 4, false)"}));
}

// Clipping, transform and filter are set without looking whether there is anything to draw. The
// log holds the calls of this draw alone because SetUp cleared it.
TEST_F(GeometryBufferTest, ANewEmptyBufferStillSetsItsStateAndDrawsNoBatch) {
    OrlithGeometryBuffer fresh;
    fresh.draw();
    EXPECT_EQ(engine.log(),
              (Log{"Graph_SetClipping(0, 0, 0, 0)", "Graph_SetTransform(0, 0, 0, 0, 0, 1, 1)",
                   "System_GetState(BOOL 4)", "System_SetState(BOOL 4, true)",
                   "System_SetState(BOOL 4, false)"}));
}

// The region is given by its edges, the expected call by position and size.
struct ClipCase {
    const char* name;
    Rectf region;
    const char* call;
    Sizef target = Sizef(0, 0);  // the TargetScope's size; none when empty
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.call; }

class ClipRoundingTest : public GeometryBufferTest,
                         public ::testing::WithParamInterface<ClipCase> {};

// Rows as OpenGL's scissor keeps them for CEGUI's OpenGL3 renderer: counted
// up from the target's bottom edge, so a fractional top does not cost the
// bottom row. Columns, sizes and whole-pixel regions truncate as they did.
TEST_P(ClipRoundingTest, KeepsThePixelsOpenGlsScissorKeeps) {
    // The scope takes only a size and no buffer: it acts on what is drawn while it exists. It is
    // held by a pointer so that a case without a target has none, and so that it outlives the if
    // and is still there for the draw.
    buffer.setClippingRegion(GetParam().region);
    std::unique_ptr<OrlithGeometryBuffer::TargetScope> scope;
    if (GetParam().target.d_width > 0)
        scope = std::make_unique<OrlithGeometryBuffer::TargetScope>(GetParam().target);
    drawBuffer();
    EXPECT_EQ(engine.logOf({"Graph_SetClipping"}), Log{GetParam().call});
}

INSTANTIATE_TEST_SUITE_P(
    Regions, ClipRoundingTest,
    ::testing::Values(
        ClipCase{"Fractional", Rectf(10.7f, 5.2f, 50.2f, 25.9f), "Graph_SetClipping(10, 6, 39, 20)"},
        // A frame window from y 20.5 to 120 keeps its bottom row, 119.
        ClipCase{"FractionalTopWholeBottom", Rectf(0, 20.5f, 100, 120),
                 "Graph_SetClipping(0, 21, 100, 99)"},
        ClipCase{"Whole", Rectf(3, 4, 53, 24), "Graph_SetClipping(3, 4, 50, 20)"},
        ClipCase{"Negative", Rectf(-3.5f, -0.5f, 10, 10), "Graph_SetClipping(-3, 0, 13, 10)"},
        // Below the target's bottom edge rows count back up to it.
        ClipCase{"PastTheBottom", Rectf(0, 500.5f, 100, 650.5f),
                 "Graph_SetClipping(0, 500, 100, 150)", Sizef(800, 600)},
        ClipCase{"WholeInATarget", Rectf(0, 500, 100, 650), "Graph_SetClipping(0, 500, 100, 150)",
                 Sizef(800, 600)},
        // A picture 100.6 high is fitted into 100 rows; the title bar of a
        // window at y .9 keeps row 0, where nine tenths of it lie.
        ClipCase{"InAFractionalTarget", Rectf(0.1f, 0.1f, 200.6f, 21.1f),
                 "Graph_SetClipping(0, 0, 200, 21)", Sizef(200.6f, 100.6f)},
        // Beyond an int: clamped before the conversion, which would be undefined.
        ClipCase{"Huge", Rectf(0, 0, 3e9f, 1e30f), "Graph_SetClipping(0, 0, 2147483647, 2147483647)"},
        ClipCase{"HugeNegative", Rectf(-1e30f, -3e9f, 0, 0),
                 "Graph_SetClipping(-2147483648, -2147483647, 2147483647, 2147483647)"},
        ClipCase{"HugeTarget", Rectf(0, 0, 10, 6e9f),
                 "Graph_SetClipping(0, 2147483647, 10, 2147483647)", Sizef(1, 3e9f)},
        ClipCase{"NotANumber", Rectf(std::nanf(""), 0, 10, std::nanf("")),
                 "Graph_SetClipping(0, 0, 0, 0)"}),
    unit::caseName<ClipCase>);

// Two draws inside scopes and one after them: a fractional target scales the transform, a whole
// one does not, and nothing of a scope is left once it has ended.
TEST_F(GeometryBufferTest, AFractionalTargetFitsThePictureIntoItsWholePixels) {
    buffer.setTranslation(Vector3f(8.1f, 30.1f, 0));
    buffer.setPivot(Vector3f(1, 2, 0));
    {
        const OrlithGeometryBuffer::TargetScope scope(Sizef(200.6f, 100.6f));
        drawBuffer();
    }
    const auto transforms = engine.callsNamed("Graph_SetTransform");
    ASSERT_EQ(transforms.size(), 1u);
    const float fitX = 200.0f / 200.6f, fitY = 100.0f / 100.6f;
    // The engine scales about the pivot, so the translation has to make up for it: the pivot must
    // land at fit * (pivot + translation), and the pivot itself is taken off again. Across that is
    // 200 / 200.6 * (1 + 8.1) - 1, about 8.07; down it is 100 / 100.6 * (2 + 30.1) - 2, about
    // 29.91.
    const std::vector<double> expected{1, 2, fitX * 9.1f - 1, fitY * 32.1f - 2, 0, fitX, fitY};
    ASSERT_EQ(transforms[0]->values.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(transforms[0]->values[i], expected[i], 1e-5) << "argument " << i;

    // A point p lands at fit * (p + translation): the picture's far edge on
    // the last whole pixel.
    const double x = 1 + transforms[0]->values[2] + fitX * (200.6f - 8.1f - 1);
    // The far edge is 200.6 on the target, which is 192.5 in the buffer's own coordinates and
    // 191.5 from the pivot.
    EXPECT_NEAR(x, 200.0, 1e-4);

    // A whole size, and the scope's end, leave the transform as CEGUI set it.
    {
        const OrlithGeometryBuffer::TargetScope scope(Sizef(200, 100));
        drawBuffer();
    }
    // Kept in a variable because the next draw clears the log.
    const Log whole = engine.logOf({"Graph_SetTransform"});
    drawBuffer();
    EXPECT_EQ(whole, Log{"Graph_SetTransform(1, 2, 8.1, 30.1, 0, 1, 1)"});
    EXPECT_EQ(engine.logOf({"Graph_SetTransform"}), whole);
}

// The parameter is the state of the engine's filter before the draw.
class LinearFilterTest : public GeometryBufferTest, public ::testing::WithParamInterface<bool> {};

// Both starting states are needed: started off, a draw that simply switched the filter off at the
// end would pass as well. The filter is set to true even when it is on already. The last check
// reads the engine's state itself, not only the logged calls.
TEST_P(LinearFilterTest, IsOnWhileDrawingAndRestoredAfter) {
    engine.boolStates[olt::OLT_BOOL_LINEAR_FILTER] = GetParam();
    append(a.get(), 3);
    drawBuffer();
    const std::string before = GetParam() ? "true" : "false";
    EXPECT_EQ(engine.logOf({"System_", "Graph_RenderBatch"}),
              (Log{"System_GetState(BOOL 4)", "System_SetState(BOOL 4, true)",
                   "Graph_RenderBatch(1, tex#1, 0)", "System_SetState(BOOL 4, " + before + ")"}));
    EXPECT_EQ(engine.boolStates[olt::OLT_BOOL_LINEAR_FILTER], GetParam());
}

INSTANTIATE_TEST_SUITE_P(Initially, LinearFilterTest, ::testing::Bool());

// Throws before the first pass has drawn anything, at a point where draw() has already switched
// the filter on.
class ThrowingEffect : public RecordingEffect {
public:
    ThrowingEffect() : RecordingEffect(1) {}
    void performPreRenderFunctions(const int) override { throw std::runtime_error("effect"); }
};

// The exception has to come out of draw() unchanged, and the filter must be put back on that way
// too, not only at the normal end. No batch is drawn, so the log is read for the state calls
// alone.
TEST_P(LinearFilterTest, IsRestoredWhenTheEffectThrows) {
    engine.boolStates[olt::OLT_BOOL_LINEAR_FILTER] = GetParam();
    ThrowingEffect effect;
    buffer.setRenderEffect(&effect);
    append(a.get(), 3);
    engine.clearLog();
    EXPECT_THROW(buffer.draw(), std::runtime_error);
    // The effect is local to the test while the buffer belongs to the fixture and lives longer, so
    // the pointer is taken out before the effect goes. The other tests that set an effect do the
    // same.
    buffer.setRenderEffect(nullptr);
    const std::string before = GetParam() ? "true" : "false";
    EXPECT_EQ(engine.logOf({"System_"}),
              (Log{"System_GetState(BOOL 4)", "System_SetState(BOOL 4, true)",
                   "System_SetState(BOOL 4, " + before + ")"}));
    EXPECT_EQ(engine.boolStates[olt::OLT_BOOL_LINEAR_FILTER], GetParam());
}

class BlendTest : public GeometryBufferTest,
                  public ::testing::WithParamInterface<std::pair<CEGUI::BlendMode, int>> {};

// The mode belongs to the buffer, not to a batch: it is set once and has to reach the textured
// batch and the one without a texture alike. Values holds the numeric arguments of the call, so
// index 1 is the blend value after the primitive count.
TEST_P(BlendTest, PassesTheEngineValueOfTheBuffersMode) {
    buffer.setBlendMode(GetParam().first);
    append(a.get(), 3);
    append(nullptr, 3);
    drawBuffer();
    for (const rec::Call* c : engine.callsNamed("Graph_RenderBatch"))
        EXPECT_EQ(c->values[1], GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Modes, BlendTest,
                         ::testing::Values(std::make_pair(CEGUI::BM_NORMAL, 0),
                                           std::make_pair(CEGUI::BM_RTT_PREMULTIPLIED, 1)));

class RotationTest : public GeometryBufferTest, public ::testing::WithParamInterface<float> {};

// The angle is the fifth argument of the transform. It comes back out of a quaternion, hence the
// tolerance, and keeps its sign and range: -30 stays -30 rather than 330, and 180 does not turn
// into -180. An empty buffer is enough, as the transform is set without any geometry.
TEST_P(RotationTest, IsTheAngleAboutZInDegrees) {
    buffer.setRotation(CEGUI::Quaternion::axisAngleDegrees(Vector3f(0, 0, 1), GetParam()));
    drawBuffer();
    const auto transforms = engine.callsNamed("Graph_SetTransform");
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_NEAR(transforms[0]->values[4], GetParam(), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Degrees, RotationTest, ::testing::Values(0.0f, 90.0f, -30.0f, 180.0f));

// The log lists the effect's calls and the batches together, so it shows how they interleave.
struct PassCase {
    const char* name;
    int passes;  // < 0: no effect
    bool geometry;
    Log log;
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class EffectPassTest : public GeometryBufferTest, public ::testing::WithParamInterface<PassCase> {};

// With a negative count the effect is made but never given to the buffer. The second append has 6
// vertices so that its batch, of 2 primitives, can be told from the first.
TEST_P(EffectPassTest, DrawsEveryBatchOncePerPass) {
    RecordingEffect effect(GetParam().passes);
    if (GetParam().passes >= 0) buffer.setRenderEffect(&effect);
    if (GetParam().geometry) {
        append(a.get(), 3);
        append(b.get(), 6);
    }
    drawBuffer();
    EXPECT_EQ(engine.logOf({"effect.", "Graph_RenderBatch"}), GetParam().log);
    buffer.setRenderEffect(nullptr);
}

// The pre functions run before each pass, the post function once after the last. With no passes
// the batches are not drawn at all, yet the post function still runs; without an effect they are
// drawn once. An empty buffer goes through its passes all the same.
INSTANTIATE_TEST_SUITE_P(
    Passes, EffectPassTest,
    ::testing::Values(
        PassCase{"TwoPasses", 2, true,
                 {"effect.pre(0)", "Graph_RenderBatch(1, tex#1, 0)", "Graph_RenderBatch(2, tex#2, 0)",
                  "effect.pre(1)", "Graph_RenderBatch(1, tex#1, 0)", "Graph_RenderBatch(2, tex#2, 0)",
                  "effect.post()"}},
        PassCase{"NoPass", 0, true, {"effect.post()"}},
        PassCase{"NoEffect", -1, true,
                 {"Graph_RenderBatch(1, tex#1, 0)", "Graph_RenderBatch(2, tex#2, 0)"}},
        PassCase{"EmptyBufferTwoPasses", 2, false, {"effect.pre(0)", "effect.pre(1)", "effect.post()"}}),
    unit::caseName<PassCase>);

// Refills of about the same size allocate nothing; a run of fills far below
// the storage gives it back, and a small buffer keeps its storage.
TEST_F(GeometryBufferTest, StorageOutlivesResetsUntilFillsStayFarBelowIt) {
    // One frame's use of a buffer: fill it, then reset it. The storage is looked at after the
    // reset, when the size of the fill is known.
    const auto fill = [&](CEGUI::uint count) {
        append(a.get(), count);
        buffer.reset();
    };
    fill(60000);
    const std::size_t peak = buffer.getVertexStorage();
    ASSERT_GE(peak, 60000u);
    // Seven fills at about a tenth of the storage, one short of the eight that give it back.
    for (int i = 0; i < 7; ++i) fill(6000);
    fill(30000);  // half the storage: the run starts again
    // Seven more: had the larger fill not restarted the count, these would have passed eight and
    // the storage would be smaller by now.
    for (int i = 0; i < 7; ++i) fill(6000);
    EXPECT_EQ(buffer.getVertexStorage(), peak);
    fill(6000);  // the eighth small fill in a row
    // What is kept is twice the last fill, 2 * 6000, so the next fill of that size fits without
    // allocating.
    EXPECT_EQ(buffer.getVertexStorage(), 12000u);
    // Now 6000 is half the storage and no longer far below it, so eight more such fills leave it
    // alone; otherwise it would shrink step by step under a steady load.
    for (int i = 0; i < 8; ++i) fill(6000);
    EXPECT_EQ(buffer.getVertexStorage(), 12000u);

    OrlithGeometryBuffer small;
    small.appendGeometry(std::vector<Vertex>(4000, unit::vertex(0, 0)).data(), 4000);
    small.reset();
    const std::size_t kept = small.getVertexStorage();
    // Nine fills of a single vertex are more than the eight that shrink a large buffer, and far
    // below 4000, but storage this small is kept.
    for (int i = 0; i < 9; ++i) {
        small.appendVertex(unit::vertex(0, 0));
        small.reset();
    }
    EXPECT_EQ(small.getVertexStorage(), kept);
}

// Geometry, batches and the active texture go; the effect, translation and clipping region stay.
// The draw afterwards proves it from the engine's side: same region, same translation, and the
// effect still called though there is no batch.
TEST_F(GeometryBufferTest, ResetEmptiesTheGeometryAndKeepsTheSettings) {
    RecordingEffect effect(1);
    buffer.setRenderEffect(&effect);
    buffer.setTranslation(Vector3f(5, 6, 0));
    append(a.get(), 6);
    buffer.reset();
    EXPECT_EQ(buffer.getVertexCount(), 0u);
    EXPECT_EQ(buffer.getBatchCount(), 0u);
    EXPECT_EQ(buffer.getActiveTexture(), nullptr);
    EXPECT_EQ(buffer.getRenderEffect(), &effect);

    drawBuffer();
    EXPECT_EQ(engine.logOf({"Graph_", "effect."}),
              (Log{"Graph_SetClipping(1, 2, 10, 20)", "Graph_SetTransform(0, 0, 5, 6, 0, 1, 1)",
                   "effect.pre(0)", "effect.post()"}));
    buffer.setRenderEffect(nullptr);
}

// A window of a billion pixels had CEGUI tile its imagery into one buffer
// up to 9.3 GB. Past its budget a buffer drops whole appends, and the first
// buffer of a renderer to reach it says so once.
TEST_F(GeometryBufferTest, HoldsNoMoreThanItsBudgetAndSaysSoOnce) {
    // Both buffers point to this one object, so it is declared before them and outlives them. The
    // limit counts for each buffer alone, while the warning is shared between them.
    OrlithGeometryBuffer::Budget budget;
    budget.maxVertices = 12;
    OrlithGeometryBuffer first(&budget), second(&budget);
    first.setClippingRegion(Rectf(0, 0, 10, 10));
    const std::vector<Vertex> six(6, unit::vertex(0, 0));
    testing::internal::CaptureStderr();
    first.appendGeometry(six.data(), 6);
    first.appendGeometry(six.data(), 6);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "at the budget, not past it";
    testing::internal::CaptureStderr();
    // 12 + 6 would be 18, so the append is dropped whole; a single vertex more does not fit
    // either. The second buffer then fills up and overflows as well, but the message has been
    // given and is not repeated.
    first.appendGeometry(six.data(), 6);
    first.appendGeometry(six.data(), 1);
    second.appendGeometry(six.data(), 6);
    second.appendGeometry(six.data(), 6);
    second.appendGeometry(six.data(), 6);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "orlith: a geometry buffer reached its budget of 12 vertices; what CEGUI draws into "
              "it past that is dropped (OrlithRenderer::setGeometryBudget)\n");
    EXPECT_EQ(first.getVertexCount(), 12u);
    EXPECT_EQ(first.getBatchCount(), 1u);
    // The second buffer has its full 12 although the first holds 12 too: the budget is not divided
    // between them.
    EXPECT_EQ(second.getVertexCount(), 12u);
    first.reset();
    first.appendGeometry(six.data(), 6);
    EXPECT_EQ(first.getVertexCount(), 6u) << "a reset buffer has its budget again";
}

}  // namespace
