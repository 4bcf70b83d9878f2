#pragma once
// The clocks the engine reads outside the tick: the profiler's counter, read
// around every agent's update, with its ticks per second, and the real time.
#include <cstdint>

std::int64_t ReadPerformanceCounter();
std::int64_t ReadPerformanceFrequency();
// Seconds since 1 January 1970 (UTC).
int GetRealTime();
