/*
 * Feeds the brain's input lobes with what the creature perceives and picks one agent to stand for
 * each category. Update looks around once into m_seen, senses the situation, IT, drives and
 * smells, then chooses the category agents from that same list and writes their directions to the
 * vision lobes. MotorFaculty later takes IT from the chosen agents. The Attend methods replace a
 * category's agent between updates and write its direction at once. Remembered agents, monikers
 * and times are three parallel lists that are saved and loaded together.
 */
#include "creature/SensoryFaculty.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "agents/AgentManager.h"
#include "agents/AttributeFlags.h"
#include "agents/PointerAgent.h"
#include "common/AppHost.h"
#include "common/Catalogue.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "creature/Creature.h"
#include "creature/FacultyCreature.h"
#include "creature/LifeFaculty.h"
#include "creature/LobeByToken.h"
#include "creature/MusicFaculty.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/brain/Brain.h"
#include "creature/brain/Lobe.h"
#include "world/Map.h"
#include "world/World.h"

namespace {

PersistantObject* MakeSensoryFaculty() { return new SensoryFaculty; }
const int sensoryFacultyRegistration = ClassRegistry::Register("SensoryFaculty", MakeSensoryFaculty);

const std::string kDriveChemicalsTag = "drive_chemical_numbers";
const std::string kAlgorithmsTag = "Category Representative Algorithms";

constexpr int kDriveCount = 20;
constexpr int kSmellChannels = 20;
constexpr int kFirstSmellChemical = 165;
constexpr int kMovementCarried = 4;
// Life stage 7 reads as a full 1.
constexpr float kStageScale = 1.0f / 7.0f;
// "detl": IT within this many pixels feels near.
constexpr float kNearItDistance = 128.0f;
// Width and height adding up to 500 pixels read as 1.
constexpr float kItSizeScale = 0.002f;
// Vision: the offset in pixels that reads as a full 1.
constexpr float kVisionScale = 512.0f;
// A category's agent stays while its "noun" neuron is above this.
constexpr float kKeptAttention = 0.2f;
// Algorithm 4 drops a nearby candidate drawn from farther than this.
constexpr float kNearbyDistance = 2.56f;
constexpr int kHighlightWhite = 255;

// The values are neuron numbers of the "situ" lobe, so a new entry anywhere but at the end would
// shift the inputs after it.
enum SituationNeuron {
    kStage = 0,
    kBeingCarried,
    kCarrying,
    kCarriedStatus,
    kFalling,
    kNearMate,
    kMood,
    kThreat,
    kSelected
};
// Neuron numbers of the "detl" lobe, bound to their order in the same way.
enum DetailNeuron {
    kCarryingIt = 0,
    kItCarriedByOther,
    kItNear,
    kItIsCreature,
    kItIsSibling,
    kItIsParent,
    kItIsChild,
    kItIsMate,
    kItSize,
    kItEmission,
    kItFalling
};

float Clamp1(float value) { return std::clamp(value, -1.0f, 1.0f); }

// An agent's position is its top left corner, with y growing downwards.
Vector2D CentreOf(const Agent& agent) {
    return Vector2D(agent.position.x + agent.width / 2.0f, agent.position.y + agent.height / 2.0f);
}

// The mood and threat the music hears, which the brain senses too.
float MoodOf(Creature& creature) { return creature.GetMusicFaculty().GetMood(); }
float ThreatOf(Creature& creature) { return creature.GetMusicFaculty().GetThreat(); }

// Checks a copy, which leaves the caller's handle untouched.
bool IsLive(const AgentHandle& agent) {
    AgentHandle checked = agent;
    return checked.IsValid();
}

// The algorithm of each category, read again whenever the catalogue is.
struct AlgorithmTable {
    std::vector<int> algorithms;
    // Neither a tag's id nor the -1 of a missing tag, so the first check fills the table.
    std::int32_t firstId = -2;
    // The catalogue revision last checked: the tag is looked up again only
    // once the catalogue has changed.
    std::uint64_t checkedRevision = 0;
};

const AlgorithmTable& Algorithms() {
    static AlgorithmTable table;
    const Catalogue& catalogue = theCatalogue();
    if (table.checkedRevision == catalogue.GetRevision())
        return table;
    // A missing tag leaves the table empty, and AlgorithmOf then raises the catalogue's error for
    // whatever category is asked.
    const std::int32_t firstId = catalogue.TagPresent(kAlgorithmsTag) ? catalogue.GetTagFirstId(kAlgorithmsTag) : -1;
    if (firstId != table.firstId) {
        table.algorithms.clear();
        table.firstId = firstId;
        if (firstId >= 0)
            for (int index = 0; index < catalogue.GetTagCount(kAlgorithmsTag); ++index)
                table.algorithms.push_back(std::atoi(catalogue.Get(kAlgorithmsTag, index)));
    }
    table.checkedRevision = catalogue.GetRevision();
    return table;
}

// The category's algorithm; the catalogue's errors for a missing tag or a
// category beyond its entries.
int AlgorithmOf(const AlgorithmTable& table, int category) {
    if (category < 0 || category >= static_cast<int>(table.algorithms.size()))
        theCatalogue().Get(kAlgorithmsTag, category);  // throws the catalogue's own error
    // A number outside the known algorithms counts as kNearest instead of failing.
    const int algorithm = table.algorithms[static_cast<std::size_t>(category)];
    return algorithm < SensoryFaculty::kNearest || algorithm > SensoryFaculty::kNearbyRandom ? SensoryFaculty::kNearest
                                                                                             : algorithm;
}

}  // namespace

// Needs the catalogue, which gives both the number of categories and the chemical of each drive.
// An entry that does not begin with a number becomes -1, and others are clamped before the
// narrowing to int, so "300" becomes 256.
SensoryFaculty::SensoryFaculty() : m_categoryAgents(static_cast<std::size_t>(GetCategoryCount())) {
    const Catalogue& catalogue = theCatalogue();
    const int count = catalogue.GetTagCount(kDriveChemicalsTag);
    m_driveChemicals.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int drive = 0; drive < count; ++drive) {
        const char* text = catalogue.Get(kDriveChemicalsTag, drive);
        char* end = nullptr;
        const long chemical = std::strtol(text, &end, 10);
        m_driveChemicals.push_back(end != text ? static_cast<int>(std::clamp(chemical, -1L, 256L)) : -1);
    }
}

const char* SensoryFaculty::GetClassName() const { return "SensoryFaculty"; }

Creature* SensoryFaculty::GetCreature() const {
    // Asked for every stimulus: read in place, without counting a handle.
    return LivingFacultyCreature(m_creature);
}

// Lets go of every agent held here before the base class drops the creature itself.
void SensoryFaculty::ClearCreature() {
    for (AgentHandle& agent : m_categoryAgents)
        agent = AgentHandle();
    for (AgentHandle& agent : m_rememberedAgents)
        agent = AgentHandle();
    for (Stimulus& stimulus : m_stimuli) {
        stimulus.source = AgentHandle();
        stimulus.target = AgentHandle();
    }
    // The lists by category hold pointers to the handles in m_seen, so they are emptied along with
    // it.
    m_seen.clear();
    for (auto& bucket : m_seenByCategory)
        bucket.clear();
    m_nearby.clear();
    Faculty::ClearCreature();
}

// A category out of range gives an empty handle, so a caller can pass on a lobe winner or -1
// unchecked.
AgentHandle SensoryFaculty::GetCategoryAgent(int category) const {
    if (category < 0 || category >= static_cast<int>(m_categoryAgents.size()))
        return AgentHandle();
    return m_categoryAgents[static_cast<std::size_t>(category)];
}

// --- The update ---------------------------------------------------------------

void SensoryFaculty::Update() {
    // Comes before the state check, so dead agents are forgotten even while the creature sleeps.
    DropDeadRemembered();
    Creature* creature = GetCreature();
    // When the creature is not awake, the category agents of its last waking update stay in place.
    if (!creature || !creature->HasFaculties() || creature->GetLifeFaculty().GetState() != LifeFaculty::kAwake)
        return;
    Brain& brain = creature->GetBrain();
    // One look around serves the situation and every category: nothing
    // moves until the categories are chosen.
    m_seen.clear();
    theAgentManager().FindAgentsSeenBy(creature->selfHandle, m_seen, Classifier(0, 0, 0, 0));
    SenseSituation(*creature, brain);
    SenseItDetails(*creature, brain);
    SenseDrives(*creature, brain);
    SenseSmells(*creature, brain);
    ClearFriendOrFoeFlags(brain);
    ChooseCategoryAgents(*creature, brain);
    const int count = static_cast<int>(m_categoryAgents.size());
    AgentHandle carried = creature->carried;
    // A visible carried agent takes over its category whatever was chosen. This has to come after
    // the choice, which would overwrite it, and before LookAt, so that the brain gets the
    // direction of the carried agent.
    if (carried.IsValid() && !(carried.GetAgent().attributes & attributeInvisible)) {
        const int category = GetCategoryOfAgent(carried);
        if (category >= 0 && category < count)
            m_categoryAgents[static_cast<std::size_t>(category)] = carried;
    }
    // Both lobes are looked up once here and shared by all categories.
    Lobe& vision = LobeByToken(brain, "visn");
    Lobe& elevation = LobeByToken(brain, "elvn");
    for (int category = 0; category < count; ++category)
        LookAt(*creature, vision, elevation, category);
    m_addedThisUpdate = false;
}

// A handle that is set but no longer valid belongs to an agent that is gone. Its slot is emptied
// rather than removed, which keeps the list in step with the remembered monikers and times.
void SensoryFaculty::DropDeadRemembered() {
    for (AgentHandle& agent : m_rememberedAgents)
        if (!agent.IsNull() && !agent.IsValid())
            agent = AgentHandle();
}

void SensoryFaculty::SenseSituation(Creature& creature, Brain& brain) {
    auto flag = [](bool condition) { return condition ? 1.0f : 0.0f; };
    Lobe& situation = LobeByToken(brain, "situ");
    situation.AddInput(kStage, static_cast<float>(creature.GetLifeStage()) * kStageScale);
    situation.AddInput(kBeingCarried, flag(IsLive(creature.carrier)));
    situation.AddInput(kCarrying, flag(IsLive(creature.carried)));
    situation.AddInput(kCarriedStatus, flag(creature.movementStatus == kMovementCarried));
    situation.AddInput(kFalling, flag(!creature.atRest));

    const float range = creature.range;
    // Starting just beyond the range means that a mate farther off is never taken.
    float nearest = range + 1.0f;
    // A mate must be seen: only the rudedevav of the look around are asked,
    // the nearest counting (which of equals does not matter).
    for (const AgentHandle& other : m_seen) {
        const Agent* mate = other.GetAgentPointer();
        const float distance = std::fabs(creature.position.x - mate->position.x);
        if (!(distance < nearest) || !(mate->typeWord & agentTypeCreature))
            continue;
        // A creature's species is its sex.
        if (mate->classifier.Genus() != creature.classifier.Genus() ||
            mate->classifier.Species() == creature.classifier.Species())
            continue;
        nearest = distance;
    }
    // The nearer the mate, the stronger the input: with a range of 400 and a mate 100 pixels away
    // it is 300 / 400 = 0.75. The second test prevents a division by zero.
    if (nearest < range && range > 0.0f)
        situation.AddInput(kNearMate, (range - nearest) / range);
    situation.AddInput(kMood, MoodOf(creature));
    situation.AddInput(kThreat, ThreatOf(creature));
    World* world = theAppHost().GetWorld();
    situation.AddInput(kSelected, flag(world && world->GetSelectedCreature().GetAgentPointer() == &creature));
}

void SensoryFaculty::SenseItDetails(Creature& creature, Brain& brain) {
    AgentHandle it = creature.GetItAgent();
    if (!it.IsValid())
        return;
    Agent& agent = it.GetAgent();
    Lobe& details = LobeByToken(brain, "detl");
    const float dx = std::fabs(creature.position.x - agent.position.x);
    // Falls in a straight line from 1 at no distance to about 0.5 at 64 pixels and about 0 at the
    // limit. Beyond that the neuron gets no input.
    if (dx < kNearItDistance)
        details.AddInput(kItNear, (255.0f - 2.0f * dx) / 255.0f);
    // One of two neurons is fed, depending on whether this creature or something else carries IT.
    if (agent.movementStatus == kMovementCarried)
        details.AddInput(creature.carried == it ? kCarryingIt : kItCarriedByOther, 1.0f);
    details.AddInput(kItSize, (agent.width + agent.height) * kItSizeScale);
    details.AddInput(kItEmission, agent.emissionAmount);
    details.AddInput(kItFalling, agent.atRest ? 0.0f : 1.0f);
    // For an IT that is not a creature the remaining neurons get no input at all.
    if (!it.IsCreature())
        return;
    Creature& other = it.GetCreature();
    details.AddInput(kItIsCreature, 1.0f);
    // The first argument is the parent, so the two calls ask the same question in opposite
    // directions.
    details.AddInput(kItIsParent, IsParentOf(other, creature) ? 1.0f : 0.0f);
    details.AddInput(kItIsChild, IsParentOf(creature, other) ? 1.0f : 0.0f);
    details.AddInput(kItIsSibling, ShareAParent(creature, other) ? 1.0f : 0.0f);
    const bool mate = other.classifier.Family() == creature.classifier.Family() &&
                      other.classifier.Genus() == creature.classifier.Genus() && other.GetSex() != creature.GetSex();
    details.AddInput(kItIsMate, mate ? 1.0f : 0.0f);
}

void SensoryFaculty::SenseDrives(Creature& creature, Brain& brain) {
    Lobe& drives = LobeByToken(brain, "driv");
    for (int drive = 0; drive < kDriveCount; ++drive)
        drives.AddInput(drive, creature.GetDriveLevel(drive));
}

// Sends the smells of the creature's room both to its blood, as chemicals, and to the "smel" lobe,
// by category.
void SensoryFaculty::SenseSmells(Creature& creature, Brain& brain) {
    World* world = theAppHost().GetWorld();
    if (!world)
        return;
    Map& map = world->GetMap();
    int room = -1;
    // Outside every room nothing is written, so the smell chemicals are left as they were.
    if (!map.GetRoomIDAt(creature.downFootPosition, room))
        return;
    const int ownCategory = GetCategoryOfClassifier(creature.classifier);
    AgentManager& manager = theAgentManager();
    Biochemistry& chemistry = creature.GetBiochemistry();
    Lobe& smells = LobeByToken(brain, "smel");
    for (int channel = 0; channel < kSmellChannels; ++channel) {
        float value = 0.0f;
        if (!map.GetRoomProperty(room, channel, value))
            value = 0.0f;
        // The blood gets the full level of the room, for example channel 3 into chemical 168. The
        // correction for the creature's own smell comes later and affects only the brain's input.
        chemistry.SetChemical(kFirstSmellChemical + channel, value);
        const int category = manager.GetCategoryForCA(channel);
        if (category == ownCategory) {
            // A creature does not smell itself.
            float own = 0.0f;
            value = map.GetAgentRoomCA(creature.selfHandle, own) ? own : 0.0f;
        }
        // A channel that belongs to no category still reaches the blood but has no neuron.
        if (category >= 0)
            smells.AddInput(category, value);
    }
}

// Keeps each category's agent while it is seen and the brain attends to it, and otherwise chooses
// a new one from the agents just seen. Kept or new, the agent is passed to RememberAgent.
void SensoryFaculty::ChooseCategoryAgents(Creature& creature, Brain& brain) {
    const int count = GetCategoryCount();
    // The catalogue may have changed its number of categories since the last update.
    if (static_cast<int>(m_categoryAgents.size()) != count)
        m_categoryAgents.resize(static_cast<std::size_t>(count));
    // Each agent of the look around joins the list of every category whose
    // classifier it matches, in the order seen.
    SortByCategory(m_seen, m_seenByCategory);
    const AlgorithmTable& algorithms = Algorithms();
    const Lobe& nouns = LobeByToken(brain, "noun");

    for (int category = 0; category < count; ++category) {
        AgentHandle& current = m_categoryAgents[static_cast<std::size_t>(category)];
        if (current.IsValid()) {
            Agent& agent = current.GetAgent();
            // The mark is cleared before the choice, so an agent that loses its place does not
            // stay highlighted. LookAt marks the final ones again if highlights are on.
            agent.highlightShown = false;
            agent.highlightRed = agent.highlightGreen = agent.highlightBlue = kHighlightWhite;
            // Nothing has moved since the look around: an agent found in
            // it is seen; one not found is asked (it may be outside the
            // search, as an agent never registered is).
            const bool seen = IsAmongSeen(current, category) || creature.CanSee(current);
            // Sight alone is not enough: at a neuron state of 0.2 or less the category is chosen
            // anew, though the same agent may win again.
            if (seen && nouns.GetNeuronState(category, 0) > kKeptAttention) {
                RememberAgent(current);
                continue;
            }
        }
        // The agent moves out of its place, which stays empty should the
        // choice throw: no count is taken on it and given back.
        const AgentHandle previous = std::move(current);
        const int algorithm = AlgorithmOf(algorithms, category);
        current = ChooseCandidate(creature, algorithm, previous, m_seenByCategory[static_cast<std::size_t>(category)]);
        RememberAgent(current);
    }
}

bool SensoryFaculty::IsAmongSeen(const AgentHandle& agent, int category) const {
    // Usually in its category's list; its classifier may have changed.
    if (static_cast<std::size_t>(category) < m_seenByCategory.size()) {
        const std::vector<const AgentHandle*>& bucket = m_seenByCategory[static_cast<std::size_t>(category)];
        if (std::any_of(bucket.begin(), bucket.end(), [&agent](const AgentHandle* seen) { return *seen == agent; }))
            return true;
    }
    // Searches the whole look around, for an agent whose classifier no longer puts it in this
    // category's list.
    return std::find(m_seen.begin(), m_seen.end(), agent) != m_seen.end();
}

// Picks one candidate by the category's algorithm, or nobody when none is seen. The previous agent
// matters only to the two random algorithms, which hold on to it while a script runs so that the
// script's target does not jump about. Distances run from the candidate's foot point to the
// creature's horizontal centre or its bottom edge.
AgentHandle SensoryFaculty::ChooseCandidate(Creature& creature, int algorithm, const AgentHandle& previous,
                                            const std::vector<const AgentHandle*>& candidates) {
    if (candidates.empty())
        return AgentHandle();
    const bool running = creature.machine.IsRunning();
    const float centreX = creature.position.x + creature.width / 2.0f;
    const float bottom = creature.position.y + creature.height;
    auto horizontal = [&](const AgentHandle* agent) { return std::fabs(agent->GetAgent().GetFootPoint().x - centreX); };
    auto stillThere = [&] {
        return std::any_of(candidates.begin(), candidates.end(),
                           [&previous](const AgentHandle* seen) { return *seen == previous; });
    };

    switch (algorithm) {
    case kRandom:
        if (!running)
            return *candidates[static_cast<std::size_t>(RandomInt(0, static_cast<int>(candidates.size()) - 1))];
        // While a script runs no draw is made: the previous agent stays if it is still seen, else
        // the first one seen is taken.
        return !previous.IsNull() && stillThere() ? previous : *candidates.front();
    case kNearestInRoom: {
        int home = -1;
        // A creature in no room gets no candidate, and below, those in other rooms are passed
        // over. The result can be empty although agents of the category are seen.
        if (!creature.GetRoomID(home))
            return AgentHandle();
        const AgentHandle* best = nullptr;
        float bestDistance = 0.0f;
        for (const AgentHandle* candidate : candidates) {
            int room = -1;
            if (!candidate->GetAgent().GetRoomID(room) || room != home)
                continue;
            const float distance = horizontal(candidate);
            // The strict comparison lets the first seen of equally near agents win.
            if (!best || distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
        return best ? *best : AgentHandle();
    }
    case kNearestVertically: {
        // The first candidate can be taken unchecked because an empty list has already returned.
        std::size_t best = 0;
        float bestDistance = std::fabs(candidates[0]->GetAgent().GetFootPoint().y - bottom);
        for (std::size_t index = 1; index < candidates.size(); ++index) {
            const float distance = std::fabs(candidates[index]->GetAgent().GetFootPoint().y - bottom);
            if (distance < bestDistance) {
                best = index;
                bestDistance = distance;
            }
        }
        return *candidates[best];
    }
    case kNearbyRandom: {
        // Unlike kRandom, a lost previous agent leads to a new draw here even while a script runs.
        if (running && !previous.IsNull() && stillThere())
            return previous;
        // The first candidate is the fallback; the others are kept, nearest
        // first, five at most.
        m_nearby.clear();
        for (std::size_t index = 1; index < candidates.size(); ++index) {
            const float distance = horizontal(candidates[index]);
            // Finds the place behind all kept candidates at the same or a smaller distance, so
            // equals stay in the order seen. With 10, 20 and 40 kept, a new 20 goes in third.
            auto at = std::upper_bound(m_nearby.begin(), m_nearby.end(), distance,
                                       [](float value, const Candidate& kept) { return value < kept.distance; });
            // A place past the last allowed one means that enough nearer candidates are already
            // kept.
            if (at - m_nearby.begin() >= kNearbyCandidates)
                continue;
            if (static_cast<int>(m_nearby.size()) == kNearbyCandidates)
                m_nearby.pop_back();
            m_nearby.insert(at, Candidate{*candidates[index], distance});
        }
        if (m_nearby.empty())
            return *candidates.front();
        int drawn = RandomInt(0, static_cast<int>(m_nearby.size()) - 1);
        // A drawn candidate that is too far is removed and the draw repeated among the rest. With
        // distances 1, 2 and 30, drawing 30 leaves a draw between 1 and 2. The nearest one, at
        // index 0, is accepted at any distance, so the loop ends.
        while (drawn >= 1 && m_nearby[static_cast<std::size_t>(drawn)].distance > kNearbyDistance) {
            m_nearby.erase(m_nearby.begin() + drawn);
            drawn = RandomInt(0, static_cast<int>(m_nearby.size()) - 1);
        }
        AgentHandle chosen = m_nearby[static_cast<std::size_t>(drawn)].agent;
        // Empties the working list so that it does not hold on to agents between updates; the
        // chosen handle has been copied already.
        m_nearby.clear();
        return chosen;
    }
    default: {
        std::size_t best = 0;
        float bestDistance = horizontal(candidates[0]);
        for (std::size_t index = 1; index < candidates.size(); ++index) {
            const float distance = horizontal(candidates[index]);
            if (distance < bestDistance) {
                best = index;
                bestDistance = distance;
            }
        }
        return *candidates[best];
    }
    }
}

// Writes the direction from the creature's centre to the agent's, horizontally into "visn" and
// vertically into "elvn". An agent 256 pixels to the right reads as 0.5, one 600 pixels to the
// left as -1, and a positive elevation means below. An empty category adds nothing.
void SensoryFaculty::LookAt(Creature& creature, Lobe& vision, Lobe& elevation, int category) {
    AgentHandle& agent = m_categoryAgents[static_cast<std::size_t>(category)];
    if (!agent.IsValid())
        return;
    Agent& seen = agent.GetAgent();
    if (theAppHost().GetAttentionHighlight()) {
        seen.highlightShown = true;
        seen.highlightRed = seen.highlightGreen = seen.highlightBlue = kHighlightWhite;
    }
    const Vector2D there = CentreOf(seen), here = CentreOf(creature);
    vision.AddInput(category, Clamp1((there.x - here.x) / kVisionScale));
    elevation.AddInput(category, Clamp1((there.y - here.y) / kVisionScale));
}

// For a single look outside Update, where the lobes have not been looked up yet.
void SensoryFaculty::LookAt(Creature& creature, Brain& brain, int category) {
    LookAt(creature, LobeByToken(brain, "visn"), LobeByToken(brain, "elvn"), category);
}

// --- Attending on request --------------------------------------------------------

int SensoryFaculty::AttendToAgent(const AgentHandle& agent) {
    Creature* creature = GetCreature();
    AgentHandle target = agent;
    if (!creature || !target.IsValid() || !creature->HasFaculties() ||
        creature->GetLifeFaculty().GetState() != LifeFaculty::kAwake || !creature->CanSee(target))
        return -1;
    const int category = GetCategoryOfAgent(target);
    if (category < 0 || category >= static_cast<int>(m_categoryAgents.size()))
        return category;
    AgentHandle& current = m_categoryAgents[static_cast<std::size_t>(category)];
    // Asking again for the same agent changes nothing and adds no second input to the vision
    // lobes.
    if (current != target) {
        current = target;
        RememberAgent(target);
        LookAt(*creature, creature->GetBrain(), category);
    }
    return category;
}

// Works like AttendToAgent but takes only creatures, does not call RememberAgent and resets the
// category's "noun" neuron.
int SensoryFaculty::AttendToCreature(const AgentHandle& other) {
    Creature* creature = GetCreature();
    AgentHandle target = other;
    if (!creature || !target.IsCreature() || !creature->HasFaculties() ||
        creature->GetLifeFaculty().GetState() != LifeFaculty::kAwake || !creature->CanSee(target))
        return -1;
    const int category = GetCategoryOfAgent(target);
    if (category < 0 || category >= static_cast<int>(m_categoryAgents.size()))
        return category;
    AgentHandle& current = m_categoryAgents[static_cast<std::size_t>(category)];
    if (current != target) {
        current = target;
        Brain& brain = creature->GetBrain();
        LookAt(*creature, brain, category);
        // Attention earned by the previous agent does not carry over to the new one. Unless the
        // neuron rises above the keeping threshold again, the next update chooses this category
        // anew.
        brain.SetNeuronState("noun", category, 0, 0.0f);
    }
    return category;
}

int SensoryFaculty::AttendToCreatureByIndex(int index) {
    // Refused before the cast, which would turn -1 into a huge index.
    if (index < 0)
        return -1;
    return AttendToCreature(theAgentManager().GetCreatureByIndex(static_cast<unsigned>(index)));
}

// Compares horizontal distances only. Another creature has to be seen to count, while the pointer
// is taken without a sight test.
AgentHandle SensoryFaculty::GetNearestCreatureOrPointer() {
    Creature* creature = GetCreature();
    if (!creature)
        return AgentHandle();
    // With no creature found, this start value also limits how far away the pointer may be.
    float nearest = creature->range + 1.0f;
    AgentHandle best;
    AgentManager& manager = theAgentManager();
    for (unsigned index = 0; index < manager.GetCreatureCount(); ++index) {
        AgentHandle other = manager.GetCreatureByIndex(index);
        if (!other.IsValid() || other.GetAgentPointer() == creature)
            continue;
        const float distance = std::fabs(other.GetAgent().position.x - creature->position.x);
        // Sight is asked only for a creature nearer than the best so far.
        if (distance < nearest && creature->CanSee(other)) {
            nearest = distance;
            best = other;
        }
    }
    AgentHandle pointer = thePointer();
    // The pointer has to be strictly nearer, so a creature at the same distance wins.
    if (pointer.IsValid() && std::fabs(pointer.GetAgent().position.x - creature->position.x) < nearest)
        return pointer;
    return best;
}

// --- Archive ----------------------------------------------------------------------

bool SensoryFaculty::Write(OmbrelianArchive& archive) const {
    if (!Faculty::Write(archive))
        return false;
    // As many as the catalogue has categories, which is what a reader reads.
    for (int category = 0; category < GetCategoryCount(); ++category) {
        // Gives an empty handle for a category beyond the current list, so the number written
        // still matches the catalogue.
        AgentHandle copy = GetCategoryAgent(category);
        WriteAgentHandle(archive, copy);
    }
    for (const Stimulus& stimulus : m_stimuli)
        stimulus.Write(archive);
    // Each of the three parallel lists is written with its own count, and Read refuses the archive
    // when the counts differ.
    archive.WriteInt32(static_cast<int32_t>(m_rememberedAgents.size()));
    for (const AgentHandle& agent : m_rememberedAgents) {
        AgentHandle copy = agent;
        WriteAgentHandle(archive, copy);
    }
    archive.WriteInt32(static_cast<int32_t>(m_rememberedMonikers.size()));
    for (const std::string& moniker : m_rememberedMonikers)
        archive.WriteString(moniker);
    archive.WriteInt32(static_cast<int32_t>(m_rememberedTimes.size()));
    for (int time : m_rememberedTimes)
        archive.WriteInt32(static_cast<int32_t>(time));
    archive.WriteInt32(static_cast<int32_t>(m_addedThisUpdate ? 1 : 0));
    return true;
}

bool SensoryFaculty::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Faculty::Read(archive))
        return false;
    // The file holds no count for these handles, so the catalogue has to give as many categories
    // as it did at writing. Otherwise everything read after them would be out of step.
    m_categoryAgents.assign(static_cast<std::size_t>(GetCategoryCount()), AgentHandle());
    for (AgentHandle& agent : m_categoryAgents)
        ReadAgentHandle(archive, agent);
    // A failure from here on returns false with some members already replaced.
    for (Stimulus& stimulus : m_stimuli)
        if (!stimulus.Read(archive))
            return false;
    // Counts come from the file: each entry is read before it is kept.
    int32_t count = 0;
    archive.ReadInt32(count);
    m_rememberedAgents.clear();
    // A negative count runs no rounds and leaves the list empty.
    for (int32_t index = 0; index < count; ++index) {
        AgentHandle agent;
        ReadAgentHandle(archive, agent);
        m_rememberedAgents.push_back(agent);
    }
    int32_t monikers = 0;
    archive.ReadInt32(monikers);
    // Agents, monikers and times belong together by index, so lists of unequal length cannot be
    // matched up.
    if (monikers != count)
        return false;
    m_rememberedMonikers.clear();
    for (int32_t index = 0; index < monikers; ++index) {
        std::string moniker;
        archive.ReadString(moniker);
        m_rememberedMonikers.push_back(std::move(moniker));
    }
    int32_t times = 0;
    archive.ReadInt32(times);
    if (times != count)
        return false;
    m_rememberedTimes.clear();
    for (int32_t index = 0; index < times; ++index) {
        int32_t time = 0;
        archive.ReadInt32(time);
        m_rememberedTimes.push_back(time);
    }
    int32_t added = 0;
    archive.ReadInt32(added);
    m_addedThisUpdate = added != 0;
    return true;
}
