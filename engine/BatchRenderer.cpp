// BatchRenderer.cpp - batch queue, scenes, clipping and transform on GL 3.3 core.
#include "BatchRenderer.h"

#include "GlTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace olt {

namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 colour;  // the bytes of an ARGB uint32: B, G, R, A
layout(location = 2) in vec2 texCoord;
uniform mat3 toClip;
out vec4 vertexColour;
out vec2 vertexTexCoord;
void main() {
    gl_Position = vec4((toClip * vec3(position, 1.0)).xy, 0.0, 1.0);
    vertexColour = colour.zyxw;
    vertexTexCoord = texCoord;
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec4 vertexColour;
in vec2 vertexTexCoord;
uniform sampler2D image;
out vec4 fragColour;
void main() {
    fragColour = texture(image, vertexTexCoord) * vertexColour;
}
)";

// Above this many queued vertices (24 MiB) the queue is sent regardless, so
// one frame of endless identical batches cannot grow it without bound.
constexpr std::size_t kMaxQueuedVertices = std::size_t{1} << 20;
constexpr std::size_t kInitialBufferBytes = std::size_t{1} << 20;

GLuint compileShader(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "orlith: cannot compile the %s shader: %s\n",
                     kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint linkProgram() {
    GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vs == 0 || fs == 0) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "orlith: cannot link the shader program: %s\n", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

GLuint makeSampler(GLint filter) {
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return sampler;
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

    program_ = linkProgram();
    if (program_ == 0) {
        return false;
    }
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "image"), 0);

    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    bufferCapacity_ = kInitialBufferBytes;
    bufferOffset_ = 0;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferCapacity_), nullptr,
                 GL_STREAM_DRAW);
    const GLsizei stride = sizeof(oltVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(oltVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(oltVertex, colour)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(oltVertex, u)));

    samplers_[0] = makeSampler(GL_NEAREST);
    samplers_[1] = makeSampler(GL_LINEAR);
    gl_.reset(glGetUniformLocation(program_, "toClip"), samplers_[0], samplers_[1]);

    // Untextured batches sample this, so one program serves both kinds.
    const std::uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &whiteTexture_);
    gl_.bindTexture(whiteTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);

    queued_.reserve(4096);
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
    queued_.clear();
    scenes_.clear();
    textures_.clear();
    if (whiteTexture_ != 0) {
        gl_.forgetTexture(whiteTexture_);
        glDeleteTextures(1, &whiteTexture_);
        whiteTexture_ = 0;
    }
    if (samplers_[0] != 0) {
        glDeleteSamplers(2, samplers_);
        samplers_[0] = samplers_[1] = 0;
    }
    if (vertexBuffer_ != 0) {
        glDeleteBuffers(1, &vertexBuffer_);
        vertexBuffer_ = 0;
    }
    if (vertexArray_ != 0) {
        glDeleteVertexArrays(1, &vertexArray_);
        vertexArray_ = 0;
    }
    if (program_ != 0) {
        glDeleteProgram(program_);
        program_ = 0;
    }
    initiated_ = false;
}

// ---------------------------------------------------------------- scenes

void BatchRenderer::updateMatrix(Scene& scene, float m00, float m01, float tx, float m10, float m11,
                            float ty) const {
    // Pixels to clip space. The window's rows run bottom up in GL, so y is
    // flipped there; a target keeps y = 0 on texture row 0 (v = 0).
    const float sx = 2.0f / static_cast<float>(scene.width);
    const float sy = (scene.target != nullptr ? 2.0f : -2.0f) / static_cast<float>(scene.height);
    const float oy = scene.target != nullptr ? -1.0f : 1.0f;
    scene.matrix = {sx * m00, sx * m01, sx * tx - 1.0f, sy * m10, sy * m11, sy * ty + oy};
}

void BatchRenderer::resetScene(Scene& scene) const {
    scene.clipping = false;
    scene.clipEmpty = false;
    scene.clipX = scene.clipY = scene.clipWidth = scene.clipHeight = 0;
    updateMatrix(scene, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
}

bool BatchRenderer::beginScene(GlTexture* target) {
    if (!initiated_) {
        return false;
    }
    // The window's scene is the outermost one; targets nest anywhere.
    if (target == nullptr ? !scenes_.empty() : !target->isRenderTarget()) {
        return false;
    }
    flush();
    Scene scene{};
    scene.target = target;
    scene.alive = true;
    scene.framebuffer = target != nullptr ? target->framebuffer() : 0;
    scene.width = target != nullptr ? target->width() : screenWidth_;
    scene.height = target != nullptr ? target->height() : screenHeight_;
    resetScene(scene);
    scenes_.push_back(scene);
    return true;
}

void BatchRenderer::endScene() {
    if (scenes_.empty()) {
        return;
    }
    flush();
    scenes_.pop_back();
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
    flush();
    const Scene& scene = scenes_.back();
    clearFramebuffer(scene.framebuffer, scene.width, scene.height, argb);
}

void BatchRenderer::clearFramebuffer(GLuint framebuffer, int width, int height, std::uint32_t argb) {
    DrawState s = gl_.current();
    s.framebuffer = framebuffer;
    s.viewportWidth = width;
    s.viewportHeight = height;
    s.scissor = false;
    gl_.apply(s);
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
    const long long x1 = std::min<long long>(static_cast<long long>(x) + width, scene.width);
    const long long y1 = std::min<long long>(static_cast<long long>(y) + height, scene.height);
    scene.clipEmpty = width <= 0 || height <= 0 || x1 <= x0 || y1 <= y0;
    if (scene.clipEmpty) {
        return;
    }
    scene.clipX = static_cast<int>(x0);
    scene.clipWidth = static_cast<int>(x1 - x0);
    scene.clipHeight = static_cast<int>(y1 - y0);
    scene.clipY = scene.target != nullptr ? static_cast<int>(y0)
                                          : static_cast<int>(scene.height - y1);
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
    // clockwise on screen.
    const double radians = static_cast<double>(rotation) * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double m00 = c * scaleX, m01 = -s * scaleY;
    const double m10 = s * scaleX, m11 = c * scaleY;
    const double tx = pivotX + translationX - (m00 * pivotX + m01 * pivotY);
    const double ty = pivotY + translationY - (m10 * pivotX + m11 * pivotY);
    updateMatrix(scenes_.back(), static_cast<float>(m00), static_cast<float>(m01),
                 static_cast<float>(tx), static_cast<float>(m10), static_cast<float>(m11),
                 static_cast<float>(ty));
}

// ---------------------------------------------------------------- batches

DrawState BatchRenderer::stateFor(const Scene& scene, GlTexture* texture, BLEND_MODE blend) const {
    DrawState s;
    s.framebuffer = scene.framebuffer;
    s.viewportWidth = scene.width;
    s.viewportHeight = scene.height;
    s.texture = texture != nullptr ? texture->texture() : whiteTexture_;
    // The filter of the white texel does not matter; keeping it fixed lets
    // untextured batches merge whatever the filter state.
    s.linear = texture != nullptr && (linearFilter_ || texture->prefersLinear());
    s.blend = blend == BLEND_PREMULTIPLIED ? BLEND_PREMULTIPLIED : BLEND_NORMAL;
    s.scissor = scene.clipping;
    if (scene.clipping) {
        s.scissorX = scene.clipX;
        s.scissorY = scene.clipY;
        s.scissorWidth = scene.clipWidth;
        s.scissorHeight = scene.clipHeight;
    }
    s.matrix = scene.matrix;
    return s;
}

void BatchRenderer::renderBatch(const oltVertex* vertices, int primitives, GlTexture* texture,
                           BLEND_MODE blend) {
    if (!initiated_ || scenes_.empty() || vertices == nullptr || primitives <= 0) {
        return;
    }
    const Scene& scene = scenes_.back();
    if (!scene.alive || (scene.clipping && scene.clipEmpty)) {
        return;
    }
    const DrawState state = stateFor(scene, texture, blend);
    const std::size_t count = static_cast<std::size_t>(primitives) * 3;
    if (!queued_.empty() &&
        (state != queuedState_ || queued_.size() + count > kMaxQueuedVertices)) {
        flush();
    }
    if (count > kMaxQueuedVertices) {
        // Too big to queue: draw straight from the caller's array, in pieces.
        gl_.apply(state);
        for (std::size_t first = 0; first < count; first += kMaxQueuedVertices) {
            streamAndDraw(vertices + first, std::min(kMaxQueuedVertices, count - first));
        }
        return;
    }
    if (queued_.empty()) {
        queuedState_ = state;
        queuedTexture_ = texture;
        queuedTarget_ = scene.target;
    }
    queued_.insert(queued_.end(), vertices, vertices + count);
}

void BatchRenderer::flush() {
    if (queued_.empty()) {
        return;
    }
    gl_.apply(queuedState_);
    streamAndDraw(queued_.data(), queued_.size());
    queued_.clear();
    queuedTexture_ = nullptr;
    queuedTarget_ = nullptr;
}

void BatchRenderer::streamAndDraw(const oltVertex* vertices, std::size_t count) {
    const std::size_t bytes = count * sizeof(oltVertex);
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
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(bufferOffset_ / sizeof(oltVertex)),
                 static_cast<GLsizei>(count));
    ++drawCalls_;
    bufferOffset_ += bytes;
}

void BatchRenderer::flushIfUses(const GlTexture* texture) {
    if (!queued_.empty() && (queuedTexture_ == texture || queuedTarget_ == texture)) {
        flush();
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
    auto texture = std::make_unique<GlTexture>(*this, width, height, renderTarget, linear);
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
    gl_.bindFramebuffer(0, screenWidth_, screenHeight_);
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
