// BatchGeometry.cpp - bounds, clipping and covering of a batch's vertices.
#include "BatchGeometry.h"

namespace olt {

// An empty batch gives inverted bounds (minX above maxX) while finite, white and opaque all come
// out true, so the flags alone do not show that anything was queued.
BatchFacts factsOf(const GpuVertex* v, std::size_t count, const Affine& t) {
    BatchFacts::Gatherer gatherer;
    for (std::size_t i = 0; i < count; ++i) gatherer.add(placed(v[i], t), v[i].colour);
    return gatherer.facts();
}

// With size 8 and coordinates 0.25 to 0.5, lo is 2 and hi is 4: first = floor(1.499) = 1 and last
// = floor(3.501) + 1 = 4, the outer neighbours of both ends. On false, first and last are left
// untouched.
bool bilinearReach(float c0, float c1, float c2, float size, int& first, int& last) {
    const float lo = std::min({c0, c1, c2}) * size, hi = std::max({c0, c1, c2}) * size;
    // Negated so that a NaN in lo or hi also fails here, before the casts to int, which are
    // undefined for it.
    if (!(lo >= 0.0f && hi <= size)) {
        return false;
    }
    first = std::max(0, static_cast<int>(std::floor(lo - 0.5f - kTexelSlack)));
    last = std::min(static_cast<int>(size) - 1, static_cast<int>(std::floor(hi - 0.5f + kTexelSlack)) + 1);
    return true;
}

// Compacts in place and returns the new vertex count; what lies beyond it is stale. `count` must
// be a multiple of three. `partial` is only ever set, so the caller must start it at false.
std::size_t dropTrianglesOutside(GpuVertex* v, std::size_t count, const Affine& t, float x0,
                                 float y0, float x1, float y1, bool& partial) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; i += 3) {
        const Point a = placed(v[i], t), b = placed(v[i + 1], t), c = placed(v[i + 2], t);
        const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
        const float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
        // Merely touching an edge from outside counts as outside: with x1 = 100, a triangle whose
        // minX is 100 goes.
        if (maxX <= x0 || minX >= x1 || maxY <= y0 || minY >= y1) {
            continue;
        }
        // NaN bounds fail every comparison above, so the triangle stays, and the negation marks it
        // partial here.
        if (!(minX >= x0 && maxX <= x1 && minY >= y0 && maxY <= y1)) {
            partial = true;
        }
        if (kept != i) {
            // kept trails i by at least one whole triangle here, so the copy overwrites nothing
            // still to be read.
            std::copy(v + i, v + i + 3, v + kept);
        }
        kept += 3;
    }
    return kept;
}

namespace {

struct Bounds {
    float minX, maxX, minY, maxY;
};

Bounds boundsOf(const Point (&p)[6]) {
    return {std::min({p[0].x, p[1].x, p[2].x, p[3].x, p[4].x, p[5].x}),
            std::max({p[0].x, p[1].x, p[2].x, p[3].x, p[4].x, p[5].x}),
            std::min({p[0].y, p[1].y, p[2].y, p[3].y, p[4].y, p[5].y}),
            std::max({p[0].y, p[1].y, p[2].y, p[3].y, p[4].y, p[5].y})};
}

// Whether two triangles make exactly the rectangle b. Corners numbered
// x bit | y bit << 1; each triangle must use three different ones and leave
// out the corner opposite the other's.
bool makeTheRectangle(const Point (&p)[6], const Bounds& b) {
    int missing[2] = {0, 0};
    for (int tri = 0; tri < 2; ++tri) {
        unsigned seen = 0;
        for (int k = 0; k < 3; ++k) {
            const Point& q = p[tri * 3 + k];
            // Exact comparison works because the bounds are copies of these same coordinates;
            // corners that differ by mere rounding are refused.
            const bool left = q.x == b.minX, right = q.x == b.maxX;
            const bool top = q.y == b.minY, bottom = q.y == b.maxY;
            if (!(left || right) || !(top || bottom)) {
                return false;
            }
            seen |= 1u << ((right ? 1 : 0) | (bottom ? 2 : 0));
        }
        // A repeated corner leaves fewer than three bits. Exactly three also leaves one bit for
        // the ctz below, which is undefined for zero.
        if (__builtin_popcount(seen) != 3) {
            return false;
        }
        missing[tri] = __builtin_ctz(seen ^ 0xFu);
    }
    // Opposite corners differ in both bits. Corners 0, 1, 2 leave out 3, and 1, 3, 2 leave out 0:
    // 3 ^ 0 = 3, so the halves share a diagonal. Leaving out 0 and 1 gives 1, an overlap with a
    // gap.
    return (missing[0] ^ missing[1]) == 3;
}

}  // namespace

// Writes `out` only on success.
bool asTile(const GpuVertex* q, const Affine& t, Tile& out) {
    if (!t.translationOnly()) {
        return false;
    }
    Point p[6];
    for (int k = 0; k < 6; ++k) {
        p[k] = placed(q[k], t);
    }
    const Bounds b = boundsOf(p);
    if (!(b.minX < b.maxX && b.minY < b.maxY) || !std::isfinite(b.minX + b.maxX + b.minY + b.maxY) ||
        !makeTheRectangle(p, b)) {
        return false;
    }
    // Per edge: the caller's coordinate and the texture coordinate, which
    // every vertex on that edge must share.
    float cx[2] = {0, 0}, cy[2] = {0, 0}, u[2] = {0, 0}, v[2] = {0, 0};
    bool seenX[2] = {false, false}, seenY[2] = {false, false};
    for (int k = 0; k < 6; ++k) {
        const GpuVertex& w = q[k];
        if (w.colour != q[0].colour || w.offsetX != q[0].offsetX || w.offsetY != q[0].offsetY) {
            return false;
        }
        // Every point is already known to lie on an edge, so not being on the maximum means being
        // on the minimum.
        const int ix = p[k].x == b.maxX ? 1 : 0, iy = p[k].y == b.maxY ? 1 : 0;
        // The first vertex on an edge records its values and later ones must match. The caller's x
        // is compared too, since adding the translation can round different inputs to one placed
        // x.
        if ((seenX[ix] && (cx[ix] != w.x || u[ix] != w.u)) || (seenY[iy] && (cy[iy] != w.y || v[iy] != w.v))) {
            return false;
        }
        cx[ix] = w.x, u[ix] = w.u, seenX[ix] = true;
        cy[iy] = w.y, v[iy] = w.v, seenY[iy] = true;
    }
    out = Tile{b.minX, b.minY, b.maxX, b.maxY, cx[0], cy[0], cx[1], cy[1],
               u[0], u[1], v[0], v[1], q[0].colour, q[0].offsetX, q[0].offsetY};
    return true;
}

bool firstQuadCovers(const GpuVertex* v, std::size_t count, const Affine& t, const Surface& surface) {
    if (count < 6) {
        return false;
    }
    Point p[6];
    for (int k = 0; k < 6; ++k) {
        p[k] = placed(v[k], t);
    }
    const Bounds b = boundsOf(p);
    // Bounds alone do not suffice: two separate triangles could span the surface and leave holes,
    // hence the corner test below.
    if (!(b.minX <= 0.0f && b.minY <= 0.0f && b.maxX >= static_cast<float>(surface.width) &&
          b.maxY >= static_cast<float>(surface.height))) {
        return false;
    }
    return makeTheRectangle(p, b);
}

namespace {

// Distance from a coordinate to the nearest line of pixel centres (n + 0.5).
float fromCentres(float c) {
    // The result runs from 0 to 0.5: 10.48 gives 0.02, while the pixel edge 10.0 gives 0.5.
    return std::fabs(c - 0.5f - std::nearbyint(c - 0.5f));
}

}  // namespace

bool surelyCovered(const GpuVertex* v, const ClipTransform& m, const Surface& s, SurfaceRect& out) {
    Point p[6];
    for (int k = 0; k < 6; ++k) {
        p[k] = onSurface(v[k], m, s);
    }
    const Bounds b = boundsOf(p);
    const float minX = b.minX, maxX = b.maxX, minY = b.minY, maxY = b.maxY;
    if (!(minX < maxX && minY < maxY) || !std::isfinite(minX + maxX + minY + maxY)) {
        return false;
    }
    if (!makeTheRectangle(p, b)) {
        return false;
    }
    // A centre nearer an edge than the slack may or may not be covered;
    // moved in by twice the slack, the edge leaves such a centre outside.
    const float in = 2.0f * kCentreSlack;
    // A minX of 10.48 is 0.02 from centre 10.5, within 1/32, so it becomes 10.5425 and excludes
    // that centre; a minX of 10.0 stays.
    out = SurfaceRect{fromCentres(minX) < kCentreSlack ? minX + in : minX,
                    fromCentres(minY) < kCentreSlack ? minY + in : minY,
                    fromCentres(maxX) < kCentreSlack ? maxX - in : maxX,
                    fromCentres(maxY) < kCentreSlack ? maxY - in : maxY};
    // Moving the edges in can turn a thin rectangle inside out. `out` has been written by then, so
    // it counts only when this returns true.
    return out.x0 < out.x1 && out.y0 < out.y1;
}

}  // namespace olt
