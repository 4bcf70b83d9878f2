// ombtool mng eval [--seed N] FILE STEPS: runs the variables and statements
// of one music scope tick by tick. The random source is seeded with N
// (default 1); the "Initialise" block runs and line 0 gives each variable in
// declaration order; then each step advances the clock by one tick, updates
// the scope and prints its line. A parse error names its line and column.
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "common/RuntimeRandom.h"
#include "sound/MusicTick.h"
#include "tools/ombtool/MngScopeClauses.h"
#include "tools/ombtool/MngScriptError.h"
#include "tools/ombtool/MngSubcommand.h"

namespace ombtool {

static int Eval(const std::vector<std::string>& args);
static const Subcommand kEval{"eval", "mng eval [--seed N] FILE STEPS", Eval};
static MngSubcommandRegistrar evalCommand(kEval);

template <class Number>
static bool ParseWhole(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

static void PrintLine(long step, const MusicScope& scope) {
    std::printf("%ld", step);
    for (const auto& variable : scope.GetVariables())
        std::printf(" %g", static_cast<double>(variable->GetValue()));
    std::printf("\n");
}

static int Eval(const std::vector<std::string>& args) {
    std::uint32_t seed = 1;
    std::size_t first = 0;
    if (args.size() == 4 && args[0] == "--seed") {
        if (!ParseWhole(args[1], seed))
            return UsageError(kEval);
        first = 2;
    }
    long steps = 0;
    if (args.size() != first + 2 || !ParseWhole(args[first + 1], steps) || steps < 0)
        return UsageError(kEval);
    const std::string& path = args[first];
    std::string text, why;
    if (!ReadFileBytes(path, FileKind::Script, text, why))
        return MngError(why);

    SeedRuntimeRandom(seed);
    MusicScope scope;
    MngLexer lexer{std::string_view(text)};
    if (ParseScopeClauses(lexer, scope) != 0)
        return MngError(path + ": " + MngStopDescription(text, lexer));
    scope.RunInitialise();
    scope.ResetUpdateTime(0.0f);
    PrintLine(0, scope);
    float time = 0.0f;
    for (long step = 1; step <= steps; ++step) {
        time += kMusicTickSeconds;
        scope.Update(time);
        PrintLine(step, scope);
    }
    return kOk;
}

}  // namespace ombtool
