#pragma once
// A creature's life: its state (awake, asleep, dreaming, unconscious, zombie,
// dead), its life stage from baby to senile, its sex and variant and its age
// in ticks since birth. It carries out the moves between them: ageing when a
// gene-wired trigger or a script says so, death when the die locus rises or
// the creature ages past senile, and birth when a script signals it. Every
// such event goes into the creature's history.
#include <array>

#include "creature/Faculty.h"

class Creature;

class LifeFaculty : public Faculty {
public:
    enum LifeState { kZombie = 0, kAwake = 1, kAsleep = 2, kDreaming = 3, kUnconscious = 4, kDead = 5 };
    static constexpr int kBaby = 0;
    static constexpr int kSenile = 6;
    // Ageing past senile reaches this stage on the way to death.
    static constexpr int kDeathStage = 7;
    static constexpr int kAgeTriggerCount = 7;
    // Ticks the age grows by at each update: the creature updates its
    // faculties on one tick in four.
    static constexpr int kTicksPerUpdate = 4;

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;
    void Update() override;
    float* GetLocusAddress(int type, int organ, int tissue, int id) override;

    // Given by the creature before its first gene expression.
    void SetSexAndVariant(int sex, int variant);

    // The next life stage, at once when the body can start being prepared
    // for it, else queued for the next updates; death past senile.
    void Age();
    // False does nothing, as does dying twice.
    void Die(bool die);
    // The single transition routine; the setters below check the state
    // they start from and call it.
    void SetState(int state);
    void SetZombie(bool zombie);
    void SetUnconscious(bool unconscious);
    void SetAsleep(bool asleep);
    void SetDreaming(bool dreaming);
    // Born: the age starts counting and the parents' histories hear of it.
    void SignalBirth();
    // The concentration of the health chemical.
    float GetHealth() const;

    int GetState() const { return m_state; }
    int GetStage() const { return m_stage; }
    int GetSex() const { return m_sex; }
    int GetVariant() const { return m_variant; }
    int GetAgeInTicks() const { return m_ageInTicks; }
    bool IsBorn() const { return m_born; }
    int GetPendingAgeings() const { return m_pendingAgeings; }
    int GetNextStage() const { return m_nextStage; }
    // The emitter loci.
    float GetAsleepLocus() const { return m_asleep; }
    float GetDeadLocus() const { return m_dead; }

private:
    // Starts the next stage's body and expresses the genes of the new stage;
    // false when the skeleton is still preparing a body.
    bool AdvanceStage(Creature& creature);
    void RecordEvent(Creature& creature, int type);

    float m_asleep = 0.0f;
    float m_die = 0.0f;
    std::array<float, kAgeTriggerCount> m_ageTriggers{};
    float m_dead = 0.0f;
    bool m_born = false;
    int m_state = kAwake;
    int m_nextStage = kBaby + 1;
    int m_sex = 1;
    int m_stage = kBaby;
    int m_variant = 1;
    int m_ageInTicks = 0;
    int m_pendingAgeings = 0;
};
