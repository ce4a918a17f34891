// DrawState.h - every piece of GL state a draw call depends on, each a value
// type of its own, gathered in one value so the renderer can compare what a
// batch needs with what GL already has.
#ifndef ORLITH_DRAW_STATE_H
#define ORLITH_DRAW_STATE_H

#include <array>
#include <cstdint>
#include <optional>

namespace olt {

// A GL object's name (a GLuint); this header stays free of GL itself.
using GlName = unsigned int;

// What is drawn into: the window (framebuffer 0, rows bottom up) or a
// render-target texture's framebuffer (rows top down).
struct Surface {
    GlName framebuffer = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Surface& o) const {
        return framebuffer == o.framebuffer && width == o.width && height == o.height;
    }
    bool operator!=(const Surface& o) const { return !(*this == o); }
};

// A scissor rectangle in GL window coordinates (y up).
struct ScissorRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScissorRect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const ScissorRect& o) const { return !(*this == o); }
};

// The fragment program: the vertex colour alone (untextured batches), the
// texel alone (every vertex colour opaque white), or the texel times the
// vertex colour. The first two do less per pixel for the same result.
enum class Shading : std::uint8_t { VertexColour, Texel, TexelTimesColour };

enum class Filter : std::uint8_t { Nearest, Linear };

// Off where the source is opaque, which gives the same pixels as blending.
enum class Blend : std::uint8_t { Off, Normal, Premultiplied };

// Target pixels to clip space, the part that turns and scales, column-major
// 2 x 2. The part that places comes with each vertex, so batches that differ
// only in place share a draw call.
using ClipTransform = std::array<float, 4>;

struct DrawState {
    Surface surface;
    ClipTransform toClip{1.0f, 0.0f, 0.0f, 1.0f};
    GlName texture = 0;              // unit 0; 0 for VertexColour shading
    Filter filter = Filter::Nearest; // Nearest for VertexColour shading
    Shading shading = Shading::VertexColour;
    Blend blend = Blend::Normal;
    std::optional<ScissorRect> scissor;  // none: the whole surface

    bool operator==(const DrawState& o) const {
        return surface == o.surface && toClip == o.toClip && texture == o.texture && filter == o.filter &&
               shading == o.shading && blend == o.blend && scissor == o.scissor;
    }
    bool operator!=(const DrawState& o) const { return !(*this == o); }
};

}  // namespace olt

#endif
