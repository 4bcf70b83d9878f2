// An instinct from its gene: three (lobe, neuron) inputs, the action script,
// the drive and the reward byte.
#include "creature/Genome.h"
#include "creature/brain/ActionScriptMappings.h"
#include "creature/brain/Brain.h"
#include "creature/brain/Instinct.h"

namespace {
// The reward byte 0-248 maps onto -1 .. 1.
constexpr int kMaxRewardByte = 248;
constexpr float kGenomeRewardScale = 124.0f;
}  // namespace

Instinct::Instinct(Genome& genome, Brain& brain) : m_brain(&brain) {
    for (Input& input : m_inputs) {
        const int lobe = genome.ReadByte(0, 255);
        input.neuron = genome.ReadByte(0, 255);
        const std::string name = lobe == 0 ? std::string() : brain.GetLobeNameByTissue(lobe - 1);
        // Attention and decision are learnt through what feeds them.
        if (name.empty())
            input.lobe = kNoLobe;
        else if (name == "decn")
            input.lobe = "verb";
        else if (name == "attn")
            input.lobe = "noun";
        else
            input.lobe = name;
    }
    m_action = GetDecisionForActionScript(genome.ReadByte(0, 255));
    m_drive = genome.ReadByte(0, 255);
    m_reward = static_cast<float>(genome.ReadByte(0, kMaxRewardByte)) / kGenomeRewardScale - 1.0f;
    m_reserved = 0;
}
