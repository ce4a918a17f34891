// BatchRenderer.cpp - scenes, the command queue, and the state each batch
// needs.
#include "BatchRenderer.h"

#include "GlTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

namespace olt {

namespace {

// The queue holds at most this many vertices (28 MiB), a whole number of
// triangles; a larger batch is queued in pieces of this size.
constexpr std::size_t kMaxQueuedVertices = 3 * 349525;
static_assert(kMaxQueuedVertices % 3 == 0, "pieces of a batch must be whole triangles");
constexpr std::size_t kInitialQueuedVertices = 4096;
constexpr std::size_t kInitialBufferBytes = std::size_t{1} << 20;

// How far back a batch may look for a draw command of its own state, over
// commands it does not overlap, and how many spans it may test on the way.
constexpr std::size_t kLookBack = 16;
constexpr std::size_t kMaxOverlapTests = 256;

// How far u * width - x may lie from a whole number, in texels, and still
// count as landing on a pixel: room for the rounding of u = x / width, far
// below what any filter could show.
constexpr float kTexelSlack = 1.0f / 1024.0f;

// A batch is split where its triangles change between nearest and bilinear
// sampling into at most this many draws; one that alternates more is
// sampled bilinearly throughout.
constexpr std::size_t kMaxFilterRuns = 8;
// The most texels a triangle's bilinear reach may span and still be tested
// for holding one value.
constexpr long kMaxUniformTexels = 65536;

}  // namespace

// What the queue learnt of a batch while copying it.
namespace {

struct Point {
    float x, y;
};

}  // namespace

struct BatchRenderer::Facts {
    float minX, minY, maxX, maxY;  // bounds of the transformed positions
    bool finite;                   // every position is a number
    bool white;                    // every colour is 0xFFFFFFFF
    bool opaque;                   // every colour has alpha 255

    // Gathers the facts a vertex at a time, inside a loop that may do more.
    class Gatherer {
    public:
        void add(Point p, std::uint32_t colour) {
            minX_ = std::min(minX_, p.x);
            maxX_ = std::max(maxX_, p.x);
            minY_ = std::min(minY_, p.y);
            maxY_ = std::max(maxY_, p.y);
            probe_ += p.x * 0.0f + p.y * 0.0f;
            colours_ &= colour;
        }
        Facts facts() const {
            return Facts{minX_, minY_, maxX_, maxY_, probe_ == 0.0f, colours_ == 0xFFFFFFFFu,
                         (colours_ >> 24) == 0xFFu};
        }

    private:
        float minX_ = std::numeric_limits<float>::max();
        float minY_ = std::numeric_limits<float>::max();
        float maxX_ = std::numeric_limits<float>::lowest();
        float maxY_ = std::numeric_limits<float>::lowest();
        float probe_ = 0.0f;  // NaN once any position is NaN or infinite
        std::uint32_t colours_ = 0xFFFFFFFFu;
    };
};

namespace {

// Where the transform puts a vertex, in target pixels: what clipping, the
// 1:1 test and the covering test look at. GL gets the untransformed position.
template <typename Vertex, typename Affine>
Point placed(const Vertex& v, const Affine& t) {
    if (t.translationOnly()) {
        return Point{v.x + t.tx, v.y + t.ty};
    }
    return Point{t.m00 * v.x + t.m01 * v.y + t.tx, t.m10 * v.x + t.m11 * v.y + t.ty};
}

// Along each axis, whether a triangle maps texels 1:1 onto pixels with
// texel edges on pixel edges: u * width - x (v * height - y) is the same
// whole number at its three corners, and so everywhere between them. Every
// pixel centre then samples a texel centre along that axis, where bilinear
// sampling reads that texel alone.
struct Landing {
    bool x, y;
};

template <typename Vertex, typename Affine>
Landing texelsLandOnPixels(const Vertex* triangle, const Affine& t, float width, float height) {
    Landing landing{true, true};
    float ox = 0.0f, oy = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const Point p = placed(triangle[k], t);
        const float dx = triangle[k].u * width - p.x, dy = triangle[k].v * height - p.y;
        if (k == 0) {
            ox = std::nearbyint(dx);
            oy = std::nearbyint(dy);
        }
        landing.x = landing.x && std::fabs(dx - ox) <= kTexelSlack;
        landing.y = landing.y && std::fabs(dy - oy) <= kTexelSlack;
    }
    return landing;
}

// The texels bilinear sampling may read for a triangle, along one axis:
// those around every coordinate between the corners' (scaled by the size),
// with room for the rounding of the interpolation. False when they leave
// the texture.
bool bilinearReach(float c0, float c1, float c2, float size, int& first, int& last) {
    const float lo = std::min({c0, c1, c2}) * size, hi = std::max({c0, c1, c2}) * size;
    if (!(lo >= 0.0f && hi <= size)) {
        return false;
    }
    first = std::max(0, static_cast<int>(std::floor(lo - 0.5f - kTexelSlack)));
    last = std::min(static_cast<int>(size) - 1, static_cast<int>(std::floor(hi - 0.5f + kTexelSlack)) + 1);
    return true;
}

// Nearest sampling gives a triangle the pixels bilinear sampling would
// where bilinear sampling only ever mixes equal texels: between equal
// texels it gives that texel exactly. Along an axis where texels land on
// pixels it reads one texel, so the texels it may read need only be equal
// along the other axis; elsewhere all of them must be.
template <typename Vertex, typename Affine>
bool nearestKeepsPixels(const Vertex* triangle, const Affine& t, const GlTexture& texture) {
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

// Drops the triangles wholly outside the rectangle, whose every pixel the
// scissor would cut, keeping the rest in order; `partial` tells whether one
// that stays reaches past an edge (or cannot be told), where only the scissor
// may cut it. A triangle covers the pixels whose centres it holds, so one
// inside the rectangle's edges, even touching them, needs no scissor.
template <typename Vertex, typename Affine>
std::size_t dropTrianglesOutside(Vertex* v, std::size_t count, const Affine& t, float x0, float y0,
                                 float x1, float y1, bool& partial) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; i += 3) {
        const Point a = placed(v[i], t), b = placed(v[i + 1], t), c = placed(v[i + 2], t);
        const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
        const float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
        if (maxX <= x0 || minX >= x1 || maxY <= y0 || minY >= y1) {
            continue;
        }
        if (!(minX >= x0 && maxX <= x1 && minY >= y0 && maxY <= y1)) {
            partial = true;
        }
        if (kept != i) {
            std::copy(v + i, v + i + 3, v + kept);
        }
        kept += 3;
    }
    return kept;
}

// True when the batch's first two triangles are the two halves of one
// axis-aligned rectangle that holds the whole surface.
template <typename Vertex, typename Affine>
bool firstQuadCovers(const Vertex* v, std::size_t count, const Affine& t, const Surface& surface) {
    if (count < 6) {
        return false;
    }
    Point p[6];
    for (int k = 0; k < 6; ++k) {
        p[k] = placed(v[k], t);
    }
    const float minX = std::min({p[0].x, p[1].x, p[2].x, p[3].x, p[4].x, p[5].x});
    const float maxX = std::max({p[0].x, p[1].x, p[2].x, p[3].x, p[4].x, p[5].x});
    const float minY = std::min({p[0].y, p[1].y, p[2].y, p[3].y, p[4].y, p[5].y});
    const float maxY = std::max({p[0].y, p[1].y, p[2].y, p[3].y, p[4].y, p[5].y});
    if (!(minX <= 0.0f && minY <= 0.0f && maxX >= static_cast<float>(surface.width) &&
          maxY >= static_cast<float>(surface.height))) {
        return false;
    }
    // Corners numbered x bit | y bit << 1; each triangle must use three
    // different ones and leave out the corner opposite the other's.
    int missing[2] = {0, 0};
    for (int tri = 0; tri < 2; ++tri) {
        unsigned seen = 0;
        for (int k = 0; k < 3; ++k) {
            const Point& q = p[tri * 3 + k];
            const bool left = q.x == minX, right = q.x == maxX, top = q.y == minY, bottom = q.y == maxY;
            if (!(left || right) || !(top || bottom)) {
                return false;
            }
            seen |= 1u << ((right ? 1 : 0) | (bottom ? 2 : 0));
        }
        if (__builtin_popcount(seen) != 3) {
            return false;
        }
        missing[tri] = __builtin_ctz(seen ^ 0xFu);
    }
    return (missing[0] ^ missing[1]) == 3;
}

}  // namespace

BatchRenderer::BatchRenderer() = default;

BatchRenderer::~BatchRenderer() {
    shutdown();
}

bool BatchRenderer::initiate(int screenWidth, int screenHeight) {
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    maxViewport_ = std::min(viewport[0], viewport[1]);

    if (!gl_.initiate()) {
        return false;
    }
    // llvmpipe keeps a finished scene's framebuffer referenced until it uses
    // that scene again, which may be never, and until then it waits for its
    // threads each time a texture that framebuffer drew into is bound. Draws
    // therefore sample a copy of each render target, made once after the
    // target changes: without it, 30 cached windows cost 30 such waits in
    // every frame, changed or not.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    sampleTargetCopies_ = renderer != nullptr && std::strstr(renderer, "llvmpipe") != nullptr &&
                          epoxy_has_gl_extension("GL_ARB_copy_image");
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    bufferCapacity_ = kInitialBufferBytes;
    bufferOffset_ = 0;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferCapacity_), nullptr,
                 GL_STREAM_DRAW);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, colour)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, offsetX)));

    vertices_ = std::make_unique<GpuVertex[]>(kInitialQueuedVertices);
    vertexCapacity_ = kInitialQueuedVertices;
    vertexCount_ = 0;
    commands_.reserve(256);
    kept_.reserve(64);
    spans_.reserve(1024);
    scenes_.reserve(8);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "orlith: setting up OpenGL failed (error 0x%04X)\n", error);
        return false;
    }
    initiated_ = true;
    return true;
}

void BatchRenderer::shutdown() {
    commands_.clear();
    spans_.clear();
    reordered_ = false;
    vertexCount_ = 0;
    scenes_.clear();
    textures_.clear();
    gl_.release();
    if (vertexBuffer_ != 0) {
        glDeleteBuffers(1, &vertexBuffer_);
        vertexBuffer_ = 0;
    }
    if (vertexArray_ != 0) {
        glDeleteVertexArrays(1, &vertexArray_);
        vertexArray_ = 0;
    }
    initiated_ = false;
}

// ---------------------------------------------------------------- scenes

void BatchRenderer::setSceneTransform(Scene& scene, const Affine& t) const {
    // Pixels to clip space. The window's rows run bottom up in GL, so y is
    // flipped there; a target keeps y = 0 on texture row 0 (v = 0).
    const float sx = 2.0f / static_cast<float>(scene.surface.width);
    const float sy = (scene.target != nullptr ? 2.0f : -2.0f) / static_cast<float>(scene.surface.height);
    const float oy = scene.target != nullptr ? -1.0f : 1.0f;
    scene.transform = t;
    scene.toClip = {sx * t.m00, sy * t.m10, sx * t.m01, sy * t.m11};
    scene.offsetX = sx * t.tx - 1.0f;
    scene.offsetY = sy * t.ty + oy;
}

void BatchRenderer::resetScene(Scene& scene) const {
    scene.clipping = false;
    scene.clipEmpty = false;
    scene.clip = PixelRect{};
    setSceneTransform(scene, Affine{});
}

bool BatchRenderer::beginScene(GlTexture* target) {
    if (!initiated_) {
        return false;
    }
    // The window's scene is the outermost one; targets nest anywhere.
    if (target == nullptr ? !scenes_.empty() : !target->isRenderTarget()) {
        return false;
    }
    Scene scene{};
    scene.target = target;
    scene.alive = true;
    scene.surface = target != nullptr ? target->surface() : Surface{0, screenWidth_, screenHeight_};
    resetScene(scene);
    scenes_.push_back(scene);
    return true;
}

void BatchRenderer::endScene() {
    if (scenes_.empty()) {
        return;
    }
    // A finished target goes to GL at once, and GL is told to start on it:
    // a driver that draws on threads of its own (llvmpipe) then fills the
    // target while the game prepares what comes next. A scene that only
    // cleared waits for the drawing that follows into the same target.
    const Surface& surface = scenes_.back().surface;
    const bool drew = std::any_of(commands_.begin(), commands_.end(), [&surface](const Command& c) {
        return !c.clear && c.state.surface == surface;
    });
    if (scenes_.back().target != nullptr && drew) {
        flushSurface(surface);
        glFlush();
    }
    scenes_.pop_back();
}

// When the rest of the queue is clears of other surfaces that nothing here
// samples, only this surface's commands go: the clears wait for their own
// surfaces' drawing (a clear and the drawing after it are one pass for
// llvmpipe instead of two), and the window's may still be painted over.
void BatchRenderer::flushSurface(const Surface& surface) {
    const auto others = [&surface](const Command& c) { return c.state.surface != surface; };
    const bool apart = std::all_of(commands_.begin(), commands_.end(), [&](const Command& c) {
        if (others(c)) {
            return c.clear;
        }
        return c.sampled == nullptr ||
               std::none_of(commands_.begin(), commands_.end(), [&c](const Command& d) {
                   return d.clear && d.target == c.sampled;
               });
    });
    if (!apart || std::none_of(commands_.begin(), commands_.end(), others)) {
        flush();
        return;
    }
    kept_.clear();
    std::copy_if(commands_.begin(), commands_.end(), std::back_inserter(kept_), others);
    commands_.erase(std::remove_if(commands_.begin(), commands_.end(), others), commands_.end());
    flush();
    commands_.swap(kept_);
}

void BatchRenderer::endFrame() {
    flush();
    scenes_.clear();
    lastFrameDrawCalls_ = drawCalls_;
    drawCalls_ = 0;
}

void BatchRenderer::finish() { glFinish(); }

void BatchRenderer::clear(std::uint32_t argb) {
    if (scenes_.empty() || !scenes_.back().alive) {
        return;
    }
    const Scene& scene = scenes_.back();
    // A clear right after a clear of the same surface replaces it.
    if (!commands_.empty() && commands_.back().clear &&
        commands_.back().state.surface == scene.surface) {
        commands_.back().argb = argb;
        return;
    }
    Command c{};
    c.state.surface = scene.surface;
    c.clear = true;
    c.argb = argb;
    c.target = scene.target;
    commands_.push_back(c);
}

void BatchRenderer::clearNow(const Surface& surface, std::uint32_t argb) {
    gl_.bindSurface(surface);
    gl_.disableScissor();
    glClearColor(static_cast<float>((argb >> 16) & 0xFFu) / 255.0f,
                 static_cast<float>((argb >> 8) & 0xFFu) / 255.0f,
                 static_cast<float>(argb & 0xFFu) / 255.0f,
                 static_cast<float>((argb >> 24) & 0xFFu) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void BatchRenderer::setClipping(int x, int y, int width, int height) {
    if (scenes_.empty()) {
        return;
    }
    Scene& scene = scenes_.back();
    scene.clipping = true;
    // 64-bit sums: x + width must not overflow for any int input.
    const long long x0 = std::max<long long>(x, 0);
    const long long y0 = std::max<long long>(y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(x) + width, scene.surface.width);
    const long long y1 = std::min<long long>(static_cast<long long>(y) + height, scene.surface.height);
    scene.clipEmpty = width <= 0 || height <= 0 || x1 <= x0 || y1 <= y0;
    if (!scene.clipEmpty) {
        scene.clip = PixelRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                               static_cast<int>(y1)};
    }
}

void BatchRenderer::disableClipping() {
    if (!scenes_.empty()) {
        scenes_.back().clipping = false;
        scenes_.back().clipEmpty = false;
    }
}

void BatchRenderer::setTransform(float pivotX, float pivotY, float translationX, float translationY,
                            float rotation, float scaleX, float scaleY) {
    if (scenes_.empty()) {
        return;
    }
    // p' = pivot + translation + R S (p - pivot) = M p + t, M = R S,
    // t = pivot + translation - M pivot. With y down, a positive angle turns
    // clockwise on screen. Without a turn the sines are exactly 0.
    const double radians = static_cast<double>(rotation) * 3.14159265358979323846 / 180.0;
    const double c = rotation == 0.0f ? 1.0 : std::cos(radians);
    const double s = rotation == 0.0f ? 0.0 : std::sin(radians);
    const double m00 = c * scaleX, m01 = -s * scaleY;
    const double m10 = s * scaleX, m11 = c * scaleY;
    Affine t;
    t.m00 = static_cast<float>(m00);
    t.m01 = static_cast<float>(m01);
    t.m10 = static_cast<float>(m10);
    t.m11 = static_cast<float>(m11);
    t.tx = static_cast<float>(pivotX + translationX - (m00 * pivotX + m01 * pivotY));
    t.ty = static_cast<float>(pivotY + translationY - (m10 * pivotX + m11 * pivotY));
    setSceneTransform(scenes_.back(), t);
}

// ---------------------------------------------------------------- batches

void BatchRenderer::renderBatch(const oltVertex* vertices, int primitives, GlTexture* texture,
                                BLEND_MODE blend) {
    if (!initiated_ || scenes_.empty() || vertices == nullptr || primitives <= 0) {
        return;
    }
    const Scene& scene = scenes_.back();
    if (!scene.alive || (scene.clipping && scene.clipEmpty)) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(primitives) * 3;
    for (std::size_t first = 0; first < count; first += kMaxQueuedVertices) {
        queueBatch(scene, vertices + first, std::min(kMaxQueuedVertices, count - first), texture,
                   blend);
    }
}

bool BatchRenderer::reserveVertices(std::size_t count) {
    if (vertexCount_ + count > kMaxQueuedVertices) {
        return false;
    }
    if (vertexCount_ + count > vertexCapacity_) {
        const std::size_t capacity =
            std::min(kMaxQueuedVertices, std::max(vertexCount_ + count, 2 * vertexCapacity_));
        auto grown = std::make_unique<GpuVertex[]>(capacity);
        std::copy(vertices_.get(), vertices_.get() + vertexCount_, grown.get());
        vertices_ = std::move(grown);
        vertexCapacity_ = capacity;
    }
    return true;
}

void BatchRenderer::queueBatch(const Scene& scene, const oltVertex* in, std::size_t count,
                               GlTexture* texture, BLEND_MODE blend) {
    if (!reserveVertices(count)) {
        flush();
        reserveVertices(count);
    }
    GpuVertex* out = vertices_.get() + vertexCount_;
    const Affine& t = scene.transform;

    // One pass converts the vertices and gathers their facts.
    Facts::Gatherer gatherer;
    for (std::size_t i = 0; i < count; ++i) {
        const oltVertex& v = in[i];
        out[i] = GpuVertex{v.x, v.y, v.colour, v.u, v.v, scene.offsetX, scene.offsetY};
        gatherer.add(placed(v, t), v.colour);
    }
    const Facts facts = gatherer.facts();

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
    if (runs == 1 || runs > kMaxFilterRuns) {
        const bool linear = wantsLinear && (runs > 1 || nearest_[0] == 0);
        queueRun(scene, count, texture, blend, facts, linear ? Filter::Linear : Filter::Nearest,
                 scissor);
        return;
    }
    for (std::size_t first = 0, i = 1; i <= triangles; ++i) {
        if (i == triangles || nearest_[i] != nearest_[first]) {
            const std::size_t n = 3 * (i - first);
            queueRun(scene, n, texture, blend, factsOf(vertices_.get() + vertexCount_, n, t),
                     nearest_[first] != 0 ? Filter::Nearest : Filter::Linear, scissor);
            first = i;
        }
    }
}

BatchRenderer::Facts BatchRenderer::factsOf(const GpuVertex* v, std::size_t count, const Affine& t) {
    Facts::Gatherer gatherer;
    for (std::size_t i = 0; i < count; ++i) gatherer.add(placed(v[i], t), v[i].colour);
    return gatherer.facts();
}

// Queues the next `count` vertices of the queue's array as one draw.
void BatchRenderer::queueRun(const Scene& scene, std::size_t count, GlTexture* texture,
                             BLEND_MODE blend, const Facts& facts, Filter filter, bool scissor) {
    const GpuVertex* v = vertices_.get() + vertexCount_;
    const DrawState state = stateFor(scene, texture, blend, facts, filter, scissor);
    // Bounds that are not numbers overlap everything.
    const float inf = std::numeric_limits<float>::infinity();
    const Span span = facts.finite
                          ? Span{vertexCount_, count, facts.minX, facts.minY, facts.maxX, facts.maxY, kNoSpan}
                          : Span{vertexCount_, count, -inf, -inf, inf, inf, kNoSpan};
    queueDraw(state, span, texture, scene.target,
              state.blend == Blend::Off && !scissor &&
                  firstQuadCovers(v, count, scene.transform, scene.surface));
    vertexCount_ += count;
}

ScissorRect BatchRenderer::scissorFor(const Scene& scene) const {
    const PixelRect& c = scene.clip;
    // GL counts the window's rows bottom up; a target's rows run as its texture's.
    const int y = scene.target != nullptr ? c.y0 : scene.surface.height - c.y1;
    return ScissorRect{c.x0, y, c.x1 - c.x0, c.y1 - c.y0};
}

DrawState BatchRenderer::stateFor(const Scene& scene, const GlTexture* texture, BLEND_MODE blend,
                                  const Facts& facts, Filter filter, bool scissor) const {
    DrawState s;
    s.surface = scene.surface;
    s.toClip = scene.toClip;
    if (texture != nullptr) {
        s.texture = texture->texture();
        s.filter = filter;
        s.shading = facts.white && s.filter == Filter::Nearest ? Shading::Texel
                                                               : Shading::TexelTimesColour;
    }
    const bool opaque = facts.opaque && (texture == nullptr || texture->opaque());
    s.blend = opaque ? Blend::Off
                     : blend == BLEND_PREMULTIPLIED ? Blend::Premultiplied : Blend::Normal;
    if (scissor) {
        s.scissor = scissorFor(scene);
    }
    return s;
}

void BatchRenderer::queueDraw(const DrawState& state, const Span& vertices, GlTexture* sampled,
                              GlTexture* target, bool coversSurface) {
    // A clear that the batch paints over entirely, opaque, is not needed when
    // nothing drew into the surface since. Nothing can have sampled it
    // either: a target's commands go to GL when its scene ends, so only the
    // window's and the current scene's can still be queued.
    if (coversSurface) {
        for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
            if (it->state.surface == state.surface) {
                if (it->clear) {
                    commands_.erase(std::next(it).base());
                }
                break;
            }
        }
    }
    // The batch joins the last command of its state if every command after
    // that one lies elsewhere on the surface: drawn before them instead of
    // after, it changes no pixel.
    std::size_t looked = 0;
    for (std::size_t i = commands_.size(); i-- > 0 && looked < kLookBack; ++looked) {
        Command& c = commands_[i];
        if (c.clear || c.state.surface != state.surface) {
            break;
        }
        if (c.state == state) {
            appendSpan(c, vertices);
            reordered_ = reordered_ || i + 1 < commands_.size();
            return;
        }
        if (overlaps(c, vertices)) {
            break;
        }
    }
    spans_.push_back(vertices);
    Command c{};
    c.state = state;
    c.firstSpan = c.lastSpan = spans_.size() - 1;
    c.count = vertices.count;
    c.sampled = state.shading != Shading::VertexColour ? sampled : nullptr;
    c.target = target;
    commands_.push_back(c);
}

void BatchRenderer::appendSpan(Command& command, const Span& vertices) {
    Span& last = spans_[command.lastSpan];
    command.count += vertices.count;
    if (last.first + last.count == vertices.first) {
        last.count += vertices.count;
        last.x0 = std::min(last.x0, vertices.x0);
        last.y0 = std::min(last.y0, vertices.y0);
        last.x1 = std::max(last.x1, vertices.x1);
        last.y1 = std::max(last.y1, vertices.y1);
        return;
    }
    spans_.push_back(vertices);
    spans_[command.lastSpan].next = spans_.size() - 1;
    command.lastSpan = spans_.size() - 1;
}

// Touching counts: a pixel centre on a shared edge may belong to either.
// So does a span whose bounds are not numbers, and a command too long to test.
bool BatchRenderer::overlaps(const Command& command, const Span& b) const {
    std::size_t tests = 0;
    for (std::size_t i = command.firstSpan; i != kNoSpan; i = spans_[i].next) {
        const Span& a = spans_[i];
        if (++tests > kMaxOverlapTests ||
            !(a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0)) {
            return true;
        }
    }
    return false;
}

void BatchRenderer::upload(const GpuVertex* vertices, std::size_t count) {
    const std::size_t bytes = count * sizeof(GpuVertex);
    if (bytes > bufferCapacity_) {
        bufferCapacity_ = std::max(bufferCapacity_ * 2, bytes);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferCapacity_), nullptr,
                     GL_STREAM_DRAW);
        bufferOffset_ = 0;
    } else if (bufferOffset_ + bytes > bufferCapacity_) {
        // Orphan the storage rather than wait for draws still reading it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferCapacity_), nullptr,
                     GL_STREAM_DRAW);
        bufferOffset_ = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(bufferOffset_),
                    static_cast<GLsizeiptr>(bytes), vertices);
}

void BatchRenderer::gatherVertices() {
    if (stagedCapacity_ < vertexCount_) {
        staged_ = std::make_unique<GpuVertex[]>(vertexCapacity_);
        stagedCapacity_ = vertexCapacity_;
    }
    std::size_t next = 0;
    for (Command& c : commands_) {
        c.drawFirst = next;
        for (std::size_t i = c.clear ? kNoSpan : c.firstSpan; i != kNoSpan; i = spans_[i].next) {
            const Span& span = spans_[i];
            std::copy(vertices_.get() + span.first, vertices_.get() + span.first + span.count,
                      staged_.get() + next);
            next += span.count;
        }
    }
}

void BatchRenderer::flush() {
    if (commands_.empty()) {
        vertexCount_ = 0;
        return;
    }
    if (reordered_) {
        gatherVertices();
    } else {
        for (Command& c : commands_) {
            c.drawFirst = c.clear ? 0 : spans_[c.firstSpan].first;
        }
    }
    if (vertexCount_ > 0) {
        upload(reordered_ ? staged_.get() : vertices_.get(), vertexCount_);
    }
    const std::size_t first = bufferOffset_ / sizeof(GpuVertex);
    // Copies of targets that nothing here draws into are made first, all
    // together: the first waits for the targets' drawing, the rest find it
    // done, and the scene this flush draws is not cut into pieces.
    for (const Command& c : commands_) {
        if (c.sampled != nullptr &&
            std::none_of(commands_.begin(), commands_.end(),
                         [&c](const Command& d) { return d.target == c.sampled; })) {
            c.sampled->refreshSampledCopy();
        }
    }
    for (const Command& c : commands_) {
        if (c.clear) {
            clearNow(c.state.surface, c.argb);
        } else {
            if (c.sampled != nullptr) {
                c.sampled->refreshSampledCopy();
            }
            gl_.apply(c.state);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first + c.drawFirst),
                         static_cast<GLsizei>(c.count));
            ++drawCalls_;
        }
        if (c.target != nullptr) {
            c.target->markDrawn();
        }
    }
    bufferOffset_ += vertexCount_ * sizeof(GpuVertex);
    commands_.clear();
    spans_.clear();
    reordered_ = false;
    vertexCount_ = 0;
}

void BatchRenderer::flushIfUses(const GlTexture* texture) {
    for (const Command& c : commands_) {
        if (c.sampled == texture || c.target == texture) {
            flush();
            return;
        }
    }
}

// ---------------------------------------------------------------- textures

GlTexture* BatchRenderer::createTexture(int width, int height, const std::uint32_t* pixels,
                                   bool renderTarget, bool linear) {
    if (!initiated_ || width <= 0 || height <= 0 || width > maxTextureSize_ ||
        height > maxTextureSize_ ||
        (renderTarget && (width > maxViewport_ || height > maxViewport_))) {
        return nullptr;
    }
    auto texture =
        std::make_unique<GlTexture>(*this, width, height, renderTarget, linear, sampleTargetCopies_);
    if (!texture->create(pixels)) {
        return nullptr;
    }
    textures_.push_back(std::move(texture));
    return textures_.back().get();
}

void BatchRenderer::destroyTexture(GlTexture* texture) {
    auto it = std::find_if(textures_.begin(), textures_.end(),
                           [texture](const std::unique_ptr<GlTexture>& t) { return t.get() == texture; });
    if (it == textures_.end()) {
        return;
    }
    flushIfUses(texture);
    // A scene still open on it keeps its place on the stack, so the caller's
    // EndScene still pairs up, but draws nothing more.
    for (Scene& scene : scenes_) {
        if (scene.target == texture) {
            scene.alive = false;
            scene.target = nullptr;
        }
    }
    textures_.erase(it);
}

// ---------------------------------------------------------------- screen

void BatchRenderer::readScreen(std::vector<std::uint32_t>& pixels) {
    flush();
    const std::size_t w = static_cast<std::size_t>(screenWidth_);
    const std::size_t h = static_cast<std::size_t>(screenHeight_);
    pixels.resize(w * h);
    gl_.bindSurface(Surface{0, screenWidth_, screenHeight_});
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, screenWidth_, screenHeight_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels.data());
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
