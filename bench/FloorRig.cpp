// FloorRig.cpp - the floor: the cheapest GL program that shows the same final
// frame. Each frame clears, draws one full-screen quad of the picture
// (nearest, unblended, stored as the window's BGRA so the driver can copy it
// straight) and presents. No CEGUI.
#include "RgbaImage.h"
#include "Rig.h"
#include "SdlGlWindow.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace bench {

namespace {

// Draws one finished picture per frame as a textured quad, the least GL work that fills the
// window. open builds the program, the vertex array and the texture and leaves them bound, so run
// has only to clear, draw, call the frame function and present. The shaders take clip-space
// corners directly and derive the texture coordinates from them, so no matrices or further
// attributes are needed.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
out vec2 texCoord;
void main() {
    texCoord = vec2(position.x + 1.0, 1.0 - position.y) * 0.5;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec2 texCoord;
uniform sampler2D image;
out vec4 colour;
void main() { colour = texture(image, texCoord); }
)";

// Does not look at the compile status: a shader that failed to compile makes the link fail, and
// open checks that.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The picture as BGRA bytes (ARGB words), top row at v = 0; a pattern when
// there is none.
std::vector<std::uint32_t> picture(const std::string& path) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    RgbaImage image;
    std::string error;
    // The picture must match the window exactly, because the quad shows one texel per pixel and
    // nothing here rescales.
    const bool loaded = !path.empty() && image.load(path, error) && image.width() == kWidth &&
                        image.height() == kHeight;
    if (!path.empty() && !loaded)
        std::fprintf(stderr, "orlith-frame-bench: floor picture %s not used %s\n", path.c_str(),
                     error.c_str());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The fallback pattern, opaque and varying with position: x = 10, y = 20 gives 330, so
            // the word is 0xFF00014A.
            std::uint32_t argb = 0xFF000000u | static_cast<std::uint32_t>(x * 7 + y * 13);
            if (loaded) {
                const std::uint8_t* p = image.pixel(x, y);
                // Bytes 0x12, 0x34, 0x56 become 0xFF123456; the file's own alpha is dropped.
                argb = 0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
            }
            pixels[static_cast<std::size_t>(y) * kWidth + x] = argb;
        }
    }
    return pixels;
}

class FloorRig : public Rig {
public:
    bool open(const RigOptions& options) override {
        if (!d_window.open(SdlGlWindow::Profile::Core33, "orlith-frame-bench: floor")) return false;
        glViewport(0, 0, kWidth, kHeight);
        d_program = glCreateProgram();
        const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
        glAttachShader(d_program, vs);
        glAttachShader(d_program, fs);
        glLinkProgram(d_program);
        // An attached shader is only marked for deletion here and goes away together with the
        // program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = GL_FALSE;
        glGetProgramiv(d_program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            std::fprintf(stderr, "orlith-frame-bench: the floor's shaders do not link\n");
            return false;
        }
        glUseProgram(d_program);

        // Two triangles covering clip space. The corner (-1, 1) gets texture coordinate (0, 0), so
        // the picture's first row appears at the top of the window.
        const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        // A core profile context cannot draw without a vertex array object bound.
        glGenVertexArrays(1, &d_vertexArray);
        glBindVertexArray(d_vertexArray);
        glGenBuffers(1, &d_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, d_buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

        const std::vector<std::uint32_t> pixels = picture(options.image);
        glGenTextures(1, &d_texture);
        glBindTexture(GL_TEXTURE_2D, d_texture);
        // The texture has a single level, so sampling is kept to level 0.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // GL_BGRA with the reversed packed type reads each word as ARGB from its high byte down,
        // the layout picture produces, whatever the machine's byte order.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        // Errors stay recorded until they are asked for, so this one query also covers the calls
        // above.
        return glGetError() == GL_NO_ERROR;
    }

    // The quad is drawn before frame is called, and the last frame, for which it returns false, is
    // still presented.
    bool run(const std::function<bool()>& frame) override {
        for (bool more = true; more;) {
            SDL_PumpEvents();
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            more = frame();
            d_window.swap();
            glFinish();
        }
        return true;
    }

    // Names still at zero are skipped, so this also works after an open that failed halfway. The
    // GL objects go before the window, whose context they belong to.
    void close() override {
        if (d_texture) glDeleteTextures(1, &d_texture);
        if (d_buffer) glDeleteBuffers(1, &d_buffer);
        if (d_vertexArray) glDeleteVertexArrays(1, &d_vertexArray);
        if (d_program) glDeleteProgram(d_program);
        // Zeroed so that a second close deletes nothing again.
        d_texture = d_buffer = d_vertexArray = d_program = 0;
        d_window.close();
    }

    bool drawsGui() const override { return false; }
    std::vector<std::string> ownLibraries() const override { return {}; }

private:
    SdlGlWindow d_window;
    GLuint d_program = 0, d_vertexArray = 0, d_buffer = 0, d_texture = 0;
};

}  // namespace

std::unique_ptr<Rig> makeFloorRig() { return std::make_unique<FloorRig>(); }

}  // namespace bench
