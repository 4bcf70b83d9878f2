// Scripts asking the resource manager about chunks: refreshing the index,
// freeing the cache, counting and walking the names of a type, status and
// size of a chunk, and single tags of a chunk's tag block.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "skiv/handlers/PrayHandlers.h"
#include "skiv/handlers/PrayHandlersSupport.h"
#include "skiv/SKIVMachine.h"

using pray_handlers::Guarded;
using pray_handlers::Manager;

namespace {

enum class WalkDirection { Previous, Next };

// The names of a type form a ring: a name not among them starts the walk at
// the first (forwards) or the last (backwards). The names are unique and in
// byte order, so a binary search finds what a search from the front would.
std::string NeighbourOf(const std::string& type, const std::string& lastKnown, WalkDirection walk) {
    const std::vector<const std::string*>& names = Manager().NamesOfType(type);
    if (names.empty())
        return std::string();
    const auto found = std::lower_bound(names.begin(), names.end(), lastKnown,
                                        [](const std::string* name, const std::string& key) { return *name < key; });
    const bool known = found != names.end() && **found == lastKnown;
    if (walk == WalkDirection::Next)
        return known && found + 1 != names.end() ? *found[1] : *names.front();
    return known && found != names.begin() ? *found[-1] : *names.back();
}

}  // namespace

void PrayHandlers::Command_REFR(SKIVMachine&) {
    Guarded([] { Manager().RescanFolders(); });
}

void PrayHandlers::Command_GARB(SKIVMachine& vm) {
    const int force = vm.FetchIntegerRV();
    Manager().GarbageCollect(force != 0);
}

int PrayHandlers::IntegerRV_COUN(SKIVMachine& vm) {
    std::string type;
    vm.FetchStringRV(type);
    return static_cast<int>(Manager().NamesOfType(type).size());
}

int PrayHandlers::IntegerRV_TEST(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    return Guarded([&] { return Manager().GetChunkStatus(name); });
}

int PrayHandlers::IntegerRV_SIZE(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    return Guarded([&] { return static_cast<int>(Manager().GetChunkSize(name)); });
}

int PrayHandlers::IntegerRV_AGTI(SKIVMachine& vm) {
    std::string name, tag;
    vm.FetchStringRV(name);
    vm.FetchStringRV(tag);
    const int defaultValue = vm.FetchIntegerRV();
    return Guarded([&] {
        std::int32_t value = defaultValue;
        pray_handlers::ReadTagBlock(name).GetInt(tag, value);
        return static_cast<int>(value);
    });
}

void PrayHandlers::StringRV_AGTS(SKIVMachine& vm, std::string& result) {
    std::string name, tag;
    vm.FetchStringRV(name);
    vm.FetchStringRV(tag);
    vm.FetchStringRV(result);
    Guarded([&] { pray_handlers::ReadTagBlock(name).GetString(tag, result); });
}

void PrayHandlers::StringRV_PREV(SKIVMachine& vm, std::string& result) {
    std::string type, lastKnown;
    vm.FetchStringRV(type);
    vm.FetchStringRV(lastKnown);
    result = NeighbourOf(type, lastKnown, WalkDirection::Previous);
}

void PrayHandlers::StringRV_NEXT(SKIVMachine& vm, std::string& result) {
    std::string type, lastKnown;
    vm.FetchStringRV(type);
    vm.FetchStringRV(lastKnown);
    result = NeighbourOf(type, lastKnown, WalkDirection::Next);
}
