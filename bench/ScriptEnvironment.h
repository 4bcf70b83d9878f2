#pragma once
// What the benchmarks that run scripts share: the dictionary and the
// machine's dispatch tables made once, and scripts compiled or the program
// ended with the compiler's error.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachine.h"

namespace bench_support {

inline void PrepareScriptMachine() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    SKIVDescription::RegisterTables();
    SKIVMachine::InitialiseHandlerTables();
}

inline std::unique_ptr<MacroScript> CompileOrDie(const char* program, const std::string& source) {
    PrepareScriptMachine();
    Orderiser orderiser;
    std::unique_ptr<MacroScript> script(orderiser.Compile(source.c_str()));
    if (!script) {
        std::fprintf(stderr, "%s: cannot compile \"%s\": %s\n", program, source.c_str(),
                     orderiser.GetErrorText().c_str());
        std::exit(1);
    }
    return script;
}

}  // namespace bench_support
