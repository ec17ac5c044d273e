/*
 * Measures seconds since a stored start: the constructor picks a tick source and its scale,
 * Elapsed multiplies the tick difference by that scale, and Restart moves only the start.
 */
#include "timing/FrameTimer.h"

#include "platform/Platform.h"

FrameTimer::FrameTimer() {
    startMillis = 0;
    startCount = 0;
    if (platform::QueryPerformanceFrequency(frequency) && frequency > 0) {
        platform::QueryPerformanceCounter(startCount);
        usesPerformanceCounter = 1;
        secondsPerTick = static_cast<float>(1.0 / static_cast<double>(frequency));
    } else {
        usesPerformanceCounter = 0;
        startMillis = platform::TimeGetTime();
        frequency = 1000;
        secondsPerTick = 0.001f;
    }
}

double FrameTimer::Elapsed() const {
    if (usesPerformanceCounter) {
        std::int64_t now = 0;
        platform::QueryPerformanceCounter(now);
        return static_cast<double>(now - startCount) * secondsPerTick;
    }
    // Unsigned subtraction survives one wrap of the clock: a start of 0xFFFFFFF0 and a reading of
    // 0x10 give 32 ticks, about 0.032 seconds.
    const std::uint32_t ticks = platform::TimeGetTime() - startMillis;  // modulo 2^32
    return static_cast<double>(ticks) * secondsPerTick;
}

void FrameTimer::Restart() {
    if (usesPerformanceCounter)
        platform::QueryPerformanceCounter(startCount);
    else
        startMillis = platform::TimeGetTime();
}
