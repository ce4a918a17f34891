// TexelOpacity.h - which texels of a texture have alpha 255, one bit each,
// and whether every texel of a rectangle does: a draw that reads only opaque
// texels, with opaque colours, needs no blending even where other parts of
// its texture are transparent (an imageset's opaque background tile beside
// its icons). Answers are remembered per content version and rectangle, so
// a frame that repeats the last one's draws scans no texel.
//
// Implemented: texels noted from uploads of any rectangle; a texel never
// noted counts as transparent; a fixed number of remembered answers,
// replaced in turn, so asking allocates nothing.
// Not implemented: render targets (their texels are drawn by GL, unseen
// here): they stay not noted, so never opaque.
#ifndef ORLITH_TEXEL_OPACITY_H
#define ORLITH_TEXEL_OPACITY_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace olt {

class TexelOpacity {
public:
    // A texture of this size, no texel noted. Without the memory for the
    // bits nothing is known, and every question answers false.
    void reset(int width, int height);
    // Texels x .. x + width - 1, y .. y + height - 1 (inside the texture)
    // from pixels (ARGB), rows `stride` pixels apart.
    void note(const std::uint32_t* pixels, int x, int y, int width, int height, std::ptrdiff_t stride);
    // Every texel in columns x0..x1 and rows y0..y1 (inclusive) has alpha
    // 255; false for a rectangle that is empty or leaves the texture.
    // `version` is the texture's content version, which changes whenever a
    // texel may have.
    bool opaque(int x0, int y0, int x1, int y1, std::uint64_t version) const;

    static constexpr std::size_t kRemembered = 32;

private:
    bool scan(int x0, int y0, int x1, int y1) const;

    struct Answer {
        bool known = false;
        std::uint64_t version = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool opaque = false;
    };
    std::vector<std::uint64_t> bits_;  // rows of wordsPerRow_ words
    std::size_t wordsPerRow_ = 0;
    int width_ = 0;
    int height_ = 0;
    // Asking is not a change: what is remembered is only a copy of the bits' answer.
    mutable std::array<Answer, kRemembered> answers_{};
    mutable std::size_t nextAnswer_ = 0;
};

}  // namespace olt

#endif
