// WholePixels.h - CEGUI's float sizes and positions as the engine's int
// pixels: truncated toward zero (or rounded up where an edge must be), but
// clamped to int's range first (converting a float outside it is undefined
// behaviour: Rectf(0, 0, 3e9, 1e30) became INT_MIN), and NaN as 0.
#ifndef CEGUI_ORLITH_WHOLE_PIXELS_H
#define CEGUI_ORLITH_WHOLE_PIXELS_H

#include <climits>
#include <cmath>

namespace CEGUI {

inline int wholePixels(float value) {
    if (!(value == value)) return 0;
    // 2^31 and -2^31 are floats; every float between them fits an int.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

inline int wholePixelsUp(float value) { return wholePixels(std::ceil(value)); }

// The scale that fits a picture drawn at a fractional size into its whole
// pixels; 1 for a whole size, and below one pixel.
inline float fittedScale(float size) {
    return size >= 1.0f ? static_cast<float>(wholePixels(size)) / size : 1.0f;
}

inline int clampedToInt(long long value) {
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

}  // namespace CEGUI

#endif
