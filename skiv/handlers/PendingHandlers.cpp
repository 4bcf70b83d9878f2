/*
 * Keeps one map from handler address to row name, which registration fills and the lookups query
 * by address without calling the handler, and throws the run error that a waiting row raises.
 */
#include "skiv/handlers/PendingHandlers.h"

#include <map>

#include "skiv/SKIVMachine.h"

namespace PendingHandlers {

namespace {

// Filled by static initialisers of the pending files, in whatever order the
// linker places them; made on first use.
std::map<AnyHandler, std::string>& Registry() {
    static std::map<AnyHandler, std::string> registry;
    return registry;
}

}  // namespace

void Raise(const char* rowName) {
    throw SKIVMachine::RunError(std::string(rowName) + " is not available yet");
}

int Register(AnyHandler handler, const char* rowName) {
    // Registering the same address again replaces its row name.
    Registry()[handler] = rowName;
    return 0;
}

bool IsPending(AnyHandler handler) {
    return handler != nullptr && Registry().count(handler) != 0;
}

bool IsPending(const OpSpecHandlers& handlers) {
    // An empty slot converts to a null address, which the other overload answers with false before
    // touching the map.
    return IsPending(AsAny(handlers.commandHandler)) || IsPending(AsAny(handlers.integerRVHandler)) ||
           IsPending(AsAny(handlers.floatRVHandler)) || IsPending(AsAny(handlers.stringRVHandler)) ||
           IsPending(AsAny(handlers.agentRVHandler)) || IsPending(AsAny(handlers.variableHandler));
}

std::string RowName(AnyHandler handler) {
    auto found = Registry().find(handler);
    return found == Registry().end() ? std::string() : found->second;
}

}  // namespace PendingHandlers
