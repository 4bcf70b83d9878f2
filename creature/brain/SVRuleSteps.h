#pragma once
// What each step of a rule does, written once for the interpreter's two
// dispatchers: the switch of SVRule::RunLine and the jump tables of
// SVRule::Execute. OMB_SV_STEPS(STEP, PLAIN, ctx) lists every opcode in
// order, as STEP(ctx, opcode, body) for steps that take an operand (the
// dispatcher loads it into v first) and PLAIN(ctx, opcode, body) for steps
// that take none. A body may read and write the registers accumulator, rate
// and result, the frame, tract, and i (the loop counter: skips add one,
// go-tos move it, length bounding them), and ends with OMB_SV_NEXT(ctx) to go
// on to the next line or OMB_SV_STOP(ctx) to end the run; each dispatcher
// defines those two and `step`, the line's record. Bodies name the neuron's
// states 0 and 1, which many steps work on, neuron0 and neuron1, and the
// place a store goes to `element`: each dispatcher binds them, to the arrays
// or to registers it keeps for the run.
// Hand-laid table: one row a line, kept as written.
// clang-format off
#define OMB_SV_STEPS(STEP, PLAIN, ctx)                                                                            \
    PLAIN(ctx, kStop, OMB_SV_STOP(ctx);)                                                                          \
    PLAIN(ctx, kBlank, element = 0.0f; OMB_SV_NEXT(ctx))                                                          \
    PLAIN(ctx, kStore, element = Clamp(accumulator, -1.0f, 1.0f); OMB_SV_NEXT(ctx))                               \
    STEP(ctx, kLoad, accumulator = v; OMB_SV_NEXT(ctx))                                                           \
    STEP(ctx, kIfEqual, if (!(accumulator == v)) ++i; OMB_SV_NEXT(ctx))                                           \
    STEP(ctx, kIfNotEqual, if (!(accumulator != v)) ++i; OMB_SV_NEXT(ctx))                                        \
    STEP(ctx, kIfGreater, if (!(accumulator > v)) ++i; OMB_SV_NEXT(ctx))                                          \
    STEP(ctx, kIfLess, if (!(accumulator < v)) ++i; OMB_SV_NEXT(ctx))                                             \
    STEP(ctx, kIfGreaterEqual, if (!(accumulator >= v)) ++i; OMB_SV_NEXT(ctx))                                    \
    STEP(ctx, kIfLessEqual, if (!(accumulator <= v)) ++i; OMB_SV_NEXT(ctx))                                       \
    STEP(ctx, kIfZero, if (!(v == 0.0f)) ++i; OMB_SV_NEXT(ctx))                                                   \
    STEP(ctx, kIfNonZero, if (!(v != 0.0f)) ++i; OMB_SV_NEXT(ctx))                                                \
    STEP(ctx, kIfPositive, if (!(v > 0.0f)) ++i; OMB_SV_NEXT(ctx))                                                \
    STEP(ctx, kIfNegative, if (!(v < 0.0f)) ++i; OMB_SV_NEXT(ctx))                                                \
    STEP(ctx, kIfNonNegative, if (!(v >= 0.0f)) ++i; OMB_SV_NEXT(ctx))                                            \
    STEP(ctx, kIfNonPositive, if (!(v <= 0.0f)) ++i; OMB_SV_NEXT(ctx))                                            \
    STEP(ctx, kAdd, accumulator = accumulator + v; OMB_SV_NEXT(ctx))                                              \
    STEP(ctx, kSubtract, accumulator = accumulator - v; OMB_SV_NEXT(ctx))                                         \
    STEP(ctx, kSubtractFrom, accumulator = v - accumulator; OMB_SV_NEXT(ctx))                                     \
    STEP(ctx, kMultiply, accumulator = accumulator * v; OMB_SV_NEXT(ctx))                                         \
    STEP(ctx, kDivideBy, if (v != 0.0f) accumulator = accumulator / v; OMB_SV_NEXT(ctx))                          \
    STEP(ctx, kDivideInto, if (accumulator != 0.0f) accumulator = v / accumulator; OMB_SV_NEXT(ctx))              \
    STEP(ctx, kMinIntoAcc, if (v < accumulator) accumulator = v; OMB_SV_NEXT(ctx))                                \
    STEP(ctx, kMaxIntoAcc, if (v > accumulator) accumulator = v; OMB_SV_NEXT(ctx))                                \
    STEP(ctx, kSetTendRate, rate = std::fabs(v); OMB_SV_NEXT(ctx))                                                \
    STEP(ctx, kTendTo, accumulator = accumulator * (1.0f - rate) + v * rate; OMB_SV_NEXT(ctx))                    \
    STEP(ctx, kLoadNegation, accumulator = -v; OMB_SV_NEXT(ctx))                                                  \
    STEP(ctx, kLoadAbs, accumulator = std::fabs(v); OMB_SV_NEXT(ctx))                                             \
    STEP(ctx, kDistance, accumulator = std::fabs(accumulator - v); OMB_SV_NEXT(ctx))                              \
    STEP(ctx, kFlipAround, accumulator = v - accumulator; OMB_SV_NEXT(ctx))                                       \
    PLAIN(ctx, kNoOp, OMB_SV_NEXT(ctx))                                                                           \
    PLAIN(ctx, kRegister, result = true; OMB_SV_NEXT(ctx))                                                        \
    STEP(ctx, kBoundInPositive, accumulator = Clamp(v, 0.0f, 1.0f); OMB_SV_NEXT(ctx))                             \
    STEP(ctx, kBoundInUnit, accumulator = Clamp(v, -1.0f, 1.0f); OMB_SV_NEXT(ctx))                                \
    PLAIN(ctx, kAddAndStore, {                                                                                    \
        element = Clamp(element + accumulator, -1.0f, 1.0f);                                                      \
    } OMB_SV_NEXT(ctx))                                                                                           \
    PLAIN(ctx, kTendToAndStore, {                                                                                 \
        element = Clamp(accumulator * (1.0f - rate) + element * rate, -1.0f, 1.0f);                               \
    } OMB_SV_NEXT(ctx))                                                                                           \
    STEP(ctx, kNominalThreshold,                                                                                  \
         if (neuron1 < v) neuron1 = 0.0f; OMB_SV_NEXT(ctx))                                                       \
    STEP(ctx, kLeakageRate, rate = v; OMB_SV_NEXT(ctx))                                                           \
    STEP(ctx, kRestState,                                                                                         \
         neuron1 = neuron1 * (1.0f - rate) + v * rate; OMB_SV_NEXT(ctx))                                          \
    STEP(ctx, kInputGainHiLo, neuron1 = neuron1 * v; OMB_SV_NEXT(ctx))                                            \
    STEP(ctx, kPersistence,                                                                                       \
         neuron0 = neuron1 * (1.0f - v) + neuron0 * v;                                                            \
         OMB_SV_NEXT(ctx))                                                                                        \
    STEP(ctx, kSignalNoise,                                                                                       \
         if constexpr (kDraws) neuron0 = neuron0 + v * RandomFloat();                                             \
         OMB_SV_NEXT(ctx))                                                                                        \
    PLAIN(ctx, kWinnerTakesAll,                                                                                   \
          if (neuron0 >= SpareArray(frame)[0]) {                                                                  \
              SpareArray(frame)[2] = 0.0f;                                                                        \
              NeuronArray(frame)[2] = neuron0;                                                                    \
              result = true;                                                                                      \
          } OMB_SV_NEXT(ctx))                                                                                     \
    STEP(ctx, kShortTermRelax, if (tract) tract->weightExchangeRate = std::fabs(v); OMB_SV_NEXT(ctx))             \
    STEP(ctx, kLongTermRelax,                                                                                     \
         if (tract) {                                                                                             \
             const float w0 = DendriteArray(frame)[0];                                                            \
             const float w1 = DendriteArray(frame)[1];                                                            \
             DendriteArray(frame)[0] = w0 + (w1 - w0) * tract->weightExchangeRate;                                \
             DendriteArray(frame)[1] = w1 + (w0 - w1) * v;                                                        \
         } OMB_SV_NEXT(ctx))                                                                                      \
    PLAIN(ctx, kStoreAbs, {                                                                                       \
        const float magnitude = std::fabs(accumulator);                                                           \
        element = magnitude > 1.0f ? 1.0f : magnitude;                                                            \
    } OMB_SV_NEXT(ctx))                                                                                           \
    STEP(ctx, kStopIfZero, if (v == 0.0f) OMB_SV_STOP(ctx); OMB_SV_NEXT(ctx))                                     \
    STEP(ctx, kStopIfNonZero, if (v != 0.0f) OMB_SV_STOP(ctx); OMB_SV_NEXT(ctx))                                  \
    STEP(ctx, kIfZeroGoto, if (accumulator == 0.0f) i = JumpFrom(v, i, length); OMB_SV_NEXT(ctx))                 \
    STEP(ctx, kIfNonZeroGoto, if (accumulator != 0.0f) i = JumpFrom(v, i, length); OMB_SV_NEXT(ctx))              \
    STEP(ctx, kDivideAddToNeuron1,                                                                                \
         if (v != 0.0f) {                                                                                         \
             accumulator = accumulator / v;                                                                       \
             neuron1 = Clamp(neuron1 + accumulator, -1.0f, 1.0f);                                                 \
         } OMB_SV_NEXT(ctx))                                                                                      \
    STEP(ctx, kMultiplyAddToNeuron1, accumulator = accumulator * v;                                               \
         neuron1 = Clamp(neuron1 + accumulator, -1.0f, 1.0f); OMB_SV_NEXT(ctx))                                   \
    STEP(ctx, kGoto, i = JumpFrom(v, i, length); OMB_SV_NEXT(ctx))                                                \
    STEP(ctx, kStopIfLess, if (accumulator < v) OMB_SV_STOP(ctx); OMB_SV_NEXT(ctx))                               \
    STEP(ctx, kStopIfGreater, if (accumulator > v) OMB_SV_STOP(ctx); OMB_SV_NEXT(ctx))                            \
    STEP(ctx, kStopIfLessEqual, if (accumulator <= v) OMB_SV_STOP(ctx); OMB_SV_NEXT(ctx))                         \
    STEP(ctx, kStopIfGreaterEqual, if (accumulator >= v) OMB_SV_STOP(ctx); OMB_SV_NEXT(ctx))                      \
    STEP(ctx, kReward1Threshold,                                                                                  \
         if (tract) tract->reinforcement[0].threshold = Clamp(v, -1.0f, 1.0f); OMB_SV_NEXT(ctx))                  \
    STEP(ctx, kReward1Rate, if (tract) tract->reinforcement[0].rate = Clamp(v, -1.0f, 1.0f); OMB_SV_NEXT(ctx))    \
    STEP(ctx, kReward1Chemical, if (tract) SetChemical(tract->reinforcement[0], v); OMB_SV_NEXT(ctx))             \
    STEP(ctx, kReward2Threshold,                                                                                  \
         if (tract) tract->reinforcement[1].threshold = Clamp(v, -1.0f, 1.0f); OMB_SV_NEXT(ctx))                  \
    STEP(ctx, kReward2Rate, if (tract) tract->reinforcement[1].rate = Clamp(v, -1.0f, 1.0f); OMB_SV_NEXT(ctx))    \
    STEP(ctx, kReward2Chemical, if (tract) SetChemical(tract->reinforcement[1], v); OMB_SV_NEXT(ctx))             \
    STEP(ctx, kPreserveNeuron, {                                                                                  \
        const int index = StateIndex(v);                                                                          \
        NeuronArray(frame)[4] = index == 0 ? neuron0 : (index == 1 ? neuron1 : NeuronArray(frame)[index]);        \
    } OMB_SV_NEXT(ctx))                                                                                           \
    STEP(ctx, kRestoreNeuron, {                                                                                   \
        const int index = StateIndex(v);                                                                          \
        const float kept = NeuronArray(frame)[4];                                                                 \
        if (index == 0)                                                                                           \
            neuron0 = kept;                                                                                       \
        else if (index == 1)                                                                                      \
            neuron1 = kept;                                                                                       \
        else                                                                                                      \
            NeuronArray(frame)[index] = kept;                                                                     \
    } OMB_SV_NEXT(ctx))                                                                                           \
    STEP(ctx, kPreserveSpare, SpareArray(frame)[4] = SpareArray(frame)[StateIndex(v)]; OMB_SV_NEXT(ctx))          \
    STEP(ctx, kRestoreSpare, SpareArray(frame)[StateIndex(v)] = SpareArray(frame)[4]; OMB_SV_NEXT(ctx))           \
    STEP(ctx, kIfNegativeGoto, if (accumulator < 0.0f) i = JumpFrom(v, i, length); OMB_SV_NEXT(ctx))              \
    STEP(ctx, kIfPositiveGoto, if (accumulator > 0.0f) i = JumpFrom(v, i, length); OMB_SV_NEXT(ctx))

namespace svrule {
// The list above must hold every opcode once, in order: the jump tables are
// built from it.
#define OMB_SV_OPCODE_OF(ctx, op, ...) op,
// Both macro parameters are OMB_SV_OPCODE_OF here, which keeps a row's opcode and drops its body,
// so the list shrinks to kStop, kBlank, kStore and so on, with a trailing comma that a braced
// initialiser allows. The bodies vanish before they are compiled, so names such as element, frame
// or kDraws need no meaning at this point, and the 0 passed as ctx goes unused. They get their
// meaning where a dispatcher expands the list: it must offer kDraws as a compile-time constant for
// kSignalNoise, and length for the go-tos.
inline constexpr int kListedOpcodes[] = {OMB_SV_STEPS(OMB_SV_OPCODE_OF, OMB_SV_OPCODE_OF, 0)};
#undef OMB_SV_OPCODE_OF
// Walks the array with a counter and wants each entry to equal its own position. Position matters
// because a jump table holds no opcode numbers: it lays out six addresses a row in list order, so
// kLoad, at row 3, owns entries 18 to 23 of a line's table, with its constant-operand entry at 22.
// Were two rows swapped, a line's opcode would lead to another step's code with no error at run
// time. Rows with equal bodies, such as kSubtractFrom and kFlipAround, still need a row each.
constexpr bool ListsEveryOpcodeInOrder() {
    // Holds the number of rows passed, which is also the opcode the next row must have. Starting
    // from 0 pins kStop to 0, so a line with opcode 0 ends the run. Gaps between opcode values are
    // ruled out too: a value without a row would shift the six-entry groups of the opcodes after
    // it.
    int expected = 0;
    // Compares with the old value of expected and then adds one. The first mismatch ends the walk:
    // with kBlank and kStore exchanged, the second row gives 2 where 1 is expected. A row left out
    // shows as a jump, for example kLoad (3) where 2 is expected once kStore is gone, and a row
    // listed twice in succession shows as a value one too low.
    for (int opcode : kListedOpcodes)
        if (opcode != expected++) return false;
    // The loop alone cannot notice rows missing from the end, because a shorter list that counts
    // up without a gap passes it. With the 69 rows above, the counter ends at 69 and
    // kIfPositiveGoto is 68; without the last row it would end at 68 and this comparison would
    // fail. The name used here marks the last opcode: one added after it needs its row at the end
    // of the list and its own name in this line, or the result turns false.
    return expected == kIfPositiveGoto + 1;
}
// A misplaced row stops the build of whatever includes this header. The check sees order only; the
// bodies keep rules of their own. kLongTermRelax copies both weights before writing either: from
// 0.8 and 0.2, with an exchange rate of 0.5 and v 0.1, they become 0.5 and 0.26. kPreserveNeuron
// and kRestoreNeuron reach states 0 and 1 through neuron0 and neuron1, since the threaded run
// holds these in registers and writes them back to the array at its end. The ordering tests are
// negated as a whole, so a NaN skips the next line.
static_assert(ListsEveryOpcodeInOrder());
}  // namespace svrule
// clang-format on
