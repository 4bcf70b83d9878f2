/*
 * Queries from the base class are answered by overrides that read public fields at the moment of
 * the call, so a test can change the creature between two calls. Outgoing calls append to vectors
 * in call order or raise a flag. Nothing here clears those records, so they build up over the
 * object's life.
 */
#pragma once
// A linguistic faculty whose creature is a set of plain fields the test
// sets, and which records what it would send to the brain and the world.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "agents/AgentHandleInline.h"
#include "agentvalues/AgentHandle.h"
#include "creature/LinguisticFaculty.h"

class TestWords : public LinguisticFaculty {
public:
    int lifeState = 1, lifeStage = 1, genus = 1;
    std::array<float, 20> drives{};
    std::array<float, 256> chemicals{};
    int decision = -1, attention = -1;
    // Both maps are keyed by the raw agent pointer taken from a handle, and own neither agents nor
    // faculties.
    std::map<Agent*, Opinion> opinions;
    std::map<Agent*, const LinguisticFaculty*> others;
    DriveDecision recalled;
    std::vector<int> stimuli;
    struct Input {
        std::string lobe;
        int neuron;
        float amount;
    };
    std::vector<Input> brain;
    std::vector<std::string> broadcast;
    bool woken = false;

protected:
    int CreatureLifeState() const override { return lifeState; }
    int CreatureLifeStage() const override { return lifeStage; }
    int CreatureGenus() const override { return genus; }
    int CreatureSex() const override { return 1; }
    // Drive 19 reads the last element; 20 or -1 gives -1 instead of indexing outside the array.
    float CreatureDriveLevel(int d) const override { return d >= 0 && d < 20 ? drives[d] : -1.0f; }
    // Unlike the drives there is no range check, so c must be 0 to 255.
    float CreatureChemical(int c) const override { return chemicals[static_cast<size_t>(c)]; }
    int CreatureDecision() const override { return decision; }
    int CreatureAttention() const override { return attention; }
    Opinion CreatureOpinionOf(const AgentHandle& agent) const override {
        // Using find keeps the map unchanged: an agent without an entry gets a default Opinion.
        const auto found = opinions.find(agent.GetAgentPointer());
        return found == opinions.end() ? Opinion{} : found->second;
    }
    DriveDecision RecalledDecision(int) const override { return recalled; }
    void AddBrainInput(std::string_view lobe, int neuron, float amount) override {
        // The view is copied into a string, since its characters need not outlive the call.
        brain.push_back({std::string(lobe), neuron, amount});
    }
    void StimulateFrom(const AgentHandle&, int stimulus) override { stimuli.push_back(stimulus); }
    void SendSpeechStimulus(const std::string& text, int, int) override { broadcast.push_back(text); }
    // The offset tells the result apart from the index passed in: 3 gives 103.
    int AttendToCreatureByIndex(int index) override { return 100 + index; }
    void WakeUp() override { woken = true; }
    const LinguisticFaculty* FacultyOf(const AgentHandle& creature) const override {
        const auto found = others.find(creature.GetAgentPointer());
        return found == others.end() ? nullptr : found->second;
    }
};
