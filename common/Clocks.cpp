/*
 * Passes on the platform layer's clock readings, narrowing the real time to int.
 */
#include "common/Clocks.h"

#include "platform/Time.h"

std::int64_t ReadPerformanceCounter() { return platform::QueryProfileCounter(); }

std::int64_t ReadPerformanceFrequency() { return platform::QueryProfileFrequency(); }

int GetRealTime() { return static_cast<int>(platform::SecondsSince1970()); }
