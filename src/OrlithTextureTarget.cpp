// OrlithTextureTarget.cpp - the texture target, and the instance of the shared
// target code over CEGUI's TextureTarget.
#include <CEGUI/RendererModules/Orlith/OrlithTextureTarget.h>

#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderTarget.inl>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>

#include "WholePixels.h"

#include <CEGUI/Logger.h>
#include <CEGUI/PropertyHelper.h>

namespace CEGUI {

template class OrlithRenderTarget<TextureTarget>;

namespace {

// Texture names of our own; the renderer is asked before one is taken, so
// they cannot collide with a name CEGUI or the application chose.
const char* const kTextureNamePrefix = "_orlith_tt_tex_";
unsigned s_textureCounter = 0;

String nextTextureName(const OrlithRenderer& owner) {
    String name;
    do
        name = kTextureNamePrefix + PropertyHelper<uint>::toString(s_textureCounter++);
    while (owner.isTextureDefined(name));
    return name;
}

}  // namespace

OrlithTextureTarget::OrlithTextureTarget(OrlithRenderer& owner) : d_owner(owner) {
    d_texture = &static_cast<OrlithTexture&>(d_owner.createTexture(nextTextureName(d_owner)));
    declareRenderSize(Sizef(128.0f, 128.0f));
}

OrlithTextureTarget::~OrlithTextureTarget() {
    releaseRenderTexture();
    d_owner.destroyTexture(*d_texture);
}

void OrlithTextureTarget::draw(const GeometryBuffer& buffer) {
    if (d_sceneOpen) OrlithRenderTarget<TextureTarget>::draw(buffer);
}

void OrlithTextureTarget::draw(const RenderQueue& queue) {
    if (d_sceneOpen) OrlithRenderTarget<TextureTarget>::draw(queue);
}

bool OrlithTextureTarget::isImageryCache() const { return true; }

// A null texture would mean the screen to Graph_BeginScene, and ending a scene
// that failed to begin would end the one around it: neither may happen.
void OrlithTextureTarget::activate() {
    d_sceneOpen = d_renderTexture && olt::Graph_BeginScene(d_renderTexture);
    OrlithRenderTarget<TextureTarget>::activate();
}

void OrlithTextureTarget::deactivate() {
    OrlithRenderTarget<TextureTarget>::deactivate();
    if (d_sceneOpen) olt::Graph_EndScene();
    d_sceneOpen = false;
}

void OrlithTextureTarget::clear() {
    if (!d_renderTexture || !olt::Graph_BeginScene(d_renderTexture)) return;
    olt::Graph_Clear(0);
    olt::Graph_EndScene();
}

Texture& OrlithTextureTarget::getTexture() const { return *d_texture; }

void OrlithTextureTarget::declareRenderSize(const Sizef& size) {
    // A target left without an engine texture tries again.
    if (d_renderTexture && d_area.getWidth() >= size.d_width &&
        d_area.getHeight() >= size.d_height)
        return;
    const Rectf before = d_area;
    setArea(Rectf(d_area.left(), d_area.top(), d_area.left() + size.d_width,
                  d_area.top() + size.d_height));
    if (!resizeRenderTexture() && d_renderTexture) {
        // The old texture stays, and the area with it: the window goes on
        // drawing correctly at its old size rather than not at all (or, with
        // no engine texture behind the target's texture, as a white box).
        setArea(before);
        return;
    }
    clear();
}

bool OrlithTextureTarget::isRenderingInverted() const { return false; }

bool OrlithTextureTarget::hasRenderTexture() const { return d_renderTexture != nullptr; }

// The new engine texture is made before the old one goes, so that a refusal
// (the size is above the maximum, or the driver is out of memory) leaves the
// target as it was.
bool OrlithTextureTarget::resizeRenderTexture() {
    olt::oltTexture* const made = olt::Texture_CreateRenderTarget(
        wholePixels(d_area.getWidth()), wholePixels(d_area.getHeight()), false, true);
    if (!made) {
        if (Logger* log = Logger::getSingletonPtr())
            log->logEvent("OrlithTextureTarget - the engine cannot make a render texture of " +
                              PropertyHelper<Sizef>::toString(d_area.getSize()) +
                              "; the target keeps its old size.",
                          Warnings);
        return false;
    }
    releaseRenderTexture();
    d_renderTexture = made;
    d_texture->setOrlithTexture(d_renderTexture);
    return true;
}

// The texture is let go of first: it must never hold a released engine texture.
void OrlithTextureTarget::releaseRenderTexture() {
    if (!d_renderTexture) return;
    d_texture->setOrlithTexture(nullptr);
    d_renderTexture->release();
    d_renderTexture = nullptr;
}

}  // namespace CEGUI
