// TileSplitDifferentialFuzzer.cpp - the tile split against the batch drawn
// bilinearly as it came, on the CPU (tests/engine/SamplingModel.h). Every
// split made must give the batch's pixels: same coverage, nearest pixels
// only where the footprint is surely one value, strips within rounding. On a
// difference the pixel, both values and the footprint's texels are printed
// and the run aborts, so the input is kept. Each answer must also be the one
// a fresh TileSplit gives for the same call, whether it was worked out or
// remembered must follow the kSlots slots, least recently used replaced, a
// batch the split does not take (too many quads, a transform that is more
// than a translation) is never split, and no split batch may cover a pixel
// with two of its quads, where only the order of the draws would hide it.
//
// Input (every byte string is a case; bytes past the end read as 0):
//   texture  W = 4 + b % 61, H = 4 + b % 61 (texels), fill = palette[b % 8],
//            shapes n = b % 8, then per shape 5 bytes: kind (low 3 bits
//            % 6: 0 row, 1 column, 2 rectangle, 3 ring, 4 dot, 5 noise;
//            colour palette[(b >> 3) % 8]), p, q, r, s (position and size,
//            taken modulo the texture).
//   tile     x = b % W, y = b % H, w = 1 + b % (W - x), h = 1 + b % (H - y):
//            the image's texels in the texture.
//   frames   n = 1 + b % 4.
//   batch    (the first frame's, and whenever a frame asks for a new one)
//            flags: bit 0 mirror u, 1 mirror v, 2 fractional translation,
//            3 tint, 4 its own height; size x: 8 + b % 89 + (b b) / 65536
//            px (16-bit fraction); size y the same when bit 4, else size x;
//            area w, h: 64 + b % 33 + b / 256 px; translation tx, ty:
//            b % 5 - 2 (+ b / 256 when bit 2); tint palette[b % 8] when
//            bit 3; a perturbation: kind b % 12 (0-2 none, 3 a tile moved by
//            a hair, 4 by less than a pixel (amount bit 2: every tile's far
//            edge, so each overlaps the next), 5 a vertex's colour, 6 a turned,
//            scaled, sheared or mirrored transform, 7 too many quads, 8 a
//            vertex's u, 9 a triangle turned round, 10 a tile dropped, 11 a
//            tile drawn again on top, moved by amount % 16 - 8 + b / 256,
//            amount / 16 - 8 + b / 256 px), which tile b, amount b (and
//            for 11 the two fractions).
//   each later frame: op b % 6 (0 the same batch, 1 a texel changed (x, y,
//            colour: 3 bytes) and the version bumped, 2 other batches
//            (count 1 + b % 5, each one byte: odd, the same batch under the
//            second texture id; even, moved (1 + (b >> 1) % 4) / 4 px right)
//            then the same batch, 3 forget (b & 1: which id) then the same
//            batch, 4 a new batch, 5 the version bumped alone).
// The surface is the batch's placed area, at most 96 x 96 pixels.
#include "SamplingModel.h"
#include "TileSplit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace olt;

namespace {

constexpr int kMaxSurface = 96;

// Opaque colours: the HUD tile's three, two a level apart, and the extremes.
const std::uint32_t kPalette[8] = {0xFF402010u, 0xFFAD957Au, 0xFFB7A084u, 0xFFAD957Bu,
                                   0xFF000000u, 0xFFFFFFFFu, 0xFF102030u, 0xFFFF8000u};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    double unit() { return byte() / 256.0; }
    double unit16() {
        const int hi = byte();
        return (hi * 256 + byte()) / 65536.0;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

model::Texels texture(Input& in) {
    const int w = 4 + in.byte() % 61, h = 4 + in.byte() % 61;
    model::Texels t(w, h, kPalette[in.byte() % 8]);
    const int shapes = in.byte() % 8;
    for (int k = 0; k < shapes; ++k) {
        const std::uint8_t kind = in.byte();
        const std::uint32_t colour = kPalette[(kind >> 3) % 8];
        const int x = in.byte() % w, y = in.byte() % h;
        const int rw = 1 + in.byte() % (w - x), rh = 1 + in.byte() % (h - y);
        switch ((kind & 7) % 6) {
        case 0: for (int i = 0; i < w; ++i) t.at(i, y) = colour; break;
        case 1: for (int j = 0; j < h; ++j) t.at(x, j) = colour; break;
        case 2:
        case 3:
            for (int j = y; j < y + rh; ++j)
                for (int i = x; i < x + rw; ++i)
                    if ((kind & 7) == 2 || i == x || j == y || i == x + rw - 1 || j == y + rh - 1) t.at(i, j) = colour;
            break;
        case 4: t.at(x, y) = colour; break;
        default: {
            std::uint32_t seed = kind * 2654435761u + static_cast<std::uint32_t>(x * 31 + y);
            for (int j = y; j < y + rh; ++j)
                for (int i = x; i < x + rw; ++i) {
                    seed = seed * 1664525u + 1013904223u;
                    t.at(i, j) = kPalette[(seed >> 28) % 8];
                }
        }
        }
    }
    return t;
}

// The texels the image takes in its texture.
struct Image {
    int x, y, w, h;
};

struct Batch {
    std::vector<GpuVertex> vertices;
    Affine transform;
    int width = 1, height = 1;  // the surface it is drawn on
};

Batch batch(Input& in, const Image& image, int texW, int texH) {
    const std::uint8_t flags = in.byte();
    const double sx = 8 + in.byte() % 89 + in.unit16();
    const double sy = (flags & 16) != 0 ? 8 + in.byte() % 89 + in.unit16() : sx;
    const double w = 64 + in.byte() % 33 + in.unit(), h = 64 + in.byte() % 33 + in.unit();
    double tx = in.byte() % 5 - 2, ty = in.byte() % 5 - 2;
    if ((flags & 4) != 0) {
        tx += in.unit();
        ty += in.unit();
    }
    const std::uint32_t colour = (flags & 8) != 0 ? kPalette[in.byte() % 8] : 0xFFFFFFFFu;
    const int perturbation = in.byte() % 12;
    const std::uint8_t which = in.byte(), amount = in.byte();

    Batch b;
    // The image repeated from the corner, the last column and row cut short
    // with their texture coordinates, as CEGUI tiles.
    const auto tw = static_cast<float>(texW), th = static_cast<float>(texH);
    for (double y = 0; y < h; y += sy) {
        for (double x = 0; x < w; x += sx) {
            const double cw = std::min(sx, w - x), ch = std::min(sy, h - y);
            float u0 = static_cast<float>(image.x / tw), u1 = static_cast<float>((image.x + image.w * cw / sx) / tw);
            float v0 = static_cast<float>(image.y / th), v1 = static_cast<float>((image.y + image.h * ch / sy) / th);
            if ((flags & 1) != 0) std::swap(u0, u1);
            if ((flags & 2) != 0) std::swap(v0, v1);
            model::appendQuad(b.vertices, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + cw),
                 static_cast<float>(y + ch), u0, v0, u1, v1, colour);
        }
        if (b.vertices.size() > 6 * (TileSplit::kMaxQuads + 1)) break;  // too many already
    }
    b.transform.tx = static_cast<float>(tx);
    b.transform.ty = static_cast<float>(ty);
    b.width = std::clamp(static_cast<int>(std::ceil(tx + w)), 1, kMaxSurface);
    b.height = std::clamp(static_cast<int>(std::ceil(ty + h)), 1, kMaxSurface);

    std::vector<GpuVertex>& v = b.vertices;
    const std::size_t quads = v.size() / 6, q = which % quads;
    GpuVertex* tile = v.data() + 6 * q;
    const float sign = (amount & 1) != 0 ? -1.0f : 1.0f;
    const auto move = [&](float d) {
        for (int k = 0; k < 6; ++k) ((amount & 2) != 0 ? tile[k].y : tile[k].x) += sign * d;
    };
    switch (perturbation) {
    case 3: move(static_cast<float>((1 + amount / 4) * 1e-5)); break;
    case 4: {
        if ((amount & 4) == 0) {
            move(static_cast<float>(amount / 256.0));
            break;
        }
        // Every tile's far edge moved: each reaches into the next (or falls short).
        float GpuVertex::*const axis = (amount & 2) != 0 ? &GpuVertex::y : &GpuVertex::x;
        for (std::size_t k = 0; k < quads; ++k) {
            GpuVertex* t = v.data() + 6 * k;
            float far = t[0].*axis;
            for (int j = 1; j < 6; ++j) far = std::max(far, t[j].*axis);
            for (int j = 0; j < 6; ++j)
                if (t[j].*axis == far) t[j].*axis += sign * static_cast<float>(amount / 256.0);
        }
        break;
    }
    case 5: tile[amount % 6].colour = kPalette[amount / 6 % 8]; break;
    case 6: {
        Affine& t = b.transform;
        switch (amount % 4) {
        case 0: t.m00 = 0.0f, t.m01 = -1.0f, t.m10 = 1.0f, t.m11 = 0.0f, t.tx += static_cast<float>(h); break;
        case 1: t.m00 = t.m11 = 1.0f + static_cast<float>(which) / 256.0f; break;
        case 2: t.m01 = 1.0f / 64.0f; break;
        default: t.m00 = -1.0f, t.tx += static_cast<float>(w); break;
        }
        break;
    }
    case 7: {
        const std::vector<GpuVertex> once = v;
        while (v.size() <= 6 * TileSplit::kMaxQuads) v.insert(v.end(), once.begin(), once.end());
        break;
    }
    case 8:
        tile[amount % 6].u += 1.0f / 1024.0f;
        break;
    case 9: std::swap(tile[(amount & 1) * 3], tile[(amount & 1) * 3 + 2]); break;
    case 10:
        if (quads > 1) v.erase(v.begin() + static_cast<std::ptrdiff_t>(6 * q), v.begin() + static_cast<std::ptrdiff_t>(6 * q + 6));
        break;
    case 11: {
        // Over its neighbours: what is drawn last must show.
        std::vector<GpuVertex> twice(tile, tile + 6);
        const auto dx = static_cast<float>(amount % 16 - 8 + in.unit()), dy = static_cast<float>(amount / 16 - 8 + in.unit());
        for (GpuVertex& c : twice) c.x += dx, c.y += dy;
        v.insert(v.end(), twice.begin(), twice.end());
        break;
    }
    default: break;
    }
    return b;
}

[[noreturn]] void fail(const char* what, int frame) {
    std::fprintf(stderr, "tile split differential: frame %d: %s\n", frame, what);
    std::abort();
}

void printPixel(const char* side, const model::Pixel& p) {
    std::fprintf(stderr, "  %s: %s, %08X (%.4f %.4f %.4f) by draw %d (0 batch, 1 nearest, 2 strip) at texel s %.6f t %.6f\n",
                 side, p.written ? "written" : "not written", p.rounded(), p.r, p.g, p.b, p.draw, p.s, p.t);
}

// What the fuzzer knows the split must remember: the slots' keys.
struct Remembered {
    struct Key {
        const void* id = nullptr;
        std::uint64_t version = 0;
        float tx = 0, ty = 0;
        std::vector<GpuVertex> vertices;
        std::uint64_t lastUse = 0;
    };
    std::array<Key, TileSplit::kSlots> slots;
    std::uint64_t uses = 0;

    // Whether the call finds a slot, and the slots after it.
    bool use(const void* id, std::uint64_t version, const Batch& b) {
        for (Key& k : slots) {
            if (k.lastUse != 0 && k.id == id && k.version == version && k.tx == b.transform.tx &&
                k.ty == b.transform.ty && k.vertices.size() == b.vertices.size() &&
                std::memcmp(k.vertices.data(), b.vertices.data(), b.vertices.size() * sizeof(GpuVertex)) == 0) {
                k.lastUse = ++uses;
                return true;
            }
        }
        Key& k = *std::min_element(slots.begin(), slots.end(),
                                   [](const Key& a, const Key& c) { return a.lastUse < c.lastUse; });
        k = Key{id, version, b.transform.tx, b.transform.ty, b.vertices, ++uses};
        return false;
    }
    void forget(const void* id) {
        for (Key& k : slots)
            if (k.id == id) k = Key{};
    }
};

class World {
public:
    explicit World(const model::Texels& tex) : tex_(tex) {}

    void bump() {
        ++versions_[0];
        ++versions_[1];
    }
    void forget(int which) {
        split_.forget(ids_[which]);
        remembered_.forget(ids_[which]);
    }

    // One call of split(), checked every way the fuzzer can.
    void check(const Batch& b, int which, int frame) {
        const TileSplit::Texture key{ids_[which], versions_[which], tex_.width, tex_.height, &tex_};
        const std::size_t count = b.vertices.size();
        const bool considered = count % 6 == 0 && count / 6 <= TileSplit::kMaxQuads && b.transform.translationOnly();
        TileSplit::Parts parts{};
        bool computed = false;
        const bool made = split_.split(b.vertices.data(), count, b.transform, key, parts, &computed);
        if (!considered) {
            if (made) fail("a batch the split does not take was split", frame);
            return;
        }
        if (computed == remembered_.use(key.id, key.version, b)) {
            fail(computed ? "a batch still in its slot was worked out again" : "a batch no slot holds was remembered",
                 frame);
        }
        // The same as a split that never saw another batch.
        TileSplit fresh;
        TileSplit::Parts first{};
        const bool madeFresh = fresh.split(b.vertices.data(), count, b.transform, key, first);
        if (made != madeFresh) fail("the answer differs from a fresh split's", frame);
        if (!made) return;
        const auto same = [](const GpuVertex* a, std::size_t n, const GpuVertex* c, std::size_t m) {
            return n == m && (n == 0 || std::memcmp(a, c, n * sizeof(GpuVertex)) == 0);
        };
        if (!same(parts.nearest, parts.nearestCount, first.nearest, first.nearestCount) ||
            !same(parts.linear, parts.linearCount, first.linear, first.linearCount)) {
            fail("the parts differ from a fresh split's", frame);
        }
        if (parts.nearestCount % 6 != 0 || parts.linearCount % 6 != 0) fail("a part is not whole quads", frame);
        // The pixels were compared already when only the slots changed:
        // the parts are a fresh split's, and the texels those of the version.
        if (compared_.version == key.version && compared_.tx == b.transform.tx && compared_.ty == b.transform.ty &&
            same(compared_.vertices.data(), compared_.vertices.size(), b.vertices.data(), count)) {
            return;
        }
        compared_ = Remembered::Key{nullptr, key.version, b.transform.tx, b.transform.ty, b.vertices, 0};
        const model::Differences d = model::compareSplit(b.vertices.data(), count, parts, b.transform.tx,
                                                         b.transform.ty, tex_, b.width, b.height);
        if (d.coveredTwice != 0) {
            std::fprintf(stderr,
                         "tile split differential: frame %d: a batch split though two of its quads cover %d pixels, the "
                         "first (%d, %d) on %d x %d; translation %.6f %.6f\n",
                         frame, d.coveredTwice, d.twiceX, d.twiceY, b.width, b.height, b.transform.tx, b.transform.ty);
            std::abort();
        }
        if (d.any()) {
            std::fprintf(stderr,
                         "tile split differential: frame %d: %d pixels covered differently, %d nearest wrong, %d strip "
                         "pixels off, of %d nearest, on %d x %d; texture %d x %d, version %llu, translation %.6f %.6f\n",
                         frame, d.coverage, d.nearestWrong, d.stripWrong, d.nearestPixels, b.width, b.height,
                         tex_.width, tex_.height, static_cast<unsigned long long>(key.version), b.transform.tx,
                         b.transform.ty);
            std::fprintf(stderr, "  first at pixel (%d, %d)\n", d.first.x, d.first.y);
            printPixel("batch", d.first.plain);
            printPixel("split", d.first.split);
            // The texels around the footprint, with room for the slack.
            const int i = static_cast<int>(std::floor(d.first.plain.s - 0.5)) - 1;
            const int j = static_cast<int>(std::floor(d.first.plain.t - 0.5)) - 1;
            for (int y = j; y < j + 4; ++y) {
                std::fprintf(stderr, "  texels row %3d from column %3d:", y, i);
                for (int x = i; x < i + 4; ++x) std::fprintf(stderr, " %08X", tex_.at(x, y));
                std::fprintf(stderr, "\n");
            }
            std::abort();
        }
    }

private:
    const model::Texels& tex_;  // changed by the caller, between frames
    const char otherId_ = 0;
    const void* ids_[2] = {&tex_, &otherId_};
    std::uint64_t versions_[2] = {1, 1};
    TileSplit split_;
    Remembered remembered_;
    Remembered::Key compared_;  // the last batch whose pixels were compared
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    model::Texels tex = texture(in);
    Image image{};
    image.x = in.byte() % tex.width;
    image.y = in.byte() % tex.height;
    image.w = 1 + in.byte() % (tex.width - image.x);
    image.h = 1 + in.byte() % (tex.height - image.y);
    const int frames = 1 + in.byte() % 4;

    World world(tex);
    Batch current = batch(in, image, tex.width, tex.height);
    world.check(current, 0, 1);
    for (int frame = 2; frame <= frames; ++frame) {
        switch (in.byte() % 6) {
        case 0: break;
        case 1: {
            const int x = in.byte() % tex.width, y = in.byte() % tex.height;
            tex.at(x, y) = kPalette[in.byte() % 8];
            world.bump();
            break;
        }
        case 2: {
            const int others = 1 + in.byte() % 5;
            for (int k = 0; k < others; ++k) {
                const std::uint8_t how = in.byte();
                Batch other = current;
                if ((how & 1) != 0) {
                    world.check(other, 1, frame);
                } else {
                    other.transform.tx += static_cast<float>(1 + (how >> 1) % 4) / 4.0f;
                    world.check(other, 0, frame);
                }
            }
            break;
        }
        case 3: world.forget(in.byte() & 1); break;
        case 4: current = batch(in, image, tex.width, tex.height); break;
        default: world.bump(); break;
        }
        world.check(current, 0, frame);
    }
    return 0;
}
