// Graphics.cpp - batches into queued commands, and the queue into GL.
#include "Graphics.h"

#include "BatchGeometry.h"
#include "GlTexture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace olt {

namespace {

// A batch is split where its triangles change between nearest and bilinear
// sampling into at most this many draws; one that alternates more is
// sampled bilinearly throughout.
constexpr std::size_t kMaxFilterRuns = 8;
// The most texels a triangle's bilinear reach may span and still be tested
// for holding one value.
constexpr long kMaxUniformTexels = 65536;

// Nearest sampling gives a triangle the pixels bilinear sampling would
// where bilinear sampling only ever mixes equal texels: between equal
// texels it gives that texel exactly. Along an axis where texels land on
// pixels it reads one texel, so the texels it may read need only be equal
// along the other axis; elsewhere all of them must be.
bool nearestKeepsPixels(const GpuVertex* triangle, const Affine& t, const GlTexture& texture) {
    const auto width = static_cast<float>(texture.width());
    const auto height = static_cast<float>(texture.height());
    const Landing landing = texelsLandOnPixels(triangle, t, width, height);
    if (landing.x && landing.y) {
        return true;
    }
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!bilinearReach(triangle[0].u, triangle[1].u, triangle[2].u, width, x0, x1) ||
        !bilinearReach(triangle[0].v, triangle[1].v, triangle[2].v, height, y0, y1) ||
        static_cast<long>(x1 - x0 + 1) * static_cast<long>(y1 - y0 + 1) > kMaxUniformTexels) {
        return false;
    }
    if (landing.y) {
        return texture.sameAlongRows(x0, y0, x1, y1);
    }
    if (landing.x) {
        return texture.sameAlongColumns(x0, y0, x1, y1);
    }
    return texture.sameAlongRows(x0, y0, x1, y1) && texture.sameAlongColumns(x0, y0, x0, y1);
}

// Every texture the queue holds is one of the engine's.
GlTexture* engineTexture(QueuedTexture* texture) { return static_cast<GlTexture*>(texture); }

// Every texel the draw may read, bilinear or nearest, is opaque: those
// around the span of its texture coordinates.
bool readsOpaqueTexels(const GpuVertex* v, std::size_t count, const GlTexture& texture) {
    if (texture.opaque()) {
        return true;
    }
    if (count == 0) {
        return false;
    }
    float u0 = v[0].u, u1 = v[0].u, v0 = v[0].v, v1 = v[0].v;
    for (std::size_t i = 1; i < count; ++i) {
        u0 = std::min(u0, v[i].u);
        u1 = std::max(u1, v[i].u);
        v0 = std::min(v0, v[i].v);
        v1 = std::max(v1, v[i].v);
    }
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    return bilinearReach(u0, u1, u1, static_cast<float>(texture.width()), x0, x1) &&
           bilinearReach(v0, v1, v1, static_cast<float>(texture.height()), y0, y1) &&
           texture.opaqueTexels(x0, y0, x1, y1);
}

}  // namespace

Graphics::Graphics() = default;

Graphics::~Graphics() {
    shutdown();
}

bool Graphics::initiate(TargetCopies copies) {
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    textures_.setLimits(maxTextureSize, std::min(viewport[0], viewport[1]));

    if (!gl_.initiate()) {
        return false;
    }
    // llvmpipe keeps a finished scene's framebuffer referenced until it uses
    // that scene again, which may be never, and until then it waits for its
    // threads each time a texture that framebuffer drew into is bound. Draws
    // therefore sample a copy of each render target, made once after the
    // target changes: without it, 30 cached windows cost 30 such waits in
    // every frame, changed or not. ORLITH_TARGET_COPIES overrides the
    // choice, so both paths can be tested and measured on any driver.
    const bool canCopy = epoxy_has_gl_extension("GL_ARB_copy_image");
    if (copies == TargetCopies::On && !canCopy) {
        std::fprintf(stderr, "orlith: ORLITH_TARGET_COPIES=on: the driver cannot copy textures "
                             "(no GL_ARB_copy_image)\n");
        return false;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool needsCopies = renderer != nullptr && std::strstr(renderer, "llvmpipe") != nullptr;
    sampleTargetCopies_ = copies == TargetCopies::Auto ? needsCopies && canCopy : copies == TargetCopies::On;
    stream_.initiate();
    windowCopy_.initiate(gl_);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "orlith: setting up OpenGL failed (error 0x%04X)\n", error);
        return false;
    }
    initiated_ = true;
    return true;
}

void Graphics::shutdown() {
    queue_.discard();
    releaseWindowCopy();
    scenes_.clear();
    textures_.clear();
    gl_.release();
    stream_.release();
    initiated_ = false;
}

// ---------------------------------------------------------------- scenes

bool Graphics::beginScene(GlTexture* target) {
    if (!initiated_) {
        return false;
    }
    // The window's scene is the outermost one; targets nest anywhere.
    if (target == nullptr ? !scenes_.empty() || !screenShown_ : !target->isRenderTarget()) {
        return false;
    }
    scenes_.push(target, target != nullptr ? target->surface() : Surface{0, screenWidth_, screenHeight_});
    return true;
}

void Graphics::endScene() {
    if (scenes_.empty()) {
        return;
    }
    // A finished target goes to GL at once, and GL is told to start on it:
    // a driver that draws on threads of its own (llvmpipe) then fills the
    // target while the game prepares what comes next.
    const Scene& scene = scenes_.top();
    if (scene.target != nullptr &&
        queue_.targetFinished(scene.surface, scene.target, *this)) {
        glFlush();
    }
    scenes_.pop();
}

void Graphics::endFrame() {
    if (initiated_) {
        queue_.endFrame(Surface{0, screenWidth_, screenHeight_}, *this);
    }
    scenes_.clear();
    lastFrameDrawCalls_ = drawCalls_;
    drawCalls_ = 0;
}

void Graphics::finish() { glFinish(); }

void Graphics::clear(std::uint32_t argb) {
    if (scenes_.empty() || !scenes_.top().alive) {
        return;
    }
    const Scene& scene = scenes_.top();
    queue_.clear(scene.surface, scene.target, argb);
}

void Graphics::clearNow(const Surface& surface, std::uint32_t argb) {
    gl_.clear(surface, argb);
}

// ---------------------------------------------------------------- batches

void Graphics::renderBatch(const oltVertex* vertices, int primitives, GlTexture* texture,
                           BLEND_MODE blend) {
    if (!initiated_ || scenes_.empty() || vertices == nullptr || primitives <= 0) {
        return;
    }
    const Scene& scene = scenes_.top();
    if (!scene.alive || (scene.clipping && scene.clipEmpty)) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(primitives) * 3;
    for (std::size_t first = 0; first < count; first += Queue::kMaxVertices) {
        queueBatch(scene, vertices + first, std::min(Queue::kMaxVertices, count - first), texture,
                   blend);
    }
}

void Graphics::queueBatch(const Scene& scene, const oltVertex* in, std::size_t count,
                          GlTexture* texture, BLEND_MODE blend) {
    GpuVertex* out = queue_.reserve(count);
    if (out == nullptr) {
        flush();
        out = queue_.reserve(count);
    }
    const Affine& t = scene.transform;

    // One pass converts the vertices and gathers their facts.
    BatchFacts::Gatherer gatherer;
    for (std::size_t i = 0; i < count; ++i) {
        const oltVertex& v = in[i];
        out[i] = GpuVertex{v.x, v.y, v.colour, v.u, v.v, scene.offsetX, scene.offsetY};
        gatherer.add(placed(v, t), v.colour);
    }
    const BatchFacts facts = gatherer.facts();

    // Clipping on the CPU: the scissor only for what reaches past an edge.
    bool scissor = false;
    if (scene.clipping) {
        const auto x0 = static_cast<float>(scene.clip.x0), y0 = static_cast<float>(scene.clip.y0);
        const auto x1 = static_cast<float>(scene.clip.x1), y1 = static_cast<float>(scene.clip.y1);
        const bool inside = facts.finite && facts.minX >= x0 && facts.maxX <= x1 &&
                            facts.minY >= y0 && facts.maxY <= y1;
        if (!inside) {
            count = dropTrianglesOutside(out, count, t, x0, y0, x1, y1, scissor);
            if (count == 0) {
                return;
            }
        }
    }

    // Bilinear sampling only for the triangles where nearest would change a
    // pixel, each run of them a draw of its own.
    const bool wantsLinear = texture != nullptr && (linearFilter_ || texture->prefersLinear());
    const std::size_t triangles = count / 3;
    std::size_t runs = 1;
    if (wantsLinear) {
        nearest_.resize(triangles);
        for (std::size_t i = 0; i < triangles; ++i) {
            nearest_[i] = nearestKeepsPixels(out + 3 * i, t, *texture);
            runs += i > 0 && nearest_[i] != nearest_[i - 1];
        }
    }
    if (runs == 1 && wantsLinear && nearest_[0] == 0 && tileSplit_ &&
        queueSplit(scene, out, count, texture, blend, facts, scissor)) {
        return;
    }
    if (runs == 1 || runs > kMaxFilterRuns) {
        const bool linear = wantsLinear && (runs > 1 || nearest_[0] == 0);
        queueRun(scene, out, count, texture, blend, facts,
                 linear ? Filter::Linear : Filter::Nearest, scissor);
        return;
    }
    for (std::size_t first = 0, i = 1; i <= triangles; ++i) {
        if (i == triangles || nearest_[i] != nearest_[first]) {
            const std::size_t n = 3 * (i - first);
            const GpuVertex* run = out + 3 * first;
            queueRun(scene, run, n, texture, blend, factsOf(run, n, t),
                     nearest_[first] != 0 ? Filter::Nearest : Filter::Linear, scissor);
            first = i;
        }
    }
}

bool Graphics::queueSplit(const Scene& scene, const GpuVertex* out, std::size_t count,
                          GlTexture* texture, BLEND_MODE blend, const BatchFacts& facts, bool scissor) {
    // Opaque only: each strip must replace what the nearest draw put under
    // it. A batch too small to split is not looked at (nor remembered, where
    // it would push out one that splits).
    const double bounds = (static_cast<double>(facts.maxX) - facts.minX) * (static_cast<double>(facts.maxY) - facts.minY);
    if (!facts.finite || !(bounds >= TileSplit::kMinNearestPixels) || !facts.opaque ||
        !readsOpaqueTexels(out, count, *texture)) {
        return false;
    }
    TileSplit::Parts parts{};
    const TileSplit::Texture key{texture, texture->contentVersion(), texture->width(),
                                 texture->height(), texture};
    if (!tiles_.split(out, count, scene.transform, key, parts)) {
        return false;
    }
    // Always room once flushed: n is at most this.
    static_assert(TileSplit::kMaxQuads * 6 * (1 + TileSplit::kMaxStripsPerTile) <= Queue::kMaxVertices,
                  "a split batch fits in an empty queue");
    const std::size_t n = parts.nearestCount + parts.linearCount;
    GpuVertex* v = queue_.reserve(n);
    if (v == nullptr) {
        flush();
        v = queue_.reserve(n);
    }
    std::copy(parts.nearest, parts.nearest + parts.nearestCount, v);
    std::copy(parts.linear, parts.linear + parts.linearCount, v + parts.nearestCount);
    const Affine& t = scene.transform;
    if (parts.nearestCount > 0) {
        queueRun(scene, v, parts.nearestCount, texture, blend, factsOf(v, parts.nearestCount, t),
                 Filter::Nearest, scissor);
    }
    if (parts.linearCount > 0) {
        const GpuVertex* strips = v + parts.nearestCount;
        queueRun(scene, strips, parts.linearCount, texture, blend, factsOf(strips, parts.linearCount, t),
                 Filter::Linear, scissor);
    }
    return true;
}

void Graphics::queueRun(const Scene& scene, const GpuVertex* v, std::size_t count,
                        GlTexture* texture, BLEND_MODE blend, const BatchFacts& facts,
                        Filter filter, bool scissor) {
    const DrawState state = stateFor(scene, v, count, texture, blend, facts, filter, scissor);
    queue_.draw(state, count, facts, texture, scene.target,
                state.blend == Blend::Off && !scissor &&
                    firstQuadCovers(v, count, scene.transform, scene.surface));
}

DrawState Graphics::stateFor(const Scene& scene, const GpuVertex* v, std::size_t count,
                             const GlTexture* texture, BLEND_MODE blend, const BatchFacts& facts,
                             Filter filter, bool scissor) const {
    DrawState s;
    s.surface = scene.surface;
    s.toClip = scene.toClip;
    if (texture != nullptr) {
        s.texture = texture->texture();
        s.filter = filter;
        s.shading = facts.white && s.filter == Filter::Nearest ? Shading::Texel
                                                               : Shading::TexelTimesColour;
    }
    const bool opaque = facts.opaque && (texture == nullptr || readsOpaqueTexels(v, count, *texture));
    s.blend = opaque ? Blend::Off
                     : blend == BLEND_PREMULTIPLIED ? Blend::Premultiplied : Blend::Normal;
    if (scissor) {
        s.scissor = scene.scissor();
    }
    return s;
}

// ---------------------------------------------------------------- sending

void Graphics::flush() {
    queue_.flush(*this);
}

void Graphics::send(const GpuVertex* vertices, std::size_t count,
                    const std::vector<Queue::Command>& commands) {
    const GLint first = count > 0 ? stream_.upload(vertices, count) : 0;
    // Copies of targets that nothing here draws into are made first, all
    // together: the first waits for the targets' drawing, the rest find it
    // done, and the scene this flush draws is not cut into pieces.
    for (const Queue::Command& c : commands) {
        if (c.sampled != nullptr &&
            std::none_of(commands.begin(), commands.end(),
                         [&c](const Queue::Command& d) { return d.target == c.sampled; })) {
            engineTexture(c.sampled)->refreshSampledCopy();
        }
    }
    for (const Queue::Command& c : commands) {
        if (c.clear) {
            clearNow(c.state.surface, c.argb);
        } else {
            if (c.sampled != nullptr) {
                engineTexture(c.sampled)->refreshSampledCopy();
            }
            gl_.apply(c.state);
            glDrawArrays(GL_TRIANGLES, first + static_cast<GLint>(c.drawFirst),
                         static_cast<GLsizei>(c.count));
            ++drawCalls_;
        }
        if (c.target != nullptr) {
            engineTexture(c.target)->markDrawn();
        }
    }
}

bool Graphics::keepWindow(const Surface& window) {
    const std::uint64_t bytes = WindowCopy::bytesFor(window);
    if (!windowCopyOn_ || bytes > budgetBytes() - std::min(budgetBytes(), textures_.bytes())) {
        windowCopy_.release(gl_);  // the queue learns it from the answer
        return false;
    }
    return windowCopy_.keep(gl_, window);
}

void Graphics::showKeptWindow(const Surface& window) {
    // One quad over the window in clip space, sampling the copy texel for
    // pixel: every pixel centre lands half a texel inside its own texel.
    constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    const GpuVertex quad[6] = {{-1, -1, kWhite, 0, 0, 0, 0}, {1, -1, kWhite, 1, 0, 0, 0},
                               {-1, 1, kWhite, 0, 1, 0, 0},  {1, -1, kWhite, 1, 0, 0, 0},
                               {1, 1, kWhite, 1, 1, 0, 0},   {-1, 1, kWhite, 0, 1, 0, 0}};
    const GLint first = stream_.upload(quad, 6);
    DrawState s;
    s.surface = window;
    s.texture = windowCopy_.texture();
    s.filter = Filter::Nearest;
    s.shading = Shading::Texel;
    s.blend = Blend::Off;
    gl_.apply(s);
    glDrawArrays(GL_TRIANGLES, first, 6);
    ++drawCalls_;
    ++windowCopiesShown_;
}

std::uint64_t Graphics::budgetBytes() const {
    return textureBudgetMb_ != nullptr ? static_cast<std::uint64_t>(*textureBudgetMb_) << 20 : ~0ull;
}

void Graphics::releaseWindowCopy() {
    windowCopy_.release(gl_);
    queue_.forgetWindow();
}

void Graphics::flushIfUses(const GlTexture* texture) {
    if (queue_.uses(texture)) {
        flush();
    }
}

// ---------------------------------------------------------------- textures

namespace {

std::string mebibytes(std::uint64_t bytes) {
    return std::to_string((bytes + (1u << 19)) >> 20) + " MiB";
}

}  // namespace

GlTexture* Graphics::createTexture(int width, int height, const std::uint32_t* pixels,
                                   bool renderTarget, bool linear) {
    lastError_.clear();
    const std::string what = std::string(renderTarget ? "a render target" : "a texture") + " of " +
                             std::to_string(width) + " x " + std::to_string(height);
    if (!initiated_) {
        lastError_ = "the engine is not initiated: call System_Initiate first";
        return nullptr;
    }
    if (!textures_.fits(width, height, renderTarget)) {
        lastError_ = what + " pixels is " +
                     (width <= 0 || height <= 0 ? std::string("empty")
                                                : "larger than the driver makes (" +
                                                      std::to_string(textures_.maxTextureSize()) +
                                                      " pixels a side)");
        return nullptr;
    }
    const std::uint64_t bytes =
        GlTexture::bytesFor(width, height, renderTarget && sampleTargetCopies_);
    const std::uint64_t budget = budgetBytes();
    // The window's copy gives way to textures.
    if (bytes > budget - std::min(budget, textures_.bytes() + windowCopy_.bytes())) {
        releaseWindowCopy();
    }
    if (bytes > budget - std::min(budget, textures_.bytes())) {
        lastError_ = what + " (" + mebibytes(bytes) + ") would take the textures to " +
                     mebibytes(textures_.bytes() + bytes) + ", past their budget of " +
                     mebibytes(budget) + " (OLT_INT_TEXTURE_MEMORY_MB, ORLITH_TEXTURE_MEMORY_MB)";
        return nullptr;
    }
    auto texture =
        std::make_unique<GlTexture>(*this, width, height, renderTarget, linear, sampleTargetCopies_);
    if (!texture->create(pixels, lastError_)) {
        return nullptr;
    }
    return textures_.add(std::move(texture));
}

std::string Graphics::screenRefusal(int width, int height, bool screenshot) const {
    const std::uint64_t pixels = static_cast<std::uint64_t>(std::max(width, 0)) *
                                 static_cast<std::uint64_t>(std::max(height, 0));
    const std::uint64_t bytes = pixels * 4 * (screenshot ? 3 : 2);
    const std::uint64_t budget = budgetBytes();
    if (bytes <= budget) {
        return {};
    }
    return "a screen of " + std::to_string(width) + " x " + std::to_string(height) + " takes " +
           mebibytes(bytes) + (screenshot ? " (two buffers and the screenshot's copy)" : " (two buffers)") +
           ", past the texture budget of " + mebibytes(budget) +
           " (OLT_INT_TEXTURE_MEMORY_MB, ORLITH_TEXTURE_MEMORY_MB)";
}

void Graphics::destroyTexture(GlTexture* texture) {
    if (!textures_.contains(texture)) {
        return;
    }
    flushIfUses(texture);
    queue_.forget(texture);
    tiles_.forget(texture);
    scenes_.targetReleased(texture);
    textures_.remove(texture);
}

// ---------------------------------------------------------------- screen

void Graphics::readScreen(std::vector<std::uint32_t>& pixels, bool presented) {
    flush();
    const std::size_t w = static_cast<std::size_t>(screenWidth_);
    const std::size_t h = static_cast<std::size_t>(screenHeight_);
    pixels.resize(w * h);
    gl_.bindSurface(Surface{0, screenWidth_, screenHeight_});
    gl_.setPackRowLength(0);
    ++screenReads_;
    if (presented) {
        glReadBuffer(GL_FRONT);
    }
    glReadPixels(0, 0, screenWidth_, screenHeight_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels.data());
    if (presented) {
        glReadBuffer(GL_BACK);
    }
    // GL's rows run bottom up.
    for (std::size_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top * w),
                         pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * w),
                         pixels.begin() + static_cast<std::ptrdiff_t>(bottom * w));
    }
    for (std::uint32_t& p : pixels) {
        p |= 0xFF000000u;
    }
}

}  // namespace olt
