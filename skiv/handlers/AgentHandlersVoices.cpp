// Voices and speech: VOIS, VOIC and SEZZ.
#include <string>

#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/AgentHandlersSupport.h"

using namespace agent_handlers;

void AgentHandlers::Command_VOIS(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    // A voice that does not load leaves the old one; no error.
    Targ(vm).voice.LoadVoice(name);
}

void AgentHandlers::Command_VOIC(SKIVMachine& vm) {
    const int genus = vm.FetchIntegerRV();
    const int sex = vm.FetchIntegerRV();
    const int age = vm.FetchIntegerRV();
    Targ(vm).voice.LoadCreatureVoice(genus, sex, age);
}

void AgentHandlers::StringRV_VOIS(SKIVMachine& vm, std::string& result) { result = Targ(vm).voice.GetName(); }

void AgentHandlers::Command_SEZZ(SKIVMachine& vm) {
    std::string text;
    vm.FetchStringRV(text);
    Targ(vm).Speak(text);
}
