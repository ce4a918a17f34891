// GlState.cpp - the engine's programs and samplers, and cached GL state
// changes for its context.
#include "GlState.h"

#include <cstdio>
#include <type_traits>

namespace olt {

// Compiles and links one program per shading, makes the two samplers, and from then on filters GL
// state changes through a copy of what the context currently holds. initiate() sets both GL and
// that copy to the same known values; apply(), clear() and the setters then compare against the
// copy and call GL only on a difference. This holds only while the state tracked here is changed
// through these methods, and while deleted textures and framebuffers are reported through the
// forget methods. GL errors are gathered separately, to be handed over by takeErrors().
static_assert(std::is_same_v<GlName, GLuint>, "draw states hold GL names as GL does");

namespace {

// Positions are the caller's, untransformed: the matrix from them to clip
// space is the batch's transform and the target's size in one, its turning
// and scaling part a uniform, its placing part a vertex attribute. One
// matrix product, so each vertex lands exactly where one uniform matrix
// would put it.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 colour;  // the bytes of an ARGB uint32: B, G, R, A
layout(location = 2) in vec2 texCoord;
layout(location = 3) in vec2 offset;
uniform mat2 toClip;
out vec4 vertexColour;
out vec2 vertexTexCoord;
void main() {
    mat3 m = mat3(vec3(toClip[0], 0.0), vec3(toClip[1], 0.0), vec3(offset, 1.0));
    gl_Position = vec4((m * vec3(position, 1.0)).xy, 0.0, 1.0);
    vertexColour = colour.zyxw;
    vertexTexCoord = texCoord;
}
)";

// By Shading. The product is clamped at zero, which changes no value: the
// clamp keeps Mesa's llvmpipe on its floating-point path for this program,
// whose rounding of texel times colour is every other renderer's, where its
// 8-bit fast path can round one step apart.
const char* const kFragmentShaders[] = {
    R"(#version 330 core
in vec4 vertexColour;
out vec4 fragColour;
void main() {
    fragColour = vertexColour;
}
)",
    R"(#version 330 core
in vec2 vertexTexCoord;
uniform sampler2D image;
out vec4 fragColour;
void main() {
    fragColour = texture(image, vertexTexCoord);
}
)",
    R"(#version 330 core
in vec4 vertexColour;
in vec2 vertexTexCoord;
uniform sampler2D image;
out vec4 fragColour;
void main() {
    fragColour = max(texture(image, vertexTexCoord) * vertexColour, vec4(0.0));
}
)"};

// Runs parallel to kFragmentShaders: initiate() uses one index for both and for programs_, so the
// three must keep the same order. The names appear only in error messages.
const char* const kShadingNames[] = {"vertex colour", "texel", "texel times colour"};

// Returns 0 on failure, which GL never uses as a shader name, after printing at most 1023
// characters of the log.
GLuint compileShader(GLenum kind, const char* source, const char* name) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "orlith: cannot compile the %s shader: %s\n", name, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The vertex shader is borrowed: it is shared by all the programs and stays the caller's to
// delete, on failure too.
GLuint linkProgram(GLuint vertexShader, const char* fragmentSource, const char* name) {
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource, name);
    if (fs == 0) {
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Detached so that this program does not keep the shared shader alive once initiate() deletes
    // it. The fragment shader stays attached, so its deletion takes effect only when the program
    // goes.
    glDetachShader(program, vertexShader);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "orlith: cannot link the %s program: %s\n", name, log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// A bound sampler overrides the texture's own parameters, so one texture can be drawn with either
// filter. Neither filter passed by initiate() uses mipmaps, so a texture needs only its base
// level.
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

bool GlState::initiate() {
    GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexShader, "vertex");
    // If the vertex shader failed, the loop does not run and the programs keep id 0, which the
    // check below turns into a failure.
    for (std::size_t i = 0; i < programs_.size() && vs != 0; ++i) {
        Program& p = programs_[i];
        p.id = linkProgram(vs, kFragmentShaders[i], kShadingNames[i]);
        if (p.id == 0) {
            break;
        }
        p.toClip = glGetUniformLocation(p.id, "toClip");
        // glUniform calls act on the program in use, so it has to be current before its uniforms
        // are set.
        glUseProgram(p.id);
        glUniform1i(glGetUniformLocation(p.id, "image"), 0);  // -1 in the untextured one: ignored
        // The zero matrix is uploaded as well as stored, so that the first comparison in
        // useProgram() is against what GL really holds.
        p.value = {};
        glUniformMatrix2fv(p.toClip, 1, GL_FALSE, p.value.data());
    }
    glDeleteShader(vs);
    // All or nothing: one missing program releases those already linked.
    for (const Program& p : programs_) {
        if (p.id == 0) {
            release();
            return false;
        }
    }
    samplers_ = {makeSampler(GL_NEAREST), makeSampler(GL_LINEAR)};

    surface_ = Surface{};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 0, 0);
    // The loop above left a program in use without recording it; -1 matches no shading, so the
    // next useProgram() is sure to bind.
    program_ = -1;
    glActiveTexture(GL_TEXTURE0);
    texture_ = 0;
    glBindTexture(GL_TEXTURE_2D, 0);
    filter_ = Filter::Nearest;
    glBindSampler(0, samplers_[0]);
    blend_ = Blend::Off;
    glDisable(GL_BLEND);
    setBlendFunction(Blend::Normal);
    scissorOn_ = false;
    glDisable(GL_SCISSOR_TEST);
    scissorRect_ = ScissorRect{};
    glScissor(0, 0, 0, 0);
    clearColour_ = 0;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    packRowLength_ = unpackRowLength_ = 0;
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

// Also cleans up after a partly failed initiate(). Ids are zeroed as they are deleted, so a second
// call deletes nothing.
void GlState::release() {
    for (Program& p : programs_) {
        if (p.id != 0) {
            glDeleteProgram(p.id);
        }
        p = Program{};
    }
    if (samplers_[0] != 0) {
        glDeleteSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    }
    samplers_ = {};
    program_ = -1;
}

// Switching blending off leaves blendFunction_ alone: going Normal, Off, Normal toggles GL_BLEND
// twice and never sets the function again.
void GlState::setBlend(Blend blend) {
    if ((blend != Blend::Off) != (blend_ != Blend::Off)) {
        if (blend != Blend::Off) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
    }
    blend_ = blend;
    if (blend != Blend::Off && blend != blendFunction_) {
        setBlendFunction(blend);
    }
}

void GlState::setBlendFunction(Blend blend) {
    if (blend == Blend::Premultiplied) {
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        // Alpha keeps the coverage drawn into a transparent target (no alpha squared).
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    }
    blendFunction_ = blend;
}

void GlState::useProgram(Shading shading, const ClipTransform& toClip) {
    const int index = static_cast<int>(shading);
    Program& p = programs_[static_cast<std::size_t>(index)];
    if (index != program_) {
        glUseProgram(p.id);
        program_ = index;
    }
    // Uniforms belong to their program and survive a switch, so each program remembers its own
    // matrix. The upload must follow glUseProgram above.
    if (toClip != p.value) {
        glUniformMatrix2fv(p.toClip, 1, GL_FALSE, toClip.data());
        p.value = toClip;
    }
}

// Brings GL to the wanted state before a draw, at the cost of the differences alone.
void GlState::apply(const DrawState& wanted) {
    bindSurface(wanted.surface);
    useProgram(wanted.shading, wanted.toClip);
    // The untextured program samples nothing: what is bound may stay.
    if (wanted.shading != Shading::VertexColour) {
        bindTexture(wanted.texture);
        if (wanted.filter != filter_) {
            glBindSampler(0, samplers_[static_cast<std::size_t>(wanted.filter)]);
            filter_ = wanted.filter;
        }
    }
    setBlend(wanted.blend);
    if (!wanted.scissor) {
        disableScissor();
        return;
    }
    if (!scissorOn_) {
        glEnable(GL_SCISSOR_TEST);
        scissorOn_ = true;
    }
    // GL keeps the rectangle while the test is off, so enabling it again with the same one needs
    // no glScissor.
    if (*wanted.scissor != scissorRect_) {
        const ScissorRect& r = *wanted.scissor;
        glScissor(r.x, r.y, r.width, r.height);
        scissorRect_ = r;
    }
}

void GlState::bindTexture(GLuint texture) {
    if (texture != texture_) {
        glBindTexture(GL_TEXTURE_2D, texture);
        texture_ = texture;
    }
}

void GlState::bindSurface(const Surface& surface) {
    if (surface.framebuffer != surface_.framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    }
    // The viewport belongs to the context, not to the framebuffer: moving between two targets of
    // equal size leaves it valid.
    if (surface.width != surface_.width || surface.height != surface_.height) {
        glViewport(0, 0, surface.width, surface.height);
    }
    surface_ = surface;
}

void GlState::disableScissor() {
    if (scissorOn_) {
        glDisable(GL_SCISSOR_TEST);
        scissorOn_ = false;
    }
}

void GlState::clear(const Surface& surface, std::uint32_t argb) {
    bindSurface(surface);
    // glClear obeys the scissor test, and a rectangle left from a draw would limit the clear to
    // its area.
    disableScissor();
    // The bytes are taken from ARGB into GL's red, green, blue, alpha order: 0x80FF0000 becomes
    // (1, 0, 0, 128/255).
    if (argb != clearColour_) {
        glClearColor(static_cast<float>((argb >> 16) & 0xFFu) / 255.0f,
                     static_cast<float>((argb >> 8) & 0xFFu) / 255.0f,
                     static_cast<float>(argb & 0xFFu) / 255.0f,
                     static_cast<float>((argb >> 24) & 0xFFu) / 255.0f);
        clearColour_ = argb;
    }
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlState::copySurface(const Surface& from, const Surface& to) {
    // A blit is clipped by the scissor test too.
    disableScissor();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer);
    glBlitFramebuffer(0, 0, from.width, from.height, 0, 0, to.width, to.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // Binds both the read and the draw target back to the one surface_ records, so the copy leaves
    // the tracked state true.
    glBindFramebuffer(GL_FRAMEBUFFER, surface_.framebuffer);
}

void GlState::setPackRowLength(int pixels) {
    if (pixels != packRowLength_) {
        glPixelStorei(GL_PACK_ROW_LENGTH, pixels);
        packRowLength_ = pixels;
    }
}

void GlState::setUnpackRowLength(int pixels) {
    if (pixels != unpackRowLength_) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels);
        unpackRowLength_ = pixels;
    }
}

// Deleting a bound texture makes GL bind 0 in its place, and the name may be given out again. With
// the old name still remembered, bindTexture() would skip binding a new texture that received it.
void GlState::forgetTexture(GLuint texture) {
    if (texture_ == texture) {
        texture_ = 0;
    }
}

// The same for a deleted framebuffer, whose binding falls back to the window's. The size stays,
// since the viewport does not change.
void GlState::forgetFramebuffer(GLuint framebuffer) {
    if (surface_.framebuffer == framebuffer) {
        surface_.framebuffer = 0;
    }
}

void GlState::setAsideErrors() {
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        // The earliest errors are kept in order, up to kKeptErrors; later ones are only counted,
        // which bounds the list.
        if (errors_.size() < kKeptErrors) {
            errors_.push_back(error);
        } else {
            ++droppedErrors_;
        }
    }
}

// Also resets the count of dropped errors, so a caller that reports it must read it beforehand, as
// reportGlErrors() does with uncountedErrors().
std::vector<GLenum> GlState::takeErrors() {
    setAsideErrors();
    std::vector<GLenum> taken;
    taken.swap(errors_);
    droppedErrors_ = 0;
    return taken;
}

}  // namespace olt
