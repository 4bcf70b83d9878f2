/*
 * Reads the system clocks and converts them to milliseconds, calendar fields or nanosecond ticks.
 * The profile counter reads the processor's time stamp counter on x86, with its rate worked out
 * against the performance counter from a pair of readings taken at start-up; elsewhere it is the
 * performance counter itself.
 */
#include "platform/Time.h"

#include <ctime>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define OMB_TIME_STAMP_COUNTER 1
#endif
#include <sys/time.h>
#include <time.h>

namespace platform {

std::uint32_t timeGetTime() {
    timespec now{};
    // This clock also counts time spent suspended, which CLOCK_MONOTONIC leaves out.
    clock_gettime(CLOCK_BOOTTIME, &now);
    const std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

std::int64_t SecondsSince1970() { return static_cast<std::int64_t>(std::time(nullptr)); }

SYSTEMTIME GetLocalTime() {
    timeval now{};
    gettimeofday(&now, nullptr);
    const time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    SYSTEMTIME st;
    st.wYear = static_cast<std::uint16_t>(local.tm_year + 1900);
    st.wMonth = static_cast<std::uint16_t>(local.tm_mon + 1);
    st.wDayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    st.wDay = static_cast<std::uint16_t>(local.tm_mday);
    st.wHour = static_cast<std::uint16_t>(local.tm_hour);
    st.wMinute = static_cast<std::uint16_t>(local.tm_min);
    // A leap second may be reported as 60; it is held at 59.
    st.wSecond = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    st.wMilliseconds = static_cast<std::uint16_t>(now.tv_usec / 1000);
    return st;
}

std::int64_t QueryPerformanceCounter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t QueryPerformanceFrequency() { return 1000000000; }

#if OMB_TIME_STAMP_COUNTER
namespace {

// Both counters read together once at start-up: the frequency is their
// rates compared since then.
struct CounterOrigin {
    // Members are initialised in declaration order, so the stamp is read just before the clock, as
    // in QueryProfileFrequency.
    std::int64_t stamp = static_cast<std::int64_t>(__rdtsc());
    std::int64_t nanoseconds = QueryPerformanceCounter();
};
const CounterOrigin theCounterOrigin;

// The shortest span the frequency is measured over.
constexpr std::int64_t kMinimumMeasuredNanoseconds = 10000000;

}  // namespace

std::int64_t QueryProfileCounter() { return static_cast<std::int64_t>(__rdtsc()); }

std::int64_t QueryProfileFrequency() {
    std::int64_t nanoseconds = 0;
    std::int64_t stamp = 0;
    // Spins only when called within 10 ms of the start-up reading, so that the divisor is never
    // zero or tiny.
    do {
        stamp = static_cast<std::int64_t>(__rdtsc());
        nanoseconds = QueryPerformanceCounter();
    } while (nanoseconds - theCounterOrigin.nanoseconds < kMinimumMeasuredNanoseconds);
    // For example, 30000000 ticks over 10000000 ns is a rate of 3.0, or 3000000000 ticks per
    // second.
    const double rate = static_cast<double>(stamp - theCounterOrigin.stamp) /
                        static_cast<double>(nanoseconds - theCounterOrigin.nanoseconds);
    const auto frequency = static_cast<std::int64_t>(rate * 1e9);
    return frequency > 0 ? frequency : QueryPerformanceFrequency();
}
#else
std::int64_t QueryProfileCounter() { return QueryPerformanceCounter(); }
std::int64_t QueryProfileFrequency() { return QueryPerformanceFrequency(); }
#endif

}  // namespace platform
