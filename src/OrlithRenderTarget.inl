// OrlithRenderTarget.inl - the members of OrlithRenderTarget<T>; included by
// the source of each target, which instantiates the template for its base.
#include <CEGUI/RendererModules/Orlith/OrlithRenderTarget.h>

#include <CEGUI/RendererModules/Orlith/OrlithGeometryBuffer.h>

#include <CEGUI/GeometryBuffer.h>
#include <CEGUI/RenderQueue.h>

namespace CEGUI {

template <typename T>
OrlithRenderTarget<T>::OrlithRenderTarget() : d_area(0.0f, 0.0f, 0.0f, 0.0f) {}

template <typename T>
OrlithRenderTarget<T>::~OrlithRenderTarget() = default;

template <typename T>
void OrlithRenderTarget<T>::draw(const GeometryBuffer& buffer) {
    const OrlithGeometryBuffer::TargetScope scope(d_area.getSize());
    buffer.draw();
}

template <typename T>
void OrlithRenderTarget<T>::draw(const RenderQueue& queue) {
    const OrlithGeometryBuffer::TargetScope scope(d_area.getSize());
    queue.draw();
}

template <typename T>
void OrlithRenderTarget<T>::setArea(const Rectf& area) {
    d_area = area;
    RenderTargetEventArgs args(this);
    this->fireEvent(RenderTarget::EventAreaChanged, args);
}

template <typename T>
const Rectf& OrlithRenderTarget<T>::getArea() const {
    return d_area;
}

// The engine scene is the derived target's business: the screen target draws
// into whatever scene is current.
template <typename T>
void OrlithRenderTarget<T>::activate() {}

template <typename T>
void OrlithRenderTarget<T>::deactivate() {}

template <typename T>
void OrlithRenderTarget<T>::unprojectPoint(const GeometryBuffer&, const Vector2f&,
                                           Vector2f&) const {}

}  // namespace CEGUI
