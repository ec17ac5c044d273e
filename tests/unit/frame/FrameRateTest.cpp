/*
 * Checks how Scene turns the time between calls of UpdateFrameRate into a current and an averaged
 * frame rate. The fixture replaces the platform's clock by a counter it moves itself, so frame
 * lengths are exact and no test waits. A slow frame is shown at once and clears the sums; faster
 * frames gather in fpsTimeSum and fpsFrameCount until enough time has passed for an average.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/Platform.h"
#include "scene/Scene.h"

namespace {

// A performance counter of one tick per microsecond that moves only when told.
class FrameRateTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ClockSource clock;
        clock.frequency = [](std::int64_t& frequency) {
            frequency = 1'000'000;
            return true;
        };
        // Captures the fixture, so this source must not stay installed once the fixture is gone;
        // TearDown replaces it.
        clock.counter = [this](std::int64_t& count) {
            count = ticks_;
            return true;
        };
        platform::SetClockSource(clock);
        scene_ = std::make_unique<Scene>();  // its fpsTimer starts on the substituted clock
    }
    // The scene goes first, while the clock it was started on is still installed.
    void TearDown() override {
        scene_.reset();
        platform::SetClockSource({});
    }

    void Frame(double seconds) {
        // Rounded to whole ticks, as a product such as 0.039 * 1e6 may fall just below the whole
        // number and lose a tick if truncated.
        ticks_ += static_cast<std::int64_t>(std::llround(seconds * 1e6));
        scene_->UpdateFrameRate();
    }

    std::int64_t ticks_ = 5'000'000;
    std::unique_ptr<Scene> scene_;
};

TEST_F(FrameRateTest, SlowFrameIsShownAtOnceAndDiscardsTheSums) {
    Frame(0.01);
    Frame(0.01);
    ASSERT_FLOAT_EQ(scene_->fpsFrameCount, 2);

    Frame(0.05);
    EXPECT_NEAR(scene_->fps, 20, 1e-3);
    EXPECT_NEAR(scene_->fpsAverage, 20, 1e-3);
    EXPECT_EQ(scene_->fpsTimeSum, 0);
    EXPECT_EQ(scene_->fpsFrameCount, 0);
}

TEST_F(FrameRateTest, FortyMillisecondsSeparateSlowFramesFromAveragedOnes) {
    const struct {
        double seconds;
        bool shownAtOnce;
    } cases[] = {{0.039, false}, {0.041, true}};
    for (const auto& c : cases) {
        Frame(0.01);
        Frame(c.seconds);
        if (c.shownAtOnce) {
            EXPECT_NEAR(scene_->fpsAverage, 1 / c.seconds, 1e-2) << c.seconds << " s";
            EXPECT_EQ(scene_->fpsFrameCount, 0) << c.seconds << " s";
        } else {
            // Still 0, as 0.01 + 0.039 = 0.049 s is too little for an average to be shown.
            EXPECT_EQ(scene_->fpsAverage, 0) << c.seconds << " s";
            EXPECT_FLOAT_EQ(scene_->fpsFrameCount, 2) << c.seconds << " s";
            EXPECT_NEAR(scene_->fpsTimeSum, 0.049, 1e-6) << c.seconds << " s";
        }
        // Clears the sums and restarts the timer at the present tick, so the next case does not
        // inherit this one's time.
        scene_ = std::make_unique<Scene>();
    }
}

TEST_F(FrameRateTest, FastFramesAreAveragedOverJustOverAFifthOfASecond) {
    // 13 frames of 15 ms make 0.195 s: not yet shown. The 14th passes 0.2 s.
    for (int i = 0; i < 13; ++i) Frame(0.015);
    EXPECT_EQ(scene_->fpsAverage, 0);
    EXPECT_FLOAT_EQ(scene_->fpsFrameCount, 13);
    EXPECT_NEAR(scene_->fps, 1 / 0.015, 1e-2);

    Frame(0.015);
    // Frames divided by time: 14 / 0.21 is about 66.7 per second.
    EXPECT_NEAR(scene_->fpsAverage, 14 / 0.21, 1e-2);
    EXPECT_EQ(scene_->fpsTimeSum, 0);
    EXPECT_EQ(scene_->fpsFrameCount, 0);

    // The shown value then holds until the next fifth of a second is full.
    Frame(0.01);
    EXPECT_NEAR(scene_->fpsAverage, 14 / 0.21, 1e-2);
    EXPECT_NEAR(scene_->fps, 100, 1e-2);
}

TEST_F(FrameRateTest, FirstFrameIsTimedFromTheSceneItself) {
    Frame(2.5);  // the loading time of the first frame
    EXPECT_NEAR(scene_->fps, 0.4, 1e-5);
    EXPECT_NEAR(scene_->fpsAverage, 0.4, 1e-5);
}

TEST_F(FrameRateTest, ZeroLengthFrameCountsAFrameButNoTime) {
    Frame(0.01);
    Frame(0);
    // The frame's rate is 1 / 0, infinite, but the sums take only its count and its zero time, so
    // the average to come stays finite.
    EXPECT_TRUE(std::isinf(scene_->fps));
    EXPECT_FLOAT_EQ(scene_->fpsFrameCount, 2);
    EXPECT_NEAR(scene_->fpsTimeSum, 0.01, 1e-6);
    EXPECT_EQ(scene_->fpsAverage, 0);

    Frame(0.01);
    EXPECT_NEAR(scene_->fps, 100, 1e-2);
    EXPECT_FLOAT_EQ(scene_->fpsFrameCount, 3);
}

TEST_F(FrameRateTest, RestartsTheTimerEveryFrame) {
    Frame(0.02);
    Frame(0.03);
    EXPECT_NEAR(scene_->fps, 1 / 0.03, 1e-2);
    EXPECT_NEAR(scene_->fpsTimeSum, 0.05, 1e-6);
}

}  // namespace
