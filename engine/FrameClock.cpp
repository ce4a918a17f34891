// FrameClock.cpp - frame deltas (measured or fixed) and pacing on a counter
// and a sleep.
#include "FrameClock.h"

#include <SDL_timer.h>

#include <cerrno>
#include <ctime>
#include <utility>

namespace olt {

FrameClock::FrameClock()
    : FrameClock([] { return static_cast<std::uint64_t>(SDL_GetPerformanceCounter()); },
                 SDL_GetPerformanceFrequency(),
                 [](std::uint64_t us) {
                     timespec rest{static_cast<std::time_t>(us / 1000000),
                                   static_cast<long>(us % 1000000) * 1000};
                     while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
                     }
                 }) {}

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
    if (fixedStep_ > 0.0f) {
        last_ = now;
        delta_ = fixedStep_;
        return delta_;
    }
    delta_ = static_cast<float>(static_cast<double>(now - last_) / static_cast<double>(frequency_));
    last_ = now;
    return delta_;
}

void FrameClock::pace(int framesPerSecond) {
    pace(framesPerSecond, [this](std::uint64_t us) {
        sleep_(us);
        return false;
    });
}

void FrameClock::pace(int framesPerSecond, const Wait& wait) {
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
    // The whole wait in one sleep, rounded up so that it is never zero (a
    // zero sleep returns at once: the old last millisecond spun on it). The
    // loop only repeats if the sleep ended early.
    while (now < due_) {
        const std::uint64_t ticks = due_ - now;
        const std::uint64_t us = (ticks * 1000000 + frequency_ - 1) / frequency_;
        if (wait(us)) {
            return;
        }
        now = counter_();
    }
}

}  // namespace olt
