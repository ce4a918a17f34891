// OrlithRenderTarget.h - the code shared by the screen target and the texture
// target: the area, drawing by asking each buffer or queue to draw itself, and
// EventAreaChanged. A template over its CEGUI base (RenderTarget or
// TextureTarget), since TextureTarget derives non-virtually from RenderTarget.
#ifndef CEGUI_ORLITH_RENDER_TARGET_H
#define CEGUI_ORLITH_RENDER_TARGET_H

#include <CEGUI/Rect.h>
#include <CEGUI/RenderTarget.h>

namespace CEGUI {

template <typename T>
class OrlithRenderTarget : public T {
public:
    OrlithRenderTarget();
    ~OrlithRenderTarget() override;

    // RenderTarget; isImageryCache is left to the derived targets. Buffers
    // draw in a scope of the area's size (OrlithGeometryBuffer::TargetScope).
    void draw(const GeometryBuffer& buffer) override;
    void draw(const RenderQueue& queue) override;
    // Fires EventAreaChanged: a GUIContext learns its size from it alone.
    void setArea(const Rectf& area) override;
    const Rectf& getArea() const override;
    void activate() override;
    void deactivate() override;
    // Leaves p_out as the caller gave it.
    void unprojectPoint(const GeometryBuffer& buffer, const Vector2f& p_in,
                        Vector2f& p_out) const override;

protected:
    Rectf d_area;
};

}  // namespace CEGUI

#endif
