// OrlithRenderer.cpp - the renderer: engine display states, the registries of
// buffers, targets and named textures, and the bootstrap helpers.
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>

#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>
#include <CEGUI/RendererModules/Orlith/OrlithClipboardProvider.h>
#include <CEGUI/RendererModules/Orlith/OrlithGeometryBuffer.h>
#include <CEGUI/RendererModules/Orlith/OrlithImageCodec.h>
#include <CEGUI/RendererModules/Orlith/OrlithLogFile.h>
#include <CEGUI/RendererModules/Orlith/OrlithLogger.h>
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>
#include <CEGUI/RendererModules/Orlith/OrlithScreenTarget.h>
#include <CEGUI/RendererModules/Orlith/OrlithTextureTarget.h>

#include <CEGUI/Exceptions.h>
#include <CEGUI/Logger.h>
#include <CEGUI/System.h>
#include <orlith/olt.h>

#include <algorithm>
#include <cstdio>

namespace CEGUI {

namespace {

// Takes the object out of the registry, keeping the others in order. False
// when the registry does not hold it.
template <typename Held, typename Given>
bool takeOut(std::vector<Held*>& registry, const Given* object) {
    const auto it = std::find(registry.begin(), registry.end(), object);
    if (it == registry.end()) return false;
    registry.erase(it);
    return true;
}

// The logger bootstrapSystem made, which destroySystem deletes.
OrlithLogger* s_bootstrapLogger = nullptr;

}  // namespace

const String OrlithRenderer::s_identifierString("CEGUI::OrlithRenderer.");

OrlithRenderer& OrlithRenderer::bootstrapSystem(const int abi) {
    return bootstrapSystem("CEGUI.log", abi);
}

OrlithRenderer& OrlithRenderer::bootstrapSystem(const String& logFile, const int abi) {
    System::performVersionTest(CEGUI_VERSION_ABI, abi, CEGUI_FUNCTION_NAME);
    if (System::getSingletonPtr())
        throw InvalidRequestException("CEGUI::System object is already initialised.");

    struct Destroyer {
        void operator()(OrlithRenderer* r) const { destroy(r); }
    };
    // First, so that a bootstrap before the engine leaves no log file behind.
    std::unique_ptr<OrlithRenderer, Destroyer> renderer(create());
    // CEGUI gives a logger of the program's own no file name at all; else
    // the log is one that OrlithLogFile opened, never opened again by name.
    std::unique_ptr<OrlithLogger> logger;
    if (!Logger::getSingletonPtr()) {
        logger = std::make_unique<OrlithLogger>();
        logger->setLogFilename(logFile);
    }
    auto provider = std::make_unique<OrlithResourceProvider>();
    auto codec = std::make_unique<OrlithImageCodec>();
    auto clipboard = std::make_unique<OrlithClipboardProvider>();
    System::create(*renderer, provider.get(), nullptr, codec.get(), nullptr, "", logFile);
    System::getSingleton().getClipboard()->setNativeProvider(clipboard.release());
    provider.release();
    codec.release();
    if (logger) s_bootstrapLogger = logger.release();
    return *renderer.release();
}

void OrlithRenderer::destroySystem() {
    System* const system = System::getSingletonPtr();
    if (!system)
        throw InvalidRequestException("CEGUI::System object is not created or was already destroyed.");
    auto* const renderer = dynamic_cast<OrlithRenderer*>(system->getRenderer());
    if (!renderer)
        throw InvalidRequestException("CEGUI::System object was not made over an OrlithRenderer.");
    // Only what bootstrapSystem made is ours to delete; the system deletes
    // the provider and codec it made itself.
    auto* const provider = dynamic_cast<OrlithResourceProvider*>(system->getResourceProvider());
    auto* const codec = dynamic_cast<OrlithImageCodec*>(&system->getImageCodec());
    auto* const clipboard =
        dynamic_cast<OrlithClipboardProvider*>(system->getClipboard()->getNativeProvider());

    // The system's fonts and imagesets give their textures back to the
    // renderer as it goes, so the renderer outlives it. With the engine gone
    // they go without a word to it.
    renderer->forgetEngineTexturesIfReleased();
    System::destroy();
    destroy(renderer);
    delete provider;
    delete codec;
    delete clipboard;
    delete s_bootstrapLogger;
    s_bootstrapLogger = nullptr;
}

OrlithRenderer* OrlithRenderer::create(const int abi) {
    System::performVersionTest(CEGUI_VERSION_ABI, abi, CEGUI_FUNCTION_NAME);
    return new OrlithRenderer();
}

void OrlithRenderer::destroy(OrlithRenderer* renderer) { delete renderer; }

OrlithRenderer::OrlithRenderer() : d_displayDPI(96.0f, 96.0f) {
    // The display is taken as the engine gives it: it is the authority on it.
    d_displaySize.d_width = static_cast<float>(olt::System_GetState(olt::OLT_INT_SCREEN_WIDTH));
    d_displaySize.d_height = static_cast<float>(olt::System_GetState(olt::OLT_INT_SCREEN_HEIGHT));
    const int maxTextureSize = olt::System_GetState(olt::OLT_INT_MAX_TEXTURE_SIZE);
    // 0 until System_Initiate and after Engine_Release. CEGUI would take it
    // and fail at its first text.
    if (maxTextureSize <= 0)
        throw InvalidRequestException(
            "OrlithRenderer - the Orlith engine is not initiated: call olt::Engine_Create and "
            "olt::System_Initiate before OrlithRenderer::create or bootstrapSystem.");
    d_maxTextureSize = static_cast<uint>(maxTextureSize);
    d_screenTarget =
        new OrlithScreenTarget(Rectf(0.0f, 0.0f, d_displaySize.d_width, d_displaySize.d_height));
}

// Targets go before textures: a target's destructor still uses its texture
// before it hands it back through destroyTexture.
OrlithRenderer::~OrlithRenderer() {
    printDeferredWarning();
    forgetEngineTexturesIfReleased();
    destroyAllGeometryBuffers();
    destroyAllTextureTargets();
    destroyAllTextures();
    delete d_screenTarget;
    d_screenTarget = nullptr;
}

// Engine_Release frees every texture; releasing them again would only be
// refused, one line each. The largest texture size is 0 once it has gone.
bool OrlithRenderer::forgetEngineTexturesIfReleased() {
    if (d_engineReleased) return true;
    if (olt::System_GetState(olt::OLT_INT_MAX_TEXTURE_SIZE) > 0) return false;
    d_engineReleased = true;
    std::fprintf(stderr,
                 "orlith: CEGUI::OrlithRenderer: the engine was released before the GUI "
                 "(olt::Engine_Release before destroySystem): it has freed the GUI's textures "
                 "already; take the GUI down first\n");
    for (OrlithTextureTarget* target : d_textureTargets) target->abandonRenderTexture();
    for (OrlithTexture* texture : d_textures) texture->abandonEngineTexture();
    return true;
}

RenderTarget& OrlithRenderer::getDefaultRenderTarget() { return *d_screenTarget; }

void OrlithRenderer::setGeometryBudget(std::size_t vertices) {
    d_geometryBudget.maxVertices = vertices;
    d_geometryBudget.said = false;
}

std::size_t OrlithRenderer::getGeometryBudget() const { return d_geometryBudget.maxVertices; }

GeometryBuffer& OrlithRenderer::createGeometryBuffer() {
    auto buffer = std::make_unique<OrlithGeometryBuffer>(&d_geometryBudget);
    d_geometryBuffers.push_back(buffer.get());
    return *buffer.release();
}

void OrlithRenderer::destroyGeometryBuffer(const GeometryBuffer& buffer) {
    if (takeOut(d_geometryBuffers, &buffer)) delete &buffer;
}

void OrlithRenderer::destroyAllGeometryBuffers() {
    while (!d_geometryBuffers.empty()) destroyGeometryBuffer(*d_geometryBuffers.front());
}

TextureTarget* OrlithRenderer::createTextureTarget() {
    auto target = std::make_unique<OrlithTextureTarget>(*this);
    // Without an engine texture the target could only drop what is drawn.
    if (!target->hasRenderTexture()) return nullptr;
    d_textureTargets.push_back(target.get());
    return target.release();
}

// The target leaves the registry before its destructor runs, which destroys
// its own texture through this renderer.
void OrlithRenderer::destroyTextureTarget(TextureTarget* target) {
    if (std::find(d_textureTargets.begin(), d_textureTargets.end(), target) == d_textureTargets.end())
        return;
    forgetEngineTexturesIfReleased();  // before the target would release its own
    takeOut(d_textureTargets, target);
    delete target;
}

void OrlithRenderer::destroyAllTextureTargets() {
    while (!d_textureTargets.empty()) destroyTextureTarget(d_textureTargets.front());
}

Texture& OrlithRenderer::createTexture(const String& name) {
    throwIfTextureDefined(name);
    return registerTexture(std::make_unique<OrlithTexture>(name));
}

Texture& OrlithRenderer::createTexture(const String& name, const String& filename,
                                       const String& resourceGroup) {
    throwIfTextureDefined(name);
    return registerTexture(std::make_unique<OrlithTexture>(name, filename, resourceGroup));
}

Texture& OrlithRenderer::createTexture(const String& name, const Sizef& size) {
    throwIfTextureDefined(name);
    return registerTexture(std::make_unique<OrlithTexture>(name, size));
}

// A live target's own texture goes only with its target, whose destructor
// hands it back once the target has left its registry: destroyed earlier,
// the target would go on drawing into freed memory.
void OrlithRenderer::destroyTexture(Texture& texture) {
    if (isHeldByTarget(texture) ||
        std::find(d_textures.begin(), d_textures.end(), &texture) == d_textures.end())
        return;
    forgetEngineTexturesIfReleased();  // before the texture would release its own
    takeOut(d_textures, &texture);
    d_texturesByName.erase(texture.getName());
    delete &texture;
}

void OrlithRenderer::destroyTexture(const String& name) {
    const auto it = d_texturesByName.find(name);
    if (it != d_texturesByName.end()) destroyTexture(*it->second);
}

// Every texture destroyTexture lets go; those of live targets stay, to go
// with their targets.
void OrlithRenderer::destroyAllTextures() {
    std::size_t kept = 0;
    while (d_textures.size() > kept) {
        const std::size_t before = d_textures.size();
        destroyTexture(*d_textures[kept]);
        if (d_textures.size() == before) ++kept;
    }
}

Texture& OrlithRenderer::getTexture(const String& name) const {
    const auto it = d_texturesByName.find(name);
    if (it == d_texturesByName.end())
        throw UnknownObjectException("No texture named '" + name + "' is available.");
    return *it->second;
}

bool OrlithRenderer::isTextureDefined(const String& name) const {
    return d_texturesByName.find(name) != d_texturesByName.end();
}

void OrlithRenderer::beginRendering() {}

void OrlithRenderer::endRendering() { printDeferredWarning(); }

void OrlithRenderer::deferWarning(const String& line, const String& cause) {
    if (!d_deferredLine.empty()) return;
    d_deferredLine = line;
    d_deferredCause = cause;
}

String OrlithRenderer::takeDeferredCause() {
    const String cause = d_deferredCause;
    d_deferredLine.clear();
    d_deferredCause.clear();
    return cause;
}

void OrlithRenderer::printDeferredWarning() {
    if (d_deferredLine.empty()) return;
    std::fprintf(stderr, "orlith: %s\n", d_deferredLine.c_str());
    d_deferredLine.clear();
    d_deferredCause.clear();
}

void OrlithRenderer::setDisplaySize(const Sizef& size) {
    if (size == d_displaySize) return;
    d_displaySize = size;
    Rectf area(d_screenTarget->getArea());
    area.right(area.left() + size.d_width);
    area.bottom(area.top() + size.d_height);
    d_screenTarget->setArea(area);
}

const Sizef& OrlithRenderer::getDisplaySize() const { return d_displaySize; }

const Vector2f& OrlithRenderer::getDisplayDPI() const { return d_displayDPI; }

uint OrlithRenderer::getMaxTextureSize() const { return d_maxTextureSize; }

const String& OrlithRenderer::getIdentifierString() const { return s_identifierString; }

void OrlithRenderer::throwIfTextureDefined(const String& name) const {
    if (isTextureDefined(name))
        throw AlreadyExistsException("A texture named '" + name + "' already exists.");
}

bool OrlithRenderer::isHeldByTarget(const Texture& texture) const {
    return std::any_of(d_textureTargets.begin(), d_textureTargets.end(),
                       [&](const TextureTarget* target) { return &target->getTexture() == &texture; });
}

// Entered only once its constructor has returned; a failure to enter it
// frees it again.
Texture& OrlithRenderer::registerTexture(std::unique_ptr<OrlithTexture> texture) {
    d_textures.push_back(texture.get());
    try {
        d_texturesByName.emplace(texture->getName(), texture.get());
    } catch (...) {
        d_textures.pop_back();
        throw;
    }
    return *texture.release();
}

}  // namespace CEGUI
