// FrameRunner.h - drives a rig's frames through a list of phases (a workload
// with warm-up, measured and counting frames) and keeps, for each measured
// frame, its wall and CPU time and what the counters saw. A frame's time
// runs from its start to the next frame's start, so it holds the present and
// the wait for GL to finish.
#ifndef ORLITH_BENCH_FRAME_RUNNER_H
#define ORLITH_BENCH_FRAME_RUNNER_H

#include "FrameCounters.h"
#include "Workload.h"

#include <chrono>
#include <vector>

namespace bench {

struct Phase {
    Workload workload;
    int warmup;    // frames not measured
    int measured;  // frames timed and counted
    // Frames not timed: the first half attribute allocations (slow), the
    // rest count the pixels draws write (each draw waits for GL).
    int counting;
};

struct PhaseResult {
    Workload workload;
    std::vector<double> wallMs, cpuMs;  // one per measured frame
    Counts measured;                    // summed over the measured frames
    Counts counting;                    // summed over the frames that attribute allocations
    int countingFrames = 0;
    Counts pixels;                      // summed over the frames that count pixels
    int pixelFrames = 0;
};

class FrameRunner {
public:
    FrameRunner(std::vector<Phase> phases, bool drawsGui);

    // One frame: injects the current phase's workload and renders. False on
    // the last frame, one more than the phases need so that the last
    // measured frame has an end.
    bool frame();
    const std::vector<PhaseResult>& results() const { return d_results; }

private:
    enum class Kind { Warmup, Measured, Counting, PixelCounting, Trailing };
    struct Stamp {
        std::chrono::steady_clock::time_point wall;
        double cpuMs;
        Counts counts;
    };

    Kind kindOf(int frameInPhase) const;
    void close(const Stamp& now);

    std::vector<Phase> d_phases;
    std::vector<PhaseResult> d_results;
    bool d_drawsGui;
    std::size_t d_phase = 0;
    int d_frameInPhase = 0;
    bool d_started = false;
    Kind d_previousKind = Kind::Warmup;
    std::size_t d_previousPhase = 0;
    Stamp d_previous{};
};

}  // namespace bench

#endif
