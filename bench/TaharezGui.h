// TaharezGui.h - the small benchmarks' GUI: the module bootstrapped over an
// initiated engine, CEGUI's TaharezLook scheme loaded from its data package,
// and an empty root window in the default context.
#ifndef ORLITH_BENCH_TAHAREZ_GUI_H
#define ORLITH_BENCH_TAHAREZ_GUI_H

namespace CEGUI {
class Window;
}

// Call after System_Initiate; the root is the default context's.
CEGUI::Window& startTaharezGui();

#endif
