// Workload.cpp - the benchmark's workloads as CEGUI input.
#include "Workload.h"

#include <CEGUI/CEGUI.h>

#include <cmath>

namespace bench {

namespace {

constexpr float kTimeStep = 1.0f / 60.0f;

struct Named {
    Workload workload;
    const char* name;
};

constexpr Named kNames[] = {
    {Workload::Rest, "rest"}, {Workload::Invalidated, "invalidated"}, {Workload::Sweep, "sweep"}};

}  // namespace

const char* workloadName(Workload workload) {
    for (const Named& n : kNames)
        if (n.workload == workload) return n.name;
    return "?";
}

bool workloadFromName(const std::string& name, Workload& workload) {
    for (const Named& n : kNames) {
        if (name == n.name) {
            workload = n.workload;
            return true;
        }
    }
    return false;
}

void applyWorkload(Workload workload, int frame) {
    CEGUI::System& system = CEGUI::System::getSingleton();
    CEGUI::GUIContext& gui = system.getDefaultGUIContext();
    system.injectTimePulse(kTimeStep);
    gui.injectTimePulse(kTimeStep);
    float x = 0.0f, y = 0.0f;
    if (workload == Workload::Sweep) {
        // A slow Lissajous path over the whole window: it enters and leaves
        // buttons, list rows and frames, a few pixels a frame, on whole
        // pixels as a mouse reports them.
        const double t = static_cast<double>(frame);
        x = static_cast<float>(std::round(400.0 + 370.0 * std::sin(t * 0.026)));
        y = static_cast<float>(std::round(300.0 + 275.0 * std::sin(t * 0.037 + 0.5)));
    }
    gui.injectMousePosition(x, y);
    if (workload == Workload::Invalidated) gui.getRootWindow()->invalidate(true);
}

}  // namespace bench
