// DemoApplication.h - the demo program's whole run: engine start, the GUI
// over the Orlith renderer module, the engine's loop, and the shutdown.
#ifndef ORLITH_DEMO_APPLICATION_H
#define ORLITH_DEMO_APPLICATION_H

// Runs the demo once and returns the process exit status: 0 after a normal
// run; 1 when the engine cannot start or its loop fails (the engine has said
// why on stderr), and when CEGUI or the renderer threw, after one line on
// stderr that says why and a full shutdown.
int runDemo();

#endif
