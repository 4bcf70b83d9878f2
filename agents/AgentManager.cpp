// The registry: unique ids, creation, registration and killing.
#include "agents/AgentManager.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "agents/Agent.h"
#include "agents/SimpleAgent.h"
#include "agents/Vehicle.h"
#include "common/AppHost.h"
#include "common/ErrorMessageHandler.h"
#include "common/FilePath.h"
#include "common/Random.h"
#include "creature/Creature.h"
#include "world/World.h"

AgentManager& theAgentManager() {
    static AgentManager manager;
    return manager;
}

// With -1 in every slot, a channel that was never given a category reads the same as one
// GetCategoryForCA refuses.
AgentManager::AgentManager() { std::fill(std::begin(m_cACategories), std::end(m_cACategories), -1); }

AgentManager::~AgentManager() = default;

// The counter moves on with each call, whether or not the id is ever registered, so a construction
// that fails uses up its id. Starting from 1, the first id handed out is 2.
int AgentManager::NextUniqueId() {
    // After a wrap, ids of agents still registered are passed over.
    do {
        // At the largest int the counter goes to 1 instead of overflowing, so the ids handed out
        // after the wrap are positive again.
        m_lastUniqueId = m_lastUniqueId == std::numeric_limits<int>::max() ? 1 : m_lastUniqueId + 1;
    } while (m_agentsById.count(m_lastUniqueId) != 0);
    return m_lastUniqueId;
}

// The agent must be valid and the id not yet in use: an id already taken would have its index
// entry overwritten, leaving the older list entry out of reach. Entering at the front means a walk
// already under way does not meet the newcomer until the next one.
void AgentManager::IndexAgent(const AgentHandle& agent, int id) {
    m_agents.push_front(agent);
    m_agentsById[id] = m_agents.begin();
    const Classifier key = agent.GetAgentPointer()->classifier;
    // Several agents may share a classifier, so the place of this one entry is kept under the id.
    // KillAgent erases through it and leaves the others with that classifier alone.
    m_classifierEntriesById[id] = m_agentsByClassifier.emplace(key, agent);
    // The flat order and the sight grid are both built from the classifier index, so neither may
    // be used as it stood once an entry is added.
    m_classifierOrder.MarkChanged();
    m_sightGrid.Forget();
}

// A construction can fail in two ways: the agent is built but carries a text in constructionError,
// or a BasicException is thrown. Both are shown under source and answered with the null handle.
// The family, gallery and plane arguments serve only the report, since build brings its own.
template <class Build>
AgentHandle AgentManager::CreateAgent(const char* source, const char* kind, int family, int genus, int species,
                                      const FilePath& gallery, int imageCount, int firstImage, int plane, Build build) {
    try {
        const int id = NextUniqueId();
        AgentHandle agent(build(id));
        Agent& built = *agent.GetAgentPointer();
        if (built.constructionError.empty()) {
            // Only an agent without an error is indexed, so a failed one never shows up in a
            // search or a pass.
            IndexAgent(agent, id);
            return agent;
        }
        std::ostringstream report;
        report << kind << ":\n"
               << "Family: " << family << " Genus: " << genus << " Species: " << species << '\n'
               << "Gallery: " << gallery.GetFileName() << " First Image: " << firstImage
               << " Image Count: " << imageCount << '\n'
               << "Created in plane: " << plane << '\n'
               << built.constructionError;
        // Kill is called directly and not through KillAgent, as nothing has been indexed yet. The
        // report has already copied the error text by then.
        built.Kill();
        ErrorMessageHandler::ShowText("%s", source, report.str());
        return AgentHandle::NullHandle;
    } catch (const BasicException& error) {
        // An image that fails outside the agent's own guard.
        ErrorMessageHandler::ShowException(error, source);
        return AgentHandle::NullHandle;
    }
}

// Unlike the other factories this one does not index its result. The caller hands the creature to
// RegisterCreature, which enters it under the id drawn here.
AgentHandle AgentManager::CreateCreature(int family, AgentHandle& geneAgent, int geneSlot, int8_t sex, int8_t variant) {
    static const char* const source = "AgentManager::CreateCreature";
    // A null or dead gene agent throws to the caller before anything happens.
    const std::string moniker = geneAgent.GetAgent().genomeStore.GetMoniker(geneSlot);
    try {
        const int id = NextUniqueId();
        int chosenSex = sex;
        int chosenVariant = variant;
        if (chosenSex == 0)
            chosenSex = RandomInt(0, 1) + 1;
        if (chosenVariant == 0)
            chosenVariant = RandomInt(0, 7) + 1;
        AgentHandle creature(new Creature(family, id, geneAgent, geneSlot, chosenSex, chosenVariant));
        Agent& built = *creature.GetAgentPointer();
        if (creature.IsCreature() && built.constructionError.empty())
            return creature;
        std::ostringstream report;
        report << "Creature:\n"
               << "Family: " << family << " Moniker: " << moniker << " Gender: " << chosenSex
               << " Variant: " << chosenVariant << '\n'
               << built.constructionError;
        built.Kill();
        ErrorMessageHandler::ShowText("%s", source, report.str());
        return AgentHandle::NullHandle;
    } catch (const BasicException& error) {
        ErrorMessageHandler::ShowException(error, source);
        return AgentHandle::NullHandle;
    }
}

AgentHandle AgentManager::CreateSimpleAgent(int family, int genus, int species, const FilePath& gallery, int imageCount,
                                            int firstImage, int plane) {
    // The builder captures the arguments by reference, which holds because CreateAgent runs it
    // before returning.
    return CreateAgent("AgentManager::CreateSimpleAgent", "Simple Agent", family, genus, species, gallery, imageCount,
                       firstImage, plane, [&](int id) {
                           return new SimpleAgent(family, genus, species, id, gallery, imageCount, firstImage, plane,
                                                  false);
                       });
}

AgentHandle AgentManager::CreateCompoundAgent(int family, int genus, int species, const FilePath& gallery,
                                              int imageCount, int firstImage, int plane) {
    return CreateAgent("AgentManager::CreateCompoundAgent", "Compound Agent", family, genus, species, gallery,
                       imageCount, firstImage, plane, [&](int id) {
                           return new CompoundAgent(family, genus, species, id, gallery, imageCount, firstImage, plane);
                       });
}

AgentHandle AgentManager::CreateVehicle(int family, int genus, int species, const FilePath& gallery, int imageCount,
                                        int firstImage, int plane) {
    return CreateAgent(
        "AgentManager::CreateVehicle", "Vehicle", family, genus, species, gallery, imageCount, firstImage, plane,
        [&](int id) { return new Vehicle(family, genus, species, id, gallery, imageCount, firstImage, plane); });
}

// The agent gets a new id in place of the one it had, and must not be listed already: a second
// call would add a second list entry for it.
void AgentManager::RegisterAgent(AgentHandle& agent) {
    if (!agent.IsValid())
        return;
    const int id = NextUniqueId();
    IndexAgent(agent, id);
    agent.GetAgentPointer()->uniqueId = id;
    if (agent.IsCreature())
        m_creatures.push_back(agent);
}

// The creature keeps the id it was constructed with, where RegisterAgent would draw another.
void AgentManager::RegisterCreature(AgentHandle& creature) {
    if (!creature.IsCreature())
        return;
    m_creatures.push_back(creature);
    IndexAgent(creature, creature.GetAgentPointer()->uniqueId);
}

// The agent leaves the creature list and the classifier index at once, but its entry in the agent
// list is only emptied. A pass or a broadcast may be standing on that entry, so RemoveKilledAgents
// unlinks it later.
void AgentManager::KillAgent(AgentHandle& agent) {
    if (agent.IsInvalid())
        return;
    Agent& dying = *agent.GetAgentPointer();
    if (agent.IsCreature()) {
        auto creature = std::find(m_creatures.begin(), m_creatures.end(), agent);
        if (creature != m_creatures.end())
            m_creatures.erase(creature);
        // The world must not go on naming a dead creature as the selected one.
        World* world = theAppHost().GetWorld();
        if (world && world->GetSelectedCreature() == agent)
            world->SetSelectedCreature(AgentHandle());
    }
    // An agent that was never registered has no index entries to take out.
    const auto byId = m_agentsById.find(dying.uniqueId);
    const auto classifierEntry = m_classifierEntriesById.find(dying.uniqueId);
    if (classifierEntry != m_classifierEntriesById.end()) {
        m_agentsByClassifier.erase(classifierEntry->second);
        m_classifierEntriesById.erase(classifierEntry);
        m_classifierOrder.MarkChanged();
        m_sightGrid.Forget();
    }
    // The id alone is not enough: the entry must hold this very agent. An entry emptied by an
    // earlier kill no longer matches, so its removal is not queued again.
    const bool listed = byId != m_agentsById.end() && *byId->second == agent;
    if (listed)
        m_removals.push_back(byId);
    dying.Kill();
    if (listed)
        *byId->second = AgentHandle();
}

// The first sweep spares the pointer agents and the second takes whatever is still valid, so the
// pointer outlives the others. KillAgent unlinks no entry, which keeps both loops' iterators good
// until the removal afterwards.
void AgentManager::KillAllAgents() {
    for (AgentHandle& entry : m_agents) {
        // A copy is passed because KillAgent empties the list entry, and a reference to that entry
        // would turn null with it.
        AgentHandle agent = entry;
        if (agent.IsValid() && !agent.IsPointerAgent())
            KillAgent(agent);
    }
    for (AgentHandle& entry : m_agents) {
        AgentHandle agent = entry;
        if (agent.IsValid())
            KillAgent(agent);
    }
    RemoveKilledAgents();
    // A creature killed past the manager left its handle here; with every agent gone none may stay.
    m_creatures.clear();
}

void AgentManager::RemoveKilledAgents() {
    for (IdIndex::iterator entry : m_removals) {
        // The list entry goes first, since the map entry holds the only iterator to it.
        m_agents.erase(entry->second);
        m_agentsById.erase(entry);
    }
    m_removals.clear();
}

// Draws planes from 1000 to 3000 until no other valid creature stands in the window from the
// candidate to 8 above it. A candidate of 1500 is refused for a creature at 1508, but not for one
// at 1509.
int AgentManager::ChooseCreaturePlane(AgentHandle& creature) {
    int candidate = 0;
    // Bounded: with every window taken the last draw is used.
    for (int draw = 0; draw < kCreaturePlaneDraws; ++draw) {
        candidate = kLowestCreaturePlane + RandomInt(0, kCreaturePlaneSpread - 1);
        bool free = true;
        for (AgentHandle& other : m_creatures) {
            if (other == creature)
                continue;
            AgentHandle held = other;
            if (!held.IsValid())
                continue;
            const int plane = held.GetAgentPointer()->GetPlane(0);
            if (plane >= candidate && plane <= candidate + kCreaturePlaneWindow) {
                free = false;
                break;
            }
        }
        if (free)
            break;
    }
    return candidate;
}

// A negative index converted to unsigned becomes very large and so gets the null handle too.
AgentHandle AgentManager::GetCreatureByIndex(unsigned index) {
    if (index >= m_creatures.size())
        return AgentHandle::NullHandle;
    return m_creatures[index];
}
