// The tract pass over groups of eight dendrites, one lane each, written once
// with the compiler's vector types and compiled twice: for processors with
// AVX2 and for any. Each lane does what the scalar interpreter does for its
// dendrite, bit for bit: the same IEEE operations in the same order (this
// file is built without contracting them), comparisons that treat NaN as
// the interpreter's do, and selects in place of its branches, so that a
// lane that skips a line or has stopped keeps its values.
#include <cstring>

#include "creature/brain/SVRule.h"
#include "creature/brain/TractLanesPass.h"

// Vectors of 32 bytes in the plain copy are pairs of SSE registers; they
// never cross a call, so the warning about their calling convention does not
// apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tract_lanes {
namespace {

using Lanes = float __attribute__((vector_size(32)));
using Bits = std::int32_t __attribute__((vector_size(32)));
using Quad = float __attribute__((vector_size(16)));

constexpr std::int32_t kMagnitudeBits = 0x7FFFFFFF;

// x in every lane (adding it to zeros would turn -0 into +0).
[[gnu::always_inline]] inline Lanes Splat(float x) { return Lanes{x, x, x, x, x, x, x, x}; }
[[gnu::always_inline]] inline Bits AsBits(Lanes x) { return __builtin_bit_cast(Bits, x); }
[[gnu::always_inline]] inline Lanes AsLanes(Bits x) { return __builtin_bit_cast(Lanes, x); }

// b where mask is clear, a where it is set.
[[gnu::always_inline]] inline Lanes Select(Bits mask, Lanes a, Lanes b) {
    return AsLanes((mask & AsBits(a)) | (~mask & AsBits(b)));
}

// svrule::Clamp: lo below lo, hi above hi, NaN stays NaN.
[[gnu::always_inline]] inline Lanes Clamp(Lanes y, float lo, float hi) {
    const Lanes low = Splat(lo), high = Splat(hi);
    const Lanes atLeastLow = Select(y < low, low, y);
    return Select(atLeastLow > high, high, atLeastLow);
}

[[gnu::always_inline]] inline Lanes Abs(Lanes x) { return AsLanes(AsBits(x) & kMagnitudeBits); }

[[gnu::always_inline]] inline Quad LoadQuad(const float* from) {
    Quad quad;
    std::memcpy(&quad, from, sizeof quad);
    return quad;
}

[[gnu::always_inline]] inline void StoreQuad(float* to, Quad quad) { std::memcpy(to, &quad, sizeof quad); }

// Elements first .. first + 3 of eight rows, one vector each, lane i from
// row i.
[[gnu::always_inline]] inline void Gather4(float* const rows[kWidth], int first, Lanes* out) {
    const Lanes r04 =
        __builtin_shufflevector(LoadQuad(rows[0] + first), LoadQuad(rows[4] + first), 0, 1, 2, 3, 4, 5, 6, 7);
    const Lanes r15 =
        __builtin_shufflevector(LoadQuad(rows[1] + first), LoadQuad(rows[5] + first), 0, 1, 2, 3, 4, 5, 6, 7);
    const Lanes r26 =
        __builtin_shufflevector(LoadQuad(rows[2] + first), LoadQuad(rows[6] + first), 0, 1, 2, 3, 4, 5, 6, 7);
    const Lanes r37 =
        __builtin_shufflevector(LoadQuad(rows[3] + first), LoadQuad(rows[7] + first), 0, 1, 2, 3, 4, 5, 6, 7);
    const Lanes t0 = __builtin_shufflevector(r04, r15, 0, 8, 1, 9, 4, 12, 5, 13);
    const Lanes t1 = __builtin_shufflevector(r04, r15, 2, 10, 3, 11, 6, 14, 7, 15);
    const Lanes t2 = __builtin_shufflevector(r26, r37, 0, 8, 1, 9, 4, 12, 5, 13);
    const Lanes t3 = __builtin_shufflevector(r26, r37, 2, 10, 3, 11, 6, 14, 7, 15);
    out[0] = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    out[1] = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    out[2] = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    out[3] = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
}

// The reverse of Gather4.
[[gnu::always_inline]] inline void Scatter4(float* const rows[kWidth], int first, const Lanes* in) {
    const Lanes t0 = __builtin_shufflevector(in[0], in[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const Lanes t1 = __builtin_shufflevector(in[0], in[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const Lanes t2 = __builtin_shufflevector(in[2], in[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const Lanes t3 = __builtin_shufflevector(in[2], in[3], 2, 10, 3, 11, 6, 14, 7, 15);
    const Lanes r04 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    const Lanes r15 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    const Lanes r26 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    const Lanes r37 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
    StoreQuad(rows[0] + first, __builtin_shufflevector(r04, r04, 0, 1, 2, 3));
    StoreQuad(rows[4] + first, __builtin_shufflevector(r04, r04, 4, 5, 6, 7));
    StoreQuad(rows[1] + first, __builtin_shufflevector(r15, r15, 0, 1, 2, 3));
    StoreQuad(rows[5] + first, __builtin_shufflevector(r15, r15, 4, 5, 6, 7));
    StoreQuad(rows[2] + first, __builtin_shufflevector(r26, r26, 0, 1, 2, 3));
    StoreQuad(rows[6] + first, __builtin_shufflevector(r26, r26, 4, 5, 6, 7));
    StoreQuad(rows[3] + first, __builtin_shufflevector(r37, r37, 0, 1, 2, 3));
    StoreQuad(rows[7] + first, __builtin_shufflevector(r37, r37, 4, 5, 6, 7));
}

// A window of an array, as Run keeps it: its first element and size.
struct Span {
    int first;
    int count;
    bool written;
};

[[gnu::always_inline]] inline void GatherWindow(const Span& span, float* const rows[kWidth], Lanes* slots) {
    if (span.count == 0)
        return;
    Gather4(rows, span.first, slots + span.first);
    if (span.count > 4)
        Gather4(rows, span.first + 4, slots + span.first + 4);
}

[[gnu::always_inline]] inline void ScatterWindow(const Span& span, float* const rows[kWidth], const Lanes* slots) {
    if (!span.written)
        return;
    Scatter4(rows, span.first, slots + span.first);
    if (span.count > 4)
        Scatter4(rows, span.first + 4, slots + span.first + 4);
}

// One rule over a group's slots. exec holds the lanes that run the current
// line: those that have not stopped and did not skip it. Without branches
// every lane runs every line and the selects fall away.
template <bool kBranches>
[[gnu::always_inline]] inline void RunProgram(const Program& program, Lanes* slots) {
    using namespace svrule;
    Lanes accumulator = slots[kInputSlots];
    Lanes rate = Lanes{};
    Bits live = ~Bits{};
    Bits skip = Bits{};
    Lanes* const neuron = slots + kNeuronSlots;
    for (int i = 0; i < program.length; ++i) {
        const Line& line = program.lines[i];
        slots[kAccumulatorSlot] = accumulator;
        const Lanes v = slots[line.operand];
        Lanes& element = slots[line.target];
        Bits exec = ~Bits{};
        if constexpr (kBranches) {
            exec = live & ~skip;
            skip = Bits{};
        }
        // Where cond holds among the running lanes, to = value.
        const auto setWhen = [&exec](Bits cond, Lanes& to, Lanes value) {
            to = Select(kBranches ? (exec & cond) : cond, value, to);
        };
        const auto set = [&exec](Lanes& to, Lanes value) { to = kBranches ? Select(exec, value, to) : value; };
        const auto skipUnless = [&](Bits cond) { skip = exec & ~cond; };
        const auto stopWhen = [&](Bits cond) { live &= ~(exec & cond); };
        switch (line.opcode) {
        case kStop: live &= ~exec; break;
        case kBlank: set(element, Lanes{}); break;
        case kStore: set(element, Clamp(accumulator, -1.0f, 1.0f)); break;
        case kLoad: set(accumulator, v); break;
        case kIfEqual: skipUnless(accumulator == v); break;
        case kIfNotEqual: skipUnless(accumulator != v); break;
        case kIfGreater: skipUnless(accumulator > v); break;
        case kIfLess: skipUnless(accumulator < v); break;
        case kIfGreaterEqual: skipUnless(accumulator >= v); break;
        case kIfLessEqual: skipUnless(accumulator <= v); break;
        case kIfZero: skipUnless(v == Lanes{}); break;
        case kIfNonZero: skipUnless(v != Lanes{}); break;
        case kIfPositive: skipUnless(v > Lanes{}); break;
        case kIfNegative: skipUnless(v < Lanes{}); break;
        case kIfNonNegative: skipUnless(v >= Lanes{}); break;
        case kIfNonPositive: skipUnless(v <= Lanes{}); break;
        case kAdd: set(accumulator, accumulator + v); break;
        case kSubtract: set(accumulator, accumulator - v); break;
        case kSubtractFrom:
        case kFlipAround: set(accumulator, v - accumulator); break;
        case kMultiply: set(accumulator, accumulator * v); break;
        case kDivideBy: setWhen(v != Lanes{}, accumulator, accumulator / v); break;
        case kDivideInto: setWhen(accumulator != Lanes{}, accumulator, v / accumulator); break;
        case kMinIntoAcc: setWhen(v < accumulator, accumulator, v); break;
        case kMaxIntoAcc: setWhen(v > accumulator, accumulator, v); break;
        case kSetTendRate: set(rate, Abs(v)); break;
        case kTendTo: set(accumulator, accumulator * (Splat(1.0f) - rate) + v * rate); break;
        case kLoadNegation: set(accumulator, -v); break;
        case kLoadAbs: set(accumulator, Abs(v)); break;
        case kDistance: set(accumulator, Abs(accumulator - v)); break;
        case kNoOp:
        case kRegister: break;  // a tract's pass does not use the result
        case kBoundInPositive: set(accumulator, Clamp(v, 0.0f, 1.0f)); break;
        case kBoundInUnit: set(accumulator, Clamp(v, -1.0f, 1.0f)); break;
        case kAddAndStore: set(element, Clamp(element + accumulator, -1.0f, 1.0f)); break;
        case kTendToAndStore:
            set(element, Clamp(accumulator * (Splat(1.0f) - rate) + element * rate, -1.0f, 1.0f));
            break;
        case kNominalThreshold: setWhen(neuron[1] < v, neuron[1], Lanes{}); break;
        case kLeakageRate: set(rate, v); break;
        case kRestState: set(neuron[1], neuron[1] * (Splat(1.0f) - rate) + v * rate); break;
        case kInputGainHiLo: set(neuron[1], neuron[1] * v); break;
        case kPersistence: set(neuron[0], neuron[1] * (Splat(1.0f) - v) + neuron[0] * v); break;
        case kStoreAbs: {
            const Lanes magnitude = Abs(accumulator);
            set(element, Select(magnitude > Splat(1.0f), Splat(1.0f), magnitude));
            break;
        }
        case kStopIfZero: stopWhen(v == Lanes{}); break;
        case kStopIfNonZero: stopWhen(v != Lanes{}); break;
        case kDivideAddToNeuron1: {
            const Bits divides = v != Lanes{};
            setWhen(divides, accumulator, accumulator / v);
            setWhen(divides, neuron[1], Clamp(neuron[1] + accumulator, -1.0f, 1.0f));
            break;
        }
        case kMultiplyAddToNeuron1:
            set(accumulator, accumulator * v);
            set(neuron[1], Clamp(neuron[1] + accumulator, -1.0f, 1.0f));
            break;
        case kStopIfLess: stopWhen(accumulator < v); break;
        case kStopIfGreater: stopWhen(accumulator > v); break;
        case kStopIfLessEqual: stopWhen(accumulator <= v); break;
        case kStopIfGreaterEqual: stopWhen(accumulator >= v); break;
        // The state each lane addresses is its own: lane by lane.
        case kPreserveNeuron:
            for (int lane = 0; lane < kWidth; ++lane)
                if (exec[lane])
                    neuron[4][lane] = neuron[StateIndex(v[lane])][lane];
            break;
        case kRestoreNeuron:
            for (int lane = 0; lane < kWidth; ++lane)
                if (exec[lane])
                    neuron[StateIndex(v[lane])][lane] = neuron[4][lane];
            break;
        default: __builtin_unreachable();
        }
    }
}

// Weight 0 of every lane whose destination's state 2 is not 0 takes each
// reinforcement step in turn, clamped.
[[gnu::always_inline]] inline void Reinforce(const Pass& pass, Lanes* slots) {
    const Bits reinforced = slots[kNeuronSlots + 2] != Lanes{};
    Lanes& weight = slots[kDendriteSlots];
    for (int step = 0; step < pass.reinforcementSteps; ++step)
        weight = Select(reinforced, Clamp(weight + pass.reinforcement[step], -1.0f, 1.0f), weight);
}

[[gnu::always_inline]] inline void Run(const Pass& pass) {
    alignas(32) Lanes slots[kSlotCount];
    for (int slot = 0; slot < kSlotCount; ++slot)
        slots[slot] = Splat(pass.broadcasts[slot]);
    Span spans[kArrayCount];
    for (int array = 0; array < kArrayCount; ++array)
        spans[array] = {pass.windows[array].first, pass.windows[array].count, pass.windows[array].written};
    const bool reinforces = pass.reinforcementSteps > 0;
    for (std::size_t index = 0; index < pass.groupCount; ++index) {
        const Group& group = pass.groups[index];
        float* rows[kArrayCount][kWidth];
        // Only the rows of arrays the pass moves.
#pragma GCC unroll 8
        for (int lane = 0; lane < kWidth; ++lane)
            rows[kInputArray][lane] = pass.sources[group.indices[kInputArray][lane]].states.data();
        if (spans[kDendriteArray].count != 0) {
#pragma GCC unroll 8
            for (int lane = 0; lane < kWidth; ++lane)
                rows[kDendriteArray][lane] = pass.dendrites[group.indices[kDendriteArray][lane]].weights.data();
        }
        if (spans[kNeuronArray].count != 0) {
#pragma GCC unroll 8
            for (int lane = 0; lane < kWidth; ++lane)
                rows[kNeuronArray][lane] = pass.destinations[group.indices[kNeuronArray][lane]].states.data();
        }
        GatherWindow(spans[kInputArray], rows[kInputArray], slots + kInputSlots);
        GatherWindow(spans[kDendriteArray], rows[kDendriteArray], slots + kDendriteSlots);
        GatherWindow(spans[kNeuronArray], rows[kNeuronArray], slots + kNeuronSlots);
        for (int p = 0; p < pass.programCount; ++p) {
            if (pass.programs[p].branches)
                RunProgram<true>(pass.programs[p], slots);
            else
                RunProgram<false>(pass.programs[p], slots);
        }
        if (reinforces)
            Reinforce(pass, slots);
        ScatterWindow(spans[kDendriteArray], rows[kDendriteArray], slots + kDendriteSlots);
        ScatterWindow(spans[kNeuronArray], rows[kNeuronArray], slots + kNeuronSlots);
    }
}

}  // namespace

[[gnu::target("avx2")]] void RunAvx2(const Pass& pass) { Run(pass); }

void RunPlain(const Pass& pass) { Run(pass); }

}  // namespace tract_lanes
