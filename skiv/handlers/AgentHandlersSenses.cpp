// Choosing an agent at random by sight, touch or classifier (STAR, TTAR,
// RTAR) and the relations of two agents (SEEE, TOUC).
#include <vector>

#include "agents/AgentManager.h"
#include "common/RuntimeRandom.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/AgentHandlersSupport.h"

using namespace agent_handlers;

namespace {

Classifier FetchSensesPattern(SKIVMachine& vm) {
    const int family = vm.FetchIntegerRV();
    const int genus = vm.FetchIntegerRV();
    const int species = vm.FetchIntegerRV();
    return Classifier(static_cast<uint32_t>(family), static_cast<uint32_t>(genus), static_cast<uint32_t>(species), 0);
}

// TARG becomes one of the candidates, drawn with the runtime's own random
// source, or null when there is none.
void TargetOneOf(SKIVMachine& vm, const std::vector<AgentHandle>& candidates) {
    if (candidates.empty()) {
        vm.SetTarg(AgentHandle::NullHandle);
        return;
    }
    const size_t chosen = static_cast<size_t>(RuntimeRandom()) % candidates.size();
    vm.SetTarg(candidates[chosen]);
}

// SEEE and TOUC: 0 unless both operands name live agents and the test holds.
template <class Test>
int Relation(SKIVMachine& vm, Test test) {
    AgentHandle first = vm.FetchAgentRV();
    AgentHandle second = vm.FetchAgentRV();
    if (!first.IsValid() || !second.IsValid())
        return 0;
    return test(*first.GetAgentPointer(), second) ? 1 : 0;
}

}  // namespace

void AgentHandlers::Command_STAR(SKIVMachine& vm) {
    Owner(vm);
    AgentHandle viewer = vm.GetOwner();
    const Classifier pattern = FetchSensesPattern(vm);
    std::vector<AgentHandle> seen;
    theAgentManager().FindAgentsSeenBy(viewer, seen, pattern);
    TargetOneOf(vm, seen);
}

void AgentHandlers::Command_TTAR(SKIVMachine& vm) {
    const Agent& owner = Owner(vm);
    FloatRect box;
    box.left = owner.position.x;
    box.top = owner.position.y;
    box.right = owner.position.x + owner.width;
    box.bottom = owner.position.y + owner.height;
    const Classifier pattern = FetchSensesPattern(vm);
    std::vector<AgentHandle> touching;
    theAgentManager().FindAgentsTouching(touching, pattern, box);
    TargetOneOf(vm, touching);
}

void AgentHandlers::Command_RTAR(SKIVMachine& vm) {
    std::vector<AgentHandle> matches;
    theAgentManager().FindAgentsByClassifier(matches, FetchSensesPattern(vm));
    TargetOneOf(vm, matches);
}

int AgentHandlers::IntegerRV_SEEE(SKIVMachine& vm) {
    return Relation(vm, [](Agent& first, const AgentHandle& second) { return first.CanSee(second); });
}

int AgentHandlers::IntegerRV_TOUC(SKIVMachine& vm) {
    return Relation(vm, [](Agent& first, const AgentHandle& second) { return first.IsTouching(second); });
}
