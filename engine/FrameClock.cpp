// FrameClock.cpp - SDL's performance counter for deltas and pacing.
#include "FrameClock.h"

#include <SDL_timer.h>

namespace olt {

void FrameClock::start() {
    frequency_ = SDL_GetPerformanceFrequency();
    last_ = SDL_GetPerformanceCounter();
    due_ = last_;
    delta_ = 0.0f;
}

float FrameClock::tick() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    delta_ = static_cast<float>(static_cast<double>(now - last_) / static_cast<double>(frequency_));
    last_ = now;
    return delta_;
}

void FrameClock::pace(int framesPerSecond) {
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (framesPerSecond <= 0) {
        due_ = now;
        return;
    }
    const std::uint64_t period = frequency_ / static_cast<std::uint64_t>(framesPerSecond);
    due_ += period;
    if (now > due_ + period) {
        // Far behind (a stall): start afresh instead of rushing to catch up.
        due_ = now;
        return;
    }
    while (now < due_) {
        const std::uint64_t ms = (due_ - now) * 1000 / frequency_;
        // Sleep most of the wait; SDL_Delay may oversleep by a millisecond.
        SDL_Delay(ms > 1 ? static_cast<Uint32>(ms - 1) : 0);
        now = SDL_GetPerformanceCounter();
    }
}

}  // namespace olt
