// OrlithRig.cpp - the system under test: the Orlith engine's own loop,
// unpaced (the engine then finishes every frame), and the renderer module
// made by its bootstrapSystem.
#include "Rig.h"

#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <orlith/olt.h>

#include <CEGUI/CEGUI.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

namespace bench {

namespace {

const std::function<bool()>* currentFrame = nullptr;
std::exception_ptr frameFailure;

// The engine's frame function: one frame in the screen's scene. An
// exception must not cross the engine: it ends the loop and is rethrown.
bool engineFrame() {
    olt::Graph_BeginScene(nullptr);
    olt::Graph_Clear(0xFF000000u);
    bool more = false;
    try {
        more = (*currentFrame)();
    } catch (...) {
        frameFailure = std::current_exception();
    }
    olt::Graph_EndScene();
    return !more;
}

class OrlithRig : public Rig {
public:
    bool open(const RigOptions& options) override {
        // Only this program's settings: none of the caller's.
        for (const char* name : {"ORLITH_FRAMES", "ORLITH_INPUT", "ORLITH_FPS", "ORLITH_SCREENSHOT"})
            unsetenv(name);
        if (!options.screenshot.empty()) setenv("ORLITH_SCREENSHOT", options.screenshot.c_str(), 1);
        if (!olt::Engine_Create(32)) return false;
        d_engine = true;
        olt::System_SetState(olt::OLT_CHAR_WINDOW_TITLE, "orlith-frame-bench: Orlith");
        olt::System_SetState(olt::OLT_INT_FRAME_RATE, 0);
        olt::System_SetState(olt::OLT_INT_SCREEN_WIDTH, kWidth);
        olt::System_SetState(olt::OLT_INT_SCREEN_HEIGHT, kHeight);
        if (!olt::System_Initiate()) return false;
        CEGUI::OrlithRenderer::bootstrapSystem();
        d_system = true;
        for (const char* directory :
             {"schemes/", "imagesets/", "fonts/", "layouts/", "looknfeel/", "xml_schemas/"})
            olt::Resource_AddPath((options.datafiles + "/" + directory).c_str());
        return true;
    }

    bool run(const std::function<bool()>& frame) override {
        currentFrame = &frame;
        olt::System_SetState(olt::OLT_BOOL_FUN_FRAME, &engineFrame);
        const bool ok = olt::System_Start();
        currentFrame = nullptr;
        if (frameFailure) std::rethrow_exception(std::exchange(frameFailure, nullptr));
        return ok;
    }

    void close() override {
        if (d_system) CEGUI::OrlithRenderer::destroySystem();
        d_system = false;
        if (d_engine) olt::Engine_Release();
        d_engine = false;
    }

    std::vector<std::string> ownLibraries() const override {
        return {"liborlith.so", "libCEGUIOrlithRenderer"};
    }

private:
    bool d_engine = false;
    bool d_system = false;
};

}  // namespace

std::unique_ptr<Rig> makeOrlithRig() { return std::make_unique<OrlithRig>(); }

}  // namespace bench
