// Elapsed wall-clock time: the high-resolution counter when there is one, otherwise the
// wrapping millisecond clock. The choice is made once, at construction.
#pragma once

#include <cstdint>

class FrameTimer {
public:
    FrameTimer();
    double Elapsed() const;  // seconds since the start or the last restart
    void Restart();

    std::int64_t frequency = 0;
    float secondsPerTick = 0;
    std::uint32_t startMillis = 0;
    std::uint8_t usesPerformanceCounter = 0;
    std::int64_t startCount = 0;
};
