// FrameClock.h - frame timing: the delta between frames, on the wall clock or
// a fixed step, and pacing the loop to a frame rate.
#ifndef ORLITH_FRAME_CLOCK_H
#define ORLITH_FRAME_CLOCK_H

#include <cstdint>
#include <functional>

namespace olt {

class FrameClock {
public:
    // Ticks of a monotonic counter, and a sleep of some microseconds.
    using Counter = std::function<std::uint64_t()>;
    using Sleep = std::function<void(std::uint64_t microseconds)>;

    // SDL's performance counter and nanosleep, which, unlike SDL_Delay's
    // whole milliseconds, can sleep to the end of the wait.
    FrameClock();
    // Any time source: the pacing arithmetic can then be checked without a clock.
    FrameClock(Counter counter, std::uint64_t ticksPerSecond, Sleep sleep);

    void start();
    // With a step above 0 every tick lasts exactly that many seconds, however
    // long the frame really took: scripted runs then repeat exactly at any
    // pacing. 0 (the default) is the wall clock.
    void setFixedStep(float seconds) { fixedStep_ = seconds > 0.0f ? seconds : 0.0f; }
    float fixedStep() const { return fixedStep_; }
    // Seconds since the previous tick (the first: since start()), or the
    // fixed step.
    float tick();
    float delta() const { return delta_; }
    // Waits until the next frame is due, asleep: it never spins. 0 or less
    // runs unpaced. Frames stay on a fixed grid, so one late frame is made up
    // by a shorter wait; after a stall of more than a frame the grid starts
    // afresh instead of rushing.
    void pace(int framesPerSecond);
    // The same, waiting with `wait`, which may end early and then says
    // whether something came that the next frame should see at once
    // (true: the frame starts now, on the same grid).
    using Wait = std::function<bool(std::uint64_t microseconds)>;
    void pace(int framesPerSecond, const Wait& wait);
    // The rate the last pace() was given.
    int pacedRate() const { return pacedRate_; }

private:
    Counter counter_;
    std::uint64_t frequency_;
    Sleep sleep_;
    std::uint64_t last_ = 0;
    std::uint64_t due_ = 0;
    float delta_ = 0.0f;
    float fixedStep_ = 0.0f;
    int pacedRate_ = 0;
};

}  // namespace olt

#endif
