// InputCost.cpp - orlith_bench_input: what a frame's input costs, headless
// and unpaced on the real engine: the engine's part (its events polled, the
// script's lines played, between one frame function and the next, nothing
// drawn) and the input bridge's (OrlithInput::injectFrame into a window of
// buttons, boxes and a list), for frames without input, with a pointer and
// keys, and with a controller's stick and D-pad besides. Prints the median
// and the 90th percentile of each, in microseconds. `orlith_bench_input 2`
// runs the first two kinds alone (for a build without controllers).
#include "TaharezGui.h"

#include <CEGUI/RendererModules/Orlith/OrlithInput.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <orlith/olt.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 3000;

std::string script(int mode) {
    std::string s = mode == 2 ? "padadd\n" : "";
    for (int f = 2; f <= kFrames; ++f) {
        s += "frame " + std::to_string(f) + "\n";
        if (mode >= 1) {
            s += "move " + std::to_string(100 + f % 600) + " " + std::to_string(100 + f % 400) + "\n";
            s += f % 2 ? "keydown Left\n" : "keyup Left\n";
        }
        if (mode == 2) {
            char axis[64];
            std::snprintf(axis, sizeof axis, "padaxis lefty %.3f\n", 0.3 + 0.6 * ((f % 50) / 50.0));
            s += axis;
            s += f % 2 ? "paddown dpdown\n" : "padup dpdown\n";
        }
    }
    return s;
}

struct Run {
    std::vector<double> engine, bridge;  // microseconds a frame
};

Run* running = nullptr;
CEGUI::OrlithInput* bridge = nullptr;
Clock::time_point frameEnded;
bool started = false;

bool frame() {
    const Clock::time_point begin = Clock::now();
    if (started) running->engine.push_back(std::chrono::duration<double, std::micro>(begin - frameEnded).count());
    bridge->injectFrame();
    const Clock::time_point end = Clock::now();
    running->bridge.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
    started = true;
    frameEnded = Clock::now();
    return false;
}

CEGUI::Window* make(const char* type, CEGUI::Window* parent, float l, float t, float r, float b) {
    CEGUI::Window* w = CEGUI::WindowManager::getSingleton().createWindow(type);
    w->setArea(CEGUI::URect(CEGUI::UDim(0, l), CEGUI::UDim(0, t), CEGUI::UDim(0, r), CEGUI::UDim(0, b)));
    parent->addChild(w);
    return w;
}

bool measure(int mode, Run& run) {
    const std::string path = "orlith_bench_input.input";
    std::ofstream(path) << script(mode);
    setenv("ORLITH_INPUT", path.c_str(), 1);
    setenv("ORLITH_FRAMES", std::to_string(kFrames).c_str(), 1);
    setenv("ORLITH_FPS", "0", 1);
    if (!olt::Engine_Create(32) || !olt::System_Initiate()) return false;
    CEGUI::Window* root = &startTaharezGui();
    CEGUI::Window* window = make("TaharezLook/FrameWindow", root, 50, 50, 650, 550);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 3; ++column)
            make(row % 2 ? "TaharezLook/Checkbox" : "TaharezLook/Button", window, 10 + 190.0f * column,
                 10 + 40.0f * row, 190 + 190.0f * column, 40 + 40.0f * row);
    make("TaharezLook/Editbox", window, 10, 260, 380, 290);
    auto* list = static_cast<CEGUI::Listbox*>(make("TaharezLook/Listbox", window, 10, 300, 580, 440));
    for (int i = 0; i < 50; ++i) list->addItem(new CEGUI::ListboxTextItem("Row " + std::to_string(i)));
    CEGUI::OrlithInput input;
    bridge = &input;
    running = &run;
    started = false;
    olt::System_SetState(olt::OLT_BOOL_FUN_FRAME, frame);
    const bool ok = olt::System_Start();
    bridge = nullptr;
    CEGUI::OrlithRenderer::destroySystem();
    olt::Engine_Release();
    std::remove(path.c_str());
    return ok;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const int modes = argc > 1 ? std::max(1, std::min(3, std::atoi(argv[1]))) : 3;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    CEGUI::Exception::setStdErrEnabled(false);
    const char* names[] = {"no input", "pointer and a key", "pointer, key, stick and D-pad"};
    std::printf("| a frame's input, %d frames | engine, median (p90) us | bridge, median (p90) us |\n"
                "|---|---|---|\n", kFrames);
    for (int mode = 0; mode < modes; ++mode) {
        Run run;
        if (!measure(mode, run)) {
            std::fprintf(stderr, "orlith_bench_input: the run '%s' failed\n", names[mode]);
            return 1;
        }
        std::printf("| %s | %.1f (%.1f) | %.1f (%.1f) |\n", names[mode], percentile(run.engine, 0.5),
                    percentile(run.engine, 0.9), percentile(run.bridge, 0.5), percentile(run.bridge, 0.9));
    }
    return 0;
}
