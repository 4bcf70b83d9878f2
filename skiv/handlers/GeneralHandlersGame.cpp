// The world's game variables: GAME names one by a string, GAMN walks their
// names in order, DELG deletes one.
#include <string>

#include "skiv/handlers/CurrentWorld.h"
#include "skiv/SKIVMachine.h"
#include "skiv/ScriptHost.h"
#include "skiv/handlers/GeneralHandlers.h"
#include "world/World.h"

using handler_world::CurrentWorld;

SKIVVar* GeneralHandlers::Variable_GAME(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    SKIVVar* variable = theScriptHost().GetGameVariable(name);
    if (!variable)
        throw SKIVMachine::RunError("No world is loaded");
    return variable;
}

void GeneralHandlers::StringRV_GAMN(SKIVMachine& vm, std::string& result) {
    std::string previous;
    vm.FetchStringRV(previous);
    result = CurrentWorld().GetNextGameVariableName(previous);
}

void GeneralHandlers::Command_DELG(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    CurrentWorld().DeleteGameVariable(name);
}
