#pragma once
// A tract's pass run eight dendrites at a time, one in each lane of a
// vector, with the same results as the interpreter running them one by one.
// That holds for rules whose runs on two dendrites with different
// destination neurons cannot meet, and whose lines each lane can follow on
// its own: no random numbers (their order is the dendrites' order), no
// go-tos, no chemical indexed by the neurons' ids, none of the tract's
// learning opcodes (they change what the next dendrite sees), no stores into
// the source neuron or the spare neuron, and a source lobe other than the
// destination lobe (so that no dendrite's destination is another's source).
//
// The dendrites are put into groups of eight with distinct destination
// neurons, each neuron's dendrites in later groups than its earlier ones, so
// that every destination sees its dendrites in their own order. The groups
// are made on the first pass and again after dendrites are rewired.
// Reinforcement runs in the lanes too; offering the dendrites to the weak
// list is left to the tract, in dendrite order, after the pass.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "creature/brain/Dendrite.h"
#include "creature/brain/Neuron.h"
#include "creature/brain/TractLanesPass.h"

class Lobe;
class SVRule;
struct TractPlasticity;

class TractLanes {
public:
    // How tract passes run: in the fastest lanes the processor has (the
    // default), in lanes without AVX2, or never in lanes (the interpreter
    // alone). For tests that compare them.
    enum class Mode { kBest, kPlain, kNone };
    static void SetMode(Mode mode);

    // What a pass runs besides the dendrites.
    struct Rules {
        const SVRule* init = nullptr;  // run before the update rule when set
        const SVRule* update = nullptr;
        const float* spare = nullptr;  // the source lobe's spare neuron's states
        const TractPlasticity* plasticity = nullptr;
        const float* chemicals = nullptr;
    };

    // The dendrites were rewired or replaced: the groups are made again.
    void Invalidate() { m_built = false; }

    // Runs the pass over the dendrites (whose destinations are neurons of
    // the lobe) in lanes; false, with nothing done, when the rules cannot
    // run in lanes or too few lanes would hold a dendrite.
    bool Run(std::vector<Dendrite>& dendrites, Lobe& source, Lobe& destination, const Rules& rules);

    // The bytes of groups a dendrite takes at most: groups are dropped when
    // fewer than half their lanes would hold one.
    static constexpr std::size_t kMostBytesPerDendrite = 2 * sizeof(tract_lanes::Group) / tract_lanes::kWidth;

private:
    void Build(const std::vector<Dendrite>& dendrites, const Lobe& source, const Lobe& destination);

    std::vector<tract_lanes::Group> m_groups;
    bool m_built = false;
    bool m_filled = false;
};
