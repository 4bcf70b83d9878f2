#include "world/RunLength.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

using std::chrono::milliseconds;

// A local calendar time as milliseconds since 1 January 1970 on the same
// local clock; nothing for a time that is not a calendar date.
std::optional<milliseconds> OnOneClock(const SYSTEMTIME& t) {
    using namespace std::chrono;
    const year_month_day date{year{t.wYear}, month{t.wMonth}, day{t.wDay}};
    if (!date.ok())
        return std::nullopt;
    return sys_days(date).time_since_epoch() + hours(t.wHour) + minutes(t.wMinute) + seconds(t.wSecond) +
           milliseconds(t.wMilliseconds);
}

}  // namespace

SYSTEMTIME RunLengthBetween(const SYSTEMTIME& start, const SYSTEMTIME& save) {
    using namespace std::chrono;
    SYSTEMTIME length = SYSTEMTIME();
    const std::optional<milliseconds> from = OnOneClock(start);
    const std::optional<milliseconds> to = OnOneClock(save);
    if (!from || !to || *to <= *from)
        return length;
    // The largest length the fields hold: the day count is 16-bit.
    constexpr auto kLongest = days(std::numeric_limits<std::uint16_t>::max());
    milliseconds left = std::min<milliseconds>(*to - *from, kLongest);
    const auto wholeDays = duration_cast<days>(left);
    left -= wholeDays;
    const auto wholeHours = duration_cast<hours>(left);
    left -= wholeHours;
    const auto wholeMinutes = duration_cast<minutes>(left);
    left -= wholeMinutes;
    const auto wholeSeconds = duration_cast<seconds>(left);
    left -= wholeSeconds;
    length.wDay = static_cast<std::uint16_t>(wholeDays.count());
    length.wHour = static_cast<std::uint16_t>(wholeHours.count());
    length.wMinute = static_cast<std::uint16_t>(wholeMinutes.count());
    length.wSecond = static_cast<std::uint16_t>(wholeSeconds.count());
    length.wMilliseconds = static_cast<std::uint16_t>(left.count());
    return length;
}
