/*
 * Replays an inherited lesson in the brain and archives it. Process clears the lobe states, feeds
 * in the inputs and the action, and updates the brain once. Only if the decision lobe then picks
 * the instinct's action does a second update follow, carrying the reward. Each step relies on the
 * brain state left by the one before.
 */
#include "creature/brain/Instinct.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "creature/brain/Brain.h"

static PersistantObject* MakeInstinct() { return new Instinct; }
static int instinctRegistration = ClassRegistry::Register("Instinct", MakeInstinct);

namespace {
// What a replay feeds the lobes.
constexpr float kInputLevel = 1.0f;
constexpr float kNounVisionLevel = 0.1f;
constexpr float kNounSmellLevel = 1.0f;
constexpr float kActionLevel = 1.0f;
constexpr float kRewardScale = 0.5f;
}  // namespace

const char* Instinct::GetClassName() const { return "Instinct"; }

bool Instinct::Process() {
    Brain& brain = *m_brain;
    brain.ClearLobeStates();
    for (const Input& input : m_inputs) {
        // A noun also reaches sight and smell: for neuron 5, "visn" gets 0.1 and "smel" 1.0, and
        // the next test still adds 1.0 to "noun" itself.
        if (input.lobe == "noun") {
            brain.AddNeuronInput("visn", input.neuron, kNounVisionLevel);
            brain.AddNeuronInput("smel", input.neuron, kNounSmellLevel);
        }
        if (input.lobe != kNoLobe)
            brain.AddNeuronInput(input.lobe, input.neuron, kInputLevel);
    }
    // An action of -1 means that there is none to feed in.
    if (m_action != -1)
        brain.AddNeuronInput("verb", m_action, kActionLevel);
    brain.UpdateComponents();
    if (brain.GetLobeWinner("decn") == m_action) {
        // The reward goes in at the neuron numbered by the drive, at half strength: 0.8 arrives as
        // 0.4.
        brain.AddNeuronInput("resp", m_drive, m_reward * kRewardScale);
        brain.UpdateComponents();
    }
    return true;
}

bool Instinct::Write(OmbrelianArchive& archive) const {
    archive.WriteObject(m_brain);
    // Neuron before lobe name, for each input in turn, as Read expects them.
    for (const Input& input : m_inputs) {
        archive.WriteInt32(static_cast<int32_t>(input.neuron));
        archive.WriteString(input.lobe);
    }
    archive.WriteInt32(static_cast<int32_t>(m_action));
    archive.WriteInt32(static_cast<int32_t>(m_drive));
    archive.WriteInt32(m_reward);
    archive.WriteInt32(static_cast<int32_t>(m_reserved));
    return true;
}

bool Instinct::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    ReadObjectPointer(archive, m_brain);
    for (Input& input : m_inputs) {
        int32_t neuron = 0;
        archive.ReadInt32(neuron);
        input.neuron = neuron;
        archive.ReadString(input.lobe);
    }
    int32_t action = 0, drive = 0, reserved = 0;
    archive.ReadInt32(action);
    archive.ReadInt32(drive);
    archive.ReadInt32(m_reward);
    archive.ReadInt32(reserved);
    m_action = action;
    m_drive = drive;
    m_reserved = reserved;
    return true;
}
