#include "skiv/SKIVMachine.h"

SKIVMachine::SKIVMachine() = default;
SKIVMachine::~SKIVMachine() = default;
void SKIVMachine::StopScriptExecuting() {}

void SKIVMachine::Command_TARG(SKIVMachine&) {}
void SKIVMachine::Command_LOCK(SKIVMachine& vm) { vm.myLock = true; }
void SKIVMachine::Command_UNLK(SKIVMachine& vm) { vm.myLock = false; }
AgentHandle SKIVMachine::AgentRV_TARG(SKIVMachine& vm) { return vm.myTarg; }
AgentHandle SKIVMachine::AgentRV_OWNR(SKIVMachine& vm) { return vm.myOwner; }
AgentHandle SKIVMachine::AgentRV_FROM(SKIVMachine& vm) { return vm.myFrom; }
AgentHandle SKIVMachine::AgentRV__IT_(SKIVMachine& vm) { return vm.myIt; }
SKIVVar* SKIVMachine::Variable_VAxx(SKIVMachine& vm) { return &vm.myLocalVariables[vm.myCurrentIndex % 100]; }
SKIVVar* SKIVMachine::Variable_P1_(SKIVMachine& vm) { return &vm.myP1; }
SKIVVar* SKIVMachine::Variable_P2_(SKIVMachine& vm) { return &vm.myP2; }

void ThrowRunErrorWith(int index, std::initializer_list<RunErrorArgument>) {
    throw SKIVMachine::RunError("skiv " + std::to_string(index));
}
void ThrowInvalidAgentHandleWith(int index, std::initializer_list<RunErrorArgument>) {
    throw SKIVMachine::InvalidAgentHandle("skiv " + std::to_string(index));
}
void RethrowAsRunError(const BasicException& error) { throw SKIVMachine::RunError(error.message()); }
