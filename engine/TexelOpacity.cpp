// TexelOpacity.cpp - the opaque texels' bits and the remembered answers.
#include "TexelOpacity.h"

#include <algorithm>
#include <new>

namespace olt {

void TexelOpacity::reset(int width, int height) {
    answers_.fill(Answer{});
    width_ = width;
    height_ = height;
    // Rounded up to whole words, so each row starts on a word of its own: 100 texels take 2 words.
    wordsPerRow_ = (static_cast<std::size_t>(std::max(width, 0)) + 63) / 64;
    try {
        bits_.assign(wordsPerRow_ * static_cast<std::size_t>(std::max(height, 0)), 0);
    } catch (const std::bad_alloc&) {
        // The swap leaves bits_ empty, which note() and opaque() test first: without memory, every
        // question is answered false.
        std::vector<std::uint64_t>().swap(bits_);
        wordsPerRow_ = 0;
    }
}

void TexelOpacity::note(const std::uint32_t* pixels, int x, int y, int width, int height,
                        std::ptrdiff_t stride) {
    // Subtracting instead of adding x + width avoids overflow. A rectangle partly outside is
    // ignored whole, not cut.
    if (bits_.empty() || x < 0 || y < 0 || width <= 0 || height <= 0 || width > width_ - x ||
        height > height_ - y) {
        return;
    }
    // The bits change here even if the caller's version does not, so older answers cannot be kept.
    answers_.fill(Answer{});
    for (int row = 0; row < height; ++row) {
        // The stride counts pixels, not bytes.
        const std::uint32_t* p = pixels + row * stride;
        std::uint64_t* words = &bits_[static_cast<std::size_t>(y + row) * wordsPerRow_];
        for (int i = 0; i < width; ++i) {
            const int col = x + i;
            const std::uint64_t mask = std::uint64_t{1} << (col % 64);
            std::uint64_t& word = words[col / 64];
            // True only when the top byte, the alpha, is 255; 0xFEFFFFFF clears the bit.
            word = p[i] >= 0xFF000000u ? word | mask : word & ~mask;
        }
    }
}

bool TexelOpacity::scan(int x0, int y0, int x1, int y1) const {
    for (int y = y0; y <= y1; ++y) {
        const std::uint64_t* row = &bits_[static_cast<std::size_t>(y) * wordsPerRow_];
        for (int x = x0; x <= x1;) {
            const int bit = x % 64;
            // Takes as many columns as the current word holds: 60 to 130 goes as 4, 64 and 3 bits.
            const int n = std::min(64 - bit, x1 - x + 1);
            // Shifting a 64-bit value by 64 is undefined, hence the separate full-word case.
            const std::uint64_t mask =
                (n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1) << bit;
            if ((row[x / 64] & mask) != mask) {
                return false;
            }
            x += n;
        }
    }
    return true;
}

bool TexelOpacity::opaque(int x0, int y0, int x1, int y1, std::uint64_t version) const {
    // Both corners are inclusive, so x1 may be at most width_ - 1.
    if (bits_.empty() || x0 < 0 || y0 < 0 || x0 > x1 || y0 > y1 || x1 >= width_ || y1 >= height_) {
        return false;
    }
    for (const Answer& a : answers_) {
        if (a.known && a.version == version && a.x0 == x0 && a.y0 == y0 && a.x1 == x1 && a.y1 == y1) {
            return a.opaque;
        }
    }
    // The slots are refilled in turn, whether or not the answer replaced was used lately.
    Answer& a = answers_[nextAnswer_];
    nextAnswer_ = (nextAnswer_ + 1) % kRemembered;
    a = Answer{true, version, x0, y0, x1, y1, scan(x0, y0, x1, y1)};
    return a.opaque;
}

}  // namespace olt
