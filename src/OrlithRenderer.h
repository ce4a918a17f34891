// OrlithRenderer.h - OrlithRenderer: the CEGUI renderer over the Orlith
// engine. It reports the display and the largest texture size, owns the
// screen target, and makes, registers and destroys the module's geometry
// buffers, texture targets and named textures. It draws nothing itself.
//
// The module, for CEGUI 0.8 (built and tested with 0.8.7):
// Implemented:
//  [x] Geometry buffers batched by texture and clipping; both blend modes
//      (normal, premultiplied for cached windows); render effects' passes.
//  [x] Texture targets, so CEGUI caches windows in engine render targets.
//  [x] Textures from image files (through OrlithImageCodec and the engine's
//      decoder: TGA, PNG, JPEG, BMP), from PF_RGB and PF_RGBA memory, and
//      blitFromMemory.
//  [x] OrlithResourceProvider (the engine's resource directories),
//      OrlithClipboardProvider (the system clipboard's text) and
//      bootstrapSystem()/destroySystem(), which install both and put CEGUI's
//      log where it can be written (OrlithLogFile).
// Not implemented:
//  [ ] Texture::blitToMemory throws; other pixel formats are refused.
//  [ ] unprojectPoint writes nothing: the mouse is not mapped into rotated
//      cached windows.
//  [ ] Of a geometry buffer's rotation only the part about z is kept; vertex
//      z is ignored; mipmaps are ignored; the DPI is always 96; resource
//      groups play no part.
// The GUI pass (System::renderAllGUIContexts) leaves in the engine:
//  - the clipping rectangle and the transform of the scene it drew into as
//    the last geometry buffer set them: draw the game first, or call
//    olt::Graph_ResetClippingAndTransform() before drawing after it;
//  - state 4 (OLT_BOOL_LINEAR_FILTER) as it found it;
//  - nothing else: the scenes of texture targets begin and end inside it, and
//    the host begins, clears and ends the screen's scene itself.
#ifndef CEGUI_ORLITH_RENDERER_H
#define CEGUI_ORLITH_RENDERER_H

#include <CEGUI/RendererModules/Orlith/OrlithGeometryBuffer.h>
#include <orlith/version.h>

#include <CEGUI/Renderer.h>
#include <CEGUI/Size.h>
#include <CEGUI/String.h>
#include <CEGUI/Vector.h>
#include <CEGUI/Version.h>

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace CEGUI {

class OrlithGeometryBuffer;
class OrlithScreenTarget;
class OrlithTexture;
class OrlithTextureTarget;

class OrlithRenderer : public Renderer {
public:
    // Makes the renderer, an OrlithResourceProvider, an OrlithImageCodec and
    // the CEGUI system over them, and puts an OrlithClipboardProvider under
    // the system's clipboard. The engine must be initiated (olt::System_Initiate).
    // CEGUI's log goes, through an OrlithLogger that destroySystem deletes,
    // to `logFile`, or where OrlithLogFile::open finds room for it when that
    // cannot be written; a CEGUI::Logger the program made itself keeps its
    // own file (CEGUI does not give it the name).
    // Throws InvalidRequestException when a CEGUI system exists already or the
    // engine is not initiated, FileIOException when the log cannot be
    // written anywhere, and what CEGUI::System::create throws; nothing is
    // left made after a throw.
    static OrlithRenderer& bootstrapSystem(const int abi = CEGUI_VERSION_ABI);
    static OrlithRenderer& bootstrapSystem(const String& logFile, const int abi = CEGUI_VERSION_ABI);
    // Destroys the system that bootstrapSystem made, then the renderer, the
    // resource provider, the image codec and the clipboard provider. Call it
    // before olt::Engine_Release. Throws InvalidRequestException when there
    // is no CEGUI system (destroyed already) or it was not made over an
    // OrlithRenderer.
    static void destroySystem();

    // Reads the display size and the largest texture size from the engine.
    // The caller owns the result. Throws InvalidRequestException when the
    // engine is not initiated: CEGUI would take a largest texture of 0 pixels
    // and fail at its first text.
    static OrlithRenderer* create(const int abi = CEGUI_VERSION_ABI);
    // Null is ignored.
    static void destroy(OrlithRenderer* renderer);

    // Destroys every geometry buffer, texture target and texture still held,
    // in that order, then the screen target. After olt::Engine_Release (the
    // wrong order: the engine has freed every texture) it says so in one
    // line on stderr and leaves the engine alone.
    ~OrlithRenderer() override;

    OrlithRenderer(const OrlithRenderer&) = delete;
    OrlithRenderer& operator=(const OrlithRenderer&) = delete;

    // Renderer
    RenderTarget& getDefaultRenderTarget() override;
    GeometryBuffer& createGeometryBuffer() override;
    void destroyGeometryBuffer(const GeometryBuffer& buffer) override;
    void destroyAllGeometryBuffers() override;
    // Null when the engine cannot make a render-target texture: CEGUI then
    // draws the window uncached.
    TextureTarget* createTextureTarget() override;
    void destroyTextureTarget(TextureTarget* target) override;
    void destroyAllTextureTargets() override;
    // Each throws AlreadyExistsException when a texture of the name exists;
    // the file and size ones also what OrlithTexture's constructors throw
    // (RendererException: the file could not be loaded, or the engine could
    // not make the texture). Nothing is registered after a throw.
    Texture& createTexture(const String& name) override;
    Texture& createTexture(const String& name, const String& filename,
                           const String& resourceGroup) override;
    Texture& createTexture(const String& name, const Sizef& size) override;
    // Objects and names this renderer does not hold are ignored.
    void destroyTexture(Texture& texture) override;
    void destroyTexture(const String& name) override;
    void destroyAllTextures() override;
    // Throws UnknownObjectException for a name it does not hold.
    Texture& getTexture(const String& name) const override;
    bool isTextureDefined(const String& name) const override;
    // The host begins and ends the engine's screen scene itself.
    void beginRendering() override;
    void endRendering() override;
    // Moves the screen target's right and bottom edges, which tells the GUI.
    void setDisplaySize(const Sizef& size) override;
    const Sizef& getDisplaySize() const override;
    const Vector2f& getDisplayDPI() const override;
    uint getMaxTextureSize() const override;
    const String& getIdentifierString() const override;

    // The vertices one geometry buffer may hold; 1,000,000 (24 MB) unless
    // changed. Past it a buffer drops what CEGUI appends, after one line on
    // stderr for the first buffer that reaches it: a window of a billion
    // pixels would otherwise have its imagery tiled into gigabytes.
    void setGeometryBudget(std::size_t vertices);
    std::size_t getGeometryBudget() const;

    // A line for the player about something the GUI does without (a
    // window's render texture past the texture budget) waits for the frame
    // to end, and is printed then, or when the renderer goes; a failure in
    // the same frame takes its cause instead (takeDeferredCause, as
    // OrlithResourceProvider::describeFailure does), so that the run ends
    // with one line that says both. Only the first line waiting is kept.
    void deferWarning(const String& line, const String& cause);
    // The cause of the warning waiting, which is then not printed; "" when
    // none waits.
    String takeDeferredCause();

private:
    OrlithRenderer();
    // True, after one line and with every engine texture forgotten, when the
    // engine was released before the GUI.
    bool forgetEngineTexturesIfReleased();
    void throwIfTextureDefined(const String& name) const;
    // True when a live texture target draws into this texture.
    bool isHeldByTarget(const Texture& texture) const;
    Texture& registerTexture(std::unique_ptr<OrlithTexture> texture);

    static const String s_identifierString;

    Sizef d_displaySize;
    Vector2f d_displayDPI;
    OrlithScreenTarget* d_screenTarget = nullptr;
    // Creation order; lookups compare addresses.
    std::vector<OrlithTextureTarget*> d_textureTargets;
    std::vector<OrlithGeometryBuffer*> d_geometryBuffers;
    OrlithGeometryBuffer::Budget d_geometryBudget;
    std::vector<OrlithTexture*> d_textures;
    std::map<String, OrlithTexture*> d_texturesByName;
    uint d_maxTextureSize = 0;
    bool d_engineReleased = false;
    String d_deferredLine, d_deferredCause;
    void printDeferredWarning();
};

}  // namespace CEGUI

#endif
