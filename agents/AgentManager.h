#pragma once
// The one registry of every agent in the world: unique ids, creation,
// killing, the per-tick pass, broadcast scripts, the searches and the table
// that ties CA channels to agent categories.
#include <cstdint>
#include <list>
#include <map>
#include <memory_resource>
#include <span>
#include <string>
#include <vector>

#include "agentvalues/AgentHandle.h"
#include "agentvalues/Classifier.h"
#include "agents/ClassifierOrder.h"
#include "agents/SightGrid.h"
#include "common/FloatRect.h"
#include "common/Vector2D.h"
#include "skiv/SKIVVar.h"

class FilePath;
class OmbrelianArchive;

class AgentManager {
public:
    static constexpr int kCAChannelCount = 20;
    // Bounds on the drawing planes of creatures.
    static constexpr int kLowestCreaturePlane = 1000;
    static constexpr int kCreaturePlaneSpread = 2001;
    static constexpr int kCreaturePlaneWindow = 8;
    static constexpr int kCreaturePlaneDraws = 1000;

    AgentManager();
    virtual ~AgentManager();
    AgentManager(const AgentManager&) = delete;
    AgentManager& operator=(const AgentManager&) = delete;

    // Creation and registration.
    AgentHandle CreateSimpleAgent(int family, int genus, int species, const FilePath& gallery, int imageCount,
                                  int firstImage, int plane);
    AgentHandle CreateCompoundAgent(int family, int genus, int species, const FilePath& gallery, int imageCount,
                                    int firstImage, int plane);
    AgentHandle CreateVehicle(int family, int genus, int species, const FilePath& gallery, int imageCount,
                              int firstImage, int plane);
    void RegisterAgent(AgentHandle& agent);
    // A creature from the gene agent's genome slot, not yet registered: sex
    // 0 draws 1 or 2, variant 0 draws 1-8. A failed construction is reported
    // and answers null.
    AgentHandle CreateCreature(int family, AgentHandle& geneAgent, int geneSlot, int8_t sex, int8_t variant);
    void RegisterCreature(AgentHandle& creature);
    void KillAgent(AgentHandle& agent);
    void KillAllAgents();
    int ChooseCreaturePlane(AgentHandle& creature);
    AgentHandle GetCreatureByIndex(unsigned index);
    // Over the creatures on screen that the music hears (their species
    // selected, not a dreaming baby): their number, their lowest health as
    // 0-255 (255 when none) and their mean mood and threat (0 when none).
    void GetCreatureMusicStatistics(unsigned& count, unsigned& lowest, float& mood, float& threat);
    size_t GetCreatureCount() const { return m_creatures.size(); }
    // The registered creatures read in place, without counting a handle on
    // each: a handle to one killed since may name a garbaged agent.
    std::span<const AgentHandle> GetCreatures() const { return m_creatures; }

    // The per-tick pass and broadcast scripts. The pass first runs the
    // calls queued since the last one (RunQueuedScripts).
    void UpdateAllAgents();
    // Runs the queued calls on every agent, in the order queued; calls
    // queued while they run wait for the next time.
    void RunQueuedScripts();
    void ExecuteScriptOnAllAgents(int event, const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2);
    void QueueScript(int event, const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2);
    // The same with a text and an agent, or a text and an integer, as its
    // parameters. Entries of calls already run are reused with their text's
    // storage, so a creature that speaks every update queues its sentence
    // without allocating.
    void QueueScript(int event, const AgentHandle& from, const std::string& text, const AgentHandle& agent);
    void QueueScript(int event, const AgentHandle& from, const std::string& text, int value);
    // Forgets the queued calls (those of a world that was refused).
    void DropQueuedScripts() { RecycleScriptCalls(m_pendingScriptCalls); }

    // Searches.
    AgentHandle FindAgentByUniqueId(int id);
    void FindAgentsByClassifier(std::vector<AgentHandle>& agents, const Classifier& pattern);
    void FindAgentsTouching(std::vector<AgentHandle>& agents, const Classifier& pattern, const FloatRect& rect);
    void FindAgentsSeenBy(AgentHandle& viewer, std::vector<AgentHandle>& agents, const Classifier& pattern);
    AgentHandle FindNextAgent(AgentHandle& current, const Classifier& pattern);
    AgentHandle FindPreviousAgent(AgentHandle& current, const Classifier& pattern);
    // The creature whose own moniker (genome slot 0) is the given one, and
    // the agent that holds it in any slot; null for an empty moniker.
    AgentHandle FindCreatureByMoniker(const std::string& moniker);
    AgentHandle FindAgentByMoniker(const std::string& moniker);
    AgentHandle FindAgentAt(const Vector2D& point, AgentHandle& exclude, int attributeMask, int attributeValue);
    AgentHandle FindCreatureAt(AgentHandle& exclude, const Vector2D& point);
    AgentHandle FindNonPointerAgentAt(AgentHandle& exclude, const Vector2D& point);
    // The greedy vehicle whose cabin takes the dropped agent where it is;
    // null when none does.
    AgentHandle FindVehicleForDrop(AgentHandle& agent, AgentHandle& exclude);
    // The pointer of a new world, its hotspot and gallery from the
    // catalogue's "Pointer Information"; null when it cannot be made.
    AgentHandle CreatePointer();

    // CA channels and agent categories. A channel outside 0-19 is refused
    // (false, -1).
    bool SetCategoryForCA(int channel, const Classifier& classifier);
    int GetCategoryForCA(int channel) const;
    int FindCAForCategory(int category) const;

    // The archive form inside the world archive. Read adds the stored agents
    // to an emptied registry and refuses ids or agents listed twice.
    bool Write(OmbrelianArchive& archive);
    bool Read(OmbrelianArchive& archive);

    // The profiler's totals.
    int GetProfiledUpdateCount() const { return m_profiledUpdateCount; }
    double GetProfiledTickRateSum() const { return m_profiledTickRateSum; }
    // Zeroes the totals and every agent's own.
    void ClearProfile();

    int GetLastUniqueId() const { return m_lastUniqueId; }
    void SetLastUniqueId(int id) { m_lastUniqueId = id; }
    // Number of entries of the agent list, killed ones awaiting removal
    // included.
    size_t GetListedCount() const { return m_agents.size(); }

private:
    // The list's entries come from a pool of their own, side by side in
    // memory, so the pass walks from one to the next without a cache miss.
    using AgentList = std::pmr::list<AgentHandle>;
    using IdIndex = std::map<int, AgentList::iterator>;
    using ClassifierIndex = ClassifierOrder::Index;

    struct PendingScriptCall {
        int event;
        AgentHandle from;
        SKIVVar p1;
        SKIVVar p2;
    };

    // The factories' shared steps: build (given the new id), index, or
    // report a failed construction under source and discard the agent.
    template <class Build>
    AgentHandle CreateAgent(const char* source, const char* kind, int family, int genus, int species,
                            const FilePath& gallery, int imageCount, int firstImage, int plane, Build build);
    // The next id; ids still registered are skipped after the counter wraps.
    int NextUniqueId();
    // Enters the agent into the four indexes under the id.
    void IndexAgent(const AgentHandle& agent, int id);
    // Unlinks the list entries of the agents killed since the last removal.
    void RemoveKilledAgents();
    // The classifier matches in the order the search gives them.
    void CollectMatches(std::vector<AgentHandle>& agents, const Classifier& pattern);
    // The entries of the classifier index the pattern selects (garbaged
    // agents among them), for a pattern with no zero before a non-zero
    // field; the others are matched over the agent list.
    static bool IndexServes(const Classifier& pattern);
    std::span<const ClassifierOrder::Entry> IndexedMatches(const Classifier& pattern);
    // Highest plane among the candidates that pass test; first found on ties.
    template <class Candidates, class Test>
    AgentHandle FindHighestAt(Candidates& candidates, Test test);
    // An entry at the end of the queue, a spare one when there is one.
    PendingScriptCall& AppendScriptCall(int event, const AgentHandle& from);
    // Keeps the entries of calls that have run as spares, holding no agent.
    void RecycleScriptCalls(std::list<PendingScriptCall>& calls);

    std::list<PendingScriptCall> m_pendingScriptCalls;
    std::list<PendingScriptCall> m_spareScriptCalls;
    // More spares than this would only be memory held after a burst.
    static constexpr std::size_t kMostSpareScriptCalls = 64;
    // Declared before the list: it outlives the entries it hands out.
    std::pmr::unsynchronized_pool_resource m_agentEntries;
    AgentList m_agents{&m_agentEntries};
    IdIndex m_agentsById;
    ClassifierIndex m_agentsByClassifier;
    std::map<int, ClassifierIndex::iterator> m_classifierEntriesById;
    ClassifierOrder m_classifierOrder;
    // Stands while the pass runs.
    SightGrid m_sightGrid;
    std::vector<std::uint32_t> m_sightCandidates;
    std::vector<AgentHandle> m_creatures;
    std::vector<IdIndex::iterator> m_removals;
    int m_cACategories[kCAChannelCount];
    int m_lastUniqueId = 1;
    int m_profiledUpdateCount = 0;
    double m_profiledTickRateSum = 0.0;
};

// The one agent manager, built on first use.
AgentManager& theAgentManager();
