// SamplingModel.h - textured triangles drawn on the CPU in doubles, the way
// GL defines it: a pixel is covered when its centre is inside (ties go to
// one side, the same for every triangle), texture coordinates interpolate
// linearly, and so do vertex colours, nearest reads the texel under the
// coordinate, bilinear mixes the 2x2 texels around it (clamped at the
// texture's edges), times the colour. Opaque draws
// only: a pixel takes what the last draw gave it. For the tile split's
// table and its differential fuzzer.
#ifndef ORLITH_TESTS_SAMPLING_MODEL_H
#define ORLITH_TESTS_SAMPLING_MODEL_H

#include "GpuVertex.h"
#include "TileSplit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace olt::model {

struct Texels final : TexelSameness {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;

    Texels(int w, int h, std::uint32_t fill) : width(w), height(h), argb(static_cast<std::size_t>(w * h), fill) {}
    std::uint32_t& at(int x, int y) { return argb[static_cast<std::size_t>(y * width + x)]; }
    std::uint32_t at(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return argb[static_cast<std::size_t>(y * width + x)];
    }
    bool sameAlongRows(int x0, int y0, int x1, int y1) const override {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) != at(x + 1, y)) return false;
        return true;
    }
    bool sameAlongColumns(int x0, int y0, int x1, int y1) const override {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (at(x, y) != at(x, y + 1)) return false;
        return true;
    }
    // The 2x2 texels bilinear sampling reads at texel coordinates s, t hold
    // one value, wherever in s +- slack, t +- slack they are read.
    bool flatAround(double s, double t, double slack) const {
        for (const double ds : {-slack, slack})
            for (const double dt : {-slack, slack}) {
                const int i = static_cast<int>(std::floor(s + ds - 0.5)), j = static_cast<int>(std::floor(t + dt - 0.5));
                const std::uint32_t a = at(i, j);
                if (at(i + 1, j) != a || at(i, j + 1) != a || at(i + 1, j + 1) != a) return false;
            }
        return true;
    }
};

// Two triangles as CEGUI makes a quad: top-left, bottom-left, bottom-right;
// bottom-right, top-right, top-left.
inline void appendQuad(std::vector<GpuVertex>& out, float x0, float y0, float x1, float y1, float u0, float v0,
                       float u1, float v1, std::uint32_t colour = 0xFFFFFFFFu) {
    const auto at = [&](float x, float y, float u, float v) { return GpuVertex{x, y, colour, u, v, 0.0f, 0.0f}; };
    out.push_back(at(x0, y0, u0, v0));
    out.push_back(at(x0, y1, u0, v1));
    out.push_back(at(x1, y1, u1, v1));
    out.push_back(at(x1, y1, u1, v1));
    out.push_back(at(x1, y0, u1, v0));
    out.push_back(at(x0, y0, u0, v0));
}

enum class Sampling { Nearest, Bilinear };

struct Pixel {
    bool written = false;
    double r = 0, g = 0, b = 0;  // 0..255, before rounding
    double s = 0, t = 0;         // texel coordinates sampled
    int draw = -1;               // which draw wrote it last
    long quad = -1;              // and which of its quads (six vertices)
    std::uint32_t rounded() const {
        const auto c = [](double x) { return static_cast<std::uint32_t>(std::lround(std::clamp(x, 0.0, 255.0))); };
        return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
    }
};

class Surface {
public:
    Surface(int w, int h) : width_(w), height_(h), pixels_(static_cast<std::size_t>(w * h)) {}
    const Pixel& at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Draws triangles placed by a translation (tx, ty), opaque, each texel
    // times the colour interpolated between the vertices.
    void draw(const GpuVertex* v, std::size_t count, double tx, double ty, const Texels& tex,
              Sampling sampling, int id) {
        for (std::size_t i = 0; i + 3 <= count; i += 3) triangle(v + i, static_cast<long>(i / 6), tx, ty, tex, sampling, id);
    }

    // Pixels a draw covered with two of its quads, and the first of them.
    int coveredTwice() const { return twice_; }
    int firstTwiceX() const { return twiceX_; }
    int firstTwiceY() const { return twiceY_; }

private:
    void triangle(const GpuVertex* v, long quad, double tx, double ty, const Texels& tex, Sampling sampling, int id) {
        const double ax = v[0].x + tx, ay = v[0].y + ty, bx = v[1].x + tx, by = v[1].y + ty;
        const double cx = v[2].x + tx, cy = v[2].y + ty;
        const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        if (area == 0.0) return;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({ax, bx, cx}))));
        const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max({ax, bx, cx}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({ay, by, cy}))));
        const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max({ay, by, cy}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // The centre, nudged off every edge it could lie on, so that
                // triangles sharing an edge never both or neither cover it.
                const double px = x + 0.5 + 1.0e-7, py = y + 0.5 + 3.1e-9;
                const double w0 = ((bx - px) * (cy - py) - (by - py) * (cx - px)) / area;
                const double w1 = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) / area;
                const double w2 = 1.0 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                // Attributes at the true centre.
                const double qx = x + 0.5, qy = y + 0.5;
                const double u0 = ((bx - qx) * (cy - qy) - (by - qy) * (cx - qx)) / area;
                const double u1 = ((cx - qx) * (ay - qy) - (cy - qy) * (ax - qx)) / area;
                const double u2 = 1.0 - u0 - u1;
                Pixel& p = pixels_[static_cast<std::size_t>(y * width_ + x)];
                p.s = (u0 * v[0].u + u1 * v[1].u + u2 * v[2].u) * tex.width;
                p.t = (u0 * v[0].v + u1 * v[1].v + u2 * v[2].v) * tex.height;
                double colour[3];
                for (int k = 0; k < 3; ++k) {
                    const auto level = [k](const GpuVertex& w) { return static_cast<double>((w.colour >> (16 - 8 * k)) & 0xFFu); };
                    colour[k] = u0 * level(v[0]) + u1 * level(v[1]) + u2 * level(v[2]);
                }
                sample(tex, sampling, p.s, p.t, colour, p);
                p.written = true;
                if (p.written && p.draw == id && p.quad != quad && twice_++ == 0) twiceX_ = x, twiceY_ = y;
                p.draw = id;
                p.quad = quad;
            }
        }
    }

    static void sample(const Texels& tex, Sampling sampling, double s, double t, const double (&colour)[3], Pixel& p) {
        double c[3] = {0, 0, 0};
        const auto add = [&c, &tex](int i, int j, double w) {
            const std::uint32_t texel = tex.at(i, j);
            for (int k = 0; k < 3; ++k) c[k] += w * static_cast<double>((texel >> (16 - 8 * k)) & 0xFFu);
        };
        if (sampling == Sampling::Nearest) {
            add(static_cast<int>(std::floor(s)), static_cast<int>(std::floor(t)), 1.0);
        } else {
            const double fs = s - 0.5, ft = t - 0.5;
            const int i = static_cast<int>(std::floor(fs)), j = static_cast<int>(std::floor(ft));
            const double a = fs - i, b = ft - j;
            add(i, j, (1 - a) * (1 - b));
            add(i + 1, j, a * (1 - b));
            add(i, j + 1, (1 - a) * b);
            add(i + 1, j + 1, a * b);
        }
        for (int k = 0; k < 3; ++k) c[k] *= colour[k] / 255.0;
        p.r = c[0], p.g = c[1], p.b = c[2];
    }

    int width_, height_;
    int twice_ = 0, twiceX_ = -1, twiceY_ = -1;
    std::vector<Pixel> pixels_;
};

// A strip interpolates from vertices of its own, rounded to floats: its
// values may move by this much of a level (of 255) from the batch's.
constexpr double kStripSlack = 0.02;

// How the split's pixels differ from the batch's drawn bilinearly as it
// came; all zero when they are the same.
struct Differences {
    int coverage = 0;    // covered by one and not the other
    int nearestWrong = 0;  // a nearest pixel whose footprint is not surely flat, or whose value differs
    int stripWrong = 0;  // a strip's pixel more than the interpolation's rounding off
    int nearestPixels = 0;
    // Pixels the batch covers with two of its quads: a split of it is right
    // only by the order of its draws.
    int coveredTwice = 0;
    int twiceX = -1, twiceY = -1;  // the first of them
    // The first pixel that differs, row by row: where, and both sides.
    struct Mismatch {
        int x = -1, y = -1;
        Pixel plain, split;
    } first;
    bool any() const { return coverage + nearestWrong + stripWrong != 0; }
};

// Draws the batch both ways on a surface of w x h and compares.
inline Differences compareSplit(const GpuVertex* batch, std::size_t count, const TileSplit::Parts& parts,
                                double tx, double ty, const Texels& tex, int w, int h) {
    Surface plain(w, h), split(w, h);
    plain.draw(batch, count, tx, ty, tex, Sampling::Bilinear, 0);
    split.draw(parts.nearest, parts.nearestCount, tx, ty, tex, Sampling::Nearest, 1);
    split.draw(parts.linear, parts.linearCount, tx, ty, tex, Sampling::Bilinear, 2);
    Differences d;
    d.coveredTwice = plain.coveredTwice();
    d.twiceX = plain.firstTwiceX(), d.twiceY = plain.firstTwiceY();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Pixel& a = plain.at(x, y);
            const Pixel& b = split.at(x, y);
            const bool before = d.any();
            if (a.written != b.written) {
                ++d.coverage;
            } else if (!a.written) {
                continue;
            } else if (b.draw == 1) {
                ++d.nearestPixels;
                // Half the split's slack: a split that trusted footprints
                // nearer their edge than it says shows here.
                if (!tex.flatAround(a.s, a.t, TileSplit::kFootprintSlack / 2) || a.rounded() != b.rounded()) ++d.nearestWrong;
            } else if (std::fabs(a.r - b.r) > kStripSlack || std::fabs(a.g - b.g) > kStripSlack || std::fabs(a.b - b.b) > kStripSlack) {
                ++d.stripWrong;
            }
            if (!before && d.any()) d.first = Differences::Mismatch{x, y, a, b};
        }
    }
    return d;
}

}  // namespace olt::model

#endif
