// Settings.h - engine settings taken from the environment for headless,
// scripted and benchmark runs: ORLITH_FRAMES, ORLITH_SCREENSHOT,
// ORLITH_INPUT, ORLITH_FPS, ORLITH_STEP, ORLITH_TARGET_COPIES,
// ORLITH_TILE_SPLIT and ORLITH_WINDOW_COPY; and the
// budgets, for a player who needs to load a larger file than the program
// allows: ORLITH_IMAGE_PIXELS, ORLITH_TEXTURE_MEMORY_MB, ORLITH_DATA_FILE_MB,
// ORLITH_JPEG_SCANS.
#ifndef ORLITH_SETTINGS_H
#define ORLITH_SETTINGS_H

#include "Budgets.h"

#include <string>

namespace olt {

// Whether draws sample a copy of each render target (see Graphics::initiate):
// where the driver needs it (llvmpipe), always, or never.
enum class TargetCopies { Auto, On, Off };

class Settings {
public:
    // False after one stderr line naming the setting and its bad value. An
    // empty variable counts as unset.
    bool readEnvironment();

    int frames = 0;           // the loop ends after this many frames; 0 = no limit
    std::string screenshot;   // PNG written from the last frame; empty = none
    std::string inputScript;  // file of scripted input; empty = none
    int fps = -1;             // overrides the frame rate state; -1 = no override
    int stepRate = 0;         // ORLITH_STEP=N: every frame lasts 1/N s; 0 = not set
    bool wallClock = false;   // ORLITH_STEP=wall: measured deltas, also when scripted
    TargetCopies targetCopies = TargetCopies::Auto;  // ORLITH_TARGET_COPIES=on or off
    bool tileSplit = true;                           // ORLITH_TILE_SPLIT=on or off
    bool windowCopy = true;                          // ORLITH_WINDOW_COPY=on or off

    // The frame time Timer_GetDelta gives every frame, in seconds; 0 for the
    // wall clock. A scripted run is on a fixed step unless asked otherwise,
    // so that its frames do not depend on how fast the machine draws them.
    float fixedStep() const;

    static constexpr int kScriptedStepRate = 60;
    Budgets budgets{0, 0, 0, 0};  // each overrides its state; 0 = no override

    // The budgets the environment gives, over those the program set.
    void overrideBudgets(Budgets& budgets) const;
};

}  // namespace olt

#endif
