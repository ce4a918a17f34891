// BatchRenderer.h - the engine's drawing: one shader program, one vertex array and
// one streamed vertex buffer; batches queue until the draw state must change;
// a stack of scenes over the window and render-target textures.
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
    // Sends the queue when a batch in it samples or draws into the texture.
    void flushIfUses(const GlTexture* texture);
    void clearFramebuffer(GLuint framebuffer, int width, int height, std::uint32_t argb);
    GlState& gl() { return gl_; }

private:
    struct Scene {
        GlTexture* target;  // null for the window
        bool alive;         // false once its target was released: draws are dropped
        GLuint framebuffer;
        int width;
        int height;
        bool clipping;
        bool clipEmpty;
        int clipX, clipY, clipWidth, clipHeight;  // GL window coordinates
        std::array<float, 6> matrix;
    };

    void resetScene(Scene& scene) const;
    void updateMatrix(Scene& scene, float m00, float m01, float tx, float m10, float m11,
                      float ty) const;
    DrawState stateFor(const Scene& scene, GlTexture* texture, BLEND_MODE blend) const;
    void flush();
    // Copies the vertices into the streamed buffer and draws them: one draw call.
    void streamAndDraw(const oltVertex* vertices, std::size_t count);

    GlState gl_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    int maxTextureSize_ = 0;
    int maxViewport_ = 0;
    bool initiated_ = false;
    bool linearFilter_ = false;
    int drawCalls_ = 0;
    int lastFrameDrawCalls_ = 0;

    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
    std::size_t bufferCapacity_ = 0;  // bytes
    std::size_t bufferOffset_ = 0;    // bytes; the next upload goes here
    GLuint samplers_[2] = {0, 0};
    GLuint whiteTexture_ = 0;

    std::vector<Scene> scenes_;
    std::vector<std::unique_ptr<GlTexture>> textures_;

    // The queue: vertices that all draw with one state, as one call.
    std::vector<oltVertex> queued_;
    DrawState queuedState_;
    const GlTexture* queuedTexture_ = nullptr;
    const GlTexture* queuedTarget_ = nullptr;
};

}  // namespace olt

#endif
