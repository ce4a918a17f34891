// FrameCounters.h - what a frame costs besides time, counted the same way
// for every renderer in the benchmark process: GL draw calls, bytes of
// vertex data handed to GL, and heap allocations. The benchmark executable
// defines the allocation functions and the GL entry points itself, so every
// library in the process (CEGUI's renderers, GLEW, libepoxy, the engine)
// calls through these counters.
//
// Under AddressSanitizer the allocator belongs to the sanitizer: nothing is
// interposed and available() is false.
#ifndef ORLITH_BENCH_FRAME_COUNTERS_H
#define ORLITH_BENCH_FRAME_COUNTERS_H

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Counts {
    std::uint64_t drawCalls = 0;
    // glBufferData with data, glBufferSubData, written mapped ranges, and
    // client-side vertex arrays read by a draw call.
    std::uint64_t uploadBytes = 0;
    std::uint64_t allocations = 0;  // malloc, calloc, realloc, aligned forms; all threads
    // Only while attribution is on: allocations asked for by the renderer
    // module or engine under test (see setOwnLibraries).
    std::uint64_t ownAllocations = 0;
};

bool available();
Counts counts();

// Libraries whose allocations count as the renderer's own, by a part of
// their file name ("liborlith.so", "libCEGUIOrlithRenderer"); the calling
// stack decides. Slow (a backtrace per allocation): for counting frames only.
void setOwnLibraries(const std::vector<std::string>& nameParts);
void attributeAllocations(bool on);

}  // namespace bench

#endif
