#pragma once
// Clocks of the platform: a millisecond tick count, the local calendar time
// and a high-resolution performance counter.
#include <cstdint>

namespace platform {

// The local date and time, field by field (months 1-12, weekday 0 = Sunday).
struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

// Milliseconds since the system started; wraps after about 49.7 days.
std::uint32_t timeGetTime();

// Seconds since 1 January 1970 (UTC).
std::int64_t SecondsSince1970();

SYSTEMTIME GetLocalTime();

// A monotonic counter and its ticks per second.
std::int64_t QueryPerformanceCounter();
std::int64_t QueryPerformanceFrequency();

// A counter cheap enough to read around every agent's update, and its
// ticks per second: the processor's time stamp counter where it runs at a
// steady rate, else the performance counter. The frequency is measured
// against the performance counter over the time since the program started.
std::int64_t QueryProfileCounter();
std::int64_t QueryProfileFrequency();

}  // namespace platform
