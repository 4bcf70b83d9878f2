#pragma once
// A creature: an articulated body that owns nine faculties and its own locus
// floats. It expresses the genome in slot 0 of its genome store into the
// faculties and the body at each life stage, runs the faculties on one tick
// in four at its own phase, holds hands with the pointer, and decides how
// it is clicked, picked up and seen.
#include <array>
#include <string>

#include "agents/PointerCreature.h"
#include "creature/CreatureLoci.h"
#include "creature/Faculty.h"
#include "creature/body/Skeleton.h"

class Biochemistry;
class Brain;
class ExpressiveFaculty;
class LifeFaculty;
class LinguisticFaculty;
class MotorFaculty;
class MusicFaculty;
class ReproductiveFaculty;
class SensoryFaculty;

class Creature : public Skeleton, public PointerCreature {
public:
    static constexpr int kTypeBits = agentTypeAgent | agentTypeSkeleton | agentTypeCreature;
    static constexpr int kPhaseCount = 4;

    // For the archive: the faculties come from it.
    Creature();
    // The gene agent's slot moves into this creature's slot 0. Sex 0 draws 1
    // or 2, variant 0 draws 1-8. The classifier is (family, genus, sex). A
    // failure is left in the construction error.
    Creature(int family, int uniqueIdentifier, AgentHandle& geneAgent, int geneSlot, int sex, int variant);
    ~Creature() override;

    const char* GetClassName() const override { return "Creature"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Agent slots.
    void Speak(const std::string& text) override;
    void Kill() override;
    int ClickAction(int x, int y) override;
    Vector2D GetFootPoint() override;
    void Update() override;
    bool SeesWithinRange(Agent& other, Map* map) override;
    void HandlePickup(const AgentMessage& message) override;
    void HandleStartHoldHands(const AgentMessage& message) override;
    void HandleStopHoldHands(const AgentMessage& message) override;

    // What the pointer asks of the creature holding its hand.
    using Skeleton::GetExtremityPosition;
    bool GetExtremityPosition(int index, Vector2D& out) override;
    int GetDirection() override { return view; }
    void StopHoldingHands(const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2) override;
    std::string GetWord(int vocabulary, int index) override;
    void SetWord(int vocabulary, int index, const std::string& word, bool perfect) override;

    // Never null: invalid addresses give the creature's dummy float.
    virtual float* GetLocusAddress(int type, int organ, int tissue, int id);
    // Every faculty reads the genes of the life stage, then the body is
    // built for it; false when the genome could not be read or the body
    // step failed.
    using Skeleton::ExpressGenes;
    virtual bool ExpressGenes();
    // One step of building the body for the life stage from genome slot 0;
    // false when the step failed.
    bool ExpressSkeletonGenes();
    // Rebuilds the body's gallery and parts for the life stage without
    // reading poses and gaits again (after reading or copying).
    void RegenerateBody();

    void StartHoldingHands(const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2);
    // Sets the chemicals of the quit time of day.
    void ApplyQuitTimeChemicals();

    // Drive 0-19; -1 for any other number.
    float GetDriveLevel(int drive) const;
    // The largest drive, the lowest index on ties.
    int GetHighestDrive() const;
    std::string GetMoniker() const { return genomeStore.GetMoniker(0); }
    AgentHandle GetItAgent() const { return attention; }
    int GetUpdatePhase() const { return m_updatePhase; }
    CreatureLoci& GetLoci() { return m_loci; }

    Faculty* GetFaculty(int index) const { return m_faculties[static_cast<std::size_t>(index)]; }
    SensoryFaculty& GetSensoryFaculty() const { return *m_sensory; }
    Brain& GetBrain() const { return *m_brain; }
    MotorFaculty& GetMotorFaculty() const { return *m_motor; }
    LinguisticFaculty& GetLinguisticFaculty() const { return *m_linguistic; }
    Biochemistry& GetBiochemistry() const { return *m_biochemistry; }
    ReproductiveFaculty& GetReproductiveFaculty() const { return *m_reproductive; }
    ExpressiveFaculty& GetExpressiveFaculty() const { return *m_expressive; }
    MusicFaculty& GetMusicFaculty() const { return *m_music; }
    LifeFaculty& GetLifeFaculty() const { return *m_life; }
    bool HasFaculties() const { return m_life != nullptr; }

    // Life accessors, through the life faculty.
    int GetSex() const;
    int GetVariant() const;
    int GetLifeStage() const;

    static int GetCreatureCount() { return ourCreatureCount; }

private:
    void MakeFaculties();
    // Points the typed pointers, the locus table and the brain's chemicals
    // at the faculties of the array.
    void LinkFaculties();
    void DeleteFaculties();
    void ResetLoci();
    void HandHoldingStep();
    // The enclosing closed cabin of an agent: its vehicle while it rides in
    // one without open air, else null.
    static const Agent* EnclosingCabin(const Agent& agent);

    std::array<Faculty*, Faculty::kCount> m_faculties{};
    SensoryFaculty* m_sensory = nullptr;
    Brain* m_brain = nullptr;
    MotorFaculty* m_motor = nullptr;
    LinguisticFaculty* m_linguistic = nullptr;
    Biochemistry* m_biochemistry = nullptr;
    ReproductiveFaculty* m_reproductive = nullptr;
    ExpressiveFaculty* m_expressive = nullptr;
    MusicFaculty* m_music = nullptr;
    LifeFaculty* m_life = nullptr;
    CreatureLoci m_loci;
    int m_updatePhase = 0;

    static int ourCreatureCount;
    static int ourNextPhase;
};
