// BatchRenderer.h - the engine's drawing: a stack of scenes over the window
// and render-target textures, and a queue of draw and clear commands over
// one vertex array, sent to GL as one upload only when it must be.
//
// The transform's placing part travels with each vertex and clipping is
// decided on the CPU as batches are queued, so neither is part of the draw
// state: batches of different windows share a draw call, also across
// batches in between that they do not touch. Each batch also gets the
// cheapest state that gives the same pixels: no blending for opaque
// geometry, nearest sampling where texels land 1:1 on pixels or bilinear
// sampling would only mix equal texels, a fragment
// program without the texture or the colour where either is constant, no
// scissor where nothing reaches past the clipping rectangle, and no clear
// where an opaque batch then covers the whole target.
#ifndef ORLITH_BATCH_RENDERER_H
#define ORLITH_BATCH_RENDERER_H

#include "DrawState.h"
#include "GlState.h"
#include "olt.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace olt {

class GlTexture;

class BatchRenderer {
public:
    BatchRenderer();
    ~BatchRenderer();
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    // Needs a current 3.3 core context. False after one line on stderr.
    bool initiate(int screenWidth, int screenHeight);
    // Frees every texture still alive and the GL objects; the context stays.
    void shutdown();
    int maxTextureSize() const { return maxTextureSize_; }
    // Draw calls between the ends of the last two frames.
    int lastFrameDrawCalls() const { return lastFrameDrawCalls_; }
    // Waits until GL has drawn everything sent.
    void finish();

    bool beginScene(GlTexture* target);
    void endScene();
    void clear(std::uint32_t argb);
    void setClipping(int x, int y, int width, int height);
    void disableClipping();
    void setTransform(float pivotX, float pivotY, float translationX, float translationY,
                      float rotation, float scaleX, float scaleY);
    void renderBatch(const oltVertex* vertices, int primitives, GlTexture* texture,
                     BLEND_MODE blend);
    void setLinearFilter(bool on) { linearFilter_ = on; }

    // Ends scenes the frame left open and sends what is queued.
    void endFrame();
    // The window's pixels, ARGB, top row first, alpha forced opaque.
    void readScreen(std::vector<std::uint32_t>& pixels);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // The window was resized; the next screen scene covers the new size.
    void setScreenSize(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }

    // Null when the size is out of range or GL refuses; pixels as GlTexture::create.
    GlTexture* createTexture(int width, int height, const std::uint32_t* pixels,
                             bool renderTarget, bool linear);
    void destroyTexture(GlTexture* texture);
    // Sends the queue when a command in it samples or draws into the texture.
    void flushIfUses(const GlTexture* texture);
    // Clears at once, past the queue: a new texture, and the queue's clears.
    void clearNow(const Surface& surface, std::uint32_t argb);
    GlState& gl() { return gl_; }

private:
    // The vertex as GL reads it: the caller's position, colour and texture
    // coordinates, and the placing part of the matrix to clip space.
    struct GpuVertex {
        float x, y;
        std::uint32_t colour;
        float u, v;
        float offsetX, offsetY;
    };
    // p' = (m00 x + m01 y + tx, m10 x + m11 y + ty), in target pixels.
    struct Affine {
        float m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f, tx = 0.0f, ty = 0.0f;
        bool translationOnly() const { return m00 == 1.0f && m01 == 0.0f && m10 == 0.0f && m11 == 1.0f; }
    };
    // Target pixels, y down, right and bottom exclusive.
    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    struct Scene {
        GlTexture* target;  // null for the window
        bool alive;         // false once its target was released: draws are dropped
        Surface surface;
        bool clipping;
        bool clipEmpty;   // clipping leaves nothing: batches are dropped
        PixelRect clip;   // cut to the target; meaningful while clipping
        Affine transform;
        // The transform and the target's size as a matrix to clip space.
        ClipTransform toClip;
        float offsetX, offsetY;
    };
    // A run of a draw command's vertices in the queue, and the bounds of
    // where they land, for telling whether a later batch may be drawn first.
    struct Span {
        std::size_t first, count;
        float x0, y0, x1, y1;  // target pixels
        std::size_t next;      // the command's next span, or kNoSpan
    };
    static constexpr std::size_t kNoSpan = ~std::size_t{0};
    struct Command {
        DrawState state;
        bool clear;            // a clear of state.surface instead of a draw
        std::uint32_t argb;    // the clear's colour
        std::size_t firstSpan, lastSpan;
        std::size_t count;     // vertices, all spans together
        std::size_t drawFirst; // where flush put them in the buffer
        GlTexture* sampled;    // the draw's texture, or null
        GlTexture* target;     // the surface's texture, null for the window
    };
    struct Facts;

    void resetScene(Scene& scene) const;
    void setSceneTransform(Scene& scene, const Affine& transform) const;
    void queueBatch(const Scene& scene, const oltVertex* vertices, std::size_t count,
                    GlTexture* texture, BLEND_MODE blend);
    static Facts factsOf(const GpuVertex* vertices, std::size_t count, const Affine& transform);
    void queueRun(const Scene& scene, std::size_t count, GlTexture* texture, BLEND_MODE blend,
                  const Facts& facts, Filter filter, bool scissor);
    DrawState stateFor(const Scene& scene, const GlTexture* texture, BLEND_MODE blend,
                       const Facts& facts, Filter filter, bool scissor) const;
    ScissorRect scissorFor(const Scene& scene) const;
    void queueDraw(const DrawState& state, const Span& vertices, GlTexture* sampled,
                   GlTexture* target, bool coversSurface);
    void appendSpan(Command& command, const Span& vertices);
    bool overlaps(const Command& command, const Span& vertices) const;
    // Grows the queue's vertex array to hold `count` more; false when it is full.
    bool reserveVertices(std::size_t count);
    void flush();
    // Sends the surface's commands, and the rest too unless they can wait.
    void flushSurface(const Surface& surface);
    // Puts each command's spans together, in command order, into staged_.
    void gatherVertices();
    void upload(const GpuVertex* vertices, std::size_t count);

    GlState gl_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int maxTextureSize_ = 0;
    int maxViewport_ = 0;
    bool initiated_ = false;
    bool linearFilter_ = false;
    bool sampleTargetCopies_ = false;
    int drawCalls_ = 0;
    int lastFrameDrawCalls_ = 0;

    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
    std::size_t bufferCapacity_ = 0;  // bytes
    std::size_t bufferOffset_ = 0;    // bytes; the next upload goes here

    std::vector<Scene> scenes_;
    std::vector<std::unique_ptr<GlTexture>> textures_;

    // The queue: vertices in the order queued, and the commands that draw
    // them. All keep their storage from frame to frame.
    std::unique_ptr<GpuVertex[]> vertices_;
    std::size_t vertexCount_ = 0;
    std::size_t vertexCapacity_ = 0;
    std::vector<Command> commands_;
    std::vector<Command> kept_;  // what flushSurface leaves queued
    std::vector<Span> spans_;
    // Set when a batch joined a command before the last: the vertices must
    // be put in command order before they are uploaded.
    bool reordered_ = false;
    std::unique_ptr<GpuVertex[]> staged_;
    std::size_t stagedCapacity_ = 0;
    // Per triangle of the batch being queued: nearest sampling keeps its pixels.
    std::vector<std::uint8_t> nearest_;
};

}  // namespace olt

#endif
