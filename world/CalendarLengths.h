#pragma once
// The lengths the world's calendar may take.
#include <cstdint>

// True when these lengths make a calendar the world can keep: each from 1 to
// the largest int, and a day, a season and a year that fit the 32-bit world
// clock, so that no tick count of the calendar is 0 or wraps.
bool CalendarFits(std::int64_t seasons, std::int64_t daysPerSeason, std::int64_t minutesPerDay,
                  std::int64_t daysPerYear);
