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
    // Only while pixel counting is on: what draw calls wrote, by an occlusion
    // query (GL_SAMPLES_PASSED) around each one, so every renderer is counted
    // by GL itself, and the destination rectangle of every copy between
    // framebuffers (glBlitFramebuffer); those drawn with blending on; and
    // the pixels of every surface (framebuffer, by its viewport) that a draw
    // or copy wrote into since the frame began. Written beyond those were
    // written again: overdraw, a lower bound. Clears are not counted.
    std::uint64_t pixelsWritten = 0;
    std::uint64_t pixelsBlended = 0;
    std::uint64_t surfacePixels = 0;
};

bool available();
Counts counts();

// Libraries whose allocations count as the renderer's own, by a part of
// their file name ("liborlith.so", "libCEGUIOrlithRenderer"); the calling
// stack decides. Slow (a backtrace per allocation): for counting frames only.
void setOwnLibraries(const std::vector<std::string>& nameParts);
void attributeAllocations(bool on);
// Each draw call waits for its pixel count while this is on: for counting
// frames only. newFrame() starts a frame's set of surfaces drawn into.
void countPixels(bool on);
void newFrame();

}  // namespace bench

#endif
