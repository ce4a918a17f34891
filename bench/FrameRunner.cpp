// FrameRunner.cpp - phases, stamps and the frame's work.
#include "FrameRunner.h"

#include <CEGUI/CEGUI.h>

#include <ctime>

namespace bench {

namespace {

// CPU time of all threads together, so it can exceed the wall time of the same frame. 2 s and
// 500000000 ns give 2500 ms.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// a must be the later snapshot, since the fields are unsigned and would wrap. The values are
// positional and must follow the member order of Counts.
Counts minus(const Counts& a, const Counts& b) {
    return Counts{a.drawCalls - b.drawCalls,         a.uploadBytes - b.uploadBytes,
                  a.allocations - b.allocations,     a.ownAllocations - b.ownAllocations,
                  a.pixelsWritten - b.pixelsWritten, a.pixelsBlended - b.pixelsBlended,
                  a.surfacePixels - b.surfacePixels};
}

void add(Counts& sum, const Counts& c) {
    sum.drawCalls += c.drawCalls;
    sum.uploadBytes += c.uploadBytes;
    sum.allocations += c.allocations;
    sum.ownAllocations += c.ownAllocations;
    sum.pixelsWritten += c.pixelsWritten;
    sum.pixelsBlended += c.pixelsBlended;
    sum.surfacePixels += c.surfacePixels;
}

}  // namespace

FrameRunner::FrameRunner(std::vector<Phase> phases, bool drawsGui)
    : d_phases(std::move(phases)), d_drawsGui(drawsGui) {
    for (const Phase& p : d_phases) {
        // One result per phase in the same order, so a phase index also finds its result.
        d_results.push_back(PhaseResult{p.workload, {}, {}, {}, {}, 0, {}, 0});
        // Reserved up front so that push_back in close() does not allocate: close() runs after the
        // new stamp is taken, and its allocations would be charged to the next frame.
        d_results.back().wallMs.reserve(static_cast<std::size_t>(p.measured));
        d_results.back().cpuMs.reserve(static_cast<std::size_t>(p.measured));
    }
}

// With warmup 20, measured 100 and counting 4, frames 0-19 warm up, 20-119 are measured, 120-121
// attribute allocations and 122-123 count pixels. An odd count favours allocations: 3 splits into
// 2 and 1.
FrameRunner::Kind FrameRunner::kindOf(int frameInPhase) const {
    if (d_phase >= d_phases.size()) return Kind::Trailing;
    const Phase& p = d_phases[d_phase];
    if (frameInPhase < p.warmup) return Kind::Warmup;
    if (frameInPhase < p.warmup + p.measured) return Kind::Measured;
    if (frameInPhase < p.warmup + p.measured + (p.counting + 1) / 2) return Kind::Counting;
    return Kind::PixelCounting;
}

// The previous frame ends where this one starts.
void FrameRunner::close(const Stamp& now) {
    // Uses the phase stored with the previous frame, because d_phase may already have moved on.
    // Warmup frames match no branch below and are dropped.
    PhaseResult& r = d_results[d_previousPhase];
    const Counts spent = minus(now.counts, d_previous.counts);
    if (d_previousKind == Kind::Measured) {
        r.wallMs.push_back(std::chrono::duration<double, std::milli>(now.wall - d_previous.wall).count());
        r.cpuMs.push_back(now.cpuMs - d_previous.cpuMs);
        add(r.measured, spent);
    } else if (d_previousKind == Kind::Counting) {
        add(r.counting, spent);
        ++r.countingFrames;
    } else if (d_previousKind == Kind::PixelCounting) {
        add(r.pixels, spent);
        ++r.pixelFrames;
    }
}

bool FrameRunner::frame() {
    // Phases without frames are skipped.
    while (d_phase < d_phases.size() &&
           d_frameInPhase >= d_phases[d_phase].warmup + d_phases[d_phase].measured +
                                 d_phases[d_phase].counting) {
        ++d_phase;
        d_frameInPhase = 0;
    }
    const Kind kind = kindOf(d_frameInPhase);
    // Both switches go off before the stamp, so the bookkeeping between frames is neither
    // attributed nor slowed.
    attributeAllocations(false);
    countPixels(false);
    newFrame();
    const Stamp now{std::chrono::steady_clock::now(), processCpuMs(), counts()};
    if (d_started) close(now);
    d_started = true;
    d_previous = now;
    d_previousKind = kind;
    // The trailing frame has no phase of its own and borrows the last one's, which requires at
    // least one phase.
    d_previousPhase = d_phase < d_phases.size() ? d_phase : d_phases.size() - 1;
    if (kind == Kind::Counting) attributeAllocations(true);
    if (kind == Kind::PixelCounting) countPixels(true);

    if (d_drawsGui) {
        const Workload w = d_phases[d_previousPhase].workload;
        // d_frameInPhase was reset when the last phase ended, so the trailing frame is given the
        // number that would have come next, 124 after 20 + 100 + 4.
        applyWorkload(w, kind == Kind::Trailing ? d_phases.back().warmup + d_phases.back().measured +
                                                      d_phases.back().counting
                                                : d_frameInPhase);
        CEGUI::System::getSingleton().renderAllGUIContexts();
    }
    ++d_frameInPhase;
    // The trailing call closes the last counted frame and is still drawn before false ends the
    // run.
    return kind != Kind::Trailing;
}

}  // namespace bench
