// SceneStack.h - the stack of scenes a frame draws: the window's outermost,
// render targets nested anywhere above it. Each scene keeps its surface,
// its clipping rectangle and its transform, as the matrix to clip space
// that draws of it use. No GL: targets are only told apart here.
#ifndef ORLITH_SCENE_STACK_H
#define ORLITH_SCENE_STACK_H

#include "BatchGeometry.h"
#include "DrawState.h"

#include <vector>

namespace olt {

class GlTexture;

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

    // The clipping rectangle as GL's scissor takes it.
    ScissorRect scissor() const;
};

class SceneStack {
public:
    SceneStack() { scenes_.reserve(8); }

    bool empty() const { return scenes_.empty(); }
    Scene& top() { return scenes_.back(); }
    const Scene& top() const { return scenes_.back(); }
    // A scene on the surface, unclipped and untransformed.
    void push(GlTexture* target, const Surface& surface);
    void pop() { scenes_.pop_back(); }
    void clear() { scenes_.clear(); }

    // On the top scene; nothing when the stack is empty.
    void setClipping(int x, int y, int width, int height);
    void disableClipping();
    void setTransform(float pivotX, float pivotY, float translationX, float translationY,
                      float rotation, float scaleX, float scaleY);

    // A scene still open on the target keeps its place on the stack, so the
    // caller's end of it still pairs up, but draws nothing more.
    void targetReleased(const GlTexture* target);

private:
    static void setSceneTransform(Scene& scene, const Affine& transform);

    std::vector<Scene> scenes_;
};

}  // namespace olt

#endif
