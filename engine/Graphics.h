// Graphics.h - the engine's drawing, as the Graph_ and Texture_ calls reach
// it: batches drawn into a stack of scenes over the window and render-target
// textures, queued as draw and clear commands, and sent to GL as one upload
// only when they must be.
//
// The transform's placing part travels with each vertex and clipping is
// decided on the CPU as batches are queued, so neither is part of the draw
// state: batches of different windows share a draw call, also across
// batches in between that they do not touch. Each batch also gets the
// cheapest state that gives the same pixels: no blending for opaque
// geometry, nearest sampling where texels land 1:1 on pixels or bilinear
// sampling would only mix equal texels, no blending where every texel a
// batch reads is opaque (remembered per texture content and rectangle), a fragment
// program without the texture or the colour where either is constant, no
// scissor where nothing reaches past the clipping rectangle, no clear
// where an opaque batch then covers the whole target, no triangles
// where a later opaque rectangle hides them (CommandQueue), nearest
// sampling for the flat parts of opaque tiles (TileSplit), and a copy of
// the last frame's window for a frame that would draw it again
// (WindowCopy).
//
// The parts: SceneStack (scenes, clipping, transforms), BatchGeometry (what
// a batch's vertices tell), CommandQueue and RepeatCache (the commands,
// without GL), StreamBuffer, GlState and WindowCopy (the GL side),
// TextureRegistry (the textures).
// The window's copy is kept through GlState (a blit, which binds back the
// framebuffer bound before) and shown by a draw of its own.
#ifndef ORLITH_GRAPHICS_H
#define ORLITH_GRAPHICS_H

#include "CommandQueue.h"
#include "DrawState.h"
#include "GlState.h"
#include "SceneStack.h"
#include "Settings.h"
#include "StreamBuffer.h"
#include "TextureRegistry.h"
#include "TileSplit.h"
#include "WindowCopy.h"
#include "olt.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace olt {

class GlTexture;

class Graphics final : private CommandQueue::Sender {
public:
    Graphics();
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Needs a current 3.3 core context. False after one line on stderr.
    bool initiate(TargetCopies copies);
    // Opaque tiled batches sampled nearest where that keeps their pixels
    // (TileSplit); on unless ORLITH_TILE_SPLIT=off.
    void setTileSplit(bool on) { tileSplit_ = on; }
    // A frame that would draw the window as the last one did is shown from
    // a copy of it (WindowCopy); on unless ORLITH_WINDOW_COPY=off.
    void setWindowCopy(bool on) { windowCopyOn_ = on; }
    // Frees every texture still alive and the GL objects; the context stays.
    void shutdown();
    int maxTextureSize() const { return textures_.maxTextureSize(); }
    // Draw calls between the ends of the last two frames.
    int lastFrameDrawCalls() const { return lastFrameDrawCalls_; }
    // Waits until GL has drawn everything sent.
    void finish();

    bool beginScene(GlTexture* target);
    bool inScene() const { return !scenes_.empty(); }
    void endScene();
    void clear(std::uint32_t argb);
    void setClipping(int x, int y, int width, int height) { scenes_.setClipping(x, y, width, height); }
    void disableClipping() { scenes_.disableClipping(); }
    void setTransform(float pivotX, float pivotY, float translationX, float translationY,
                      float rotation, float scaleX, float scaleY) {
        scenes_.setTransform(pivotX, pivotY, translationX, translationY, rotation, scaleX, scaleY);
    }
    void renderBatch(const oltVertex* vertices, int primitives, GlTexture* texture,
                     BLEND_MODE blend);
    // State 4: bilinear sampling for the batches queued while it is on.
    void setLinearFilter(bool on) { linearFilter_ = on; }
    bool linearFilter() const { return linearFilter_; }

    // Ends scenes the frame left open and sends what is queued.
    void endFrame();
    // The window's pixels, ARGB, top row first, alpha forced opaque.
    // presented: what the last swap showed (the front buffer) instead of
    // what is being drawn.
    void readScreen(std::vector<std::uint32_t>& pixels, bool presented = false);
    // How often the screen was read back since the engine started.
    int screenReads() const { return screenReads_; }
    // Frames shown from the copy of the window's last since the engine started.
    int windowCopiesShown() const { return windowCopiesShown_; }
    // The window's size, states 2 and 3: before it opens, the size it will
    // open with; then its live size.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // While the window cannot be seen, the screen's scene is refused.
    void setScreenShown(bool shown) { screenShown_ = shown; }
    // The next screen scene covers the new size.
    void setScreenSize(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }

    // Null, with why in lastError(), when the size is out of range, the
    // texture would take the textures past the budget (useBudget), or GL
    // refuses; pixels as GlTexture::create.
    GlTexture* createTexture(int width, int height, const std::uint32_t* pixels,
                             bool renderTarget, bool linear);
    const std::string& lastError() const { return lastError_; }
    // The MiB every texture together may take, read at each creation.
    void useBudget(const int* megabytes) { textureBudgetMb_ = megabytes; }
    // Empty when a screen of that size fits in the texture budget by itself:
    // its two colour buffers (front and back, or the offscreen surface and
    // its successor as it is resized) and, with a screenshot, the copy read
    // back; else why not, in a few words.
    std::string screenRefusal(int width, int height, bool screenshot) const;
    void destroyTexture(GlTexture* texture);
    // The engine's texture behind a handle, or null for a pointer it did not
    // make or has released.
    GlTexture* findTexture(const oltTexture* handle) const { return textures_.find(handle); }
    // Sends the queue when a command in it samples or draws into the texture.
    void flushIfUses(const GlTexture* texture);
    // Clears at once, past the queue: a new texture, and the queue's clears.
    void clearNow(const Surface& surface, std::uint32_t argb);
    GlState& gl() { return gl_; }

private:
    using Queue = CommandQueue;

    void queueBatch(const Scene& scene, const oltVertex* vertices, std::size_t count,
                    GlTexture* texture, BLEND_MODE blend);
    // Queues `count` vertices, reserved in the queue at `v`, as one draw.
    void queueRun(const Scene& scene, const GpuVertex* v, std::size_t count, GlTexture* texture,
                  BLEND_MODE blend, const BatchFacts& facts, Filter filter, bool scissor);
    // Queues an opaque tiled batch as TileSplit's two draws; false when it
    // does not split, with nothing queued and `out` as it was.
    bool queueSplit(const Scene& scene, const GpuVertex* out, std::size_t count, GlTexture* texture,
                    BLEND_MODE blend, const BatchFacts& facts, bool scissor);
    DrawState stateFor(const Scene& scene, const GpuVertex* v, std::size_t count,
                       const GlTexture* texture, BLEND_MODE blend, const BatchFacts& facts,
                       Filter filter, bool scissor) const;
    void flush();
    // Carries out a flush's commands in GL.
    void send(const GpuVertex* vertices, std::size_t count, const std::vector<Queue::Command>& commands) override;
    // The window's copy, within the texture budget with the textures.
    bool keepWindow(const Surface& window) override;
    void showKeptWindow(const Surface& window) override;
    // The texture budget in bytes.
    std::uint64_t budgetBytes() const;
    void releaseWindowCopy();

    GlState gl_;
    StreamBuffer stream_;
    SceneStack scenes_;
    Queue queue_;
    TextureRegistry textures_;
    const int* textureBudgetMb_ = nullptr;
    std::string lastError_;
    int screenWidth_ = 800;
    int screenHeight_ = 600;
    bool initiated_ = false;
    bool screenShown_ = true;
    bool linearFilter_ = false;
    bool sampleTargetCopies_ = false;
    int drawCalls_ = 0;
    int screenReads_ = 0;
    int windowCopiesShown_ = 0;
    int lastFrameDrawCalls_ = 0;
    // Per triangle of the batch being queued: nearest sampling keeps its pixels.
    std::vector<std::uint8_t> nearest_;
    bool tileSplit_ = true;
    TileSplit tiles_;
    bool windowCopyOn_ = true;
    WindowCopy windowCopy_;
};

}  // namespace olt

#endif
