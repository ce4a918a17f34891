// GlState.h - the engine's GL context state. It owns the objects a draw
// state selects (the three fragment programs and the two samplers),
// remembers what GL holds, and touches GL only for what differs.
//
// Changed here and nowhere else: the framebuffer binding and the viewport,
// the program and its matrix uniform, texture unit 0 (the active unit, its
// binding and its sampler), blending and its functions, the scissor test
// and rectangle, the clear colour, and the pixel store (row lengths; both
// alignments stay 4, as every row is of 32-bit pixels).
// Not here: the vertex array and its array buffer, which StreamBuffer binds
// (one of its ring) and nothing else binds; and the objects' own
// state (texture parameters and storage, framebuffer attachments, buffer
// storage), which their owners set: GlTexture and StreamBuffer.
#ifndef ORLITH_GL_STATE_H
#define ORLITH_GL_STATE_H

#include "DrawState.h"

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace olt {

class GlState {
public:
    GlState() = default;
    ~GlState() = default;
    GlState(const GlState&) = delete;
    GlState& operator=(const GlState&) = delete;

    // Needs a current 3.3 core context. Makes the programs and samplers,
    // then sets every tracked piece of state, so the cache starts true.
    // False after one line on stderr.
    bool initiate();
    // Deletes the programs and samplers; the context stays.
    void release();

    void apply(const DrawState& wanted);

    // For work outside drawing (uploads, read-backs, clears).
    void bindTexture(GLuint texture);
    void bindSurface(const Surface& surface);
    void disableScissor();
    // The whole surface, scissor off, to an ARGB colour.
    void clear(const Surface& surface, std::uint32_t argb);
    // Every pixel of one surface onto the other, of the same size, as they
    // are (scissor off); the surface bound before stays bound.
    void copySurface(const Surface& from, const Surface& to);
    // Pixels a row apart in client memory for reads and uploads; 0 for the
    // width of what is read or uploaded.
    void setPackRowLength(int pixels);
    void setUnpackRowLength(int pixels);

    // GL resets a binding to 0 when its object is deleted; so does the cache,
    // or a reused name would look bound already.
    void forgetTexture(GLuint texture);
    void forgetFramebuffer(GLuint framebuffer);

    // GL's error queue. Code that must tell its own errors from earlier
    // ones sets the earlier ones aside here, never drops them; takeErrors()
    // gives those and any still queued in GL, oldest first, for the
    // per-frame check. Up to kKeptErrors are kept; past that, only counted.
    static constexpr std::size_t kKeptErrors = 64;
    void setAsideErrors();
    std::vector<GLenum> takeErrors();
    // Errors set aside past kKeptErrors since the last takeErrors().
    std::size_t uncountedErrors() const { return droppedErrors_; }

private:
    struct Program {
        GLuint id = 0;
        GLint toClip = -1;    // uniform location
        ClipTransform value{};  // what the uniform holds
    };

    void useProgram(Shading shading, const ClipTransform& toClip);
    void setBlend(Blend blend);
    void setBlendFunction(Blend blend);  // Normal or Premultiplied

    std::array<Program, 3> programs_;  // by Shading
    std::array<GLuint, 2> samplers_{};  // by Filter

    // What GL holds.
    Surface surface_;
    int program_ = -1;
    GLuint texture_ = 0;
    Filter filter_ = Filter::Nearest;
    Blend blend_ = Blend::Off;
    Blend blendFunction_ = Blend::Normal;  // set while blending is off too
    bool scissorOn_ = false;
    ScissorRect scissorRect_;  // kept by GL while the test is off
    std::uint32_t clearColour_ = 0;  // ARGB
    int packRowLength_ = 0;
    int unpackRowLength_ = 0;
    std::vector<GLenum> errors_;  // set aside, oldest first
    std::size_t droppedErrors_ = 0;
};

}  // namespace olt

#endif
