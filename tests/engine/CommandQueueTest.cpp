// CommandQueueTest.cpp - the command queue on its own, with no GL: orders of
// clears, draws and uses of render targets go through the queue into a model
// of GL that keeps one row of pixels a surface, and must leave every surface
// as carrying out each call at once would.
#include "CommandQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace olt;

namespace {

constexpr int kWidth = 5;
using Row = std::array<std::uint32_t, kWidth>;

constexpr std::uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u,
                        kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u;

// Stands in for a texture: the queue compares their addresses and asks for
// their content version, which the model of GL changes as it draws.
struct Target final : QueuedTexture {
    explicit Target(Surface s) : surface(s) {}
    Surface surface;
    std::uint64_t version = 0;
    std::uint64_t contentVersion() const override { return version; }
};
std::uint64_t versions = 0;
using Queue = CommandQueue;
Target& of(QueuedTexture* texture) { return *static_cast<Target*>(texture); }

// Surfaces by framebuffer name: 0 the window, 1 to 3 the targets A to C.
enum Name : GlName { W = 0, A = 1, B = 2, C = 3 };

struct Op {
    enum Kind { Clear, Draw, EndScene } kind;
    Name surface;
    std::uint32_t colour = 0;  // the clear's, or an untextured draw's
    int x0 = 0, x1 = 0;        // the draw's pixels
    int source = -1;           // the target a draw samples, 1:1; -1 for none
};

Op clear(Name s, std::uint32_t argb) { return Op{Op::Clear, s, argb}; }
Op paint(Name s, int x0, int x1, std::uint32_t argb) { return Op{Op::Draw, s, argb, x0, x1}; }
Op copy(Name s, int x0, int x1, Name from) { return Op{Op::Draw, s, 0, x0, x1, static_cast<int>(from)}; }
Op end(Name s) { return Op{Op::EndScene, s}; }

// What GL holds, and how many clears and draw calls reached it.
struct Gl {
    std::map<GlName, Row> rows{{W, Row{}}, {A, Row{}}, {B, Row{}}, {C, Row{}}};
    int clears = 0;
    int draws = 0;
    std::map<GlName, int> commandsInto;

    void fill(GlName s, int x0, int x1, std::uint32_t colour, int source) {
        for (int x = x0; x < x1; ++x) {
            rows[s][static_cast<std::size_t>(x)] =
                source < 0 ? colour : rows[static_cast<GlName>(source)][static_cast<std::size_t>(x)];
        }
    }
    // Carries out a flush: each draw's quads cover the pixels whose centres they hold.
    void run(const GpuVertex* v, std::size_t, const std::vector<Queue::Command>& commands) {
        for (const Queue::Command& c : commands) {
            const GlName s = c.state.surface.framebuffer;
            if (c.target != nullptr) {
                of(c.target).version = ++versions;
            }
            ++commandsInto[s];
            if (c.clear) {
                fill(s, 0, kWidth, c.argb, -1);
                ++clears;
                continue;
            }
            ++draws;
            for (std::size_t i = c.drawFirst; i < c.drawFirst + c.count; i += 6) {
                float lo = v[i].x, hi = v[i].x;
                for (std::size_t k = i; k < i + 6; ++k) {
                    lo = std::min(lo, v[k].x);
                    hi = std::max(hi, v[k].x);
                }
                for (int x = 0; x < kWidth; ++x) {
                    if (static_cast<float>(x) + 0.5f > lo && static_cast<float>(x) + 0.5f < hi) {
                        fill(s, x, x + 1, v[i].colour,
                             c.sampled != nullptr ? static_cast<int>(of(c.sampled).surface.framebuffer) : -1);
                    }
                }
            }
        }
    }
};

// Goes through the queue as the engine's scenes do.
struct Queued final : Queue::Sender {
    Queue queue;
    Gl gl;
    std::array<Target, 4> targets{{Target{Surface{W, kWidth, 1}}, Target{Surface{A, kWidth, 1}},
                                   Target{Surface{B, kWidth, 1}}, Target{Surface{C, kWidth, 1}}}};

    Target* target(Name s) { return s == W ? nullptr : &targets[s]; }
    // What a flush or a finished target sends goes to the model of GL.
    void send(const GpuVertex* v, std::size_t n, const std::vector<Queue::Command>& c) override {
        gl.run(v, n, c);
    }
    void flush() { queue.flush(*this); }
    void apply(const Op& op) {
        const Surface& surface = targets[op.surface].surface;
        switch (op.kind) {
        case Op::Clear: queue.clear(surface, target(op.surface), op.colour); break;
        case Op::EndScene: queue.targetFinished(surface, target(op.surface), *this); break;
        case Op::Draw: {
            GpuVertex* v = queue.reserve(6);
            ASSERT_NE(v, nullptr);
            const auto x0 = static_cast<float>(op.x0), x1 = static_cast<float>(op.x1);
            const float corners[6][2] = {{x0, 0}, {x1, 0}, {x0, 1}, {x1, 0}, {x1, 1}, {x0, 1}};
            for (int k = 0; k < 6; ++k) {
                v[k] = GpuVertex{corners[k][0], corners[k][1], op.colour, corners[k][0] / kWidth,
                                 corners[k][1], 0.0f, 0.0f};
            }
            DrawState state;
            state.surface = surface;
            state.blend = Blend::Off;
            Target* sampled = nullptr;
            if (op.source >= 0) {
                sampled = &targets[static_cast<std::size_t>(op.source)];
                state.texture = 100 + static_cast<GlName>(op.source);
                state.shading = Shading::Texel;
            }
            queue.draw(state, 6, factsOf(v, 6, Affine{}), sampled, target(op.surface),
                       op.x0 == 0 && op.x1 == kWidth);
            break;
        }
        }
    }
};

std::string hex(const Row& row) {
    std::string s;
    for (std::uint32_t p : row) {
        char digits[12];
        std::snprintf(digits, sizeof digits, " %08X", p);
        s += digits;
    }
    return s;
}

// The same frames carried out at once and through the queue, from what the
// targets hold from earlier frames.
struct Both {
    Gl direct;
    Queued queued;
    Both() {
        for (Gl* gl : {&direct, &queued.gl}) {
            gl->rows[W].fill(kBlack);
            gl->rows[A].fill(kRed);
            gl->rows[B].fill(kYellow);
            gl->rows[C].fill(kBlack);
        }
    }
    // One frame of calls; the frame's end sends the rest.
    void frame(const std::vector<Op>& ops) {
        for (const Op& op : ops) {
            if (op.kind == Op::Clear) direct.fill(op.surface, 0, kWidth, op.colour, -1);
            if (op.kind == Op::Draw) direct.fill(op.surface, op.x0, op.x1, op.colour, op.source);
            queued.apply(op);
        }
        queued.flush();
    }
};

struct OrderCase {
    const char* name;
    std::vector<Op> ops;  // inside one frame; the frame's end sends the rest
    Row window;           // what the window must show
    int clearsSent;       // -1: any number
    int drawsSent;        // -1: any number
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class Orders : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Orders, LeaveEverySurfaceAsCallsCarriedOutAtOnceWould) {
    const OrderCase& c = GetParam();
    Both both;
    both.frame(c.ops);
    Gl& direct = both.direct;
    Queued& queued = both.queued;
    EXPECT_EQ(direct.rows[W], c.window) << "the table's own expectation is wrong:" << hex(direct.rows[W]);
    for (GlName s : {W, A, B, C}) {
        EXPECT_EQ(queued.gl.rows[s], direct.rows[s])
            << "surface " << s << ":" << hex(queued.gl.rows[s]) << ", expected" << hex(direct.rows[s]);
    }
    if (c.clearsSent >= 0) {
        EXPECT_EQ(queued.gl.clears, c.clearsSent);
    }
    if (c.drawsSent >= 0) {
        EXPECT_EQ(queued.gl.draws, c.drawsSent);
    }
    EXPECT_TRUE(queued.queue.empty());
}

Row all(std::uint32_t argb) {
    Row r;
    r.fill(argb);
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Queue, Orders,
    ::testing::Values(
        // A cleared, shown, then painted over whole: the show sees the clear.
        OrderCase{"ClearUseRepaint",
                  {clear(A, kBlue), end(A), copy(W, 0, kWidth, A), paint(A, 0, kWidth, kGreen), end(A)},
                  all(kBlue), 1, -1},
        // Nothing sees the clear before the cover: it need not reach GL.
        OrderCase{"ClearRepaintUse",
                  {clear(A, kBlue), paint(A, 0, kWidth, kGreen), end(A), copy(W, 0, kWidth, A)},
                  all(kGreen), 0, -1},
        OrderCase{"ClearClear", {clear(A, kGreen), clear(A, kBlue), end(A), copy(W, 0, kWidth, A)},
                  all(kBlue), 1, -1},
        OrderCase{"UseBeforeClear",
                  {copy(W, 0, kWidth, A), clear(A, kBlue), paint(A, 0, kWidth, kGreen), end(A),
                   copy(W, 4, 5, A)},
                  Row{kRed, kRed, kRed, kRed, kGreen}, 0, -1},
        OrderCase{"ClearSampledByAnotherTarget",
                  {clear(A, kBlue), end(A), copy(B, 0, kWidth, A), end(B), paint(A, 0, kWidth, kGreen),
                   end(A), copy(W, 0, 1, B), copy(W, 1, kWidth, A)},
                  Row{kBlue, kGreen, kGreen, kGreen, kGreen}, 1, -1},
        OrderCase{"PartialRepaintKeepsTheClear",
                  {clear(A, kBlue), paint(A, 0, 1, kGreen), end(A), copy(W, 0, kWidth, A)},
                  Row{kGreen, kBlue, kBlue, kBlue, kBlue}, 1, -1},
        // A's clear may wait while B is drawn, but not past the window's use of A.
        OrderCase{"ClearWaitsWhileAnotherTargetIsDrawn",
                  {clear(A, kBlue), end(A), clear(B, kRed), paint(B, 0, 1, kGreen), end(B),
                   copy(W, 0, kWidth, A), copy(W, 0, 1, B)},
                  Row{kGreen, kBlue, kBlue, kBlue, kBlue}, 2, -1},
        OrderCase{"TargetsDrawnIntoEachOther",
                  {clear(A, kGreen), end(A), copy(B, 0, 3, A), end(B), copy(A, 2, kWidth, B), end(A),
                   copy(C, 0, kWidth, A), paint(B, 0, kWidth, kBlue), end(C), end(B),
                   copy(W, 0, 3, C), copy(W, 3, kWidth, B)},
                  Row{kGreen, kGreen, kGreen, kBlue, kBlue}, 1, -1},
        // The last paint may join the first, past the copy it does not touch;
        // the one over the copy must stay after it.
        OrderCase{"DrawsJoinOnlyPastWhatTheyDoNotTouch",
                  {paint(W, 0, 1, kRed), copy(W, 1, 3, B), paint(W, 4, 5, kGreen), paint(W, 2, 4, kBlue)},
                  Row{kRed, kYellow, kBlue, kBlue, kGreen}, 0, 3}),
    [](const ::testing::TestParamInfo<OrderCase>& param) { return std::string(param.param.name); });

// ---- scenes that repeat what a target holds

// Frames of the same calls; between the last two, a target may be written
// by other means (as a lock and unlock would).
struct RepeatCase {
    const char* name;
    std::vector<Op> first, last;  // the last frame, and every earlier one
    bool writtenBetween;          // A's pixels are replaced before the last frame
    int sentIntoA;                // commands sent into A in the last frame
};

void PrintTo(const RepeatCase& c, std::ostream* out) { *out << c.name; }

// What else each frame does with A before the case's own calls: C (a
// surface as the window is, drawn until the frame ends, or a target whose
// scene ends at once) samples what A holds from the frame before, or what
// a scene of A that only clears it leaves.
enum class Between { Nothing, ShownBefore, EarlierSceneShown, EarlierSceneSampledByATarget };
const char* const kBetweenNames[] = {"", "_ShownBefore", "_EarlierSceneShown",
                                     "_EarlierSceneSampledByATarget"};

std::vector<Op> withBefore(Between between, const std::vector<Op>& ops) {
    std::vector<Op> all;
    if (between == Between::EarlierSceneShown || between == Between::EarlierSceneSampledByATarget) {
        all.push_back(clear(A, kGreen));
        all.push_back(end(A));
    }
    if (between != Between::Nothing) {
        all.push_back(copy(C, 0, kWidth, A));
    }
    if (between == Between::EarlierSceneSampledByATarget) {
        all.push_back(end(C));
    }
    for (const Op& op : ops) all.push_back(op);
    return all;
}

class Repeats : public ::testing::TestWithParam<std::tuple<RepeatCase, Between>> {};

TEST_P(Repeats, AreNotSentWhenTheyWouldChangeNoPixel) {
    const RepeatCase& c = std::get<0>(GetParam());
    const Between between = std::get<1>(GetParam());
    Both both;
    Gl& direct = both.direct;
    Queued& queued = both.queued;
    const auto frame = [&](const std::vector<Op>& ops) {
        queued.gl.commandsInto.clear();
        both.frame(withBefore(between, ops));
        for (GlName s : {W, A, B, C}) {
            EXPECT_EQ(queued.gl.rows[s], direct.rows[s])
                << "surface " << s << ":" << hex(queued.gl.rows[s]) << ", expected" << hex(direct.rows[s]);
        }
    };
    frame(c.first);
    frame(c.first);
    if (c.writtenBetween) {
        for (Gl* gl : {&direct, &queued.gl}) gl->rows[A].fill(kYellow);
        queued.targets[A].version = ++versions;
    }
    frame(c.last);
    if (between == Between::EarlierSceneShown || between == Between::EarlierSceneSampledByATarget) {
        // Nothing is left out: as much goes into A as from a queue that kept nothing.
        Both fresh;
        fresh.frame(withBefore(between, c.last));
        EXPECT_EQ(queued.gl.commandsInto[A], fresh.queued.gl.commandsInto[A]);
    } else {
        EXPECT_EQ(queued.gl.commandsInto[A], c.sentIntoA);
    }
    EXPECT_TRUE(queued.queue.empty());
}

const std::vector<Op> kWindowOfA{clear(A, kBlue), paint(A, 1, 3, kGreen), end(A), copy(W, 0, kWidth, A)};
const std::vector<Op> kEarlierSceneShown{clear(A, kGreen), end(A),           copy(W, 0, 2, A),
                                         clear(A, kRed),   paint(A, 3, 4, kBlue), end(A),
                                         copy(W, 2, kWidth, A)};

const std::vector<RepeatCase> kRepeatCases{
        RepeatCase{"TheSameSceneAgain", kWindowOfA, kWindowOfA, false, 0},
        RepeatCase{"ADrawChanged", kWindowOfA,
                   {clear(A, kBlue), paint(A, 1, 3, kYellow), end(A), copy(W, 0, kWidth, A)}, false, 2},
        RepeatCase{"TheClearChanged", kWindowOfA,
                   {clear(A, kGreen), paint(A, 1, 3, kGreen), end(A), copy(W, 0, kWidth, A)}, false, 2},
        RepeatCase{"ADrawMore", kWindowOfA,
                   {clear(A, kBlue), paint(A, 1, 3, kGreen), paint(A, 4, 5, kGreen), end(A),
                    copy(W, 0, kWidth, A)},
                   false, 2},
        RepeatCase{"TheTargetWasWrittenBetween", kWindowOfA, kWindowOfA, true, 2},
        // Without a clear first the pixels depend on what was there.
        RepeatCase{"NoClearFirst", {paint(A, 1, 3, kGreen), end(A), copy(W, 0, kWidth, A)},
                   {paint(A, 1, 3, kGreen), end(A), copy(W, 0, kWidth, A)}, false, 1},
        // A samples B, which changes in the last frame (and, before it, stays).
        RepeatCase{"ASampledTextureChanged",
                   {clear(B, kRed), end(B), clear(A, kBlue), copy(A, 0, 2, B), end(A),
                    copy(W, 0, kWidth, A)},
                   {clear(B, kGreen), end(B), clear(A, kBlue), copy(A, 0, 2, B), end(A),
                    copy(W, 0, kWidth, A)},
                   false, 2},
        RepeatCase{"ASampledTextureStayed",
                   {clear(B, kRed), paint(B, 0, 1, kGreen), end(B), clear(A, kBlue), copy(A, 0, 2, B),
                    end(A), copy(W, 0, kWidth, A)},
                   {clear(B, kRed), paint(B, 0, 1, kGreen), end(B), clear(A, kBlue), copy(A, 0, 2, B),
                    end(A), copy(W, 0, kWidth, A)},
                   false, 0},
        // A's drawing samples B while B's own drawing is still queued.
        RepeatCase{"ASampledTextureStillQueued",
                   {clear(B, kRed), clear(A, kBlue), copy(A, 0, 2, B), end(A), copy(W, 0, kWidth, A)},
                   {clear(B, kRed), clear(A, kBlue), copy(A, 0, 2, B), end(A), copy(W, 0, kWidth, A)},
                   false, 2},
        // The window shows A as a scene that only cleared it left it, then A
        // is drawn again as the frame before drew it: that scene must not
        // take the clear the window already showed with it.
        RepeatCase{"AnEarlierSceneShownBetween", kEarlierSceneShown, kEarlierSceneShown, false, 3}};

INSTANTIATE_TEST_SUITE_P(
    Queue, Repeats,
    ::testing::Combine(::testing::ValuesIn(kRepeatCases),
                       ::testing::Values(Between::Nothing, Between::ShownBefore, Between::EarlierSceneShown,
                                         Between::EarlierSceneSampledByATarget)),
    [](const ::testing::TestParamInfo<std::tuple<RepeatCase, Between>>& param) {
        return std::string(std::get<0>(param.param).name) +
               kBetweenNames[static_cast<int>(std::get<1>(param.param))];
    });

// A scene past the bound of what is kept goes to GL every time.
TEST(Queue, ARepeatedSceneLargerThanWhatIsKeptIsSentEveryTime) {
    Queued queued;
    const Surface& a = queued.targets[A].surface;
    for (int frame = 0; frame < 3; ++frame) {
        queued.gl.commandsInto.clear();
        queued.queue.clear(a, &queued.targets[A], kBlue);
        // One quad, then the same quad again until the scene is past the bound.
        constexpr std::size_t kCount = 6 * (RepeatCache::kMaxKeptVertices / 6 + 1);
        GpuVertex* v = queued.queue.reserve(kCount);
        ASSERT_NE(v, nullptr);
        const float corners[6][2] = {{1, 0}, {3, 0}, {1, 1}, {3, 0}, {3, 1}, {1, 1}};
        for (std::size_t k = 0; k < kCount; ++k) {
            v[k] = GpuVertex{corners[k % 6][0], corners[k % 6][1], kGreen, 0.0f, 0.0f, 0.0f, 0.0f};
        }
        DrawState state;
        state.surface = a;
        state.blend = Blend::Off;
        queued.queue.draw(state, kCount, factsOf(v, kCount, Affine{}), nullptr, &queued.targets[A], false);
        queued.queue.targetFinished(a, &queued.targets[A], queued);
        queued.flush();
        EXPECT_EQ(queued.gl.commandsInto[A], 2) << "frame " << frame;
        EXPECT_EQ(hex(queued.gl.rows[A]), hex(Row{kBlue, kGreen, kGreen, kBlue, kBlue}));
    }
}

}  // namespace

namespace {

// The queue holds up to its bound of vertices; past it, reserve refuses
// until a flush empties the queue.
TEST(Queue, ReservesVerticesUpToItsBound) {
    Queued queued;
    ASSERT_NE(queued.queue.reserve(Queue::kMaxVertices), nullptr);
    EXPECT_EQ(queued.queue.reserve(Queue::kMaxVertices + 1), nullptr);
    GpuVertex* v = queued.queue.reserve(Queue::kMaxVertices - 3);
    ASSERT_NE(v, nullptr);
    for (std::size_t k = 0; k < Queue::kMaxVertices - 3; ++k) v[k] = GpuVertex{1, 0, kGreen, 0, 0, 0, 0};
    DrawState state;
    state.surface = queued.targets[A].surface;
    queued.queue.draw(state, Queue::kMaxVertices - 3, factsOf(v, Queue::kMaxVertices - 3, Affine{}), nullptr,
                      &queued.targets[A], false);
    EXPECT_NE(queued.queue.reserve(3), nullptr);
    EXPECT_EQ(queued.queue.reserve(4), nullptr);
    queued.flush();
    EXPECT_NE(queued.queue.reserve(Queue::kMaxVertices), nullptr);
}

}  // namespace
