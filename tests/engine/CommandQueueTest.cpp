// CommandQueueTest.cpp - the command queue on its own, with no GL: orders of
// clears, draws and uses of render targets go through the queue into a model
// of GL that keeps one row of pixels a surface, and must leave every surface
// as carrying out each call at once would.
#include "CommandQueue.h"
#include "TexelOpacity.h"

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
                        kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u, kHalfWhite = 0x80FFFFFFu,
                        kClear = 0x00000000u;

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

// Surfaces by framebuffer name: 0 the window, 1 to 3 the targets A to C;
// 4 a plain texture, which only locks write.
enum Name : GlName { W = 0, A = 1, B = 2, C = 3, T = 4 };

struct Op {
    enum Kind { Clear, Draw, EndScene, Lock } kind;
    Name surface;
    std::uint32_t colour = 0;  // the clear's, an untextured draw's, or what a lock writes
    float x0 = 0, x1 = 0;      // the draw's pixels, or the lock's texels
    int source = -1;           // the texture a draw samples, 1:1; -1 for none
    int clip0 = 0, clip1 = kWidth;  // the draw's clipping rectangle
};

Op clear(Name s, std::uint32_t argb) { return Op{Op::Clear, s, argb}; }
Op paint(Name s, float x0, float x1, std::uint32_t argb) { return Op{Op::Draw, s, argb, x0, x1}; }
Op copy(Name s, float x0, float x1, Name from) { return Op{Op::Draw, s, 0, x0, x1, static_cast<int>(from)}; }
Op end(Name s) { return Op{Op::EndScene, s}; }
// A draw cut to columns c0 .. c1 - 1 by clipping, which only the scissor does.
Op clipped(Op op, int c0, int c1) {
    op.clip0 = c0;
    op.clip1 = c1;
    return op;
}
// A lock of T's texels x0 .. x1 - 1, which writes them.
Op lock(int x0, int x1, std::uint32_t argb) {
    return Op{Op::Lock, T, argb, static_cast<float>(x0), static_cast<float>(x1)};
}

// GL's blending of src over dst, each channel alike.
std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t a = src >> 24;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t s = (src >> shift) & 0xFFu, d = (dst >> shift) & 0xFFu;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// What GL holds, and how many clears and draw calls reached it.
struct Gl {
    std::map<GlName, Row> rows{{W, Row{}}, {A, Row{}}, {B, Row{}}, {C, Row{}}, {T, Row{}}};
    int clears = 0;
    int draws = 0;
    std::map<GlName, int> commandsInto;
    // The window's copy, as the engine keeps one; whether one can be made.
    Row kept{};
    bool canKeep = true;
    int keeps = 0, shows = 0;

    // A draw carried out at once: the pixels whose centres lie inside, blended
    // (the engine's blending, of which turning it off is a shortcut).
    void fill(GlName s, float x0, float x1, std::uint32_t colour, int source, int clip0 = 0,
              int clip1 = kWidth) {
        for (int x = std::max(clip0, 0); x < std::min(clip1, kWidth); ++x) {
            if (static_cast<float>(x) + 0.5f > x0 && static_cast<float>(x) + 0.5f < x1) {
                put(s, x, colour, source, true);
            }
        }
    }
    void put(GlName s, int x, std::uint32_t colour, int source, bool blend) {
        std::uint32_t& pixel = rows[s][static_cast<std::size_t>(x)];
        const std::uint32_t src =
            source < 0 ? colour : rows[static_cast<GlName>(source)][static_cast<std::size_t>(x)];
        pixel = blend ? over(src, pixel) : src;
    }
    // Carries out a flush: each triangle covers the pixel centres inside it,
    // and those on an edge only where it is a top or left one, as GL does,
    // so the two halves of a quad never both cover one.
    void run(const GpuVertex* v, std::size_t, const std::vector<Queue::Command>& commands) {
        for (const Queue::Command& c : commands) {
            const GlName s = c.state.surface.framebuffer;
            if (c.target != nullptr) {
                of(c.target).version = ++versions;
            }
            ++commandsInto[s];
            if (c.clear) {
                for (int x = 0; x < kWidth; ++x) put(s, x, c.argb, -1, false);
                ++clears;
                continue;
            }
            ++draws;
            int clip0 = 0, clip1 = kWidth;
            if (c.state.scissor) {
                clip0 = c.state.scissor->x;
                clip1 = c.state.scissor->x + c.state.scissor->width;
            }
            for (std::size_t i = c.drawFirst; i + 3 <= c.drawFirst + c.count; i += 3) {
                for (int x = std::max(clip0, 0); x < std::min(clip1, kWidth); ++x) {
                    if (covers(v + i, static_cast<float>(x) + 0.5f, 0.5f)) {
                        put(s, x, v[i].colour,
                            c.sampled != nullptr ? static_cast<int>(of(c.sampled).surface.framebuffer) : -1,
                            c.state.blend != Blend::Off);
                    }
                }
            }
        }
    }
    static bool covers(const GpuVertex* t, float px, float py) {
        float ax = t[0].x, ay = t[0].y, bx = t[1].x, by = t[1].y, cx = t[2].x, cy = t[2].y;
        const float area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        if (area == 0.0f) {
            return false;
        }
        if (area < 0.0f) {
            std::swap(bx, cx);
            std::swap(by, cy);
        }
        const auto inside = [px, py](float x0, float y0, float x1, float y1) {
            const float e = (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
            return e > 0.0f || (e == 0.0f && (y1 < y0 || (y1 == y0 && x1 > x0)));
        };
        return inside(ax, ay, bx, by) && inside(bx, by, cx, cy) && inside(cx, cy, ax, ay);
    }
};

// Goes through the queue as the engine's scenes do.
struct Queued final : Queue::Sender {
    Queue queue;
    Gl gl;
    std::array<Target, 5> targets{{Target{Surface{W, kWidth, 1}}, Target{Surface{A, kWidth, 1}},
                                   Target{Surface{B, kWidth, 1}}, Target{Surface{C, kWidth, 1}},
                                   Target{Surface{T, kWidth, 1}}}};
    // T's opaque texels, as the engine's textures keep them.
    TexelOpacity opacity;

    Queued() {
        targets[T].version = ++versions;
        opacity.reset(kWidth, 1);
    }

    Target* target(Name s) { return s == W ? nullptr : &targets[s]; }
    // What a flush or a finished target sends goes to the model of GL.
    void send(const GpuVertex* v, std::size_t n, const std::vector<Queue::Command>& c) override {
        gl.run(v, n, c);
    }
    bool keepWindow(const Surface&) override {
        if (!gl.canKeep) return false;
        gl.kept = gl.rows[W];
        ++gl.keeps;
        return true;
    }
    void showKeptWindow(const Surface&) override {
        gl.rows[W] = gl.kept;
        ++gl.shows;
    }
    void flush() { queue.flush(*this); }
    void endFrame() { queue.endFrame(targets[W].surface, *this); }
    void apply(const Op& op) {
        const Surface& surface = targets[op.surface].surface;
        switch (op.kind) {
        case Op::Clear: queue.clear(surface, target(op.surface), op.colour); break;
        case Op::Lock: {
            // As a lock does: what samples T reaches GL first.
            if (queue.uses(&targets[T])) flush();
            for (auto x = static_cast<int>(op.x0); x < static_cast<int>(op.x1); ++x) {
                gl.rows[T][static_cast<std::size_t>(x)] = op.colour;
            }
            opacity.note(gl.rows[T].data(), 0, 0, kWidth, 1, kWidth);
            targets[T].version = ++versions;
            break;
        }
        case Op::EndScene: queue.targetFinished(surface, target(op.surface), *this); break;
        case Op::Draw: {
            GpuVertex* v = queue.reserve(6);
            ASSERT_NE(v, nullptr);
            const float x0 = op.x0, x1 = op.x1;
            // Tall, so that a quad one pixel wide is large enough to hide
            // what lies under it; the row of pixels is the one at y = 0.5.
            constexpr float kTall = 1024.0f;
            const float corners[6][2] = {{x0, 0}, {x1, 0}, {x0, kTall}, {x1, 0}, {x1, kTall}, {x0, kTall}};
            // Pixels to clip space, as the engine's scenes place vertices.
            const float sx = 2.0f / kWidth;
            for (int k = 0; k < 6; ++k) {
                v[k] = GpuVertex{corners[k][0], corners[k][1], op.colour, corners[k][0] / kWidth,
                                 corners[k][1] / kTall, -1.0f, -1.0f};
            }
            DrawState state;
            state.surface = surface;
            state.toClip = {sx, 0.0f, 0.0f, 2.0f};
            const bool clipped = op.clip0 > 0 || op.clip1 < kWidth;
            if (clipped) {
                state.scissor = ScissorRect{op.clip0, 0, op.clip1 - op.clip0, 1};
            }
            // Opaque colours, and texels the engine knows to be opaque, are
            // drawn without blending: T's as far as its locks wrote them,
            // never a target's (GL draws those).
            Target* sampled = nullptr;
            bool opaque = op.colour >= 0xFF000000u;
            if (op.source >= 0) {
                sampled = &targets[static_cast<std::size_t>(op.source)];
                state.texture = 100 + static_cast<GlName>(op.source);
                state.shading = Shading::Texel;
                int t0 = 0, t1 = 0, r0 = 0, r1 = 0;
                opaque = op.source == T && bilinearReach(x0 / kWidth, x1 / kWidth, x1 / kWidth, kWidth, t0, t1) &&
                         bilinearReach(0.0f, 1.0f, 1.0f, 1.0f, r0, r1) &&
                         opacity.opaque(t0, r0, t1, r1, targets[T].version);
            }
            state.blend = opaque ? Blend::Off : Blend::Normal;
            queue.draw(state, 6, factsOf(v, 6, Affine{}), sampled, target(op.surface),
                       opaque && !clipped && op.x0 <= 0 && op.x1 >= kWidth);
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
// targets hold from earlier frames. The window's pixels do not last from one
// frame to the next: each later frame finds other ones there, on both sides.
struct Both {
    Gl direct;
    Queued queued;
    int frames = 0;
    Both() {
        for (Gl* gl : {&direct, &queued.gl}) {
            gl->rows[W].fill(kBlack);
            gl->rows[A].fill(kRed);
            gl->rows[B].fill(kYellow);
            gl->rows[C].fill(kBlack);
            gl->rows[T].fill(kBlue);
        }
        queued.opacity.note(queued.gl.rows[T].data(), 0, 0, kWidth, 1, kWidth);
    }
    // One frame of calls; the frame's end sends the rest.
    void frame(const std::vector<Op>& ops) {
        if (frames++ > 0) {
            const std::uint32_t left = 0xFF000000u | (0x010203u * static_cast<std::uint32_t>(frames));
            direct.rows[W].fill(left);
            queued.gl.rows[W].fill(left);
        }
        for (const Op& op : ops) {
            if (op.kind == Op::Clear) direct.rows[op.surface].fill(op.colour);
            if (op.kind == Op::Draw) direct.fill(op.surface, op.x0, op.x1, op.colour, op.source, op.clip0, op.clip1);
            if (op.kind == Op::Lock) {
                for (auto x = static_cast<int>(op.x0); x < static_cast<int>(op.x1); ++x) {
                    direct.rows[T][static_cast<std::size_t>(x)] = op.colour;
                }
            }
            queued.apply(op);
        }
        queued.endFrame();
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
                  Row{kRed, kYellow, kBlue, kBlue, kGreen}, 0, 3},
        // Opaque and blended draws of one state share a draw call: blending an
        // opaque draw changes none of its pixels, and a blended one that joins
        // an opaque one is blended.
        OrderCase{"OpaqueAndBlendedDrawsJoin",
                  {paint(W, 0, 1, kHalfWhite), paint(W, 2, 3, kGreen), paint(W, 4, 5, kHalfWhite)},
                  Row{over(kHalfWhite, kBlack), kBlack, kGreen, kBlack, over(kHalfWhite, kBlack)}, 0, 1},
        OrderCase{"ABlendedDrawJoiningAnOpaqueOneIsBlended",
                  {paint(W, 0, 1, kGreen), paint(W, 3, 4, kHalfWhite)},
                  Row{kGreen, kBlack, kBlack, over(kHalfWhite, kBlack), kBlack}, 0, 1},
        // Triangles under a later opaque draw are not drawn, but only where
        // it covers every pixel they do, on the same surface, and with
        // nothing reading the surface between.
        OrderCase{"HiddenUnderALaterOpaqueDraw",
                  {paint(W, 1, 3, kRed), paint(W, 2, 3, kHalfWhite), paint(W, 0, 5, kGreen)},
                  all(kGreen), 0, -1},
        OrderCase{"ALaterDrawThatOnlyNearlyCovers",
                  {paint(W, 1, 3, kRed), paint(W, 0, 2.4f, kGreen)},
                  Row{kGreen, kGreen, kRed, kBlack, kBlack}, 0, -1},
        OrderCase{"AClipThatUncovers",
                  {paint(W, 1, 3, kRed), clipped(paint(W, 0, 5, kGreen), 0, 2)},
                  Row{kGreen, kGreen, kRed, kBlack, kBlack}, 0, -1},
        OrderCase{"ATargetSampledBeforeItIsCovered",
                  {paint(A, 1, 3, kGreen), copy(B, 0, kWidth, A), paint(A, 0, kWidth, kBlue), end(A),
                   end(B), copy(W, 0, kWidth, B)},
                  Row{kRed, kGreen, kGreen, kRed, kRed}, 0, -1},
        OrderCase{"AnotherSurfaceCoveredHidesNothingHere",
                  {paint(W, 1, 3, kRed), paint(A, 0, kWidth, kBlue), end(A)},
                  Row{kBlack, kRed, kRed, kBlack, kBlack}, 0, -1}),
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
const std::vector<Op> kAroundB{clear(A, kBlue), paint(A, 1, 3, kGreen), paint(B, 0, 2, kRed),
                               paint(A, 3, 4, kGreen), end(A), paint(B, 4, 5, kRed), copy(W, 0, kWidth, A)};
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
        // An opaque draw over all of A in place of the clear: the same.
        RepeatCase{"AnOpaqueDrawOverAllOfAFirst",
                   {paint(A, 0, kWidth, kRed), paint(A, 1, 3, kGreen), end(A), copy(W, 0, kWidth, A)},
                   {paint(A, 0, kWidth, kRed), paint(A, 1, 3, kGreen), end(A), copy(W, 0, kWidth, A)}, false, 0},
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
        RepeatCase{"AnEarlierSceneShownBetween", kEarlierSceneShown, kEarlierSceneShown, false, 3},
        // A's scene, dropped, leaves a hole in the vertices between B's two
        // draws, which join: the second must still draw its own vertices.
        RepeatCase{"ASceneAroundAnotherSurfacesDraws", kAroundB, kAroundB, false, 0}};

INSTANTIATE_TEST_SUITE_P(
    Queue, Repeats,
    ::testing::Combine(::testing::ValuesIn(kRepeatCases),
                       ::testing::Values(Between::Nothing, Between::ShownBefore, Between::EarlierSceneShown,
                                         Between::EarlierSceneSampledByATarget)),
    [](const ::testing::TestParamInfo<std::tuple<RepeatCase, Between>>& param) {
        return std::string(std::get<0>(param.param).name) +
               kBetweenNames[static_cast<int>(std::get<1>(param.param))];
    });

// ---- frames with locks of a texture between and inside them

struct FramesCase {
    const char* name;
    std::vector<std::vector<Op>> frames;
    Row window;  // what the window shows after the last
};

void PrintTo(const FramesCase& c, std::ostream* out) { *out << c.name; }

class Frames : public ::testing::TestWithParam<FramesCase> {};

TEST_P(Frames, LeaveEverySurfaceAsCallsCarriedOutAtOnceWould) {
    const FramesCase& c = GetParam();
    Both both;
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
        both.frame(c.frames[f]);
        for (GlName s : {W, A, B, C, T}) {
            EXPECT_EQ(both.queued.gl.rows[s], both.direct.rows[s])
                << "frame " << f << ", surface " << s << ":" << hex(both.queued.gl.rows[s])
                << ", expected" << hex(both.direct.rows[s]);
        }
    }
    EXPECT_EQ(both.direct.rows[W], c.window) << "the table's own expectation is wrong";
}

// T starts opaque blue; drawn over red, it hides the red while it is opaque.
const std::vector<Op> kTOverRed{paint(W, 0, kWidth, kRed), copy(W, 0, kWidth, T)};

INSTANTIATE_TEST_SUITE_P(
    Queue, Frames,
    ::testing::Values(
        FramesCase{"ATexelMadeTransparentByALockBetweenFrames",
                   {kTOverRed, {lock(2, 3, kClear)}, kTOverRed},
                   Row{kBlue, kBlue, kRed, kBlue, kBlue}},
        FramesCase{"ATexelMadeTransparentByALockInTheFrame",
                   {kTOverRed, {paint(W, 0, kWidth, kRed), copy(W, 0, kWidth, T), lock(2, 3, kClear),
                                paint(W, 0, kWidth, kRed), copy(W, 0, kWidth, T)}},
                   Row{kBlue, kBlue, kRed, kBlue, kBlue}},
        FramesCase{"ATexelMadeOpaqueAgain",
                   {kTOverRed, {lock(2, 3, kHalfWhite)}, kTOverRed, {lock(2, 3, kGreen)}, kTOverRed},
                   Row{kBlue, kBlue, kGreen, kBlue, kBlue}},
        // Only the texels a draw reads decide: a transparent one beyond them does not.
        FramesCase{"ATransparentTexelOutsideWhatIsRead",
                   {{lock(4, 5, kClear)}, {paint(W, 0, kWidth, kRed), copy(W, 0, 2, T), copy(W, 4, 5, T)}},
                   Row{kBlue, kBlue, kRed, kRed, kRed}}),
    [](const ::testing::TestParamInfo<FramesCase>& param) { return std::string(param.param.name); });

// ---- frames whose window repeats the last

struct WindowCase {
    const char* name;
    std::vector<std::vector<Op>> frames;
    // Frame by frame: '.' drawn, 'k' drawn and its window kept, 's' shown
    // from the copy kept. A copy kept and never shown makes the next one
    // wait a repeat more.
    std::string outcomes;
    bool canKeep;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

class WindowFrames : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowFrames, AreShownFromACopyOnlyWhereItHoldsTheirPixels) {
    const WindowCase& c = GetParam();
    Both both;
    both.queued.gl.canKeep = c.canKeep;
    std::string outcomes;
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
        const int keeps = both.queued.gl.keeps, shows = both.queued.gl.shows, draws = both.queued.gl.draws;
        both.frame(c.frames[f]);
        const bool shown = both.queued.gl.shows > shows;
        outcomes += shown ? 's' : both.queued.gl.keeps > keeps ? 'k' : '.';
        if (shown) {
            EXPECT_EQ(both.queued.gl.draws, draws) << "frame " << f << " drew and was shown from the copy";
        }
        for (GlName s : {W, A, B, C, T}) {
            EXPECT_EQ(both.queued.gl.rows[s], both.direct.rows[s])
                << "frame " << f << ", surface " << s << ":" << hex(both.queued.gl.rows[s]) << ", expected"
                << hex(both.direct.rows[s]);
        }
    }
    EXPECT_EQ(outcomes, c.outcomes);
}

const std::vector<Op> kClearedWindow{clear(W, kBlue), paint(W, 1, 3, kHalfWhite)};
const std::vector<Op> kCoveredWindow{paint(W, 0, kWidth, kRed), paint(W, 1, 2, kHalfWhite)};
// Leaves the last pixel as the frame found it.
const std::vector<Op> kUncoveredWindow{paint(W, 0, 4, kRed), paint(W, 1, 2, kHalfWhite)};
const std::vector<Op> kLockedThenTOverRed{lock(2, 3, kGreen), paint(W, 0, kWidth, kRed),
                                          copy(W, 0, kWidth, T)};
std::vector<Op> windowOfA(std::uint32_t argb) {
    return {clear(A, argb), paint(A, 1, 2, kGreen), end(A), clear(W, kBlack), copy(W, 0, kWidth, A)};
}

INSTANTIATE_TEST_SUITE_P(
    Queue, WindowFrames,
    ::testing::Values(
        WindowCase{"TheSameFrameAgain", {kClearedWindow, kClearedWindow, kClearedWindow, kClearedWindow}, ".kss",
                   true},
        // The clear is dropped under the opaque draw, which then starts the recipe.
        WindowCase{"AnOpaqueDrawOverTheWholeWindowFirst",
                   {kCoveredWindow, kCoveredWindow, kCoveredWindow, kCoveredWindow}, ".kss", true},
        WindowCase{"NothingPaintsTheWholeWindowFirst",
                   {kUncoveredWindow, kUncoveredWindow, kUncoveredWindow, kUncoveredWindow}, "....", true},
        WindowCase{"AFrameChangesThenSettles",
                   {kClearedWindow, kClearedWindow, kClearedWindow, kCoveredWindow, kClearedWindow, kClearedWindow,
                    kClearedWindow},
                   ".ks..ks", true},
        // A lock before the frame's draws changes a texel they sample.
        WindowCase{"ALockChangesWhatTheWindowSamples",
                   {kTOverRed, kTOverRed, kLockedThenTOverRed, kTOverRed, kTOverRed, kTOverRed}, ".k..ks", true},
        // The window samples a target whose scene repeats, then changes.
        WindowCase{"ASampledTargetChanges",
                   {windowOfA(kBlue), windowOfA(kBlue), windowOfA(kRed), windowOfA(kRed), windowOfA(kRed),
                    windowOfA(kRed)},
                   ".k..ks", true},
        // A frame that draws nothing into the window leaves the copy as it is.
        WindowCase{"AFrameWithoutTheWindowBetween", {kClearedWindow, kClearedWindow, {}, kClearedWindow},
                   ".k.s", true},
        WindowCase{"NoCopyCanBeMade", {kClearedWindow, kClearedWindow, kClearedWindow}, "...", false},
        // A copy kept and never shown: the next is kept a repeat later.
        WindowCase{"FramesInPairs",
                   {kClearedWindow, kClearedWindow, kCoveredWindow, kCoveredWindow, kClearedWindow, kClearedWindow,
                    kCoveredWindow, kCoveredWindow, kClearedWindow, kClearedWindow, kClearedWindow, kClearedWindow,
                    kClearedWindow},
                   ".k........kss", true}),
    [](const ::testing::TestParamInfo<WindowCase>& param) { return std::string(param.param.name); });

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
