// FrameBenchMain.cpp - orlith-frame-bench: one renderer drawing one scene
// through a list of workloads, 800x600, every frame finished. Prints one
// "result" line per workload for orlith-bench-compare, which runs this
// program for every renderer in interleaved rounds and prints the table.
//
// usage: orlith-frame-bench --renderer orlith|gl3|gl|null|floor [--scene NAME]
//            [--workloads rest,invalidated,sweep] [--warmup N] [--frames N]
//            [--counting N] [--datafiles DIR] [--screenshot FILE.png] [--image FILE.png]
//        orlith-frame-bench --list-samples
//
// The GL renderers need a GLX display: run it under Xvfb. --screenshot writes
// the last frame (one frame after the last workload's frames); --image is
// the floor's picture. Of the counting frames (not timed), the first half
// attribute allocations and the rest count the pixels draw calls write, each
// draw waiting for its occlusion query (whose driver work allocates). --list-samples prints the sample layouts' scene names,
// one a line. A measurement only: it never fails on a figure.
#include "BenchScenes.h"
#include "FrameCounters.h"
#include "FrameRunner.h"
#include "Rig.h"
#include "SampleLayouts.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string renderer;
    std::string scene = "demo";
    std::vector<bench::Workload> workloads{std::begin(bench::kWorkloads),
                                           std::end(bench::kWorkloads)};
    int warmup = 20;
    int frames = 100;
    int counting = 4;
    bench::RigOptions rig;
};

// strtol's end pointer must move and stop at the terminator, so "" and "20x" are refused. The
// range check also catches numbers too big for a long, which strtol clamps. value keeps its old
// content on failure.
bool parseCount(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0 || parsed > 1000000) return false;
    value = static_cast<int>(parsed);
    return true;
}

// Replaces the default list instead of adding to it. An empty list yields no names and fails at
// the end, so a successful parse leaves at least one workload, which FrameRunner needs to draw its
// trailing frame.
bool parseWorkloads(const std::string& list, std::vector<bench::Workload>& workloads) {
    workloads.clear();
    std::stringstream in(list);
    std::string name;
    while (std::getline(in, name, ',')) {
        bench::Workload w;
        if (!bench::workloadFromName(name, w)) return false;
        workloads.push_back(w);
    }
    return !workloads.empty();
}

bool parseOptions(int argc, char** argv, Options& o) {
    bool datafilesGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = value != nullptr;
        if (!ok) {
        } else if (arg == "--renderer") {
            o.renderer = value;
        } else if (arg == "--scene") {
            o.scene = value;
            ok = bench::isSceneName(value);
        } else if (arg == "--workloads") {
            ok = parseWorkloads(value, o.workloads);
        } else if (arg == "--warmup") {
            ok = parseCount(value, o.warmup);
        } else if (arg == "--frames") {
            ok = parseCount(value, o.frames);
        } else if (arg == "--counting") {
            ok = parseCount(value, o.counting);
        } else if (arg == "--datafiles") {
            o.rig.datafiles = value;
            datafilesGiven = true;
        } else if (arg == "--screenshot") {
            o.rig.screenshot = value;
        } else if (arg == "--image") {
            o.rig.image = value;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "orlith-frame-bench: bad argument '%s'\n", arg.c_str());
            return false;
        }
        ++i;
    }
    if (o.renderer.empty()) {
        std::fprintf(stderr,
                     "usage: orlith-frame-bench --renderer orlith|gl3|gl|null|floor [--scene NAME] "
                     "[--workloads rest,invalidated,sweep] [--warmup N] [--frames N] "
                     "[--counting N] [--datafiles DIR] [--screenshot FILE] [--image FILE]\n");
        return false;
    }
    if (!datafilesGiven)
        o.rig.datafiles = bench::isSampleLayout(o.scene) ? ORLITH_BENCH_CEGUI_DATAFILES
                                                         : ORLITH_BENCH_DATAFILES;
    return true;
}

// Takes a copy because sorting would destroy the caller's frame order. An even count averages the
// two middle values: 1, 2, 3, 10 gives 2.5.
double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

// --frames 0 and --counting 0 are accepted, so a zero divisor can occur and prints as 0.
double perFrame(std::uint64_t total, std::size_t frames) {
    return frames > 0 ? static_cast<double>(total) / static_cast<double>(frames) : 0.0;
}

void print(const Options& o, const bench::PhaseResult& r) {
    const std::size_t n = r.wallMs.size();
    const bool counted = bench::available();
    std::printf("result renderer=%s scene=%s workload=%s frames=%zu wall_ms=%.4f wall_q1=%.4f "
                "wall_q3=%.4f cpu_ms=%.4f draws=%.2f upload_bytes=%.0f",
                o.renderer.c_str(), o.scene.c_str(), bench::workloadName(r.workload), n,
                median(r.wallMs), quantile(r.wallMs, 0.25), quantile(r.wallMs, 0.75),
                median(r.cpuMs), perFrame(r.measured.drawCalls, n),
                perFrame(r.measured.uploadBytes, n));
    const auto counting = static_cast<std::size_t>(r.countingFrames);
    if (counted)
        std::printf(" allocs=%.2f own_allocs=%.2f", perFrame(r.measured.allocations, n),
                    perFrame(r.counting.ownAllocations, counting));
    else
        std::printf(" allocs=na own_allocs=na");
    // Overdraw: pixels written beyond one for each pixel of the surfaces drawn into.
    const auto pixelFrames = static_cast<std::size_t>(r.pixelFrames);
    const double written = perFrame(r.pixels.pixelsWritten, pixelFrames);
    if (counted && pixelFrames > 0)
        std::printf(" px_written=%.0f px_blended=%.0f px_overdrawn=%.0f\n", written,
                    perFrame(r.pixels.pixelsBlended, pixelFrames),
                    std::max(0.0, written - perFrame(r.pixels.surfacePixels, pixelFrames)));
    else
        std::printf(" px_written=na px_blended=na px_overdrawn=na\n");
}

// Returns 2 for an unknown renderer, 1 when opening or running fails or throws, and 0 once the
// results are printed.
int runBench(const Options& o) {
    std::unique_ptr<bench::Rig> rig = bench::makeRig(o.renderer);
    if (!rig) {
        std::fprintf(stderr, "orlith-frame-bench: no renderer '%s'\n", o.renderer.c_str());
        return 2;
    }
    std::vector<bench::Phase> phases;
    for (bench::Workload w : o.workloads) phases.push_back({w, o.warmup, o.frames, o.counting});
    bench::FrameRunner runner(phases, rig->drawsGui());
    int status = 1;
    try {
        if (rig->open(o.rig)) {
            if (rig->drawsGui()) bench::buildScene(o.scene);
            // Must follow open: the address ranges are taken from the libraries loaded at this
            // moment, so a renderer module loaded later would not be recognised in a call stack.
            bench::setOwnLibraries(rig->ownLibraries());
            // The rig calls back once per frame until frame() returns false; results are printed
            // only when run reports success, so a broken run leaves no partial figures.
            if (rig->run([&runner] { return runner.frame(); })) {
                for (const bench::PhaseResult& r : runner.results()) print(o, r);
                status = 0;
            }
        }
    } catch (const CEGUI::Exception& e) {
        std::fprintf(stderr, "orlith-frame-bench: %s\n", e.getMessage().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlith-frame-bench: %s\n", e.what());
    }
    // Reached after success, failure and caught exceptions alike, while the rig still exists.
    rig->close();
    std::fflush(stdout);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list-samples") {
        for (const std::string& name : bench::sampleLayoutNames()) std::printf("%s\n", name.c_str());
        return 0;
    }
    Options options;
    if (!parseOptions(argc, argv, options)) return 2;
    return runBench(options);
}
