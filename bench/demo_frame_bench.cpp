// demo_frame_bench.cpp - whole demo frames: the demo's scene on the Orlith
// renderer and the real engine, headless (SDL's offscreen driver unless
// SDL_VIDEODRIVER says otherwise) and unpaced, where the engine finishes
// every frame (glFinish) so llvmpipe cannot report frames it has not drawn.
// Prints the time to build the scene and, for the GUI at rest and for every
// window redrawn each frame, frames per second, milliseconds and draw calls
// per frame.
// A measurement only: it never fails on a figure.
//
// usage: demo_frame_bench [FRAMES] [DATAFILES_DIR]
#include "DemoScene.h"
#include "FrameFunction.h"
#include <CEGUI/RendererModules/Orlith/OrlithImageCodec.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>
#include <orlith/olt.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <iterator>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Phase {
    const char* name;
    bool redrawAll;  // every window's cached content is drawn again each frame
};
constexpr Phase phases[] = {{"GUI at rest", false}, {"all windows redrawn", true}};
constexpr int warmupFrames = 20;

int framesPerPhase = 300;
int frame = 0;  // frames since the loop started
std::vector<Clock::time_point> starts;
std::vector<int> drawCalls;  // [i]: the draw calls frame i took

bool benchFrame() {
    starts.push_back(Clock::now());
    if (frame > 0)
        drawCalls.push_back(olt::System_GetState(olt::OLT_INT_DRAW_CALLS));
    const int measured = frame - warmupFrames;
    const int phase = measured < 0 ? 0 : measured / framesPerPhase;
    if (phase >= static_cast<int>(std::size(phases)))
        return true;
    if (phases[phase].redrawAll)
        CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow()->invalidate(true);
    const bool stop = frameFunction();
    ++frame;
    return stop;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

void report(double sceneMs) {
    std::printf("demo frames: 800x600, headless, unpaced, each frame finished with glFinish\n");
    std::printf("  %-22s %8.1f ms\n", "building the scene", sceneMs);
    for (std::size_t p = 0; p < std::size(phases); ++p) {
        // A frame's time runs from its start to the next frame's start, so
        // it holds the engine's own work (events, present) as well.
        std::vector<double> ms;
        double calls = 0;
        const std::size_t first = warmupFrames + p * static_cast<std::size_t>(framesPerPhase);
        for (std::size_t i = first; i < first + static_cast<std::size_t>(framesPerPhase) &&
                                    i + 1 < starts.size();
             ++i) {
            ms.push_back(std::chrono::duration<double, std::milli>(starts[i + 1] - starts[i]).count());
            calls += drawCalls[i];
        }
        if (ms.empty())
            continue;
        double total = 0;
        for (double m : ms)
            total += m;
        const double mean = total / static_cast<double>(ms.size());
        std::printf("  %-22s %8.1f fps  %6.2f ms/frame (median %.2f, p95 %.2f), %.1f draw calls"
                    " a frame, over %zu frames\n",
                    phases[p].name, 1000.0 / mean, mean, percentile(ms, 0.5), percentile(ms, 0.95),
                    calls / static_cast<double>(ms.size()), ms.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        framesPerPhase = std::max(1, std::atoi(argv[1]));
    std::string datafiles = argc > 2 ? argv[2] : ORLITH_BENCH_DATAFILES;
    if (!datafiles.empty() && datafiles.back() != '/')
        datafiles += '/';
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    if (!olt::Engine_Create(32)) {
        std::fprintf(stderr, "demo_frame_bench: the engine cannot start\n");
        return 1;
    }
    olt::System_SetState(olt::OLT_CHAR_WINDOW_TITLE, "Orlith Game Engine - Tamblin");
    olt::System_SetState(olt::OLT_BOOL_FUN_FRAME, &benchFrame);
    olt::System_SetState(olt::OLT_INT_FRAME_RATE, 0);
    olt::System_SetState(olt::OLT_INT_SCREEN_WIDTH, 800);
    olt::System_SetState(olt::OLT_INT_SCREEN_HEIGHT, 600);
    if (!olt::System_Initiate()) {
        olt::Engine_Release();
        return 1;
    }
    CEGUI::OrlithRenderer* renderer = nullptr;
    CEGUI::OrlithResourceProvider* provider = nullptr;
    CEGUI::OrlithImageCodec* codec = nullptr;
    int status = 0;
    try {
        renderer = CEGUI::OrlithRenderer::create();
        provider = new CEGUI::OrlithResourceProvider;
        codec = new CEGUI::OrlithImageCodec;
        CEGUI::System::create(*renderer, provider, nullptr, codec, nullptr, "",
                              "demo_frame_bench-CEGUI.log");
        for (const char* directory :
             {"schemes/", "imagesets/", "fonts/", "layouts/", "looknfeel/", "xml_schemas/"})
            provider->addResourcePath(datafiles + directory);
        const Clock::time_point built = Clock::now();
        createDemoScene();
        const double sceneMs =
            std::chrono::duration<double, std::milli>(Clock::now() - built).count();
        starts.reserve(static_cast<std::size_t>(warmupFrames + 2 * framesPerPhase + 1));
        drawCalls.reserve(starts.capacity());
        olt::System_Start();
        if (std::exception_ptr failure = takeFrameException())
            std::rethrow_exception(failure);
        report(sceneMs);
    } catch (const CEGUI::Exception& e) {
        std::fprintf(stderr, "demo_frame_bench: %s\n", e.getMessage().c_str());
        status = 1;
    }
    if (CEGUI::System::getSingletonPtr())
        CEGUI::System::destroy();
    CEGUI::OrlithRenderer::destroy(renderer);
    delete provider;
    delete codec;
    olt::Engine_Release();
    return status;
}
