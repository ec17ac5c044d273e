/*
 * Checks which clock FrameTimer picks and how it turns that clock's steps into seconds. Except for
 * the last test, each one installs a clock moved by hand and sets it up before building the timer,
 * because the choice of clock and the starting point are both fixed at construction.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/Platform.h"
#include "timing/FrameTimer.h"

namespace {

// A clock the test moves by hand: a performance counter (when frequency is non-zero) and a
// millisecond clock.
struct ManualClock {
    std::int64_t frequency = 0;
    std::int64_t counter = 0;
    std::uint32_t millis = 0;

    ManualClock() {
        // The callbacks hold this object's address, so it has to stay where it was built; the
        // destructor uninstalls them.
        platform::SetClockSource({
            [this](std::int64_t& f) { f = frequency; return frequency != 0; },
            [this](std::int64_t& c) { c = counter; return true; },
            [this]() { return millis; },
        });
    }
    ~ManualClock() { platform::SetClockSource({}); }
};

TEST(FrameTimer, UsesThePerformanceCounterWhenThereIsOne) {
    ManualClock clock;
    clock.frequency = 1000000;
    clock.counter = 5000000;
    FrameTimer timer;
    EXPECT_EQ(timer.usesPerformanceCounter, 1);
    EXPECT_EQ(timer.startMillis, 0u);
    EXPECT_FLOAT_EQ(timer.secondsPerTick, 1e-6f);
    EXPECT_EQ(timer.Elapsed(), 0.0);
    clock.counter += 250000;
    EXPECT_NEAR(timer.Elapsed(), 0.25, 1e-6);
    EXPECT_NEAR(timer.Elapsed(), 0.25, 1e-6) << "Elapsed does not restart";
    timer.Restart();
    EXPECT_EQ(timer.Elapsed(), 0.0);
}

TEST(FrameTimer, FallsBackToTheMillisecondClock) {
    ManualClock clock;
    clock.millis = 1000;
    FrameTimer timer;
    EXPECT_EQ(timer.usesPerformanceCounter, 0);
    // A tick is a millisecond here, hence 1000 per second, and the counter's start stays 0.
    EXPECT_EQ(timer.frequency, 1000);
    EXPECT_EQ(timer.startCount, 0);
    EXPECT_EQ(timer.Elapsed(), 0.0) << "calls within one tick give 0";
    clock.millis = 1017;
    EXPECT_NEAR(timer.Elapsed(), 0.017, 1e-6);
    timer.Restart();
    clock.millis = 1018;
    EXPECT_NEAR(timer.Elapsed(), 0.001, 1e-7);
}

TEST(FrameTimer, MillisecondClockWrapIsMeasuredCorrectly) {
    ManualClock clock;
    clock.millis = 4294967290u;
    FrameTimer timer;
    clock.millis = 4;  // 4294967295 -> 0 passed in between
    // 6 ms up to the wrap and 4 after it: 4 - 4294967290 is 10 in unsigned 32-bit arithmetic.
    EXPECT_NEAR(timer.Elapsed(), 0.010, 1e-7);
}

TEST(FrameTimer, NegativeCounterStepGivesANegativeInterval) {
    ManualClock clock;
    clock.frequency = 1000;
    clock.counter = 100;
    FrameTimer timer;
    clock.counter = 90;
    // 10 ticks back at 1000 per second; the sign is kept, not clamped to 0.
    EXPECT_NEAR(timer.Elapsed(), -0.010, 1e-6);
}

TEST(FrameTimer, RealClockAdvances) {
    FrameTimer timer;
    EXPECT_EQ(timer.usesPerformanceCounter, 1);
    EXPECT_GE(timer.Elapsed(), 0.0);
}

}  // namespace
