// FrameClock.cpp - frame deltas and pacing on a counter and a sleep.
#include "FrameClock.h"

#include <SDL_timer.h>

#include <utility>

namespace olt {

FrameClock::FrameClock()
    : FrameClock([] { return static_cast<std::uint64_t>(SDL_GetPerformanceCounter()); },
                 SDL_GetPerformanceFrequency(),
                 [](std::uint32_t ms) { SDL_Delay(ms); }) {}

FrameClock::FrameClock(Counter counter, std::uint64_t ticksPerSecond, Sleep sleep)
    : counter_(std::move(counter)), frequency_(ticksPerSecond > 0 ? ticksPerSecond : 1),
      sleep_(std::move(sleep)) {}

void FrameClock::start() {
    last_ = counter_();
    due_ = last_;
    delta_ = 0.0f;
}

float FrameClock::tick() {
    const std::uint64_t now = counter_();
    delta_ = static_cast<float>(static_cast<double>(now - last_) / static_cast<double>(frequency_));
    last_ = now;
    return delta_;
}

void FrameClock::pace(int framesPerSecond) {
    pacedRate_ = framesPerSecond;
    std::uint64_t now = counter_();
    if (framesPerSecond <= 0) {
        due_ = now;
        return;
    }
    const std::uint64_t period = frequency_ / static_cast<std::uint64_t>(framesPerSecond);
    due_ += period;
    if (now > due_ + period) {
        due_ = now;
        return;
    }
    while (now < due_) {
        const std::uint64_t ms = (due_ - now) * 1000 / frequency_;
        // Sleep most of the wait; a sleep may overshoot by a millisecond.
        sleep_(ms > 1 ? static_cast<std::uint32_t>(ms - 1) : 0);
        now = counter_();
    }
}

}  // namespace olt
