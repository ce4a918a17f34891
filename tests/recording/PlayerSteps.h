// PlayerSteps.h - input as a player makes it, one event a step, for frames
// of the recording engine: keys named as xdotool names them, text, clicks
// and drags; played one event a frame or all in one frame.
#ifndef ORLITH_TESTS_PLAYER_STEPS_H
#define ORLITH_TESTS_PLAYER_STEPS_H

#include "RecordingEngine.h"

#include <functional>
#include <string>
#include <vector>

namespace rec {

// One event, added to a frame.
using Step = std::function<void(FrameInput&)>;
using Steps = std::vector<Step>;

Steps operator+(Steps a, const Steps& b);

// Keys pressed one after another, by xdotool's names: "a b BackSpace
// shift+Home ctrl+v Tab Escape". A letter or digit types itself (upper case
// with Shift alone), as the system's text follows its key's press.
Steps keys(const std::string& names);
// Text the system sends without a key of its own (an input method's).
Steps text(const std::string& typed);
Steps clickAt(float x, float y, int button = 0);
Steps drag(float x, float y, float dx, float dy);

// The frames that play the steps: one a frame, or all in one. Each frame
// starts with the pointer where the one before left it.
std::vector<FrameInput> framesOf(const Steps& steps, bool onePerFrame);

}  // namespace rec

#endif
