// The world's clock and calendar, the real clock, and the input: world
// ticks, parts of the day, seasons, the tick rate, real time and its
// formatting, keys and the mouse.
#include <ctime>
#include <string>

#include "common/AppHost.h"
#include "common/Clocks.h"
#include "display/MainCamera.h"
#include "platform/Time.h"
#include "skiv/handlers/CurrentWorld.h"
#include "skiv/handlers/GeneralHandlers.h"

using handler_world::CurrentWorld;

namespace {

// strftime's room, the terminating zero included.
constexpr std::size_t kFormattedTimeRoom = 4095;

}  // namespace

// TIME, YEAR, SEAN and DATE ask the current world's calendar, while DAYT and MONT read the local
// date of the real clock.
int GeneralHandlers::IntegerRV_TIME(SKIVMachine&) { return CurrentWorld().GetTimeOfDay(true, 0); }

int GeneralHandlers::IntegerRV_YEAR(SKIVMachine&) { return CurrentWorld().GetYear(true, 0); }

int GeneralHandlers::IntegerRV_SEAN(SKIVMachine&) { return CurrentWorld().GetSeason(true, 0); }

int GeneralHandlers::IntegerRV_DATE(SKIVMachine&) { return CurrentWorld().GetDayInSeason(true, 0); }

int GeneralHandlers::IntegerRV_RACE(SKIVMachine&) { return theAppHost().GetTickInterval(); }

float GeneralHandlers::FloatRV_PACE(SKIVMachine&) { return theAppHost().GetTickRateFactor(); }

// The cast to int gives scripts a negative number once the tick count passes 2,147,483,647.
int GeneralHandlers::IntegerRV_MSEC(SKIVMachine&) { return static_cast<int>(platform::timeGetTime()); }

int GeneralHandlers::IntegerRV_RTIM(SKIVMachine&) { return GetRealTime(); }

void GeneralHandlers::StringRV_RTIF(SKIVMachine& vm, std::string& result) {
    // The time is fetched before the format, in the order of the operands.
    const std::time_t time = vm.FetchIntegerRV();
    std::string format;
    vm.FetchStringRV(format);
    // Emptied first, so that the early return below leaves no old text in the caller's string.
    result.clear();
    // A time the library cannot turn into local time gives the empty text.
    const std::tm* local = std::localtime(&time);
    if (!local || format.empty())
        return;
    char buffer[kFormattedTimeRoom];
    // strftime returns 0 when the text and its terminating zero do not fit, and the buffer's
    // contents are then unspecified. Taking exactly the returned length makes that case an empty
    // result; a text of 4,094 characters still fits.
    const std::size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), local);
    result.assign(buffer, length);
}

int GeneralHandlers::IntegerRV_DAYT(SKIVMachine&) { return platform::GetLocalTime().wDay; }

int GeneralHandlers::IntegerRV_MONT(SKIVMachine&) { return platform::GetLocalTime().wMonth; }

int GeneralHandlers::IntegerRV_KEYD(SKIVMachine& vm) {
    const int key = vm.FetchIntegerRV();
    return theAppHost().GetInputManager().IsKeyDown(key) ? 1 : 0;
}

// ScreenToWorld converts the pair in place, so y is read and converted too although just x is
// returned.
int GeneralHandlers::IntegerRV_MOPX(SKIVMachine&) {
    InputManager& input = theAppHost().GetInputManager();
    int x = input.GetMouseX(), y = input.GetMouseY();
    theMainCamera().ScreenToWorld(x, y);
    return x;
}

// The counterpart of MOPX, which returns the other half of the same conversion.
int GeneralHandlers::IntegerRV_MOPY(SKIVMachine&) {
    InputManager& input = theAppHost().GetInputManager();
    int x = input.GetMouseX(), y = input.GetMouseY();
    theMainCamera().ScreenToWorld(x, y);
    return y;
}

// The velocity is passed on as the input manager gives it, without the camera conversion that MOPX
// and MOPY apply to the position.
float GeneralHandlers::FloatRV_MOVX(SKIVMachine&) { return theAppHost().GetInputManager().GetMouseVelocityX(); }

float GeneralHandlers::FloatRV_MOVY(SKIVMachine&) { return theAppHost().GetInputManager().GetMouseVelocityY(); }
