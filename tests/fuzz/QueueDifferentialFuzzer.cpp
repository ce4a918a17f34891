// QueueDifferentialFuzzer.cpp - the command queue against calls carried out
// at once. The input decodes to a few frames of calls, as a game makes them
// through olt.h, over the screen and up to three render targets and two
// textures: scenes begun and ended (nested, and left open), clears, draws
// of one or two rectangles sampling any target or texture (with opacity,
// clipping, scale and translation, and both blend modes), texture writes
// and reads, releases and re-creations (whose addresses the allocator may
// hand out again), and later frames that repeat the first exactly or with
// one call changed, dropped or added. The calls go through the queue as the
// engine sends them (GlTexture and Graphics: flushes before a texture is
// written, read or released, a finished target's scene, the frame's end)
// into a sender that draws on the CPU; the same calls are also carried out
// at once. After every frame, and at every read, each surface must be the
// same on both sides, pixel for pixel. The pixels are 8 x 8 and integer,
// blending included, so the comparison is exact. Blending is off, as in the
// engine, where the colour and every texel a draw reads are opaque (the
// engine's TexelOpacity tells); vertices carry the engine's mapping to clip
// space, so the queue's hiding of triangles under later opaque rectangles
// sees what it sees in the engine, and the sender draws a quad whose two
// triangles were hidden as nothing. The window's pixels do not last from
// one frame to the next: each later frame finds new ones there, on both
// sides, and the sender keeps copies of the window as the engine does
// (unless the input says it cannot), which the queue may show instead of
// drawing a frame that repeats the last.
#include "CommandQueue.h"
#include "TexelOpacity.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace olt;

namespace {

constexpr int kSide = 8;
constexpr int kTargets = 3;
constexpr int kTextures = 2;
constexpr int kSlots = kTargets + kTextures;  // targets first
constexpr std::size_t kMaxCalls = 96;
constexpr int kMaxFrames = 8;

using Grid = std::array<std::uint32_t, kSide * kSide>;

const std::uint32_t kPalette[16] = {
    0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0x80FF0000u, 0x8000FF00u,
    0x400000FFu, 0xC0FFFFFFu, 0x00000000u, 0x01020304u, 0xFF123456u, 0x7F7F7F7Fu, 0xFE00FFFFu, 0x20FF00FFu};

std::uint32_t channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

// Texel times colour, each channel rounded down.
std::uint32_t modulate(std::uint32_t texel, std::uint32_t colour) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        out |= (channel(texel, shift) * channel(colour, shift) / 255u) << shift;
    }
    return out;
}

std::uint32_t blend(std::uint32_t dst, std::uint32_t src, Blend mode) {
    if (mode == Blend::Off) {
        return src;
    }
    const std::uint32_t a = channel(src, 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t s = shift == 24 || mode == Blend::Premultiplied ? channel(src, shift)
                                                                            : channel(src, shift) * a / 255u;
        out |= std::min(255u, s + channel(dst, shift) * (255u - a) / 255u) << shift;
    }
    return out;
}

// One rectangle as a draw call carries it: before scaling and placing, with
// the texel its top-left pixel samples.
struct Rect {
    int x0, y0, x1, y1;
    int u, v;
};

struct Clip {
    int x0 = 0, y0 = 0, x1 = kSide, y1 = kSide;
    bool inside(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Fills the pixels whose centres the scaled, placed rectangle holds.
void rasterise(Grid& dst, const Grid* src, const Rect& r, int scale, int tx, int ty, std::uint32_t colour,
               Shading shading, Blend mode, const Clip* clip) {
    const int x0 = r.x0 * scale + tx, x1 = r.x1 * scale + tx, y0 = r.y0 * scale + ty, y1 = r.y1 * scale + ty;
    for (int y = std::max(0, y0); y < std::min(kSide, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(kSide, x1); ++x) {
            if (clip != nullptr && !clip->inside(x, y)) {
                continue;
            }
            std::uint32_t s = colour;
            if (src != nullptr) {
                const int u = ((r.u + (x - x0) / scale) % kSide + kSide) % kSide;
                const int v = ((r.v + (y - y0) / scale) % kSide + kSide) % kSide;
                const std::uint32_t texel = (*src)[static_cast<std::size_t>(v * kSide + u)];
                s = shading == Shading::Texel ? texel : modulate(texel, colour);
            }
            std::uint32_t& d = dst[static_cast<std::size_t>(y * kSide + x)];
            d = blend(d, s, mode);
        }
    }
}

std::uint64_t versions = 0;

// A target or a texture, with its pixels on both sides.
struct Texture final : QueuedTexture {
    bool renderTarget = false;
    Surface surface;
    GlName name = 0;
    std::uint64_t version = ++versions;
    Grid direct{}, sent{};  // as carried out at once; as the sender left it
    TexelOpacity opacity;   // which texels are opaque, as the engine knows it (not for targets)
    std::uint64_t contentVersion() const override { return version; }
    // Every texel of columns u .. u + w - 1 and rows v .. v + h - 1, read
    // round the edges as rasterise() does, is opaque.
    bool opaqueTexels(int u, int v, int w, int h) const {
        if (renderTarget) {
            return false;
        }
        w = std::min(w, kSide);
        h = std::min(h, kSide);
        // Up to two runs along each axis, where the reading goes round.
        const int u1 = std::min(u + w, kSide), v1 = std::min(v + h, kSide);
        const int us[2][2] = {{u, u1 - 1}, {0, u + w - kSide - 1}};
        const int vs[2][2] = {{v, v1 - 1}, {0, v + h - kSide - 1}};
        for (const auto& a : us) {
            for (const auto& b : vs) {
                if (a[1] >= a[0] && b[1] >= b[0] && !opacity.opaque(a[0], b[0], a[1], b[1], version)) {
                    return false;
                }
            }
        }
        return true;
    }
};

struct Call {
    enum Kind : std::uint8_t {
        Begin, End, ClearIt, Draw, SetClip, NoClip, Transform, Write, Read, Release, Create, kKinds
    } kind;
    std::uint8_t a, b, c, d, e, f, g, h;
};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    Call call() {
        Call c{};
        c.kind = static_cast<Call::Kind>(byte() % Call::kKinds);
        c.a = byte(), c.b = byte(), c.c = byte(), c.d = byte();
        if (c.kind == Call::Draw) {
            c.e = byte(), c.f = byte(), c.g = byte(), c.h = byte();
        }
        return c;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct Scene {
    Texture* target = nullptr;  // null: the screen
    Surface surface;
    bool alive = true;
    bool clipping = false;
    Clip clip;
    int scale = 1, tx = 0, ty = 0;
};

Scene sceneOn(Texture* target, Surface surface) {
    Scene s;
    s.target = target;
    s.surface = surface;
    return s;
}

[[noreturn]] void mismatch(const char* where, int slot, int frame, const Grid& direct, const Grid& sent) {
    if (slot < 0) {
        std::fprintf(stderr, "queue differential: at %s, the screen in frame %d differs\n", where, frame);
    } else {
        std::fprintf(stderr, "queue differential: at %s, slot %d in frame %d differs\n", where, slot, frame);
    }
    for (int i = 0; i < kSide * kSide; ++i) {
        if (direct[static_cast<std::size_t>(i)] != sent[static_cast<std::size_t>(i)]) {
            std::fprintf(stderr, "  pixel (%d, %d): %08X through the queue, %08X at once\n", i % kSide,
                         i / kSide, sent[static_cast<std::size_t>(i)], direct[static_cast<std::size_t>(i)]);
        }
    }
    std::abort();
}

class World final : public CommandQueue::Sender {
public:
    World() {
        screen_.surface = Surface{0, kSide, kSide};
        for (int slot = 0; slot < kSlots; ++slot) create(slot);
    }
    ~World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void play(const Call& c, int frame) {
        frame_ = frame;
        switch (c.kind) {
        case Call::Begin: begin(c.a % (kTargets + 1) == kTargets ? -1 : c.a % (kTargets + 1)); break;
        case Call::End: end(); break;
        case Call::ClearIt:
            if (!scenes_.empty() && scenes_.back().alive) {
                const Scene& s = scenes_.back();
                const std::uint32_t argb = kPalette[c.a % 16];
                directOf(s).fill(argb);
                queue_.clear(s.surface, s.target, argb);
            }
            break;
        case Call::Draw: draw(c); break;
        case Call::SetClip:
            if (!scenes_.empty()) {
                Scene& s = scenes_.back();
                s.clipping = true;
                s.clip = Clip{c.a % 9, c.b % 9, c.a % 9 + c.c % 9, c.b % 9 + c.d % 9};
            }
            break;
        case Call::NoClip:
            if (!scenes_.empty()) scenes_.back().clipping = false;
            break;
        case Call::Transform:
            if (!scenes_.empty()) {
                Scene& s = scenes_.back();
                s.scale = 1 + c.a % 2;
                s.tx = c.b % 8 - 2;
                s.ty = c.c % 8 - 2;
            }
            break;
        case Call::Write: write(c.a % kSlots, c.b, c.c); break;
        case Call::Read: read(c.a % kSlots); break;
        case Call::Release: release(c.a % kSlots); break;
        case Call::Create:
            if (slots_[static_cast<std::size_t>(c.a % kSlots)] == nullptr) create(c.a % kSlots);
            break;
        case Call::kKinds: break;
        }
    }

    // What the window holds as a frame begins: not what the last one left.
    void beginFrame(int frame) {
        const std::uint32_t left = 0xFF000000u | (0x050301u * static_cast<std::uint32_t>(frame));
        screen_.direct.fill(left);
        screen_.sent.fill(left);
    }

    // The frame's end: what is queued goes, and the scenes left open end.
    void endFrame(int frame) {
        frame_ = frame;
        queue_.endFrame(screen_.surface, *this);
        scenes_.clear();
        compare("the frame's end");
    }

    void canKeep(bool can) { canKeep_ = can; }

    void release(int slot) {
        Texture* t = slots_[static_cast<std::size_t>(slot)].get();
        if (t == nullptr) {
            return;
        }
        if (queue_.uses(t)) queue_.flush(*this);
        queue_.forget(t);
        for (Scene& s : scenes_) {
            if (s.target == t) {
                s.alive = false;
                s.target = nullptr;
            }
        }
        names_[t->name] = false;
        slots_[static_cast<std::size_t>(slot)].reset();
    }

private:
    bool keepWindow(const Surface&) override {
        if (!canKeep_) return false;
        kept_ = screen_.sent;
        return true;
    }
    void showKeptWindow(const Surface&) override { screen_.sent = kept_; }

    void send(const GpuVertex* v, std::size_t, const std::vector<CommandQueue::Command>& commands) override {
        for (const CommandQueue::Command& c : commands) {
            Texture* target = static_cast<Texture*>(c.target);
            Grid& dst = target != nullptr ? target->sent : screen_.sent;
            if (target != nullptr) {
                target->version = ++versions;
            }
            if (c.clear) {
                dst.fill(c.argb);
                continue;
            }
            const Grid* src = c.sampled != nullptr ? &static_cast<Texture*>(c.sampled)->sent : nullptr;
            Clip scissor;
            if (c.state.scissor) {
                const ScissorRect& r = *c.state.scissor;
                scissor = Clip{r.x, r.y, r.x + r.width, r.y + r.height};
            }
            // Pixels from clip space: the surface is kSide pixels a side.
            const int scale = static_cast<int>(c.state.toClip[0] * kSide / 2.0f);
            for (std::size_t i = c.drawFirst; i < c.drawFirst + c.count; i += 6) {
                // A triangle the queue hid is three copies of its first corner.
                const auto hidden = [&v](std::size_t t) {
                    return std::memcmp(&v[t], &v[t + 1], sizeof(GpuVertex)) == 0 &&
                           std::memcmp(&v[t], &v[t + 2], sizeof(GpuVertex)) == 0;
                };
                if (hidden(i) != hidden(i + 3)) {
                    std::fprintf(stderr, "queue differential: half of a rectangle hidden\n");
                    std::abort();
                }
                if (hidden(i)) {
                    continue;
                }
                // Corners 0 and 4 are opposite: top left and bottom right.
                const Rect r{static_cast<int>(v[i].x),     static_cast<int>(v[i].y),
                             static_cast<int>(v[i + 4].x), static_cast<int>(v[i + 4].y),
                             static_cast<int>(v[i].u),     static_cast<int>(v[i].v)};
                const int tx = static_cast<int>((v[i].offsetX + 1.0f) * kSide / 2.0f);
                const int ty = static_cast<int>((v[i].offsetY + 1.0f) * kSide / 2.0f);
                rasterise(dst, src, r, scale, tx, ty, v[i].colour, c.state.shading, c.state.blend,
                          c.state.scissor ? &scissor : nullptr);
            }
        }
    }

    Grid& directOf(const Scene& s) { return s.target != nullptr ? s.target->direct : screen_.direct; }

    GlName freeName() {
        for (GlName n = 1;; ++n) {
            if (!names_[n]) {
                names_[n] = true;
                return n;
            }
        }
    }

    // A new texture is transparent at once, past the queue, as the engine's is.
    void create(int slot) {
        auto t = std::make_unique<Texture>();
        t->renderTarget = slot < kTargets;
        if (!t->renderTarget) t->opacity.reset(kSide, kSide);
        t->name = freeName();
        t->surface = Surface{t->renderTarget ? t->name : 0, kSide, kSide};
        slots_[static_cast<std::size_t>(slot)] = std::move(t);
    }

    void begin(int slot) {
        if (slot < 0) {
            if (scenes_.empty()) scenes_.push_back(sceneOn(nullptr, screen_.surface));
            return;
        }
        Texture* t = slots_[static_cast<std::size_t>(slot)].get();
        if (t != nullptr) scenes_.push_back(sceneOn(t, t->surface));
    }

    void end() {
        if (scenes_.empty()) {
            return;
        }
        const Scene s = scenes_.back();
        if (s.target != nullptr) {
            queue_.targetFinished(s.surface, s.target, *this);
        }
        scenes_.pop_back();
    }

    void draw(const Call& c) {
        if (scenes_.empty() || !scenes_.back().alive) {
            return;
        }
        const Scene& s = scenes_.back();
        if (s.clipping && (s.clip.x1 <= s.clip.x0 || s.clip.y1 <= s.clip.y0)) {
            return;
        }
        // The source: none, or a target or texture that is not this scene's.
        Texture* source = c.a % (kSlots + 1) == kSlots ? nullptr : slots_[c.a % (kSlots + 1)].get();
        if (source != nullptr && source == s.target) {
            source = nullptr;
        }
        const std::uint32_t colour = kPalette[c.b % 16];
        const int count = 1 + (c.c >> 7);
        std::vector<Rect> rects;
        for (int k = 0; k < count; ++k) {
            const std::uint8_t p = k == 0 ? c.d : c.e, q = k == 0 ? c.f : c.g;
            const int x0 = p % 9, y0 = q % 9;
            Rect r{x0, y0, x0 + (p >> 4) % 9, y0 + (q >> 4) % 9, c.h % 8, (c.h >> 3) % 8};
            if (c.c & 0x40) r = Rect{0, 0, kSide, kSide, r.u, r.v};  // a covering first one, often
            rects.push_back(r);
        }
        // As Graphics queues a batch: clipped on the CPU, the scissor only
        // for what crosses an edge, no blending where nothing shows through.
        bool scissor = false;
        std::vector<Rect> kept;
        for (const Rect& r : rects) {
            const int x0 = r.x0 * s.scale + s.tx, x1 = r.x1 * s.scale + s.tx;
            const int y0 = r.y0 * s.scale + s.ty, y1 = r.y1 * s.scale + s.ty;
            if (s.clipping) {
                if (x1 <= s.clip.x0 || x0 >= s.clip.x1 || y1 <= s.clip.y0 || y0 >= s.clip.y1) {
                    continue;
                }
                scissor = scissor || x0 < s.clip.x0 || y0 < s.clip.y0 || x1 > s.clip.x1 || y1 > s.clip.y1;
            }
            kept.push_back(r);
        }
        if (kept.empty()) {
            return;
        }
        DrawState state;
        state.surface = s.surface;
        // To clip space as the engine's scenes place vertices: exact for these sizes.
        const float toClip = 2.0f * static_cast<float>(s.scale) / kSide;
        state.toClip = {toClip, 0.0f, 0.0f, toClip};
        if (source != nullptr) {
            state.texture = source->name + 1000;
            state.shading = colour == 0xFFFFFFFFu ? Shading::Texel : Shading::TexelTimesColour;
        }
        bool opaque = (colour >> 24) == 0xFF;
        for (const Rect& r : kept) {
            opaque = opaque && (source == nullptr || source->opaqueTexels(r.u, r.v, r.x1 - r.x0, r.y1 - r.y0));
        }
        // At once, a draw blends as the call asks; through the queue, not
        // where that would change no pixel.
        const Blend asked = (c.c & 0x20) ? Blend::Premultiplied : Blend::Normal;
        state.blend = opaque ? Blend::Off : asked;
        if (scissor) {
            state.scissor = ScissorRect{s.clip.x0, s.clip.y0, s.clip.x1 - s.clip.x0, s.clip.y1 - s.clip.y0};
        }
        const std::size_t n = 6 * kept.size();
        GpuVertex* v = queue_.reserve(n);
        if (v == nullptr) {
            std::abort();  // a few rectangles always fit
        }
        BatchFacts::Gatherer facts;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            const Rect& r = kept[k];
            const int corners[6][2] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1},
                                       {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
            for (int j = 0; j < 6; ++j) {
                const auto x = static_cast<float>(corners[j][0]), y = static_cast<float>(corners[j][1]);
                v[6 * k + static_cast<std::size_t>(j)] =
                    GpuVertex{x, y, colour, static_cast<float>(r.u), static_cast<float>(r.v),
                              2.0f * static_cast<float>(s.tx) / kSide - 1.0f,
                              2.0f * static_cast<float>(s.ty) / kSide - 1.0f};
                facts.add(Point{x * static_cast<float>(s.scale) + static_cast<float>(s.tx),
                                y * static_cast<float>(s.scale) + static_cast<float>(s.ty)},
                          colour);
            }
            // At once.
            rasterise(directOf(s), source != nullptr ? &source->direct : nullptr, r, s.scale, s.tx, s.ty,
                      colour, state.shading, asked, s.clipping ? &s.clip : nullptr);
        }
        const Rect& first = kept[0];
        const bool covers = state.blend == Blend::Off && !scissor && first.x0 * s.scale + s.tx <= 0 &&
                            first.y0 * s.scale + s.ty <= 0 && first.x1 * s.scale + s.tx >= kSide &&
                            first.y1 * s.scale + s.ty >= kSide;
        queue_.draw(state, n, facts.facts(), source, s.target, covers);
    }

    // A lock and unlock, or a load: what uses the texture is sent first.
    void write(int slot, std::uint8_t pattern, std::uint8_t colour) {
        Texture* t = slots_[static_cast<std::size_t>(slot)].get();
        if (t == nullptr) {
            return;
        }
        if (queue_.uses(t)) queue_.flush(*this);
        for (std::size_t i = 0; i < t->direct.size(); ++i) {
            const std::uint32_t argb = kPalette[(colour + (pattern & 1 ? i : i / kSide)) % 16];
            if ((pattern >> 1) % 4 == 0 || i % ((pattern >> 1) % 4 + 1) == 0) {
                t->direct[i] = t->sent[i] = argb;
            }
        }
        t->version = ++versions;
        if (!t->renderTarget) t->opacity.note(t->direct.data(), 0, 0, kSide, kSide, kSide);
    }

    void read(int slot) {
        Texture* t = slots_[static_cast<std::size_t>(slot)].get();
        if (t == nullptr) {
            return;
        }
        if (queue_.uses(t)) queue_.flush(*this);
        if (t->direct != t->sent) mismatch("a read", slot, frame_, t->direct, t->sent);
    }

    void compare(const char* where) {
        if (screen_.direct != screen_.sent) mismatch(where, -1, frame_, screen_.direct, screen_.sent);
        for (int slot = 0; slot < kSlots; ++slot) {
            const Texture* t = slots_[static_cast<std::size_t>(slot)].get();
            if (t != nullptr && t->direct != t->sent) mismatch(where, slot, frame_, t->direct, t->sent);
        }
    }

    CommandQueue queue_;
    Texture screen_;
    std::array<std::unique_ptr<Texture>, kSlots> slots_;
    std::array<bool, 64> names_{};
    std::vector<Scene> scenes_;
    int frame_ = 0;
    Grid kept_{};
    bool canKeep_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t framing = in.byte();
    const int frames = 1 + framing % kMaxFrames;
    std::vector<Call> calls;
    const std::size_t count = std::min<std::size_t>(kMaxCalls, 1 + in.byte());
    while (calls.size() < count && !in.done()) calls.push_back(in.call());

    World world;
    world.canKeep((framing / kMaxFrames) % 4 != 3);
    for (int frame = 1; frame <= frames; ++frame) {
        world.beginFrame(frame);
        if (frame > 1) {
            // The frame before again, exactly or with one call changed.
            const std::uint8_t change = in.byte();
            const std::size_t at = calls.empty() ? 0 : in.byte() % calls.size();
            switch (change % 4) {
            case 0: break;
            case 1: if (!calls.empty()) calls[at] = in.call(); break;
            case 2: if (!calls.empty()) calls.erase(calls.begin() + static_cast<std::ptrdiff_t>(at)); break;
            case 3: calls.insert(calls.begin() + static_cast<std::ptrdiff_t>(at), in.call()); break;
            }
        }
        for (const Call& c : calls) world.play(c, frame);
        world.endFrame(frame);
    }
    // Released here rather than by the destructor, as a game ends.
    for (int slot = 0; slot < kSlots; ++slot) world.release(slot);
    return 0;
}
