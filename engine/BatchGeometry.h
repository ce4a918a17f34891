// BatchGeometry.h - what a batch's vertices tell, worked out on the CPU as
// the batch is queued: where the transform puts them, their bounds and
// colours, which triangles a clipping rectangle keeps, whether the first
// quad covers a whole surface, where texels land 1:1 on pixels, and which
// pixels an opaque rectangle surely hides.
// Pure functions: no GL, no textures.
#ifndef ORLITH_BATCH_GEOMETRY_H
#define ORLITH_BATCH_GEOMETRY_H

#include "DrawState.h"
#include "GpuVertex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace olt {

// How far u * width - x may lie from a whole number, in texels, and still
// count as landing on a pixel: room for the rounding of u = x / width, far
// below what any filter could show.
constexpr float kTexelSlack = 1.0f / 1024.0f;

struct Point {
    float x, y;
};

// p' = (m00 x + m01 y + tx, m10 x + m11 y + ty), in target pixels.
struct Affine {
    float m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f, tx = 0.0f, ty = 0.0f;
    bool translationOnly() const { return m00 == 1.0f && m01 == 0.0f && m10 == 0.0f && m11 == 1.0f; }
};

// Where the transform puts a vertex, in target pixels: what clipping, the
// 1:1 test and the covering test look at. GL gets the untransformed position.
template <typename Vertex>
inline Point placed(const Vertex& v, const Affine& t) {
    if (t.translationOnly()) {
        return Point{v.x + t.tx, v.y + t.ty};
    }
    return Point{t.m00 * v.x + t.m01 * v.y + t.tx, t.m10 * v.x + t.m11 * v.y + t.ty};
}

// What the queue learnt of a batch while copying it.
struct BatchFacts {
    float minX, minY, maxX, maxY;  // bounds of the transformed positions
    bool finite;                   // every position is a number
    bool white;                    // every colour is 0xFFFFFFFF
    bool opaque;                   // every colour has alpha 255

    // Gathers the facts a vertex at a time, inside a loop that may do more.
    class Gatherer {
    public:
        void add(Point p, std::uint32_t colour) {
            minX_ = std::min(minX_, p.x);
            maxX_ = std::max(maxX_, p.x);
            minY_ = std::min(minY_, p.y);
            maxY_ = std::max(maxY_, p.y);
            probe_ += p.x * 0.0f + p.y * 0.0f;
            colours_ &= colour;
        }
        BatchFacts facts() const {
            return BatchFacts{minX_, minY_, maxX_, maxY_, probe_ == 0.0f, colours_ == 0xFFFFFFFFu,
                              (colours_ >> 24) == 0xFFu};
        }

    private:
        float minX_ = std::numeric_limits<float>::max();
        float minY_ = std::numeric_limits<float>::max();
        float maxX_ = std::numeric_limits<float>::lowest();
        float maxY_ = std::numeric_limits<float>::lowest();
        float probe_ = 0.0f;  // NaN once any position is NaN or infinite
        std::uint32_t colours_ = 0xFFFFFFFFu;
    };
};

BatchFacts factsOf(const GpuVertex* vertices, std::size_t count, const Affine& transform);

// Along each axis, whether a triangle maps texels 1:1 onto pixels with
// texel edges on pixel edges: u * width - x (v * height - y) is the same
// whole number at its three corners, and so everywhere between them. Every
// pixel centre then samples a texel centre along that axis, where bilinear
// sampling reads that texel alone.
struct Landing {
    bool x, y;
};

inline Landing texelsLandOnPixels(const GpuVertex* triangle, const Affine& t, float width,
                                  float height) {
    Landing landing{true, true};
    float ox = 0.0f, oy = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const Point p = placed(triangle[k], t);
        const float dx = triangle[k].u * width - p.x, dy = triangle[k].v * height - p.y;
        if (k == 0) {
            ox = std::nearbyint(dx);
            oy = std::nearbyint(dy);
        }
        landing.x = landing.x && std::fabs(dx - ox) <= kTexelSlack;
        landing.y = landing.y && std::fabs(dy - oy) <= kTexelSlack;
    }
    return landing;
}

// The texels bilinear sampling may read for a triangle, along one axis:
// those around every coordinate between the corners' (scaled by the size),
// with room for the rounding of the interpolation. False when they leave
// the texture.
bool bilinearReach(float c0, float c1, float c2, float size, int& first, int& last);

// Drops the triangles wholly outside the rectangle, whose every pixel the
// scissor would cut, keeping the rest in order; `partial` tells whether one
// that stays reaches past an edge (or cannot be told), where only the scissor
// may cut it. A triangle covers the pixels whose centres it holds, so one
// inside the rectangle's edges, even touching them, needs no scissor.
std::size_t dropTrianglesOutside(GpuVertex* vertices, std::size_t count, const Affine& t, float x0,
                                 float y0, float x1, float y1, bool& partial);

// An axis-aligned quad of one colour whose texture coordinates follow x and
// y alone: a tile of an image drawn tiled or stretched.
struct Tile {
    float x0, y0, x1, y1;      // placed edges, x0 < x1, y0 < y1
    float cx0, cy0, cx1, cy1;  // the same edges as the vertices give them
    float u0, u1;              // at x0 and x1
    float v0, v1;              // at y0 and y1
    std::uint32_t colour;
    float offsetX, offsetY;
};

// When the six vertices are two triangles that make one such quad under a
// placing-only transform, what it is.
bool asTile(const GpuVertex* quad, const Affine& t, Tile& out);

// True when the batch's first two triangles are the two halves of one
// axis-aligned rectangle that holds the whole surface.
bool firstQuadCovers(const GpuVertex* vertices, std::size_t count, const Affine& t,
                     const Surface& surface);

// Where GL puts a queued vertex on its surface, in pixels from the corner
// at clip (-1, -1): the draw's clip transform and the vertex's offset, as
// the vertex program does, then the viewport. Rows run up or down as the
// surface's do; what is compared below is compared in the same space.
inline Point onSurface(const GpuVertex& v, const ClipTransform& m, const Surface& s) {
    const float cx = m[0] * v.x + m[2] * v.y + v.offsetX;
    const float cy = m[1] * v.x + m[3] * v.y + v.offsetY;
    return Point{(cx + 1.0f) * 0.5f * static_cast<float>(s.width),
                 (cy + 1.0f) * 0.5f * static_cast<float>(s.height)};
}

struct SurfaceRect {
    float x0, y0, x1, y1;
};

// When the six vertices are two triangles that make one axis-aligned
// rectangle on the surface, the part of it whose every pixel centre they
// surely cover: the rectangle itself, each edge that lies within
// kCentreSlack of a row or column of pixel centres moved inwards past it,
// where GL's rounding could cover the centre or not. False otherwise, or
// when nothing is left.
bool surelyCovered(const GpuVertex* quad, const ClipTransform& m, const Surface& s, SurfaceRect& out);
constexpr float kCentreSlack = 1.0f / 32.0f;

// Every corner of the triangle lies in the rectangle: it covers no pixel
// centre that the rectangle does not hold.
inline bool triangleInside(const GpuVertex* t, const ClipTransform& m, const Surface& s,
                           const SurfaceRect& r) {
    for (int k = 0; k < 3; ++k) {
        const Point p = onSurface(t[k], m, s);
        if (!(p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1)) {
            return false;
        }
    }
    return true;
}

}  // namespace olt

#endif
