// OrlithTextureTarget.cpp - the texture target, and the instance of the shared
// target code over CEGUI's TextureTarget.
#include <CEGUI/RendererModules/Orlith/OrlithTextureTarget.h>

#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>
#include <CEGUI/RendererModules/Orlith/OrlithGeometryBuffer.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderTarget.inl>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>

#include "WholePixels.h"

#include <CEGUI/Logger.h>
#include <CEGUI/PropertyHelper.h>

#include <cstdio>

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
    if (!d_sceneOpen) return;
    const OrlithGeometryBuffer::TargetScope scope(d_pictureSize);
    buffer.draw();
}

void OrlithTextureTarget::draw(const RenderQueue& queue) {
    if (!d_sceneOpen) return;
    const OrlithGeometryBuffer::TargetScope scope(d_pictureSize);
    queue.draw();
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
    // A target left without an engine texture tries again. A fractional
    // picture's texture has exactly its whole pixels, also when the picture
    // shrinks: sampling past the fitted picture's edge then repeats its last
    // row and column rather than blending in transparent texels, as with
    // CEGUI's OpenGL renderers, whose texture always has the declared size.
    const Sizef& texels = d_texture->getSize();
    const bool whole = fittedScale(size.d_width) == 1.0f && fittedScale(size.d_height) == 1.0f;
    const bool exact = static_cast<float>(wholePixels(size.d_width)) == texels.d_width &&
                       static_cast<float>(wholePixels(size.d_height)) == texels.d_height;
    if (d_renderTexture && d_area.getWidth() >= size.d_width &&
        d_area.getHeight() >= size.d_height && (whole || exact)) {
        d_pictureSize = size;
        fitPicture();
        return;
    }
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
    d_pictureSize = size;
    fitPicture();
    clear();
}

bool OrlithTextureTarget::isRenderingInverted() const { return false; }

bool OrlithTextureTarget::hasRenderTexture() const { return d_renderTexture != nullptr; }

void OrlithTextureTarget::abandonRenderTexture() {
    d_texture->abandonEngineTexture();
    d_renderTexture = nullptr;
}

// The new engine texture is made before the old one goes, so that a refusal
// (the size is above the maximum, or the driver is out of memory) leaves the
// target as it was.
bool OrlithTextureTarget::resizeRenderTexture() {
    const int width = wholePixels(d_area.getWidth()), height = wholePixels(d_area.getHeight());
    olt::oltTexture* const made = olt::Texture_CreateRenderTarget(width, height, false, true);
    if (!made) {
        const String why = olt::Texture_GetLoadError();
        const String line = "OrlithTextureTarget - the engine cannot make a render texture of " +
                            PropertyHelper<Sizef>::toString(d_area.getSize()) +
                            (why.empty() ? String() : " (" + why + ")") +
                            "; the target keeps its old size.";
        if (Logger* log = Logger::getSingletonPtr()) log->logEvent(line, Warnings);
        // A budget's refusal is the player's business, said once a run (CEGUI
        // asks again whenever the window changes); a size past the driver's
        // largest goes to the log alone, as it always did.
        const auto largest = static_cast<int>(d_owner.getMaxTextureSize());
        static bool said = false;
        if (!said && width <= largest && height <= largest) {
            said = true;
            d_owner.deferWarning(line, "a window's render texture of " +
                                           PropertyHelper<Sizef>::toString(d_area.getSize()) +
                                           " had been refused the same way before");
        }
        return false;
    }
    releaseRenderTexture();
    d_renderTexture = made;
    d_texture->setOrlithTexture(d_renderTexture);
    return true;
}

// The picture's whole pixels over the texture's: a whole size gives 1 / the
// texture's size, as every texture has; a fractional one, the fitted scale
// over it, so that the window composited at its own size shows the whole
// fitted picture.
void OrlithTextureTarget::fitPicture() {
    const Sizef& texels = d_texture->getSize();
    if (!d_renderTexture || !(texels.d_width > 0.0f && texels.d_height > 0.0f)) return;
    d_texture->setTexelScaling(Vector2f(fittedScale(d_pictureSize.d_width) / texels.d_width,
                                        fittedScale(d_pictureSize.d_height) / texels.d_height));
}

// The texture is let go of first: it must never hold a released engine texture.
void OrlithTextureTarget::releaseRenderTexture() {
    if (!d_renderTexture) return;
    d_texture->setOrlithTexture(nullptr);
    d_renderTexture->release();
    d_renderTexture = nullptr;
}

}  // namespace CEGUI
