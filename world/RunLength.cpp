#include "world/RunLength.h"

#include <cstdint>

SYSTEMTIME RunLengthBetween(const SYSTEMTIME& start, const SYSTEMTIME& save) {
    auto since = [](std::uint16_t now, std::uint16_t then) -> std::uint16_t {
        return then < now ? static_cast<std::uint16_t>(now - then) : 0;
    };
    SYSTEMTIME length = SYSTEMTIME();
    length.wYear = since(save.wYear, start.wYear);
    length.wMonth = since(save.wMonth, start.wMonth);
    length.wDay = since(save.wDay, start.wDay);
    length.wHour = since(save.wHour, start.wHour);
    length.wMinute = since(save.wMinute, start.wMinute);
    length.wSecond = since(save.wSecond, start.wSecond);
    length.wMilliseconds = since(save.wMilliseconds, start.wMilliseconds);
    return length;
}
