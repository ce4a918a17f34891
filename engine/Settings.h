// Settings.h - engine settings taken from the environment for headless,
// scripted and benchmark runs: ORLITH_FRAMES, ORLITH_SCREENSHOT,
// ORLITH_INPUT and ORLITH_FPS.
#ifndef ORLITH_SETTINGS_H
#define ORLITH_SETTINGS_H

#include <string>

namespace olt {

class Settings {
public:
    // False after one stderr line naming the setting and its bad value. An
    // empty variable counts as unset.
    bool readEnvironment();

    int frames = 0;           // the loop ends after this many frames; 0 = no limit
    std::string screenshot;   // PNG written from the last frame; empty = none
    std::string inputScript;  // file of scripted input; empty = none
    int fps = -1;             // overrides the frame rate state; -1 = no override
};

}  // namespace olt

#endif
