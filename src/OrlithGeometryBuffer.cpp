// OrlithGeometryBuffer.cpp - batching at append time, and drawing: clipping,
// transform, linear filtering and one Graph_RenderBatch per batch and pass.
#include <CEGUI/RendererModules/Orlith/OrlithGeometryBuffer.h>

#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>

#include "WholePixels.h"

#include <CEGUI/RenderEffect.h>
#include <CEGUI/Vertex.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

namespace CEGUI {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

olt::BLEND_MODE engineBlend(BlendMode mode) {
    return mode == BM_RTT_PREMULTIPLIED ? olt::BLEND_PREMULTIPLIED : olt::BLEND_NORMAL;
}

// The size of the target being drawn into, while a TargetScope is open.
bool s_inTarget = false;
Sizef s_targetSize(0.0f, 0.0f);

// The pixels OpenGL's scissor keeps for the region, as CEGUI's OpenGL3
// renderer sets it: columns from the left edge, and rows up from the
// target's bottom edge, the distance and both sizes truncated. Truncating
// the top as well would lose the bottom row of a window whose top is
// fractional. Outside any target the bottom edge lies below the region.
// A whole-pixel region keeps its own pixels either way.
void applyClipping(const Rectf& region) {
    const int height = wholePixels(region.bottom() - region.top());
    const long long bottom =
        s_inTarget ? static_cast<long long>(wholePixels(s_targetSize.d_height)) -
                         wholePixels(s_targetSize.d_height - region.bottom())
                   : wholePixelsUp(region.bottom());
    olt::Graph_SetClipping(wholePixels(region.left()), clampedToInt(bottom - height),
                           wholePixels(region.right() - region.left()), height);
}

// Rounded to the nearest step, as GL converts the float colours CEGUI's own
// renderers give it; getARGB() truncates, a step darker wherever CEGUI has
// multiplied colours (a disabled window's, a tinted image's).
std::uint32_t packedColour(const Colour& colour) {
    const auto step = [](float value) -> std::uint32_t {
        if (!(value > 0.0f)) return 0;
        return value < 1.0f ? static_cast<std::uint32_t>(value * 255.0f + 0.5f) : 255u;
    };
    return step(colour.getAlpha()) << 24 | step(colour.getRed()) << 16 |
           step(colour.getGreen()) << 8 | step(colour.getBlue());
}

// Puts the game's linear filtering back however drawing ends, a render
// effect that throws included.
class LinearFilterScope {
public:
    LinearFilterScope() : d_before(olt::System_GetState(olt::OLT_BOOL_LINEAR_FILTER)) {
        olt::System_SetState(olt::OLT_BOOL_LINEAR_FILTER, true);
    }
    ~LinearFilterScope() { olt::System_SetState(olt::OLT_BOOL_LINEAR_FILTER, d_before); }
    LinearFilterScope(const LinearFilterScope&) = delete;
    LinearFilterScope& operator=(const LinearFilterScope&) = delete;

private:
    bool d_before;
};

}  // namespace

// Nothing is drawn until CEGUI gives a clipping region.
OrlithGeometryBuffer::OrlithGeometryBuffer(Budget* budget)
    : d_budget(budget), d_clipRegion(0.0f, 0.0f, 0.0f, 0.0f), d_translation(0.0f, 0.0f, 0.0f),
      d_pivot(0.0f, 0.0f, 0.0f) {
    static Budget shared;
    if (!d_budget) d_budget = &shared;
}

OrlithGeometryBuffer::~OrlithGeometryBuffer() = default;

void OrlithGeometryBuffer::draw() const {
    applyClipping(d_clipRegion);
    bool clipping = true;

    // The engine rotates about z only, in degrees; the angle of a rotation
    // about z is 2 * atan2(z, w).
    const double angle = 2.0 * std::atan2(static_cast<double>(d_rotation.d_z),
                                          static_cast<double>(d_rotation.d_w));
    const float angleDegrees = static_cast<float>(angle * kDegreesPerRadian);
    const float fitX = s_inTarget ? fittedScale(s_targetSize.d_width) : 1.0f;
    const float fitY = s_inTarget ? fittedScale(s_targetSize.d_height) : 1.0f;
    if (fitX == 1.0f && fitY == 1.0f) {
        olt::Graph_SetTransform(d_pivot.d_x, d_pivot.d_y, d_translation.d_x, d_translation.d_y,
                                angleDegrees, 1.0f, 1.0f);
    } else {
        // The fitted point is fit * (pivot + translation + R (p - pivot)).
        // The engine scales before it rotates: exact unrotated, as CEGUI
        // draws into a target but for a rotated cached window inside another
        // cached window, and within the fit's fraction of a pixel then.
        olt::Graph_SetTransform(d_pivot.d_x, d_pivot.d_y,
                                fitX * (d_pivot.d_x + d_translation.d_x) - d_pivot.d_x,
                                fitY * (d_pivot.d_y + d_translation.d_y) - d_pivot.d_y,
                                angleDegrees, fitX, fitY);
    }

    // GUI imagery is stretched and placed at fractional pixels: filter it,
    // and leave the game's own setting as it was.
    const LinearFilterScope linearFilter;

    const olt::BLEND_MODE blend = engineBlend(d_blendMode);
    const int passes = d_effect ? d_effect->getPassCount() : 1;
    for (int pass = 0; pass < passes; ++pass) {
        if (d_effect) d_effect->performPreRenderFunctions(pass);
        std::size_t offset = 0;
        for (const BatchInfo& batch : d_batches) {
            // Switched only where the flag changes, so a fully clipped buffer
            // sets its clipping once.
            if (batch.clipped != clipping) {
                if (batch.clipped)
                    applyClipping(d_clipRegion);
                else
                    olt::Graph_DisableClipping();
                clipping = batch.clipped;
            }
            const olt::oltVertex* first = d_vertices.empty() ? nullptr : d_vertices.data() + offset;
            olt::Graph_RenderBatch(first, static_cast<int>(batch.vertexCount / 3),
                                   batch.texture ? batch.texture->getOrlithTexture() : nullptr, blend);
            offset += batch.vertexCount;
        }
    }
    if (d_effect) d_effect->performPostRenderFunctions();
}

void OrlithGeometryBuffer::setTranslation(const Vector3f& translation) {
    d_translation = translation;
}

void OrlithGeometryBuffer::setRotation(const Quaternion& rotation) { d_rotation = rotation; }

void OrlithGeometryBuffer::setPivot(const Vector3f& pivot) { d_pivot = pivot; }

void OrlithGeometryBuffer::setClippingRegion(const Rectf& region) { d_clipRegion = region; }

void OrlithGeometryBuffer::appendVertex(const Vertex& vertex) { appendGeometry(&vertex, 1); }

void OrlithGeometryBuffer::appendGeometry(const Vertex* const vertices, uint count) {
    if (count > d_budget->maxVertices - std::min(d_vertices.size(), d_budget->maxVertices)) {
        if (!d_budget->said) {
            d_budget->said = true;
            std::fprintf(stderr,
                         "orlith: a geometry buffer reached its budget of %zu vertices; what CEGUI "
                         "draws into it past that is dropped (OrlithRenderer::setGeometryBudget)\n",
                         d_budget->maxVertices);
        }
        return;
    }
    // A texture with nothing in it yet draws untextured, as no texture does.
    OrlithTexture* const texture =
        d_activeTexture && d_activeTexture->getOrlithTexture() ? d_activeTexture : nullptr;
    const bool newBatch = d_batches.empty() || d_batches.back().texture != texture ||
                          d_batches.back().clipped != d_clippingActive;
    // Room first, so that running out of memory leaves the buffer as it was
    // and the batch counts always add up to the stored vertices.
    if (newBatch) d_batches.reserve(d_batches.size() + 1);
    const std::size_t first = d_vertices.size();
    d_vertices.resize(first + count);
    if (newBatch) d_batches.push_back(BatchInfo{texture, 0, d_clippingActive});
    d_batches.back().vertexCount += count;

    olt::oltVertex* out = d_vertices.data() + first;
    for (uint i = 0; i < count; ++i) {
        const Vertex& v = vertices[i];
        out[i] = olt::oltVertex{v.position.d_x, v.position.d_y, v.position.d_z,
                                packedColour(v.colour_val), v.tex_coords.d_x, v.tex_coords.d_y};
    }
}

void OrlithGeometryBuffer::setActiveTexture(Texture* texture) {
    d_activeTexture = static_cast<OrlithTexture*>(texture);
}

// The storage stays: CEGUI refills a buffer with about as much each time it
// redraws a window, which then allocates nothing. Storage that fills have
// long stopped needing goes back (trimStorage).
void OrlithGeometryBuffer::reset() {
    trimStorage();
    d_batches.clear();
    d_vertices.clear();
    d_activeTexture = nullptr;
}

void OrlithGeometryBuffer::trimStorage() {
    constexpr std::size_t kKeptVertices = 4096;
    constexpr unsigned kFillsBeforeTrimming = 8;
    const std::size_t used = d_vertices.size();
    if (d_vertices.capacity() <= kKeptVertices || used * 4 >= d_vertices.capacity()) {
        d_smallFills = 0;
        d_largestSmallFill = 0;
        return;
    }
    d_largestSmallFill = std::max(d_largestSmallFill, used);
    if (++d_smallFills < kFillsBeforeTrimming) return;
    const std::size_t keep = std::max(kKeptVertices, 2 * d_largestSmallFill);
    d_smallFills = 0;
    d_largestSmallFill = 0;
    // Batches are few beside their vertices: they grow back as they fill.
    std::vector<BatchInfo>().swap(d_batches);
    std::vector<olt::oltVertex>().swap(d_vertices);
    try {
        d_vertices.reserve(keep);
    } catch (const std::bad_alloc&) {
        // Then the next fill grows it, or says it cannot.
    }
}

Texture* OrlithGeometryBuffer::getActiveTexture() const { return d_activeTexture; }

uint OrlithGeometryBuffer::getVertexCount() const { return static_cast<uint>(d_vertices.size()); }

uint OrlithGeometryBuffer::getBatchCount() const { return static_cast<uint>(d_batches.size()); }

void OrlithGeometryBuffer::setRenderEffect(RenderEffect* effect) { d_effect = effect; }

RenderEffect* OrlithGeometryBuffer::getRenderEffect() { return d_effect; }

void OrlithGeometryBuffer::setClippingActive(const bool active) { d_clippingActive = active; }

bool OrlithGeometryBuffer::isClippingActive() const { return d_clippingActive; }

OrlithGeometryBuffer::TargetScope::TargetScope(const Sizef& size)
    : d_outer(s_targetSize), d_hadOuter(s_inTarget) {
    s_targetSize = size;
    s_inTarget = true;
}

OrlithGeometryBuffer::TargetScope::~TargetScope() {
    s_targetSize = d_outer;
    s_inTarget = d_hadOuter;
}

}  // namespace CEGUI
