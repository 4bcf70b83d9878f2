#pragma once
// What a creature perceives. Once per update, while awake, it writes the
// brain's sensory lobes: its situation ("situ"), its IT agent ("detl"), its
// drives ("driv"), its room's smells ("smel") and, for every agent category,
// the agent it attends to ("visn", "elvn"). It remembers other rudedevav as
// friends or foes (the lobe "forf"), holds the creature's 99 gene-defined
// stimuli and turns received stimuli into brain input and chemical changes,
// and keeps the program-wide table of agent categories.
#include <array>
#include <string>
#include <vector>

#include "agentvalues/Classifier.h"
#include "creature/Faculty.h"
#include "creature/Stimulus.h"

class Brain;
class Catalogue;
class Creature;
class Lobe;

class SensoryFaculty : public Faculty {
public:
    // The category of a classifier that no category matches.
    static constexpr int kUnclassifiedCategory = 39;
    // The candidate algorithms of "Category Representative Algorithms".
    enum Algorithm : int { kNearest = 0, kRandom, kNearestInRoom, kNearestVertically, kNearbyRandom };
    static constexpr int kNearbyCandidates = 5;

    // Reads the drive chemicals ("drive_chemical_numbers"); a missing tag
    // throws the catalogue's error.
    SensoryFaculty();

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;
    void Update() override;
    void ReadFromGenome(Genome& genome) override;
    void ClearCreature() override;

    // --- Agent categories (program-wide) ---------------------------------
    // Rebuilds the names and classifiers from "Agent Categories" and "Agent
    // Classifiers". Counts that differ are reported ("creature_error" 1)
    // and leave the old tables: false. A missing tag throws.
    static bool SetupStaticVariablesFromCatalogue();
    // The first category whose classifier matches; 39 when none does.
    static int GetCategoryOfClassifier(const Classifier& classifier);
    // -1 for a null agent.
    static int GetCategoryOfAgent(const AgentHandle& agent);
    static int GetCategoryCount();
    // Empty outside the table.
    static std::string GetCategoryName(int category);
    // Whether the classifier matches the category's; false outside the table.
    static bool CategoryMatches(int category, const Classifier& classifier);

    // --- Attention -------------------------------------------------------
    // The agent attended to for the category; null outside the table.
    AgentHandle GetCategoryAgent(int category) const;
    // Makes a visible agent its category's agent (remembering it); the
    // category, or -1 when not awake, not seen or null.
    int AttendToAgent(const AgentHandle& agent);
    // The same for rudedevav only, without remembering them.
    int AttendToCreature(const AgentHandle& creature);
    int AttendToCreatureByIndex(int index);
    // The horizontally nearest visible creature within range, or the
    // pointer when it is nearer still; null when neither.
    AgentHandle GetNearestCreatureOrPointer();

    // --- Friend-or-foe memory ---------------------------------------------
    // Sizes the remembered-creature tables from the "forf" lobe, once the
    // creature is built.
    virtual void InitFriendOrFoeTables();
    void RememberAgent(const AgentHandle& agent);
    // The entry given to a newly met creature or the pointer; -1 when none.
    int AddToFriendOrFoe(const AgentHandle& agent);
    // Marks state 3 of the remembered agent's "forf" neuron.
    void LearnAboutCreature(const AgentHandle& agent);
    // States 0 and 2 of a remembered live agent's "forf" neuron, and its
    // entry; -1 and zeros otherwise.
    int GetFriendOrFoe(const AgentHandle& agent, float& state0, float& state2) const;
    void ForgetCreature(const AgentHandle& agent);
    // Forgets the creature in every creature's memory (a creature died).
    static void ForgetCreatureEverywhere(const AgentHandle& creature);
    // Points remembered entries at live agents again after reading.
    void RelinkRemembered();
    int GetRememberedCount() const { return static_cast<int>(m_rememberedAgents.size()); }
    AgentHandle GetRememberedAgent(int entry) const;
    std::string GetRememberedMoniker(int entry) const;
    int GetRememberedTime(int entry) const;

    // --- Stimuli ----------------------------------------------------------
    // Applies the creature's own record for the number (0-98; others do
    // nothing) with the given source, script, strength and learning.
    void Stimulate(const AgentHandle& source, int stimulus, int script, float strength, bool noLearning);
    void ProcessStimulus(const Stimulus& stimulus);
    // The concentration changes by amount within 0-1; chemical 0 and those
    // outside the table never change.
    void AdjustChemical(int chemical, float amount);
    // The change, then, for a drive chemical from a source, the reward or
    // punishment input that teaches the brain.
    void AdjustDriveChemical(int chemical, float amount, int script, const AgentHandle& source);
    const Stimulus& GetStimulus(int number) const { return m_stimuli[static_cast<std::size_t>(number)]; }
    // The creature's own moniker, its mother's and its father's (from the
    // genus gene; empty for none).
    enum Lineage { kOwn = 0, kMum, kDad };
    const std::array<std::string, 3>& GetLineage();
    // The drive chemicals, one per drive; -1 for an entry that is no number.
    const std::vector<int>& GetDriveChemicals() const { return m_driveChemicals; }

private:
    struct Candidate {
        AgentHandle agent;
        float distance = 0.0f;
    };

    Creature* GetCreature() const;
    // Null handles of remembered agents that are gone.
    void DropDeadRemembered();
    void SenseSituation(Creature& creature, Brain& brain);
    void SenseItDetails(Creature& creature, Brain& brain);
    void SenseDrives(Creature& creature, Brain& brain);
    void SenseSmells(Creature& creature, Brain& brain);
    void ClearFriendOrFoeFlags(Brain& brain);
    void ChooseCategoryAgents(Creature& creature, Brain& brain);
    // Each agent joins the list of every category whose classifier it
    // matches, in the order given.
    // The lists point into agents, which must outlive them unchanged: no
    // count is taken on an agent for each list it joins.
    static void SortByCategory(const std::vector<AgentHandle>& agents,
                               std::vector<std::vector<const AgentHandle*>>& byCategory);
    AgentHandle ChooseCandidate(Creature& creature, int algorithm, const AgentHandle& previous,
                                const std::vector<const AgentHandle*>& candidates);
    // Whether the agent was among those seen in this update's look around.
    bool IsAmongSeen(const AgentHandle& agent, int category) const;
    void LookAt(Creature& creature, Lobe& vision, Lobe& elevation, int category);
    void LookAt(Creature& creature, Brain& brain, int category);
    int FindRemembered(const AgentHandle& agent) const;
    void ReadLineage(Genome& genome);
    // An empty moniker is nobody's parent.
    static bool IsParentOf(Creature& parent, Creature& child);
    static bool ShareAParent(Creature& one, Creature& other);

    std::vector<int> m_driveChemicals;
    std::vector<AgentHandle> m_categoryAgents;
    std::array<Stimulus, Stimulus::kNumberCount> m_stimuli{};
    std::vector<AgentHandle> m_rememberedAgents;
    std::vector<std::string> m_rememberedMonikers;
    std::vector<int> m_rememberedTimes;
    bool m_addedThisUpdate = false;
    // Not archived: read with the genes, or from the genome file once after
    // the creature was read.
    std::array<std::string, 3> m_lineage;
    bool m_lineageKnown = false;

    // Scratch of the update, kept so that updates allocate nothing once
    // they have grown: the agents seen, one list per category.
    std::vector<AgentHandle> m_seen;
    std::vector<std::vector<const AgentHandle*>> m_seenByCategory;
    std::vector<Candidate> m_nearby;
};
