#pragma once
// Handlers whose subsystem is not built yet. Each raises a script run error
// naming its row ("PRT: JOIN is not available yet"), so no row is ever a null
// call; their addresses are kept so that tests can list the rows still
// waiting for their handler.
#include <string>

#include "agents/AgentHandle.h"
#include "skiv/OpDescription.h"

class SKIVMachine;
class SKIVVar;

namespace PendingHandlers {

// Any handler, whatever its kind, stands in the registry as this type.
using AnyHandler = void (*)();

template <typename Handler>
AnyHandler AsAny(Handler handler) {
    return reinterpret_cast<AnyHandler>(handler);
}

// Throws SKIVMachine::RunError with "ROW is not available yet".
[[noreturn]] void Raise(const char* rowName);

// Adds a waiting handler; returns 0 (for a static initialiser).
int Register(AnyHandler handler, const char* rowName);

// Whether the handler is one of the waiting ones.
bool IsPending(AnyHandler handler);

// Whether the one filled slot of a row's handlers is a waiting handler.
bool IsPending(const OpSpecHandlers& handlers);

// The row name a waiting handler was registered with; empty for any other.
std::string RowName(AnyHandler handler);

}  // namespace PendingHandlers

#define OMB_PENDING_REGISTER(Family, Handler, Row)                              \
    [[maybe_unused]] static const int ourPending_##Family##_##Handler =         \
        PendingHandlers::Register(PendingHandlers::AsAny(&Family::Handler), Row);

#define OMB_PENDING_COMMAND(Family, Id, Row)                                     \
    void Family::Command_##Id(SKIVMachine&) { PendingHandlers::Raise(Row); }    \
    OMB_PENDING_REGISTER(Family, Command_##Id, Row)

#define OMB_PENDING_INTEGER_RV(Family, Id, Row)                                  \
    int Family::IntegerRV_##Id(SKIVMachine&) { PendingHandlers::Raise(Row); }   \
    OMB_PENDING_REGISTER(Family, IntegerRV_##Id, Row)

#define OMB_PENDING_FLOAT_RV(Family, Id, Row)                                    \
    float Family::FloatRV_##Id(SKIVMachine&) { PendingHandlers::Raise(Row); }   \
    OMB_PENDING_REGISTER(Family, FloatRV_##Id, Row)

#define OMB_PENDING_STRING_RV(Family, Id, Row)                                   \
    void Family::StringRV_##Id(SKIVMachine&, std::string&) { PendingHandlers::Raise(Row); } \
    OMB_PENDING_REGISTER(Family, StringRV_##Id, Row)

#define OMB_PENDING_AGENT_RV(Family, Id, Row)                                    \
    AgentHandle Family::AgentRV_##Id(SKIVMachine&) { PendingHandlers::Raise(Row); } \
    OMB_PENDING_REGISTER(Family, AgentRV_##Id, Row)

#define OMB_PENDING_VARIABLE(Family, Id, Row)                                    \
    SKIVVar* Family::Variable_##Id(SKIVMachine&) { PendingHandlers::Raise(Row); } \
    OMB_PENDING_REGISTER(Family, Variable_##Id, Row)
