// The music script's lexer over a generated 1 MB script, next to counting its
// line ends (the floor of any pass over the bytes); and evaluating Add(x, y)
// next to the same addition through two pointers written inline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "sound/MngLexer.h"
#include "sound/MusicExpression.h"
#include "sound/MusicScope.h"

namespace {

constexpr std::size_t kScriptBytes = 1 << 20;

// Tracks of layers, variables, statements, comments and CR LF line ends, as
// music scripts are written.
const std::string& GeneratedScript() {
    // Built once, on the first call, and shared by both script benchmarks. Each fetches it before
    // its timed loop, so generating the text is never measured.
    static const std::string script = [] {
        std::string text;
        // Whole tracks are appended until the size is reached, so the text normally overshoots.
        for (int track = 0; text.size() < kScriptBytes; ++track) {
            const std::string n = std::to_string(track);
            text += "// Track " + n + " with its layers\r\nTrack(Theme" + n + ")\r\n{\r\n";
            text += "    FadeIn(2.5)\r\n    Variable(Tempo" + n + ", -0.125)\r\n";
            text += "    LoopLayer(Bass" + n + ")\r\n    {\r\n        Wave(bass" + n + ")\r\n";
            text += "        Update { Volume = Multiply(Bass_Volume, 0.75) Pan = SineWave(Tempo" + n + ", 4) }\r\n";
            text += "    }\r\n}\r\n";
        }
        // Cuts the overshoot to exactly 1,048,576 bytes, which may end mid-track. That suits these
        // benchmarks, which only read tokens or bytes and never parse the structure.
        text.resize(kScriptBytes);
        return text;
    }();
    return script;
}

void LexScript(benchmark::State& state) {
    const std::string& script = GeneratedScript();
    for (auto _ : state) {
        // A new lexer for each iteration starts again at the first byte; its construction is part
        // of the measured time.
        MngLexer lexer(script);
        std::size_t tokens = 0;
        while (lexer.GetTokenType() != MngTokenType::End) {
            lexer.NextToken();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(script.size()));
}
BENCHMARK(LexScript)->Unit(benchmark::kMillisecond);

void CountLineEnds(benchmark::State& state) {
    const std::string& script = GeneratedScript();
    for (auto _ : state) {
        // Handing out the pointer makes the compiler assume the bytes may have changed, so the
        // count cannot be moved out of the loop.
        benchmark::DoNotOptimize(script.data());
        benchmark::DoNotOptimize(std::count(script.begin(), script.end(), '\n'));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(script.size()));
}
BENCHMARK(CountLineEnds)->Unit(benchmark::kMillisecond);

void EvaluateAdd(benchmark::State& state) {
    MusicScope scope;
    MngLexer declarations("Variable(x, 1.5) Variable(y, 2.25)");
    // Each call takes one declaration from the same lexer: first x, then y. Both must be in the
    // scope before the expression naming them is parsed.
    scope.ParseVariable(declarations);
    scope.ParseVariable(declarations);
    MusicExpression expression;
    MngLexer text("Add(x, y)");
    // Zero means success here. After SkipWithError the timed loop runs no iterations.
    if (expression.Parse(text, &scope, nullptr, nullptr) != 0)
        state.SkipWithError("Add(x, y) did not parse");
    for (auto _ : state) {
        benchmark::DoNotOptimize(&expression);
        float sum = expression.Evaluate();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(EvaluateAdd);

void InlineAdd(benchmark::State& state) {
    float x = 1.5f;
    float y = 2.25f;
    // Reading through pointers that the loop exposes forces two loads and an addition each time,
    // instead of a constant 3.75.
    const float* px = &x;
    const float* py = &y;
    for (auto _ : state) {
        benchmark::DoNotOptimize(px);
        benchmark::DoNotOptimize(py);
        float sum = *px + *py;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(InlineAdd);

}  // namespace

BENCHMARK_MAIN();
