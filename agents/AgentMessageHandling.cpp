// How an agent obeys the messages the world's message pump hands it: the
// dispatch by number to the message handlers, the creature permissions
// (BHVR) that gate a creature's messages, the report of a permitted action
// without its script and the agent under this one (HOTS). The pick-up and
// drop rules live with carrying.
#include <algorithm>
#include <iterator>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentMessage.h"
#include "agents/AttributeFlags.h"
#include "agents/EventScriptNumbers.h"
#include "agents/MessageNumbers.h"
#include "agents/PointerAgent.h"
#include "common/AppHost.h"
#include "common/ErrorMessageHandler.h"
#include "skiv/Scriptorium.h"
#include "world/World.h"

namespace {

// The permission of a message that a creature may always send.
constexpr int permitNone = 0;

// A row of the dispatch table: the BHVR bit a creature's message needs
// (none: always obeyed) and the handler, called through its slot.
struct MessageRow {
    int message;
    int permission;
    void (Agent::*handler)(const AgentMessage&);
};

constexpr MessageRow kMessageRows[] = {
    {messageActivate1, permissionActivate1, &Agent::HandleActivate1},
    {messageActivate2, permissionActivate2, &Agent::HandleActivate2},
    {messageDeactivate, permissionDeactivate, &Agent::HandleDeactivate},
    {messageHit, permissionHit, &Agent::HandleHit},
    {messagePickup, permissionPickUp, &Agent::HandlePickup},
    {messageDrop, permitNone, &Agent::HandleDrop},
    {messageEat, permissionEat, &Agent::HandleEat},
    {messageHoldHands, permitNone, &Agent::HandleStartHoldHands},
    {messageStopHoldingHands, permitNone, &Agent::HandleStopHoldHands},
};

const MessageRow* FindRow(int message) {
    if (message >= messageFirstUI && message <= messageLastUI) {
        static constexpr MessageRow kUIRow{messageFirstUI, permitNone, &Agent::HandleUI};
        return &kUIRow;
    }
    const auto found = std::find_if(std::begin(kMessageRows), std::end(kMessageRows),
                                    [message](const MessageRow& row) { return row.message == message; });
    return found == std::end(kMessageRows) ? nullptr : found;
}

bool IsCreature(const AgentHandle& agent) {
    AgentHandle copy = agent;
    return copy.IsCreature();
}

// The permissions in the order SetCreaturePermissions tests them, each with
// the event script it needs.
struct PermissionScript {
    int permission;
    int event;
};
constexpr PermissionScript kPermissionScripts[] = {
    {permissionActivate1, eventActivate1},
    {permissionActivate2, eventActivate2},
    {permissionDeactivate, eventDeactivate},
    {permissionHit, eventHit},
    {permissionEat, eventEat},
};

constexpr char kMissingScriptSource[] = "Agent::Handle[etc]";

// Runs a permitted action's script; a creature that asked for an action
// without a script hears why nothing happened.
void RunActionScript(Agent& agent, int event, const AgentMessage& message, const char* report) {
    const int result = agent.ExecuteScriptForEvent(event, message.from, message.p1, message.p2);
    if (result != scriptMissing || !IsCreature(message.from))
        return;
    ErrorMessageHandler::ShowText(report, kMissingScriptSource, static_cast<int>(agent.classifier.Family() & 0xFF),
                                  static_cast<int>(agent.classifier.Genus() & 0xFF),
                                  static_cast<int>(agent.classifier.Species() & 0xFFFF));
}

}  // namespace

void Agent::HandleMessage(const AgentMessage& message) {
    const MessageRow* row = FindRow(message.message);
    if (!row) {
        RunScriptForMessage(message);
        return;
    }
    // Only a creature needs permission; the pointer, other agents and
    // messages without a sender are always obeyed.
    if (row->permission != permitNone && !(permissions & row->permission) && IsCreature(message.from))
        return;
    (this->*(row->handler))(message);
}

void Agent::RunScriptForMessage(const AgentMessage& message) {
    ExecuteScriptForEvent(message.message, message.from, message.p1, message.p2);
}

void Agent::HandleActivate1(const AgentMessage& message) {
    RunActionScript(*this, eventActivate1, message, "No activate 1 script available for <%d, %d, %d> despite BHVR\n");
}

void Agent::HandleActivate2(const AgentMessage& message) {
    RunActionScript(*this, eventActivate2, message, "No activate 2 script available for <%d, %d, %d> despite BHVR\n");
}

void Agent::HandleDeactivate(const AgentMessage& message) {
    RunActionScript(*this, eventDeactivate, message, "No deactivate script available for <%d, %d, %d> despite BHVR\n");
}

void Agent::HandleHit(const AgentMessage& message) {
    RunActionScript(*this, eventHit, message, "No hit script available for <%d, %d, %d> despite BHVR\n");
}

void Agent::HandleEat(const AgentMessage& message) {
    RunActionScript(*this, eventEat, message, "No eat script available for <%d, %d, %d> despite BHVR\n");
}

void Agent::HandleUI(const AgentMessage& message) { RunScriptForMessage(message); }

void Agent::HandlePickup(const AgentMessage& message) { TryToBePickedUp(message.from, message.p1, message.p2); }

void Agent::HandleDrop(const AgentMessage& message) { TryToBeDropped(message.from, message.p1, message.p2, false); }

AgentHandle Agent::FindAgentUnderneath(int attributeMask, int attributeValue) {
    // The pointer looks under its hotspot.
    const Vector2D point = selfHandle == thePointer() && thePointer().IsPointerAgent()
                               ? thePointer().GetPointerAgent().GetHotspotPosition()
                               : Vector2D(position.x + width / 2.0f, position.y + height);
    AgentHandle self = selfHandle;
    return theAgentManager().FindAgentAt(point, self, attributeMask, attributeValue);
}

bool Agent::HasScriptForEvent(int event) {
    World* world = theAppHost().GetWorld();
    Classifier wanted(classifier.Family(), classifier.Genus(), classifier.Species(), 0);
    wanted.SetEvent(static_cast<uint32_t>(event));
    return world && world->GetScriptorium().FindScript(wanted) != nullptr;
}

bool Agent::SetCreaturePermissions(int value) {
    for (const PermissionScript& needed : kPermissionScripts) {
        if ((value & needed.permission) && !HasScriptForEvent(needed.event))
            return false;
    }
    permissions = value;
    return true;
}
