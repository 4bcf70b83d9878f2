// A creature's memory of the rudedevav (and the pointer) it has met: entry i
// belongs to neuron i of the lobe "forf", whose states carry kinship, what
// FORF taught and the marks of this update.
#include <vector>

#include "agents/AgentManager.h"
#include "agents/PointerAgent.h"
#include "common/AppHost.h"
#include "common/Catalogue.h"
#include "creature/Creature.h"
#include "creature/LifeFaculty.h"
#include "creature/LinguisticFaculty.h"
#include "creature/LobeByToken.h"
#include "creature/SensoryFaculty.h"
#include "creature/brain/ActionScriptMappings.h"
#include "creature/brain/Brain.h"
#include "creature/brain/Lobe.h"
#include "world/World.h"

namespace {

// Each entry under either tag is a text holding an action script number, which AddToFriendOrFoe
// turns into a decision.
const std::string kBadActionsTag = "Bad Action Script";
const std::string kGoodActionsTag = "Good Action Script";

// States of a "forf" neuron.
enum FriendOrFoeState { kKinship = 0, kOpinion = 2, kLearnt = 3, kStranger = 4, kSeenNow = 5, kNewNow = 7 };
// States of a "comb" neuron (one per category and decision).
constexpr int kCombNewState = 7;

// AddToFriendOrFoe tests the three kinships from the strongest down and the first match counts, so
// a sibling of the same genus gets 0.225 and not 0.175.
constexpr float kParentOrChildKinship = 0.8f;
constexpr float kSiblingKinship = 0.225f;
constexpr float kSameKindKinship = 0.175f;
// Rudedevav of this genus are never kin to an unrelated one of their own.
constexpr unsigned kGenusWithoutKinship = 2;
// The pointer's nouns live in vocabulary category 1.
constexpr int kNounVocabulary = 1;

// Serves as the moniker of the pointer's entry, by which RelinkRemembered knows the pointer again.
// Without a world it is empty, and an entry with an empty moniker is not relinked.
std::string WorldIdentifier() {
    World* world = theAppHost().GetWorld();
    return world ? world->GetUniqueIdentifier() : std::string();
}

// Remembered times are ages of the creature that remembers, in ticks, so times from two creatures'
// tables do not share one clock. Without faculties the age counts as 0.
int AgeOf(Creature& creature) { return creature.HasFaculties() ? creature.GetLifeFaculty().GetAgeInTicks() : 0; }

// An empty moniker means an unknown creature. Without the first test, two creatures whose mothers
// are both unknown would pass for siblings.
bool SameMoniker(const std::string& one, const std::string& other) { return !one.empty() && one == other; }

}  // namespace

// The order of the arguments matters: the parent's own moniker is looked for among the child's mum
// and dad. AddToFriendOrFoe asks both ways round to find a parent or a child.
bool SensoryFaculty::IsParentOf(Creature& parent, Creature& child) {
    if (!parent.HasFaculties() || !child.HasFaculties())
        return false;
    const std::string& moniker = parent.GetSensoryFaculty().GetLineage()[kOwn];
    const std::array<std::string, 3>& lineage = child.GetSensoryFaculty().GetLineage();
    return SameMoniker(moniker, lineage[kMum]) || SameMoniker(moniker, lineage[kDad]);
}

// One common parent is enough, so half-siblings count. Mum is compared with mum and dad with dad.
bool SensoryFaculty::ShareAParent(Creature& one, Creature& other) {
    if (!one.HasFaculties() || !other.HasFaculties())
        return false;
    const std::array<std::string, 3>& mine = one.GetSensoryFaculty().GetLineage();
    const std::array<std::string, 3>& theirs = other.GetSensoryFaculty().GetLineage();
    return SameMoniker(mine[kMum], theirs[kMum]) || SameMoniker(mine[kDad], theirs[kDad]);
}

// Gives the three tables the same length, because one index reads all of them and also names the
// neuron. The last neuron of the lobe gets no entry: 21 neurons make 20 entries. With one neuron
// or none the tables stay as they were.
void SensoryFaculty::InitFriendOrFoeTables() {
    Creature* creature = GetCreature();
    if (!creature || !creature->HasFaculties())
        return;
    const int count = creature->GetBrain().GetNeuronCount("forf") - 1;
    if (count <= 0)
        return;
    m_rememberedAgents.resize(static_cast<std::size_t>(count));
    m_rememberedMonikers.resize(static_cast<std::size_t>(count));
    m_rememberedTimes.resize(static_cast<std::size_t>(count));
}

// Takes back the two marks that hold for one update, seen and newly met, while kinship, opinion
// and the learnt mark stay. It has to run before the agents of the next update are remembered, or
// old marks would mix with new ones.
void SensoryFaculty::ClearFriendOrFoeFlags(Brain& brain) {
    Lobe& memory = LobeByToken(brain, "forf");
    for (std::size_t entry = 0; entry < m_rememberedAgents.size(); ++entry) {
        memory.SetNeuronState(static_cast<int>(entry), kSeenNow, 0.0f);
        memory.SetNeuronState(static_cast<int>(entry), kNewNow, 0.0f);
    }
}

int SensoryFaculty::FindRemembered(const AgentHandle& agent) const {
    // Free entries hold null handles, so a null agent would otherwise be found in the first free
    // entry.
    if (agent.IsNull())
        return -1;
    for (std::size_t entry = 0; entry < m_rememberedAgents.size(); ++entry)
        if (m_rememberedAgents[entry] == agent)
            return static_cast<int>(entry);
    return -1;
}

// Finds the agent's entry, or has AddToFriendOrFoe make one, and marks its neuron as seen. If no
// entry can be made, the agent goes unmarked and can be tried again in a later call.
void SensoryFaculty::RememberAgent(const AgentHandle& agent) {
    // Asked of every category's agent in every update, and most are neither
    // rudedevav nor the pointer: those are passed over in place, without
    // counting a handle.
    const Agent* seen = agent.GetAgentPointer();
    if (!seen || seen->garbaged || !(seen->typeWord & (agentTypeCreature | agentTypePointer)))
        return;
    AgentHandle met = agent;
    int entry = FindRemembered(met);
    if (entry < 0)
        entry = AddToFriendOrFoe(met);
    Creature* creature = GetCreature();
    if (entry < 0 || !creature)
        return;
    creature->GetBrain().SetNeuronState("forf", entry, kSeenNow, 1.0f);
}

// Makes an entry for a creature or the pointer not yet remembered and returns its index, or -1 if
// nothing was added. While m_addedThisUpdate is set every further call is refused, so several
// strangers seen together are taken in over several updates.
int SensoryFaculty::AddToFriendOrFoe(const AgentHandle& agent) {
    AgentHandle met = agent;
    Creature* creature = GetCreature();
    if (m_addedThisUpdate || !creature || !creature->HasFaculties() || !met.IsValid() ||
        (!met.IsCreature() && !met.IsPointerAgent()) || FindRemembered(met) >= 0)
        return -1;
    const bool isCreature = met.IsCreature();
    // A creature without faculties has no life state to ask for and no lineage to compare, so it
    // is turned away before an entry is spent on it, as is a dead one.
    if (isCreature &&
        (!met.GetCreature().HasFaculties() || met.GetCreature().GetLifeFaculty().GetState() == LifeFaculty::kDead))
        return -1;

    int entry = -1;
    // The first pass looks for an entry with neither agent nor moniker, so that nobody has to be
    // forgotten.
    for (std::size_t index = 0; index < m_rememberedAgents.size() && entry < 0; ++index)
        if (m_rememberedAgents[index].IsNull() && m_rememberedMonikers[index].empty())
            entry = static_cast<int>(index);
    // The second pass gives up an entry that still has a moniker but no agent linked to it, and
    // that absent acquaintance is lost. An entry whose handle is not null is left alone; if all
    // are like that, the memory is full and the result is -1.
    for (std::size_t index = 0; index < m_rememberedAgents.size() && entry < 0; ++index)
        if (m_rememberedAgents[index].IsNull())
            entry = static_cast<int>(index);
    if (entry < 0)
        return -1;
    const std::size_t slot = static_cast<std::size_t>(entry);

    Brain& brain = creature->GetBrain();
    m_rememberedAgents[slot] = met;
    if (!isCreature) {
        // The world's identifier stands in for a moniker here; RelinkRemembered compares with it
        // to tell the pointer from a creature.
        m_rememberedMonikers[slot] = WorldIdentifier();
        brain.SetNeuronState("forf", entry, kStranger, -1.0f);
    } else {
        Creature& other = met.GetCreature();
        m_rememberedMonikers[slot] = other.GetMoniker();
        // Parent and child are tested in both directions and give the same value, 0.8. Family and
        // genus come last, since relatives usually share them and would otherwise get only the
        // weakest value.
        if (IsParentOf(other, *creature) || IsParentOf(*creature, other))
            brain.SetNeuronState("forf", entry, kKinship, kParentOrChildKinship);
        else if (ShareAParent(*creature, other))
            brain.SetNeuronState("forf", entry, kKinship, kSiblingKinship);
        else if (other.classifier.Family() == creature->classifier.Family() &&
                 other.classifier.Genus() == creature->classifier.Genus() &&
                 creature->classifier.Genus() != kGenusWithoutKinship)
            brain.SetNeuronState("forf", entry, kKinship, kSameKindKinship);
        else
            brain.SetNeuronState("forf", entry, kStranger, -1.0f);
    }
    m_rememberedTimes[slot] = AgeOf(*creature);
    brain.SetNeuronState("forf", entry, kNewNow, 1.0f);

    // What this kind of agent does to the others: a mark for each good and
    // bad action on it. Categories and actions outside the tables mark
    // nothing.
    const Catalogue& catalogue = theCatalogue();
    const int categories = GetCategoryCount();
    const int category = GetCategoryOfAgent(met);
    // Good and bad actions set the same mark, so the neuron tells that the pair of category and
    // decision is concerned, not which list named it.
    for (const std::string* tag : {&kBadActionsTag, &kGoodActionsTag}) {
        const int count = catalogue.GetTagCount(*tag);
        for (int index = 0; index < count; ++index) {
            const int decision = GetDecisionForActionScript(std::atoi(catalogue.Get(*tag, index)));
            if (decision < 0 || category < 0 || category >= categories)
                continue;
            // The lobe is laid out in rows of categories, one row for each decision. With 40
            // categories, category 3 and decision 2 give neuron 3 + 2 * 40 = 83. A category beyond
            // the count would land in the next decision's row, hence the test above.
            brain.SetNeuronState("comb", category + decision * categories, kCombNewState, 1.0f);
        }
    }
    // Set only after an entry was made, so a refused agent does not use up the update's one
    // addition.
    m_addedThisUpdate = true;
    return entry;
}

// Marks an agent that is already remembered; an unknown one is not added by this.
void SensoryFaculty::LearnAboutCreature(const AgentHandle& agent) {
    const int entry = FindRemembered(agent);
    Creature* creature = GetCreature();
    if (entry >= 0 && creature)
        creature->GetBrain().SetNeuronState("forf", entry, kLearnt, 1.0f);
}

// Returns the entry and hands out its kinship and opinion. With -1 both values are 0, which a
// remembered agent may have too, so the result and not the values tells whether the agent is
// known.
int SensoryFaculty::GetFriendOrFoe(const AgentHandle& agent, float& state0, float& state2) const {
    state0 = state2 = 0.0f;
    AgentHandle live = agent;
    const int entry = live.IsValid() ? FindRemembered(live) : -1;
    Creature* creature = GetCreature();
    if (entry < 0 || !creature)
        return -1;
    state0 = creature->GetBrain().GetNeuronState("forf", entry, kKinship);
    state2 = creature->GetBrain().GetNeuronState("forf", entry, kOpinion);
    return entry;
}

// Clears agent, moniker and time together. If the moniker stayed, RelinkRemembered would find the
// creature again, and AddToFriendOrFoe would not count the entry as free in its first pass.
void SensoryFaculty::ForgetCreature(const AgentHandle& agent) {
    const int entry = FindRemembered(agent);
    if (entry < 0)
        return;
    const std::size_t slot = static_cast<std::size_t>(entry);
    m_rememberedTimes[slot] = 0;
    m_rememberedMonikers[slot].clear();
    m_rememberedAgents[slot] = AgentHandle();
}

void SensoryFaculty::ForgetCreatureEverywhere(const AgentHandle& creature) {
    AgentManager& manager = theAgentManager();
    for (unsigned index = 0; index < manager.GetCreatureCount(); ++index) {
        AgentHandle other = manager.GetCreatureByIndex(index);
        if (other.IsCreature() && other.GetCreature().HasFaculties())
            other.GetCreature().GetSensoryFaculty().ForgetCreature(creature);
    }
}

// Restores handles from monikers in two directions: first this creature's own entries, then the
// entries in which other creatures remember it. Entries that already hold a valid agent just get a
// fresh time.
void SensoryFaculty::RelinkRemembered() {
    Creature* creature = GetCreature();
    if (!creature)
        return;
    const int age = AgeOf(*creature);
    const std::string world = WorldIdentifier();
    AgentManager& manager = theAgentManager();
    // Set by an entry whose agent was valid on arrival, not by one relinked in this loop. It means
    // the memory is linked already: later entries are no longer looked up, and the pass over the
    // other creatures is left out.
    bool metLive = false;
    for (std::size_t entry = 0; entry < m_rememberedAgents.size(); ++entry) {
        AgentHandle& agent = m_rememberedAgents[entry];
        if (agent.IsValid()) {
            m_rememberedTimes[entry] = age;
            metLive = true;
            continue;
        }
        const std::string& moniker = m_rememberedMonikers[entry];
        // Only a null handle with a moniker is looked up. A handle that is neither valid nor null
        // is left as it is.
        if (!agent.IsNull() || moniker.empty() || metLive)
            continue;
        if (moniker == world) {
            AgentHandle pointer = thePointer();
            if (!pointer.IsPointerAgent())
                continue;
            agent = pointer;
            m_rememberedTimes[entry] = age;
            // The handle and time are restored even without faculties; the word for the pointer's
            // category needs the linguistic faculty.
            if (creature->HasFaculties()) {
                LinguisticFaculty& words = creature->GetLinguisticFaculty();
                const int category = GetCategoryOfAgent(pointer);
                words.ResetWordStrength(kNounVocabulary, category);
                words.SetWord(kNounVocabulary, category, pointer.GetPointerAgent().GetHandName(), true);
            }
        } else {
            AgentHandle found = manager.FindCreatureByMoniker(moniker);
            // If no creature with this moniker is found, the entry keeps it and a later call can
            // try again, unless AddToFriendOrFoe has given the entry away by then.
            if (found.IsValid()) {
                agent = found;
                m_rememberedTimes[entry] = age;
            }
        }
    }
    if (metLive)
        return;
    const std::string own = creature->GetMoniker();
    // Unused entries have empty monikers, so an empty own moniker would match them and link this
    // creature into every free entry of the others.
    if (own.empty())
        return;
    for (unsigned index = 0; index < manager.GetCreatureCount(); ++index) {
        AgentHandle other = manager.GetCreatureByIndex(index);
        if (!other.IsCreature() || other.GetAgentPointer() == creature || !other.GetCreature().HasFaculties())
            continue;
        Creature& rememberer = other.GetCreature();
        SensoryFaculty& memory = rememberer.GetSensoryFaculty();
        for (std::size_t entry = 0; entry < memory.m_rememberedMonikers.size(); ++entry)
            if (memory.m_rememberedMonikers[entry] == own) {
                memory.m_rememberedAgents[entry] = creature->selfHandle;
                // The time is the age of the creature that remembers, not of the one being
                // relinked, as in AddToFriendOrFoe.
                memory.m_rememberedTimes[entry] = AgeOf(rememberer);
            }
    }
}

// Like the two getters below, it answers an index outside the table with an empty value, here a
// null handle. A free entry gives the same answer.
AgentHandle SensoryFaculty::GetRememberedAgent(int entry) const {
    if (entry < 0 || entry >= GetRememberedCount())
        return AgentHandle();
    return m_rememberedAgents[static_cast<std::size_t>(entry)];
}

std::string SensoryFaculty::GetRememberedMoniker(int entry) const {
    if (entry < 0 || entry >= GetRememberedCount())
        return std::string();
    return m_rememberedMonikers[static_cast<std::size_t>(entry)];
}

// 0 is also the time ForgetCreature leaves behind, so it does not prove that the index was out of
// range.
int SensoryFaculty::GetRememberedTime(int entry) const {
    if (entry < 0 || entry >= GetRememberedCount())
        return 0;
    return m_rememberedTimes[static_cast<std::size_t>(entry)];
}
