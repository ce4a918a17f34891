// Workload.h - what happens to the GUI in each benchmark frame: nothing (at
// rest), every window invalidated, or the mouse sweeping over the widgets.
// Time goes on by 1/60 s a frame whatever the frame took, so every renderer
// shows CEGUI the same frames.
#ifndef ORLITH_BENCH_WORKLOAD_H
#define ORLITH_BENCH_WORKLOAD_H

#include <string>

namespace bench {

enum class Workload { Rest, Invalidated, Sweep };

constexpr Workload kWorkloads[] = {Workload::Rest, Workload::Invalidated, Workload::Sweep};

const char* workloadName(Workload workload);
// False for a name that is not a workload's.
bool workloadFromName(const std::string& name, Workload& workload);

// Frame `frame` (from 0) of the workload: time pulse, mouse position and,
// for Invalidated, every window's cached imagery dropped.
void applyWorkload(Workload workload, int frame);

}  // namespace bench

#endif
