// Pacing arithmetic on a fake clock: when the loop waits, and for how long,
// without depending on how busy the machine is.
#include "FrameClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A millisecond clock that moves only when the pacer sleeps, so each case
// runs the same every time. A sleep wakes on time, at the next whole
// millisecond; a sleep of zero still lets a tick pass, as spinning would.
struct FakeTime {
    std::uint64_t now = 0;
    std::vector<std::uint64_t> sleeps;  // microseconds
    olt::FrameClock clock() {
        return olt::FrameClock([this] { return now; }, 1000, [this](std::uint64_t us) {
            sleeps.push_back(us);
            now += us > 0 ? (us + 999) / 1000 : 1;
        });
    }
};

struct PaceCase {
    const char* name;
    int fps;
    std::vector<std::uint64_t> frameWork;  // ms each frame takes before pace()
    std::vector<std::uint64_t> frameStarts;  // when each following frame may start, at the earliest
};

class FramePacing : public ::testing::TestWithParam<PaceCase> {};

TEST_P(FramePacing, FramesStartOnTheirGrid) {
    const PaceCase& c = GetParam();
    FakeTime time;
    olt::FrameClock clock = time.clock();
    clock.start();
    std::vector<std::uint64_t> starts;
    for (std::uint64_t work : c.frameWork) {
        time.now += work;
        const std::size_t before = time.sleeps.size();
        clock.pace(c.fps);
        starts.push_back(time.now);
        // The whole wait is one sleep: no short sleeps that spin through the
        // last millisecond.
        EXPECT_LE(time.sleeps.size() - before, 1u) << "frame " << starts.size();
    }
    for (std::uint64_t us : time.sleeps) EXPECT_GT(us, 0u) << "a sleep of 0 is a spin";
    ASSERT_EQ(starts.size(), c.frameStarts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_GE(starts[i], c.frameStarts[i]) << "frame " << i + 1 << " came early";
        EXPECT_LE(starts[i], c.frameStarts[i] + 1) << "frame " << i + 1 << " waited too long";
    }
    EXPECT_EQ(clock.pacedRate(), c.fps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePacing,
    ::testing::Values(
        // 20 frames a second: 50 ms apart whatever the frame's own work.
        PaceCase{"Steady", 20, {10, 10, 10}, {50, 100, 150}},
        // A frame 20 ms late is made up by a shorter wait: the grid holds.
        PaceCase{"LateFrameKeepsGrid", 20, {70, 10}, {70, 100}},
        // A stall longer than two frames restarts the grid instead of rushing.
        PaceCase{"StallRestarts", 20, {200, 10}, {200, 250}},
        // Unpaced: no wait at all.
        PaceCase{"Unpaced", 0, {10, 10}, {10, 20}}),
    [](const ::testing::TestParamInfo<PaceCase>& param) { return std::string(param.param.name); });

// A hidden window's loop waits for events instead of sleeping: one that
// comes starts the next frame at once, and the frames after stay on the grid.
TEST(FrameClock, AWaitEndedByAnEventStartsTheFrameAndKeepsTheGrid) {
    FakeTime time;
    olt::FrameClock clock = time.clock();
    clock.start();
    std::vector<std::uint64_t> waits;  // microseconds
    const auto wait = [&](std::uint64_t us) {
        waits.push_back(us);
        const std::uint64_t end = time.now + (us + 999) / 1000;
        if (time.now < 20 && end > 20) {  // an event at 20 ms
            time.now = 20;
            return true;
        }
        time.now = end;
        return false;
    };
    time.now = 5;
    clock.pace(20, wait);
    EXPECT_EQ(time.now, 20u);
    time.now += 5;
    clock.pace(20, wait);
    EXPECT_EQ(time.now, 100u);
    EXPECT_EQ(waits, (std::vector<std::uint64_t>{45000, 75000}));
    EXPECT_TRUE(time.sleeps.empty()) << "the plain sleep was used";
}

TEST(FrameClock, DeltaIsSecondsBetweenTicks) {
    FakeTime time;
    olt::FrameClock clock = time.clock();
    clock.start();
    time.now += 250;
    EXPECT_FLOAT_EQ(clock.tick(), 0.25f);
    time.now += 16;
    EXPECT_FLOAT_EQ(clock.tick(), 0.016f);
    EXPECT_FLOAT_EQ(clock.delta(), 0.016f);
}

}  // namespace
