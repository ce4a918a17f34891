// WholePixels.h - CEGUI's float sizes and positions as the engine's int
// pixels: truncated toward zero, as everywhere, but clamped to int's range
// first (converting a float outside it is undefined behaviour: Rectf(0, 0,
// 3e9, 1e30) became INT_MIN), and NaN as 0.
#ifndef CEGUI_ORLITH_WHOLE_PIXELS_H
#define CEGUI_ORLITH_WHOLE_PIXELS_H

#include <climits>

namespace CEGUI {

inline int wholePixels(float value) {
    if (!(value == value)) return 0;
    // 2^31 and -2^31 are floats; every float between them fits an int.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace CEGUI

#endif
