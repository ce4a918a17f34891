// OrlithTextureTarget.h - OrlithTextureTarget: a render target that draws into
// an engine render-target texture sized to its area, shown to CEGUI through
// an OrlithTexture it makes through its renderer. CEGUI caches windows in it.
//
// Nothing here throws: a render texture the engine refuses is a warning in
// CEGUI.log, and the target keeps the texture and area it had.
#ifndef CEGUI_ORLITH_TEXTURE_TARGET_H
#define CEGUI_ORLITH_TEXTURE_TARGET_H

#include <CEGUI/RendererModules/Orlith/OrlithRenderTarget.h>

#include <CEGUI/TextureTarget.h>
#include <orlith/olt.h>

namespace CEGUI {

class OrlithRenderer;
class OrlithTexture;

class OrlithTextureTarget : public OrlithRenderTarget<TextureTarget> {
public:
    // Starts at 128 by 128, cleared.
    explicit OrlithTextureTarget(OrlithRenderer& owner);
    ~OrlithTextureTarget() override;

    OrlithTextureTarget(const OrlithTextureTarget&) = delete;
    OrlithTextureTarget& operator=(const OrlithTextureTarget&) = delete;

    // RenderTarget. Drawing reaches the engine texture only while the scene
    // that activate began on it is open; otherwise (no engine texture, or
    // the scene was refused) it is dropped rather than drawn onto the scene
    // around it.
    void draw(const GeometryBuffer& buffer) override;
    void draw(const RenderQueue& queue) override;
    bool isImageryCache() const override;
    void activate() override;
    void deactivate() override;

    // TextureTarget
    void clear() override;
    Texture& getTexture() const override;
    // Grows (or reshapes) the area and the engine texture to the size when
    // the area is smaller in either dimension. When the engine refuses a
    // texture of the new size, the old texture and area stay. CEGUI draws
    // the picture at the size last declared; a fractional one is fitted into
    // its whole pixels (the texture's texel scaling maps the size onto them),
    // as CEGUI's OpenGL renderers fit it.
    void declareRenderSize(const Sizef& size) override;
    bool isRenderingInverted() const override;

    // False while the engine could not make a texture for the current area.
    bool hasRenderTexture() const;
    // Forgets the engine texture without a word to the engine: for when the
    // engine was released first and has freed it already.
    void abandonRenderTexture();

private:
    // False, with the old engine texture kept, when the engine refuses one of
    // the area's size.
    bool resizeRenderTexture();
    void releaseRenderTexture();
    // The texel scaling that maps d_pictureSize onto its fitted texels.
    void fitPicture();

    olt::oltTexture* d_renderTexture = nullptr;
    OrlithTexture* d_texture = nullptr;
    OrlithRenderer& d_owner;
    // The size CEGUI draws the picture at: the one it declared last.
    Sizef d_pictureSize;
    // Whether the scene that activate began is open, so deactivate ends only
    // a scene of ours.
    bool d_sceneOpen = false;
};

}  // namespace CEGUI

#endif
