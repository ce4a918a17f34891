// OrlithGeometryBuffer.h - OrlithGeometryBuffer: collects CEGUI triangles as
// engine vertices, in batches of one engine texture and one clipping flag, and
// draws them with Graph_RenderBatch.
//
// Nothing here throws of its own; what a render effect throws passes through
// draw(), with the linear-filter state put back first.
//
// A buffer holds at most its budget of vertices (OrlithRenderer's
// setGeometryBudget): a window of a billion pixels had CEGUI tile imagery
// into one buffer up to 9.3 GB. Past it, appends are dropped whole, after
// one line on stderr for the first buffer that reaches it.
//
// reset() keeps the buffer's storage, so that refilling a window's geometry,
// as CEGUI does each time it redraws it, allocates nothing. A buffer whose
// last 8 fills each used less than a quarter of its storage gives it back,
// down to twice the largest of them: a list that once held 10,000 rows does
// not hold their memory for ever. Buffers of up to 4096 vertices keep theirs.
#ifndef CEGUI_ORLITH_GEOMETRY_BUFFER_H
#define CEGUI_ORLITH_GEOMETRY_BUFFER_H

#include <CEGUI/GeometryBuffer.h>
#include <CEGUI/Quaternion.h>
#include <CEGUI/Rect.h>
#include <CEGUI/Size.h>
#include <CEGUI/Vector.h>
#include <orlith/olt.h>

#include <cstddef>
#include <vector>

namespace CEGUI {

class OrlithTexture;

class OrlithGeometryBuffer : public GeometryBuffer {
public:
    // What buffers may hold, shared by a renderer's buffers.
    struct Budget {
        std::size_t maxVertices = 1000000;  // 24 MB of engine vertices
        bool said = false;                  // the line was printed
    };

    // Without a budget, the default one every buffer of no renderer shares.
    explicit OrlithGeometryBuffer(Budget* budget = nullptr);
    ~OrlithGeometryBuffer() override;

    // GeometryBuffer
    void draw() const override;
    void setTranslation(const Vector3f& translation) override;
    void setRotation(const Quaternion& rotation) override;
    void setPivot(const Vector3f& pivot) override;
    void setClippingRegion(const Rectf& region) override;
    void appendVertex(const Vertex& vertex) override;
    void appendGeometry(const Vertex* const vertices, uint count) override;
    // An OrlithTexture or null.
    void setActiveTexture(Texture* texture) override;
    void reset() override;
    Texture* getActiveTexture() const override;
    // Vertices the buffer has room for without allocating.
    std::size_t getVertexStorage() const { return d_vertices.capacity(); }
    uint getVertexCount() const override;
    uint getBatchCount() const override;
    void setRenderEffect(RenderEffect* effect) override;
    RenderEffect* getRenderEffect() override;
    void setClippingActive(const bool active) override;
    bool isClippingActive() const override;

    // While one lives, buffers draw into a target whose picture CEGUI draws
    // at `size`: clipping rows count from that size's bottom edge, as
    // OpenGL's scissor does, and a fractional size is fitted into its whole
    // pixels, as CEGUI's OpenGL renderers fit it. Render targets open one
    // around their drawing; scopes nest.
    class TargetScope {
    public:
        explicit TargetScope(const Sizef& size);
        ~TargetScope();
        TargetScope(const TargetScope&) = delete;
        TargetScope& operator=(const TargetScope&) = delete;

    private:
        Sizef d_outer;
        bool d_hadOuter;
    };

private:
    // A run of consecutive vertices drawn with one texture and one clipping
    // flag. The engine texture is looked up as the batch is drawn: a texture
    // target's resize replaces its engine texture under the same texture.
    struct BatchInfo {
        OrlithTexture* texture;  // null: untextured; not owned
        uint vertexCount;
        bool clipped;
    };

    Budget* d_budget;
    OrlithTexture* d_activeTexture = nullptr;
    std::vector<BatchInfo> d_batches;
    std::vector<olt::oltVertex> d_vertices;
    Rectf d_clipRegion;
    Vector3f d_translation;
    Quaternion d_rotation;
    Vector3f d_pivot;
    RenderEffect* d_effect = nullptr;
    bool d_clippingActive = true;
    // Fills in a row that used under a quarter of the storage, and the
    // largest of them.
    unsigned d_smallFills = 0;
    std::size_t d_largestSmallFill = 0;

    // Called by reset(): gives storage back that recent fills did not need.
    void trimStorage();
};

}  // namespace CEGUI

#endif
