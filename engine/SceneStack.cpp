// SceneStack.cpp - scenes, their clipping and their transforms.
#include "SceneStack.h"

#include <algorithm>
#include <cmath>

namespace olt {

ScissorRect Scene::scissor() const {
    const PixelRect& c = clip;
    // GL counts the window's rows bottom up; a target's rows run as its texture's.
    const int y = target != nullptr ? c.y0 : surface.height - c.y1;
    return ScissorRect{c.x0, y, c.x1 - c.x0, c.y1 - c.y0};
}

void SceneStack::setSceneTransform(Scene& scene, const Affine& t) {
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

void SceneStack::push(GlTexture* target, const Surface& surface) {
    Scene scene{};
    scene.target = target;
    scene.alive = true;
    scene.surface = surface;
    scene.clipping = false;
    scene.clipEmpty = false;
    scene.clip = PixelRect{};
    setSceneTransform(scene, Affine{});
    scenes_.push_back(scene);
}

void SceneStack::setClipping(int x, int y, int width, int height) {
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

void SceneStack::disableClipping() {
    if (!scenes_.empty()) {
        scenes_.back().clipping = false;
        scenes_.back().clipEmpty = false;
    }
}

void SceneStack::setTransform(float pivotX, float pivotY, float translationX, float translationY,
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

void SceneStack::targetReleased(const GlTexture* target) {
    for (Scene& scene : scenes_) {
        if (scene.target == target) {
            scene.alive = false;
            scene.target = nullptr;
        }
    }
}

}  // namespace olt
