// Compiling a generated script of about 100 KB: bytes of source per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVDescription.h"

namespace {

// A mix of what scripts are made of: blocks, loops, enumerations,
// subroutines, nested functions, strings, byte strings and comments.
std::string MakeScript(std::size_t size) {
    std::ostringstream out;
    int n = 0;
    // The size is tested only between parts, so the script is at least size bytes long and
    // overshoots by up to one part plus the closing stop.
    while (static_cast<std::size_t>(out.tellp()) < size) {
        // The part number goes into the label, so no two subroutines share a name and each gsub
        // calls the one just written.
        out << "* part " << n << "\n"
            << "subr part_" << n << "\n"
            << "doif va00 eq " << n << " and ownr <> null\n"
            << "  setv va01 rand 1 " << (n + 10) << "\n"
            << "  addv va01 itof ftoi 2.5\n"
            << "elif va01 >= " << n << ".5 or \"text\" ne vtos va02\n"
            << "  outs \"value of part " << n << ":\\t\"\n"
            << "  outv va01\n"
            << "else\n"
            << "  anim [0 1 2 3 4 5 6]\n"
            << "endi\n"
            << "reps 4\n"
            << "  enum 2 0 0\n"
            << "    mesg writ targ 1000\n"
            << "  next\n"
            << "repe\n"
            << "retn\n"
            << "gsub part_" << n << "\n";
        ++n;
    }
    out << "stop\n";
    return out.str();
}

const std::string& Script() {
    // Built once, on the first call. The tables are registered in the same initialiser, so they
    // are in place before the source reaches a compiler.
    static const std::string source = [] {
        SKIVDescription::RegisterTables();
        return MakeScript(100 * 1024);
    }();
    return source;
}

void BM_Compile100KB(benchmark::State& state) {
    const std::string& source = Script();
    // One compiler serves every iteration, so its construction stays outside the timing; freeing
    // each script falls inside it.
    Orderiser orderiser;
    for (auto _ : state) {
        std::unique_ptr<MacroScript> script(orderiser.Compile(source.c_str()));
        // GetCode below needs a script, so a null result ends the run with the compiler's own
        // message.
        if (!script) {
            state.SkipWithError(orderiser.GetErrorText().c_str());
            break;
        }
        benchmark::DoNotOptimize(script->GetCode());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_Compile100KB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
