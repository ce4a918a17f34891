// TaharezGui.cpp - see TaharezGui.h.
#include "TaharezGui.h"

#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <orlith/olt.h>

#include <CEGUI/CEGUI.h>

#include <string>

// Bootstraps CEGUI first because the singletons used after it need a running system; the window
// manager keeps ownership of the returned root.
CEGUI::Window& startTaharezGui() {
    CEGUI::OrlithRenderer::bootstrapSystem();
    // These paths must be registered before the scheme loads, since it is asked for by bare file
    // name.
    for (const char* dir : {"/schemes/", "/imagesets/", "/looknfeel/", "/fonts/"})
        olt::Resource_AddPath((ORLITH_BENCH_CEGUI_DATAFILES + std::string(dir)).c_str());
    CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
    CEGUI::Window* root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow");
    CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(root);
    return *root;
}
