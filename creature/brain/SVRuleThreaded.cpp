// The out-of-line interpreter, which rules that draw no random numbers run
// through a copy of their own here (those that draw take the line-by-line
// loop). Every line has its own copy of every step, and every copy ends in
// its own jump to the next line's step through that line's table, so a run
// takes one taken jump per line, and each jump, always going the same way
// for a given rule, is one the processor predicts on its own. A line's entry
// in its table is chosen by its step and by where its operand comes from
// (SVStep::threaded): a constant is read in place, and the neuron's states 0
// and 1, which many steps read and write in turn, stay in registers for the
// whole run instead of passing through memory from line to line. A run ends
// on a stop line, or on one of the two stop records past the last line,
// which a skip or a go-to beyond it reaches.
#include "creature/brain/SVRule.h"

#include <cstdint>

namespace {
constexpr std::uintptr_t kArrayBytes = SVRule::kArraySize * sizeof(float);

// Whether arrays of 8 floats at a and at b share a byte: whether b - a lies
// strictly between minus and plus the size of one, tested without a branch.
inline bool Overlaps(const float* a, const float* b) {
    const std::uintptr_t distance = reinterpret_cast<std::uintptr_t>(b) - reinterpret_cast<std::uintptr_t>(a);
    return distance + kArrayBytes - 1 < 2 * kArrayBytes - 1;
}
}  // namespace

// Line L's entries for a step, one for each SVThreadedKind in its order.
#define OMB_SV_TABLE_ENTRIES(L, op, ...)                                                                        \
    &&line##L##_##op##_block, &&line##L##_##op##_special, &&line##L##_##op##_state0, &&line##L##_##op##_state1, \
        &&line##L##_##op##_constant, &&line##L##_##op##_accumulator,
#define OMB_SV_TABLE(L) \
    { OMB_SV_STEPS(OMB_SV_TABLE_ENTRIES, OMB_SV_TABLE_ENTRIES, L) }
#define OMB_SV_FINISH_ENTRIES(L, op, ...) &&finish, &&finish, &&finish, &&finish, &&finish, &&finish,
#define OMB_SV_FINISH_TABLE \
    { OMB_SV_STEPS(OMB_SV_FINISH_ENTRIES, OMB_SV_FINISH_ENTRIES, 0) }

// Line L's copy of a step. i starts at L in every copy, so a step that
// neither skips nor jumps goes straight to line L + 1's table.
#define OMB_SV_THREADED_STEP(L, op, ...)                                                   \
    line##L##_##op##_special : v = SpecialOperand<kDraws>(m_steps[L], frame, accumulator); \
    goto line##L##_##op##_run;                                                             \
    line##L##_##op##_state0 : v = neuron0;                                                 \
    goto line##L##_##op##_run;                                                             \
    line##L##_##op##_state1 : v = neuron1;                                                 \
    goto line##L##_##op##_run;                                                             \
    line##L##_##op##_accumulator : v = accumulator;                                        \
    goto line##L##_##op##_run;                                                             \
    line##L##_##op##_block : v = frame.blocks[m_steps[L].block][m_steps[L].at];            \
    goto line##L##_##op##_run;                                                             \
    line##L##_##op##_constant : v = m_constants[L];                                        \
    line##L##_##op##_run : {                                                               \
        [[maybe_unused]] const SVStep& step = m_steps[L];                                  \
        [[maybe_unused]] int i = L;                                                        \
        __VA_ARGS__                                                                        \
    }
#define OMB_SV_THREADED_PLAIN_BODY(L, target, ...)        \
    {                                                     \
        [[maybe_unused]] const SVStep& step = m_steps[L]; \
        [[maybe_unused]] int i = L;                       \
        [[maybe_unused]] auto&& element = target;         \
        __VA_ARGS__                                       \
    }
#define OMB_SV_THREADED_PLAIN_STEP(L, op, ...)                                                                  \
    line##L##_##op##_state0 : OMB_SV_THREADED_PLAIN_BODY(L, neuron0, __VA_ARGS__) line##L##_##op##_state1       \
        : OMB_SV_THREADED_PLAIN_BODY(L, neuron1, __VA_ARGS__) line##L##_##op##_special : line##L##_##op##_block \
        : line##L##_##op##_constant : line##L##_##op##_accumulator                                              \
        : OMB_SV_THREADED_PLAIN_BODY(L, (ElementOf<op, -1>(frame, m_steps[L])), __VA_ARGS__)
#define OMB_SV_NEXT(L) goto* m_entries[static_cast<unsigned>(i + 1)];
#define OMB_SV_STOP(L) goto finish
#define OMB_SV_LINE(L) OMB_SV_STEPS(OMB_SV_THREADED_STEP, OMB_SV_THREADED_PLAIN_STEP, L)

void* const* SVRule::ThreadedEntries() {
    static void* const* const entries = [] {
        SVRule rule{WithoutEntries{}};
        float none[kArraySize] = {};
        rule.Execute(none, none, none, none, 0, 0, nullptr);
        return static_cast<void* const*>(rule.m_entries[0]);
    }();
    return entries;
}

bool SVRule::Execute(float* input, float* dendrite, float* neuron, float* spare, int a, int b,
                     TractPlasticity* tract) const {
    using namespace svrule;
    static_assert(std::tuple_size_v<decltype(m_steps)> == kLength + 2);
    static void* const tables[kLength + 2][kThreadedCount] = {
        OMB_SV_TABLE(0),  OMB_SV_TABLE(1),     OMB_SV_TABLE(2),    OMB_SV_TABLE(3),  OMB_SV_TABLE(4),
        OMB_SV_TABLE(5),  OMB_SV_TABLE(6),     OMB_SV_TABLE(7),    OMB_SV_TABLE(8),  OMB_SV_TABLE(9),
        OMB_SV_TABLE(10), OMB_SV_TABLE(11),    OMB_SV_TABLE(12),   OMB_SV_TABLE(13), OMB_SV_TABLE(14),
        OMB_SV_TABLE(15), OMB_SV_FINISH_TABLE, OMB_SV_FINISH_TABLE};
    if (!m_entries[0]) [[unlikely]] {
        // Only ThreadedEntries' own rule, which is not const, has none.
        const_cast<SVRule*>(this)->m_entries[0] = const_cast<void**>(&tables[0][0]);
        return false;
    }
    SVFrame frame;
    frame.Set(input, dendrite, neuron, spare, a, b);
    Bind(frame);
    if (m_draws)
        return RunDrawing(frame, tract);
    // The neuron's states 0 and 1 live in registers until the run ends, which
    // holds only while no other array the run reads or writes shares them.
    if (Overlaps(neuron, input) | Overlaps(neuron, dendrite) | Overlaps(neuron, spare))
        return RunLineByLine<false>(frame, tract);
    constexpr bool kDraws = false;
    float accumulator = input[0];
    float rate = 0.0f;
    bool result = false;
    float neuron0 = neuron[0];
    float neuron1 = neuron[1];
    const int length = m_runLength;
    float v;
    goto* m_entries[0];
    OMB_SV_LINE(0)
    OMB_SV_LINE(1)
    OMB_SV_LINE(2)
    OMB_SV_LINE(3)
    OMB_SV_LINE(4)
    OMB_SV_LINE(5)
    OMB_SV_LINE(6)
    OMB_SV_LINE(7)
    OMB_SV_LINE(8)
    OMB_SV_LINE(9)
    OMB_SV_LINE(10)
    OMB_SV_LINE(11)
    OMB_SV_LINE(12)
    OMB_SV_LINE(13)
    OMB_SV_LINE(14)
    OMB_SV_LINE(15)
finish:
    neuron[0] = neuron0;
    neuron[1] = neuron1;
    return result;
}
