// FrameFunction.cpp - the frame pump: the screen's scene, the frame's input
// into CEGUI through the module's input bridge (time, display size, the
// pointer, wheel, buttons, keys with their repeats and shortcuts, typed
// text, each event in the order it came), then CEGUI's drawing.
#include "FrameFunction.h"

#include <CEGUI/RendererModules/Orlith/OrlithInput.h>
#include <orlith/olt.h>

#include <CEGUI/CEGUI.h>

#include <memory>

namespace {

std::unique_ptr<CEGUI::OrlithInput> input;  // what the bridge knows of held keys lasts a run
std::exception_ptr pendingException;

void pump(bool drawing) {
    if (!input) input = std::make_unique<CEGUI::OrlithInput>();
    input->injectFrame();
    if (drawing) CEGUI::System::getSingleton().renderAllGUIContexts();
}

}  // namespace

bool frameFunction() {
    // A window the engine does not draw (minimised) still hears the player:
    // the releases of the focus it lost and the time must reach CEGUI, or
    // Alt stays held in it after Alt+Tab.
    const bool drawing = olt::Graph_BeginScene(nullptr);
    if (drawing) olt::Graph_Clear(0xFF000000u);
    try {
        pump(drawing);
    } catch (...) {
        // An exception must not unwind through the engine's loop; the entry
        // reports it after the loop has ended.
        pendingException = std::current_exception();
        if (drawing) olt::Graph_EndScene();
        return true;
    }
    if (drawing) olt::Graph_EndScene();
    return false;
}

void resetFramePump() {
    input.reset();
    pendingException = nullptr;
}

std::exception_ptr takeFrameException() {
    std::exception_ptr taken = pendingException;
    pendingException = nullptr;
    return taken;
}
