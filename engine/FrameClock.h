// FrameClock.h - frame timing: the delta between frames and pacing the loop
// to a frame rate.
#ifndef ORLITH_FRAME_CLOCK_H
#define ORLITH_FRAME_CLOCK_H

#include <cstdint>

namespace olt {

class FrameClock {
public:
    void start();
    // Seconds since the previous tick (the first: since start()).
    float tick();
    float delta() const { return delta_; }
    // Waits until the next frame is due; 0 or less runs unpaced.
    void pace(int framesPerSecond);

private:
    std::uint64_t frequency_ = 1;
    std::uint64_t last_ = 0;
    std::uint64_t due_ = 0;
    float delta_ = 0.0f;
};

}  // namespace olt

#endif
