#include "common/Version.h"

#include "platform/Time.h"
#include "platform/UserName.h"

#include <cstdio>

std::string GetEngineVersionString() {
    return std::to_string(kEngineMajorVersion) + "." + std::to_string(kEngineMinorVersion);
}

std::size_t FormatTimeOfLine(char* out, std::size_t size) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const platform::SYSTEMTIME now = platform::GetLocalTime();
    // The asctime form, without its final line end.
    const int length =
        std::snprintf(out, size, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[now.wDayOfWeek % 7],
                      kMonths[(now.wMonth + 11) % 12], now.wDay, now.wHour, now.wMinute, now.wSecond, now.wYear);
    if (length < 0 || size == 0)
        return 0;
    return static_cast<std::size_t>(length) < size ? static_cast<std::size_t>(length) : size - 1;
}

const std::string& UserAndVersionOfLine() {
    // The user and the version stay for the engine's life; the user is read
    // from the password database, too slow to do for every moniker.
    static const std::string kUserAndVersion = [] {
        std::string user;
        return (platform::GetUserName(user) ? " - " + user : std::string()) + " - " + GetEngineVersionString();
    }();
    return kUserAndVersion;
}

std::string MakeTimeUserVersionLine() {
    char time[64];
    const std::size_t length = FormatTimeOfLine(time, sizeof time);
    return std::string(time, length) + UserAndVersionOfLine();
}
