#pragma once
// Compiles arbitrary text as script source and runs it on a fresh machine
// in the headless world of "ombtool run", renewed for every input so that
// nothing carries over from one input to the next. INST is off and the run
// has a bounded instruction budget; compile and run errors are results.
// Every row of the language dictionary is reachable this way, so handlers
// built later are fuzzed without changes here.
#include <memory>
#include <sstream>
#include <string>

#include "app/HeadlessWorld.h"
#include "common/DataDirectory.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVMachine.h"

namespace script_fuzz {

// Instructions run per input.
constexpr int kBudget = 10000;

// What became of one input.
struct Outcome {
    bool compiled = false;
    bool finished = false;  // the script ended within the budget
    std::string error;      // the compiler's or the run error's text
    std::string output;
};

inline HeadlessWorld& World() {
    static HeadlessWorld world(HeadlessWorld::Settings{DataDirectory().DemoGame(), "", ""});
    return world;
}

inline Outcome Run(const unsigned char* data, std::size_t size) {
    World().Renew();
    Outcome outcome;
    const std::string source(reinterpret_cast<const char*>(data), size);
    Orderiser orderiser;
    std::unique_ptr<MacroScript> script(orderiser.Compile(source.c_str()));
    if (!script) {
        outcome.error = orderiser.GetErrorText();
        return outcome;
    }
    outcome.compiled = true;
    std::ostringstream output;
    SKIVMachine machine;
    machine.SetOutputStream(&output, false);
    machine.StartScriptExecuting(script.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
    machine.SetInst(false);
    try {
        outcome.finished = machine.UpdateVM(kBudget);
    } catch (const SKIVMachine::RunError& error) {
        outcome.error = error.message();
    }
    machine.StopScriptExecuting();
    machine.SetOutputStream(nullptr, false);
    outcome.output = output.str();
    return outcome;
}

}  // namespace script_fuzz
