/*
 * Drives a creature's behaviour from three sources in a fixed order: attention first, then an
 * involuntary action, then the brain's decision. Update passes a flag from the attention step to
 * the decision step, so a new IT can restart a script that depends on it. All scripts run on the
 * creature's one machine, so an involuntary script that is still running blocks both later steps.
 * IT comes from the agents SensoryFaculty has picked for each category, and creature.noAttention
 * records whether the current behaviour depends on IT.
 */
#include "creature/MotorFaculty.h"

#include "agents/AgentManager.h"
#include "agents/EventScriptNumbers.h"
#include "common/AppHost.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "creature/Creature.h"
#include "creature/LifeFaculty.h"
#include "creature/SensoryFaculty.h"
#include "creature/brain/ActionScriptMappings.h"
#include "creature/brain/Brain.h"
#include "skiv/SKIVVar.h"

namespace {

PersistantObject* MakeMotorFaculty() { return new MotorFaculty; }
const int motorFacultyRegistration = ClassRegistry::Register("MotorFaculty", MakeMotorFaculty);

constexpr const char* kAttentionLobe = "attn";
constexpr const char* kDecisionLobe = "decn";
constexpr const char* kVisionLobe = "visn";

// The colour an IT agent is marked with while attention highlights are on.
constexpr int kHighlightRed = 255;
constexpr int kHighlightGreen = 40;
constexpr int kHighlightBlue = 40;

// An action script that some decision neuron leads to; anything else (a
// forced number outside the tables, or no script at all) starts nothing.
bool IsMappedActionScript(int script) { return script >= 0 && GetDecisionForActionScript(script) != -1; }

// Ends a read by throwing, whereas an archive that is too old makes Read return false.
[[noreturn]] void RefuseMotor(const char* why) {
    throw OmbrelianArchive::Exception(std::string("MotorFaculty::Read: ") + why);
}

}  // namespace

const char* MotorFaculty::GetClassName() const { return "MotorFaculty"; }

int MotorFaculty::ChannelForCategory(int category) {
    // Unused channels carry category -1, so "no category" must not look
    // one up.
    return category < 0 ? -1 : theAgentManager().FindCAForCategory(category);
}

// Receptors and emitters reach the same level under different ids, so what one writes the other
// reads. Emitter id 16, for example, is 16 - 14 = action 2, which receptor id 2 also names. The
// address points into a fixed array of this object and holds for as long as the faculty lives.
float* MotorFaculty::GetLocusAddress(int type, int organ, int tissue, int id) {
    if (organ != kCreatureOrgan || tissue != kLocusTissue)
        return nullptr;
    int first = 0;
    if (type == kReceptorLocus)
        first = kFirstReceptorLocus;
    else if (type == kEmitterLocus)
        first = kFirstEmitterLocus;
    else
        return nullptr;
    const int action = id - first;
    if (action < 0 || action >= kInvoluntaryActionCount)
        return nullptr;
    return &m_actions[static_cast<std::size_t>(action)].level;
}

// --- The update --------------------------------------------------------------

void MotorFaculty::Update() {
    AgentHandle self = m_creature;
    if (!self.IsCreature())
        return;
    Creature& creature = self.GetCreature();
    // In these two states nothing moves at all: IT stays as it was and the latches do not count
    // down.
    const int state = creature.GetLifeFaculty().GetState();
    if (state == LifeFaculty::kZombie || state == LifeFaculty::kUnconscious)
        return;

    bool itChanged = false;
    UpdateAttention(creature, itChanged);

    // This check comes after the attention step because that step may stop the script. The action
    // then ends in this same update and the later steps can go on.
    if (!creature.machine.IsRunning())
        m_involuntaryAction = kNone;
    if (m_involuntaryAction != kNone)
        return;
    if (TryInvoluntaryAction(creature))
        return;
    // A creature that is not awake still has its attention and latches brought up to date above,
    // but it takes no decision.
    if (creature.GetLifeFaculty().GetState() != LifeFaculty::kAwake)
        return;
    UpdateDecision(creature, itChanged);
}

void MotorFaculty::UpdateAttention(Creature& creature, bool& itChanged) {
    const AgentHandle oldIt = creature.attention;
    // A forced category of 0 counts as forced; a negative one leaves the choice to the lobe.
    const int category = m_forcedAttention >= 0 ? m_forcedAttention : creature.GetBrain().GetLobeWinner(kAttentionLobe);
    AgentHandle candidate = creature.GetSensoryFaculty().GetCategoryAgent(category);
    if (candidate != oldIt) {
        // Only a script that depends on IT is cut short, and only when the category itself
        // changes. Another agent of the same category is left to UpdateDecision, which restarts
        // the script through itChanged.
        if (!creature.noAttention && category != m_attention)
            creature.machine.StopScriptExecuting();
        // Not seen: an agent of the category is known but out of sight.
        if (creature.GetBrain().GetNeuronState(kVisionLobe, category, 0) == 0.0f)
            candidate = AgentHandle();
        creature.attention = candidate;
        // Compared after the sight test, so a candidate that was dropped while there was no IT
        // before does not count as a change.
        itChanged = creature.attention != oldIt;
        if (candidate.IsValid())
            creature.attentionPosition = candidate.GetAgent().GetFootPoint();
        else
            creature.noAttention = true;
    }
    // Stored only now, because the test above needs the category of the previous update.
    m_attention = category;

    AgentHandle it = creature.attention;
    if (theAppHost().GetAttentionHighlight() && it.IsValid()) {
        Agent& agent = it.GetAgent();
        agent.highlightShown = true;
        agent.highlightRed = kHighlightRed;
        agent.highlightGreen = kHighlightGreen;
        agent.highlightBlue = kHighlightBlue;
    }
}

// Gives each unlatched action one draw against its level and starts the strongest that passes.
// With levels 0.5, 0.9 and 0.3 and draws 0.2, 0.6 and 0.4, the first two pass and the 0.9 one is
// chosen.
bool MotorFaculty::TryInvoluntaryAction(Creature& creature) {
    float best = 0.0f;
    int chosen = kNone;
    for (int action = 0; action < kInvoluntaryActionCount; ++action) {
        InvoluntaryAction& record = m_actions[static_cast<std::size_t>(action)];
        // A latched action sits out the update in which its latch reaches 0: a latch of 1 drops to
        // 0 now and the action draws again next time.
        if (record.latch > 0) {
            --record.latch;
            continue;
        }
        const float draw = RandomFloat();
        // The highest level among those passing their draw; the first of
        // equals.
        if (draw < record.level && best < record.level) {
            chosen = action;
            best = record.level;
        }
    }
    // The state is tested after the loop, so latches also run down while the creature is not
    // awake.
    if (!(best > 0.0f) || creature.GetLifeFaculty().GetState() != LifeFaculty::kAwake)
        return false;

    m_involuntaryAction = chosen;
    const Classifier& own = creature.classifier;
    const Classifier event(own.Family(), own.Genus(), own.Species(),
                           static_cast<std::uint32_t>(eventFirstInvoluntaryAction + chosen));
    if (creature.ExecuteScriptForClassifier(event, creature.selfHandle, theZeroSKIVVar, theZeroSKIVVar) ==
        scriptStarted) {
        // Forgetting the decision makes UpdateDecision start one afresh once the involuntary
        // script ends, even if the brain still prefers the same one.
        m_decision = kNone;
        creature.noAttention = true;
        return true;
    }
    m_involuntaryAction = kNone;
    return false;
}

void MotorFaculty::UpdateDecision(Creature& creature, bool itChanged) {
    // A forced decision is already a script number, while the lobe winner is a neuron number that
    // has to be translated.
    int script = m_forcedDecision >= 0 ? m_forcedDecision
                                       : GetActionScriptForDecision(creature.GetBrain().GetLobeWinner(kDecisionLobe));
    if (!IsMappedActionScript(script))
        script = kNone;
    // A script starts again when the choice differs, when IT changed under a script that depends
    // on it, or when the machine has finished. An unchanged decision therefore repeats for as long
    // as it wins.
    const bool restart = script != m_decision || (itChanged && !creature.noAttention) || !creature.machine.IsRunning();
    if (!restart)
        return;

    m_decision = script;
    m_involuntaryAction = kNone;
    const bool needsIt = script != kNone && ActionScriptNeedsIt(script);
    creature.noAttention = !needsIt;
    AgentHandle it = creature.attention;
    // A missing IT does not rule out a script that needs one, provided a CA channel leads to the
    // category. Without either, the creature stops.
    if (script == kNone || (!it.IsValid() && needsIt && ChannelForCategory(m_attention) == -1)) {
        Stop(creature);
        return;
    }
    if (!StartDecisionScript(creature, script))
        Stop(creature);
}

bool MotorFaculty::StartDecisionScript(Creature& creature, int script) {
    AgentHandle it = creature.attention;
    const Classifier& own = creature.classifier;
    const auto start = [&](int event) {
        const Classifier classifier(own.Family(), own.Genus(), own.Species(), static_cast<std::uint32_t>(event));
        return creature.ExecuteScriptForClassifier(classifier, creature.selfHandle, theZeroSKIVVar, theZeroSKIVVar) ==
               scriptStarted;
    };
    // With a creature as IT, script 3 first tries event 32 + 3 = 35 and falls back to 16 + 3 = 19
    // when that does not start.
    if (it.IsCreature() && start(eventFirstCreatureDecision + script))
        return true;
    return start(eventFirstAgentDecision + script);
}

void MotorFaculty::Stop(Creature& creature) {
    creature.StopGait();
    creature.machine.StopScriptExecuting();
}

// --- Archive -----------------------------------------------------------------

bool MotorFaculty::Write(OmbrelianArchive& archive) const {
    Faculty::Write(archive);
    // Read depends on this order: five integers, then a latch byte and a level for each action.
    // The levels go out as reference targets because loci point at them.
    for (int value : {m_attention, m_decision, m_involuntaryAction, m_forcedAttention, m_forcedDecision})
        archive.WriteInt32(static_cast<std::int32_t>(value));
    for (const InvoluntaryAction& action : m_actions) {
        archive.WriteByte(static_cast<unsigned char>(action.latch));
        archive.WriteFloatRefTarget(action.level);
    }
    return true;
}

bool MotorFaculty::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Faculty::Read(archive))
        return false;
    // Read into locals first, so a refused involuntary action leaves the members of this class as
    // they were.
    std::int32_t values[5] = {};
    for (std::int32_t& value : values)
        archive.ReadInt32(value);
    if (values[2] < kNone || values[2] >= kInvoluntaryActionCount)
        RefuseMotor("an involuntary action out of range");
    m_attention = values[0];
    m_decision = values[1];
    m_involuntaryAction = values[2];
    m_forcedAttention = values[3];
    m_forcedDecision = values[4];
    for (InvoluntaryAction& action : m_actions) {
        unsigned char latch = 0;
        archive.ReadByte(latch);
        action.latch = latch;
        archive.ReadFloatRefTarget(action.level);
    }
    return true;
}
