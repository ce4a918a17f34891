// OrlithScreenTarget.cpp - the screen target, and the instance of the shared
// target code over CEGUI's RenderTarget.
#include <CEGUI/RendererModules/Orlith/OrlithScreenTarget.h>

#include <CEGUI/RendererModules/Orlith/OrlithRenderTarget.inl>

namespace CEGUI {

template class OrlithRenderTarget<RenderTarget>;

OrlithScreenTarget::OrlithScreenTarget(const Rectf& area) { d_area = area; }

OrlithScreenTarget::~OrlithScreenTarget() = default;

bool OrlithScreenTarget::isImageryCache() const { return false; }

}  // namespace CEGUI
