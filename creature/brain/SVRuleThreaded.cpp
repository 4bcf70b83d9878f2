// The out-of-line interpreter, which rules that draw no random numbers run
// through a copy of their own here (those that draw take the line-by-line
// loop). Every
// line has its own copy of every step, and every copy ends in its own jump
// to the next line's step through that line's table, so a run takes one
// taken jump per line, and each jump, always going the same way for a given
// rule, is one the processor predicts on its own. A run ends on a stop line,
// or on one of the two stop records past the last line, which a skip or a
// go-to beyond it reaches.
#include "creature/brain/SVRule.h"

namespace {
constexpr int kDispatchCount = 2 * (SVRule::kMaxOpcode + 1);
}

// Line L's two entries for a step (even: operand from its block; odd: a
// worked-out operand or a line never set), in dispatch order.
#define OMB_SV_TABLE_ENTRIES(L, op, ...) &&line##L##_##op##_block, &&line##L##_##op##_special,
#define OMB_SV_TABLE(L) \
    { OMB_SV_STEPS(OMB_SV_TABLE_ENTRIES, OMB_SV_TABLE_ENTRIES, L) }
#define OMB_SV_FINISH_ENTRIES(L, op, ...) &&finish, &&finish,
#define OMB_SV_FINISH_TABLE \
    { OMB_SV_STEPS(OMB_SV_FINISH_ENTRIES, OMB_SV_FINISH_ENTRIES, 0) }

// Line L's copy of a step. i starts at L in every copy, so a step that
// neither skips nor jumps goes straight to line L + 1's table.
#define OMB_SV_THREADED_STEP(L, op, ...)                                                   \
    line##L##_##op##_special : v = SpecialOperand<kDraws>(m_steps[L], frame, accumulator); \
    goto line##L##_##op##_run;                                                             \
    line##L##_##op##_block : v = frame.blocks[m_steps[L].block][m_steps[L].at];            \
    line##L##_##op##_run : {                                                               \
        [[maybe_unused]] const SVStep& step = m_steps[L];                                  \
        [[maybe_unused]] int i = L;                                                        \
        __VA_ARGS__                                                                        \
    }
#define OMB_SV_THREADED_PLAIN_STEP(L, op, ...)            \
    line##L##_##op##_special : line##L##_##op##_block : { \
        [[maybe_unused]] const SVStep& step = m_steps[L]; \
        [[maybe_unused]] int i = L;                       \
        __VA_ARGS__                                       \
    }
#define OMB_SV_NEXT(L) goto* tables[i + 1][m_steps[static_cast<unsigned>(i + 1)].dispatch];
#define OMB_SV_STOP(L) goto finish
#define OMB_SV_LINE(L) OMB_SV_STEPS(OMB_SV_THREADED_STEP, OMB_SV_THREADED_PLAIN_STEP, L)

bool SVRule::Execute(float* input, float* dendrite, float* neuron, float* spare, int a, int b,
                     TractPlasticity* tract) const {
    using namespace svrule;
    SVFrame frame;
    frame.Set(input, dendrite, neuron, spare, a, b);
    Bind(frame);
    if (m_draws)
        return RunDrawing(frame, tract);
    constexpr bool kDraws = false;
    static_assert(std::tuple_size_v<decltype(m_steps)> == kLength + 2);
    static void* const tables[kLength + 2][kDispatchCount] = {
        OMB_SV_TABLE(0),  OMB_SV_TABLE(1),     OMB_SV_TABLE(2),    OMB_SV_TABLE(3),  OMB_SV_TABLE(4),
        OMB_SV_TABLE(5),  OMB_SV_TABLE(6),     OMB_SV_TABLE(7),    OMB_SV_TABLE(8),  OMB_SV_TABLE(9),
        OMB_SV_TABLE(10), OMB_SV_TABLE(11),    OMB_SV_TABLE(12),   OMB_SV_TABLE(13), OMB_SV_TABLE(14),
        OMB_SV_TABLE(15), OMB_SV_FINISH_TABLE, OMB_SV_FINISH_TABLE};
    float accumulator = input[0];
    float rate = 0.0f;
    bool result = false;
    const int length = m_runLength;
    float v;
    goto* tables[0][m_steps[0].dispatch];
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
    return result;
}
