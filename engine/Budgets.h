// Budgets.h - what the files a program is given may cost the engine, each
// a state (OLT_INT_IMAGE_PIXELS and on) and a setting (ORLITH_IMAGE_PIXELS
// and on): past a budget a load or a texture is refused, with why, instead
// of taking minutes or gigabytes.
#ifndef ORLITH_BUDGETS_H
#define ORLITH_BUDGETS_H

#include "olt.h"

#include <utility>

namespace olt {

struct Budgets {
    // Decoded pixels of one image: 8192 x 8192, 256 MiB as ARGB, a quarter
    // of the largest texture.
    int imagePixels = 8192 * 8192;
    // MiB that every texture together may hold, render targets and the
    // copies drawn from them included.
    int textureMemoryMb = 1024;
    // MiB one resource file may have: it is read whole.
    int dataFileMb = 64;
    // Scans of a progressive JPEG: libjpeg's own progressions have 6 to 10.
    int jpegScans = 32;

    // The budget a state names, or null for another state.
    const int* of(OLT_STATE_INT state) const;
    int* of(OLT_STATE_INT state) { return const_cast<int*>(std::as_const(*this).of(state)); }
};

inline const int* Budgets::of(OLT_STATE_INT state) const {
    switch (state) {
    case OLT_INT_IMAGE_PIXELS: return &imagePixels;
    case OLT_INT_TEXTURE_MEMORY_MB: return &textureMemoryMb;
    case OLT_INT_DATA_FILE_MB: return &dataFileMb;
    case OLT_INT_JPEG_SCANS: return &jpegScans;
    default: return nullptr;
    }
}

}  // namespace olt

#endif
