// The per-tick pass over the agents, broadcast scripts, the searches and
// the CA category table.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/CurrentMap.h"
#include "agents/SightRange.h"
#include "common/AppHost.h"
#include "common/Clocks.h"
#include "common/ErrorMessageHandler.h"
#include "creature/SensoryFaculty.h"
#include "display/EntityImage.h"
#include "world/Map.h"

namespace {

// The removal step runs however the walk ends.
template <class Remove>
struct RemovalAtEnd {
    Remove remove;
    ~RemovalAtEnd() { remove(); }
};
template <class Remove>
RemovalAtEnd(Remove) -> RemovalAtEnd<Remove>;

// The pass over many agents waits mostly on memory: each agent is large and
// on its own. So the walk asks for an agent's lines before it reaches it.
// A few agents ahead: the agent's front, where every field the pass reads
// lies, up to the head of its machine and its first variables. Nearer, once
// that front has arrived: the whole image, the movement fields of a placed
// agent and the list of its input ports. Asking costs no wait, and the
// list's entries lie side by side, so looking ahead costs no miss either.
constexpr std::size_t kCacheLine = 64;
constexpr int kMachineVariables = 2;
constexpr int kFrontDistance = 2;
constexpr int kImageDistance = 1;
// Entries ahead whose range fields a sight search asks for.
constexpr std::size_t kSightLookAhead = 6;

inline void Prefetch(const void* address) { __builtin_prefetch(address); }

inline void PrefetchRange(const void* from, const void* to) {
    // Every range asked for has a size known when compiling: unrolled, the
    // asks cost no loop.
#pragma GCC unroll 8
    for (const char* line = static_cast<const char*>(from); line < static_cast<const char*>(to); line += kCacheLine)
        Prefetch(line);
}

inline void PrefetchFront(const Agent& agent) {
    PrefetchRange(&agent, &agent.machine.GetLocalVariable(kMachineVariables));
}

inline void PrefetchNear(const Agent& agent) {
    if (agent.image)
        PrefetchRange(agent.image, reinterpret_cast<const char*>(agent.image) + sizeof(EntityImage));
    if (!agent.unplaced)
        PrefetchRange(&agent.velocity, &agent.range + 1);
    if (agent.ports.GetInputPortCount() != 0)
        Prefetch(agent.ports.InputList());
}

template <class Iterator>
void PrefetchAhead(Iterator at, Iterator end) {
    Iterator ahead = at;
    for (int step = 1; step <= kFrontDistance; ++step) {
        if (++ahead == end)
            return;
        if (step == kImageDistance) {
            if (const Agent* soon = ahead->GetAgentPointer())
                PrefetchNear(*soon);
        }
    }
    if (const Agent* later = ahead->GetAgentPointer())
        PrefetchFront(*later);
}

constexpr uint32_t kFamilyBits = 0xFF;
constexpr uint32_t kGenusBits = 0xFF;
constexpr uint32_t kSpeciesBits = 0xFFFF;
constexpr uint32_t kEventBits = 0xFFFF;

}  // namespace

void AgentManager::RunQueuedScripts() {
    std::list<PendingScriptCall> calls;
    calls.swap(m_pendingScriptCalls);
    for (const PendingScriptCall& call : calls)
        ExecuteScriptOnAllAgents(call.event, call.from, call.p1, call.p2);
    RecycleScriptCalls(calls);
}

void AgentManager::UpdateAllAgents() {
    // Within the pass every move is the engine's own, and reported to the
    // grid; what the caller does between passes is not.
    struct GridRaised {
        SightGrid& grid;
        ~GridRaised() { grid.Lower(); }
    } raised{m_sightGrid};
    m_sightGrid.Raise();
    RunQueuedScripts();
    {
        RemovalAtEnd removal{[this] { RemoveKilledAgents(); }};
        // One counter read per agent: the end of one agent's update is the
        // start of the next one's, the walk between them being a few
        // instructions. After a skipped or killed agent the counter is read
        // again.
        int64_t start = 0;
        bool startKnown = false;
        for (auto entry = m_agents.begin(); entry != m_agents.end(); ++entry) {
            PrefetchAhead(entry, m_agents.end());
            // Held for its own update only: the count taken and given back
            // touches one agent, not the last one as well. A garbaged agent
            // is not taken.
            AgentHandle agent;
            agent.AssignInPlace(*entry);
            if (agent.IsNull()) {
                startKnown = false;
                continue;
            }
            Agent& current = *agent.GetAgentPointer();
            if (!current.running) {
                startKnown = false;
                continue;
            }
            if (!startKnown)
                start = ReadPerformanceCounter();
            startKnown = false;
            if (!current.toBeKilled) {
                // An error out of the steps before the scripts must not end
                // the pass: the agent is stopped as its own guard stops it.
                try {
                    current.Update();
                } catch (const BasicException& error) {
                    current.running = false;
                    ErrorMessageHandler::ShowException(error, "Agent::Update");
                }
            }
            if (!current.garbaged) {
                const int64_t end = ReadPerformanceCounter();
                current.profileTime += end - start;
                ++current.profileCount;
                start = end;
                startKnown = !current.toBeKilled;
            }
            if (current.toBeKilled)
                KillAgent(agent);
            agent.ReleaseInPlace();
        }
        ++m_profiledUpdateCount;
        m_profiledTickRateSum += theAppHost().GetTickRateFactor();
    }
}

void AgentManager::ExecuteScriptOnAllAgents(int event, const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2) {
    RemovalAtEnd removal{[this] { RemoveKilledAgents(); }};
    AgentHandle agent;
    for (AgentHandle& entry : m_agents) {
        agent = entry;
        if (!agent.IsValid())
            continue;
        Agent& current = *agent.GetAgentPointer();
        if (current.running && !current.toBeKilled)
            current.ExecuteScriptForEvent(event, from, p1, p2);
        if (current.toBeKilled)
            KillAgent(agent);
    }
}

void AgentManager::QueueScript(int event, const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2) {
    PendingScriptCall& call = AppendScriptCall(event, from);
    call.p1 = p1;
    call.p2 = p2;
}

void AgentManager::QueueScript(int event, const AgentHandle& from, const std::string& text, const AgentHandle& agent) {
    PendingScriptCall& call = AppendScriptCall(event, from);
    call.p1.SetString(text);
    call.p2.SetAgent(agent);
}

AgentManager::PendingScriptCall& AgentManager::AppendScriptCall(int event, const AgentHandle& from) {
    if (m_spareScriptCalls.empty())
        m_pendingScriptCalls.emplace_back();
    else
        m_pendingScriptCalls.splice(m_pendingScriptCalls.end(), m_spareScriptCalls, m_spareScriptCalls.begin());
    PendingScriptCall& call = m_pendingScriptCalls.back();
    call.event = event;
    call.from = from;
    return call;
}

void AgentManager::RecycleScriptCalls(std::list<PendingScriptCall>& calls) {
    for (PendingScriptCall& call : calls) {
        call.from = AgentHandle();
        for (SKIVVar* parameter : {&call.p1, &call.p2}) {
            if (parameter->GetType() == SKIVVar::typeAgent)
                parameter->SetInteger(0);
        }
    }
    m_spareScriptCalls.splice(m_spareScriptCalls.end(), calls);
    while (m_spareScriptCalls.size() > kMostSpareScriptCalls)
        m_spareScriptCalls.pop_back();
}

void AgentManager::QueueScript(int event, const AgentHandle& from, const std::string& p1, int p2) {
    PendingScriptCall& call = AppendScriptCall(event, from);
    call.p1.SetString(p1);
    call.p2.SetInteger(p2);
}

AgentHandle AgentManager::FindAgentByUniqueId(int id) {
    const auto found = m_agentsById.find(id);
    if (found == m_agentsById.end())
        return AgentHandle::NullHandle;
    AgentHandle agent = *found->second;
    if (!agent.IsValid())
        return AgentHandle::NullHandle;
    return agent;
}

bool AgentManager::IndexServes(const Classifier& pattern) {
    const uint32_t family = pattern.Family(), genus = pattern.Genus(), species = pattern.Species();
    return !((family == 0 && (genus != 0 || species != 0)) || (genus == 0 && species != 0));
}

std::span<const ClassifierOrder::Entry> AgentManager::IndexedMatches(const Classifier& pattern) {
    const uint32_t family = pattern.Family(), genus = pattern.Genus(), species = pattern.Species();
    // A field whose low bits are zero is open: the run goes on to the next
    // value of the field before it. Past the largest value the run goes to
    // the index's end.
    std::optional<Classifier> before;
    if ((family & kFamilyBits) == 0) {
        // Open from the family on.
    } else if ((genus & kGenusBits) == 0) {
        if (family != UINT32_MAX)
            before.emplace(family + 1, genus, species, pattern.Event());
    } else if ((species & kSpeciesBits) == 0) {
        if (genus != UINT32_MAX)
            before.emplace(family, genus + 1, species, pattern.Event());
        else if (family != UINT32_MAX)
            before.emplace(family + 1, 0, 0, 0);
    } else
        return m_classifierOrder.Through(m_agentsByClassifier, pattern, pattern);
    return m_classifierOrder.Between(m_agentsByClassifier, pattern, before ? &*before : nullptr);
}

void AgentManager::FindAgentsByClassifier(std::vector<AgentHandle>& agents, const Classifier& pattern) {
    if (!IndexServes(pattern)) {
        for (AgentHandle& entry : m_agents) {
            AgentHandle agent = entry;
            if (agent.IsValid() && agent.GetAgentPointer()->classifier.Matches(pattern, true, true, true, false))
                agents.push_back(agent);
        }
        return;
    }
    for (const ClassifierOrder::Entry& entry : IndexedMatches(pattern)) {
        if (!entry.agent->garbaged)
            agents.push_back(*entry.handle);
    }
}

void AgentManager::CollectMatches(std::vector<AgentHandle>& agents, const Classifier& pattern) {
    FindAgentsByClassifier(agents, pattern);
}

void AgentManager::FindAgentsTouching(std::vector<AgentHandle>& agents, const Classifier& pattern,
                                      const FloatRect& rect) {
    std::vector<AgentHandle> matches;
    CollectMatches(matches, pattern);
    for (AgentHandle& agent : matches) {
        if (agent.IsValid() && agent.GetAgentPointer()->IntersectsRect(rect))
            agents.push_back(agent);
    }
}

void AgentManager::FindAgentsSeenBy(AgentHandle& viewer, std::vector<AgentHandle>& agents, const Classifier& pattern) {
    Agent& seer = viewer.GetAgent();
    if (!IndexServes(pattern)) {
        const size_t first = agents.size();
        CollectMatches(agents, pattern);
        agents.erase(std::remove_if(agents.begin() + static_cast<std::ptrdiff_t>(first), agents.end(),
                                    [&seer](const AgentHandle& other) { return !seer.CanSee(other); }),
                     agents.end());
        return;
    }
    // Sight never reaches past the seer's range, so the agents out of it
    // are passed over on a few fields read in place; the rest of the test,
    // with its line through the rooms, is asked of the others. The entry's
    // agent is its handle's, so the handle itself, which lies in the
    // index's tree, is never read.
    const Vector2D from = sight::CentreOf(seer);
    const float range = seer.range;
    Map* map = CurrentMap();
    const auto sees = [&](Agent& other) {
        if (other.garbaged || &other == &seer || !sight::WithinRange(range, from, other))
            return;
        if (seer.SeesWithinRange(other, map))
            agents.emplace_back(other);
    };
    const std::span<const ClassifierOrder::Entry> matches = IndexedMatches(pattern);
    // While the pass runs, only the agents in the cells the range reaches,
    // in the index's order.
    const std::span<const ClassifierOrder::Entry> all = m_classifierOrder.All(m_agentsByClassifier);
    const auto first = static_cast<std::size_t>(matches.data() - all.data());
    if (m_sightGrid.Candidates(all, m_classifierOrder.Generation(), from, range, first, first + matches.size(),
                               m_sightCandidates)) {
        const std::size_t count = m_sightCandidates.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kSightLookAhead < count)
                Prefetch(&all[m_sightCandidates[i + kSightLookAhead]].agent->garbaged);
            sees(*all[m_sightCandidates[i]].agent);
        }
        return;
    }
    // The range test reads one line of every agent (the position, the size
    // and the garbage flag lie together), and the agents lie all over
    // memory: the line is asked for a few entries ahead.
    const std::size_t count = matches.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kSightLookAhead < count)
            Prefetch(&matches[i + kSightLookAhead].agent->garbaged);
        sees(*matches[i].agent);
    }
}

AgentHandle AgentManager::FindNextAgent(AgentHandle& current, const Classifier& pattern) {
    std::vector<AgentHandle> matches;
    CollectMatches(matches, pattern);
    if (matches.empty())
        return AgentHandle::NullHandle;
    const auto found = std::find(matches.begin(), matches.end(), current);
    if (found == matches.end() || found + 1 == matches.end())
        return matches.front();
    return *(found + 1);
}

AgentHandle AgentManager::FindPreviousAgent(AgentHandle& current, const Classifier& pattern) {
    std::vector<AgentHandle> matches;
    CollectMatches(matches, pattern);
    if (matches.empty())
        return AgentHandle::NullHandle;
    const auto found = std::find(matches.begin(), matches.end(), current);
    if (found == matches.end())
        return matches.front();
    if (found == matches.begin())
        return matches.back();
    return *(found - 1);
}

AgentHandle AgentManager::FindCreatureByMoniker(const std::string& moniker) {
    if (moniker.empty())
        return AgentHandle::NullHandle;
    for (AgentHandle& entry : m_creatures) {
        AgentHandle creature = entry;
        if (creature.IsValid() && creature.GetAgentPointer()->genomeStore.SlotHolds(0, moniker))
            return creature;
    }
    return AgentHandle::NullHandle;
}

AgentHandle AgentManager::FindAgentByMoniker(const std::string& moniker) {
    if (moniker.empty())
        return AgentHandle::NullHandle;
    for (AgentHandle& entry : m_agents) {
        AgentHandle agent = entry;
        if (!agent.IsValid())
            continue;
        const GenomeStore& store = agent.GetAgentPointer()->genomeStore;
        for (int slot = 0; slot < store.GetSlotCount(); ++slot) {
            if (store.SlotHolds(slot, moniker))
                return agent;
        }
    }
    return AgentHandle::NullHandle;
}

template <class Candidates, class Test>
AgentHandle AgentManager::FindHighestAt(Candidates& candidates, Test test) {
    AgentHandle best;
    int bestPlane = -1;
    for (AgentHandle& entry : candidates) {
        AgentHandle agent = entry;
        if (!agent.IsValid() || !test(agent))
            continue;
        const int plane = agent.GetAgentPointer()->GetPlane(0);
        if (plane > bestPlane) {
            bestPlane = plane;
            best = agent;
        }
    }
    return best;
}

AgentHandle AgentManager::FindAgentAt(const Vector2D& point, AgentHandle& exclude, int attributeMask,
                                      int attributeValue) {
    return FindHighestAt(m_agents, [&](AgentHandle& agent) {
        Agent& candidate = *agent.GetAgentPointer();
        return agent != exclude && (candidate.attributes & attributeMask) == attributeValue && candidate.HitTest(point);
    });
}

AgentHandle AgentManager::FindCreatureAt(AgentHandle& exclude, const Vector2D& point) {
    return FindHighestAt(m_creatures, [&](AgentHandle& agent) {
        Agent& candidate = *agent.GetAgentPointer();
        const Vector2D& at = candidate.position;
        return agent != exclude && at.x <= point.x && point.x <= at.x + candidate.width && at.y <= point.y &&
               point.y <= at.y + candidate.height && candidate.HitTest(point);
    });
}

AgentHandle AgentManager::FindNonPointerAgentAt(AgentHandle& exclude, const Vector2D& point) {
    return FindHighestAt(m_agents, [&](AgentHandle& agent) {
        return !agent.IsPointerAgent() && agent != exclude && agent.GetAgentPointer()->HitTest(point);
    });
}

bool AgentManager::SetCategoryForCA(int channel, const Classifier& classifier) {
    // Channels past the table are refused like negative ones.
    if (channel < 0 || channel >= kCAChannelCount)
        return false;
    if ((classifier.Family() & kFamilyBits) == 0 && (classifier.Genus() & kGenusBits) == 0 &&
        (classifier.Species() & kSpeciesBits) == 0 && (classifier.Event() & kEventBits) == 0)
        return false;
    const int category = SensoryFaculty::GetCategoryOfClassifier(classifier);
    // A navigable channel marks where its category is, so no other channel
    // may carry that category beside it.
    for (int other = 0; other < kCAChannelCount; ++other) {
        if (other != channel && m_cACategories[other] == category && Map::IsNavigableCA(other))
            return false;
    }
    m_cACategories[channel] = category;
    return true;
}

int AgentManager::GetCategoryForCA(int channel) const {
    if (channel < 0 || channel >= kCAChannelCount)
        return -1;
    return m_cACategories[channel];
}

int AgentManager::FindCAForCategory(int category) const {
    for (int channel = 0; channel < kCAChannelCount; ++channel) {
        if (m_cACategories[channel] == category)
            return channel;
    }
    return -1;
}

void AgentManager::ClearProfile() {
    for (AgentHandle& entry : m_agents) {
        AgentHandle agent = entry;
        if (agent.IsValid()) {
            agent.GetAgentPointer()->profileTime = 0;
            agent.GetAgentPointer()->profileCount = 0;
        }
    }
    m_profiledUpdateCount = 0;
    m_profiledTickRateSum = 0.0;
}
