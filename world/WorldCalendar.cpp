// The calendar of the world clock. D, P and Y are the ticks of a day, a
// season and a year; the lengths behind them always pass CalendarFits, so
// none of them is 0 or larger than the clock.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "world/CalendarLengths.h"
#include "world/World.h"

namespace {
constexpr int kPartsOfDay = 5;  // dawn, morning, afternoon, evening, night
constexpr std::uint64_t kClockLimit = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t kLengthLimit = std::numeric_limits<int>::max();
}  // namespace

bool CalendarFits(std::int64_t seasons, std::int64_t daysPerSeason, std::int64_t minutesPerDay,
                  std::int64_t daysPerYear) {
    for (const std::int64_t length : {seasons, daysPerSeason, minutesPerDay, daysPerYear})
        if (length < 1 || length > kLengthLimit)
            return false;
    const std::uint64_t day = static_cast<std::uint64_t>(minutesPerDay) * World::kTicksPerMinute;
    return day <= kClockLimit && static_cast<std::uint64_t>(daysPerSeason) <= kClockLimit / day &&
           static_cast<std::uint64_t>(daysPerYear) <= kClockLimit / day;
}

int World::GetTimeOfDay(bool current, std::uint32_t tick) const {
    const std::uint32_t t = current ? m_worldTick : tick;
    const std::uint64_t day = static_cast<std::uint64_t>(m_minutesPerDay) * kTicksPerMinute;
    const std::uint64_t r = t % day;
    for (int n = kPartsOfDay - 1; n >= 0; --n) {
        const std::uint64_t from = static_cast<std::uint64_t>(n) * day / kPartsOfDay;
        const std::uint64_t to = static_cast<std::uint64_t>(n + 1) * day / kPartsOfDay;
        if (from <= r && r < to)
            return n;
    }
    return 0;
}

int World::GetYear(bool current, std::uint32_t tick) const {
    const std::uint32_t t = current ? m_worldTick : tick;
    const std::uint64_t year = static_cast<std::uint64_t>(m_daysPerYear) * m_minutesPerDay * kTicksPerMinute;
    return static_cast<int>(t / year);
}

int World::GetSeason(bool current, std::uint32_t tick) const {
    if (m_seasonsPerYear <= 0)
        return 0;
    const std::uint32_t t = current ? m_worldTick : tick;
    const std::uint64_t year = static_cast<std::uint64_t>(m_daysPerYear) * m_minutesPerDay * kTicksPerMinute;
    const std::uint64_t r = t % year;
    const std::uint64_t seasons = static_cast<std::uint64_t>(m_seasonsPerYear);
    // The last season whose start, floor(s * Y / seasons), is not after r;
    // worked out at once, since a setting may ask for millions of seasons.
    // (r + 1) * seasons stays below 2^63.
    return static_cast<int>(std::min(seasons - 1, ((r + 1) * seasons - 1) / year));
}

int World::GetDayInSeason(bool current, std::uint32_t tick) const {
    const std::uint32_t t = current ? m_worldTick : tick;
    const std::uint64_t day = static_cast<std::uint64_t>(m_minutesPerDay) * kTicksPerMinute;
    const std::uint64_t season = static_cast<std::uint64_t>(m_daysPerSeason) * day;
    return static_cast<int>(t % season / day);
}
