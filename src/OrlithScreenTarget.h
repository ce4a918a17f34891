// OrlithScreenTarget.h - OrlithScreenTarget: the renderer's default target,
// over the whole display. It draws into the current engine scene, which is
// the screen scene the host begins each frame.
//
// Nothing here throws.
#ifndef CEGUI_ORLITH_SCREEN_TARGET_H
#define CEGUI_ORLITH_SCREEN_TARGET_H

#include <CEGUI/RendererModules/Orlith/OrlithRenderTarget.h>

namespace CEGUI {

class OrlithScreenTarget : public OrlithRenderTarget<RenderTarget> {
public:
    explicit OrlithScreenTarget(const Rectf& area);
    ~OrlithScreenTarget() override;

    bool isImageryCache() const override;
};

}  // namespace CEGUI

#endif
