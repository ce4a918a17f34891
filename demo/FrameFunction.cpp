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

void pump() {
    if (!input) input = std::make_unique<CEGUI::OrlithInput>();
    input->injectFrame();
    CEGUI::System::getSingleton().renderAllGUIContexts();
}

}  // namespace

bool frameFunction() {
    if (!olt::Graph_BeginScene(nullptr)) return false;
    olt::Graph_Clear(0xFF000000u);
    try {
        pump();
    } catch (...) {
        // An exception must not unwind through the engine's loop; the entry
        // reports it after the loop has ended.
        pendingException = std::current_exception();
        olt::Graph_EndScene();
        return true;
    }
    olt::Graph_EndScene();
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
