/*
 * Moves a creature through its life stages and states and keeps the loci that its biochemistry
 * reads and writes. Each update advances the age, retries an ageing that had to wait, then looks
 * at the current stage's trigger and the die locus. Ageing goes through AdvanceStage and death
 * through Die, whether an update or an outside call asks for it. The state setters check where
 * they start from and leave the side effects to SetState.
 */
#include "creature/LifeFaculty.h"

#include "agents/EventScriptNumbers.h"
#include "common/AppHost.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "creature/Creature.h"
#include "creature/MotorFaculty.h"
#include "creature/SensoryFaculty.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/brain/Brain.h"
#include "world/HistoryStore.h"
#include "world/World.h"

namespace {

PersistantObject* MakeLifeFaculty() { return new LifeFaculty; }
const int lifeFacultyRegistration = ClassRegistry::Register("LifeFaculty", MakeLifeFaculty);

constexpr int kHealthChemical = 4;
// The pose a creature falls into when it stops acting for itself.
constexpr int kLimpPose = 58;
// Loci of organ 1.
constexpr int kSomaticTissue = 0;
constexpr int kImmuneTissue = 3;
constexpr int kSensorimotorTissue = 4;
// Both are number 0 of the immune tissue; the locus type tells them apart, a receptor getting the
// die locus and other types the dead one.
constexpr int kDieLocus = 0;
constexpr int kDeadLocus = 0;
constexpr int kAsleepLocus = 1;

void RecordInHistory(const std::string& moniker, int type, const std::string& moniker1, const std::string& moniker2) {
    if (World* world = theAppHost().GetWorld())
        world->GetHistoryStore().GetCreatureHistory(moniker).AddEvent(type, moniker1, moniker2, true);
}

}  // namespace

const char* LifeFaculty::GetClassName() const { return "LifeFaculty"; }

void LifeFaculty::SetSexAndVariant(int sex, int variant) {
    m_sex = sex;
    m_variant = variant;
}

// Hands out addresses of members, which stay good only as long as this faculty lives. An age
// trigger's number is the life stage it ends: number 3 is read while the stage is 3.
float* LifeFaculty::GetLocusAddress(int type, int organ, int tissue, int id) {
    if (organ != kCreatureOrgan)
        return nullptr;
    if (type == kReceptorLocus) {
        if (tissue == kSomaticTissue && id >= 0 && id < kAgeTriggerCount)
            return &m_ageTriggers[id];
        if (tissue == kImmuneTissue && id == kDieLocus)
            return &m_die;
        return nullptr;
    }
    if (tissue == kImmuneTissue && id == kDeadLocus)
        return &m_dead;
    if (type == kEmitterLocus && tissue == kSensorimotorTissue && id == kAsleepLocus)
        return &m_asleep;
    return nullptr;
}

void LifeFaculty::Update() {
    if (m_born && m_state != kDead)
        m_ageInTicks += kTicksPerUpdate;
    m_asleep = m_state == kAsleep ? 1.0f : 0.0f;
    Creature& creature = m_creature.GetCreature();
    if (m_pendingAgeings > 0) {
        // A refused stage ends the update here. The trigger that queued it may still be set, and
        // going on would call Age and queue the same ageing again.
        if (!AdvanceStage(creature))
            return;
        --m_pendingAgeings;
    }
    if (m_stage >= kDeathStage)
        Die(true);
    // The stage test also guards the index: there are triggers for stages 0 to 6, and the death
    // stage is 7.
    if (m_stage < kDeathStage && m_ageTriggers[static_cast<std::size_t>(m_stage)] != 0.0f)
        Age();
    if (m_die > 0.0f)
        Die(true);
}

// A refusal comes before any change, so the call can be repeated later. The stage rises before the
// genes are expressed, as they are those of the new stage. From baby: the body of stage 1 is
// started, the stage becomes 1 and the next stage 2.
bool LifeFaculty::AdvanceStage(Creature& creature) {
    if (!creature.StartNextStageBody(m_nextStage))
        return false;
    ++m_stage;
    creature.ExpressGenes();
    ++m_nextStage;
    RecordEvent(creature, kLifeEventAged);
    return true;
}

void LifeFaculty::Age() {
    Creature& creature = m_creature.GetCreature();
    if (m_stage < kDeathStage && !AdvanceStage(creature))
        ++m_pendingAgeings;
    if (m_stage >= kDeathStage)
        Die(true);
}

void LifeFaculty::Die(bool die) {
    if (!die || m_state == kDead)
        return;
    Creature& creature = m_creature.GetCreature();
    SKIVVar zero;
    zero.SetInteger(0);
    AgentHandle carried = creature.GetCarried();
    if (carried.IsValid())
        carried.GetAgent().TryToBeDropped(creature.selfHandle, zero, zero, true);
    SensoryFaculty::ForgetCreatureEverywhere(creature.selfHandle);
    SetState(kDead);
    // The running script is stopped before the die script is started. The state is already dead by
    // then, so a further call to Die returns at once.
    creature.machine.StopScriptExecuting();
    creature.ExecuteScriptForEvent(eventDie, creature.selfHandle, zero, zero);
    creature.eyesOpen = 0;
    RecordEvent(creature, kLifeEventDied);
}

// Setting the current state again does nothing, so the side effects of leaving and entering a
// state happen once per change.
void LifeFaculty::SetState(int state) {
    if (state == m_state)
        return;
    Creature& creature = m_creature.GetCreature();
    const int old = m_state;
    if (old == kAwake) {
        creature.GetMotorFaculty().SetDecision(MotorFaculty::kNone);
        creature.noAttention = true;
        creature.StopGait();
    }
    if (state == kZombie || state == kUnconscious) {
        creature.machine.StopScriptExecuting();
        creature.SetPose(kLimpPose, 0);
    }
    if ((old == kAsleep || old == kDreaming) && state == kAwake) {
        creature.GetMotorFaculty().SetInvoluntaryAction(MotorFaculty::kNone);
        creature.machine.StopScriptExecuting();
    } else if (state == kDreaming) {
        creature.GetBrain().SetDreaming(true);
    }
    if (old == kDreaming)
        creature.GetBrain().SetDreaming(false);
    m_state = state;
    // The dead locus follows at once, while the asleep locus waits for the next Update and reads 0
    // during dreaming.
    m_dead = state == kDead ? 1.0f : 0.0f;
}

// A zombie can be made from any state but dead; release works from zombie alone and always ends
// awake.
void LifeFaculty::SetZombie(bool zombie) {
    if (zombie ? m_state != kDead : m_state == kZombie)
        SetState(zombie ? kZombie : kAwake);
}

// The range from awake to unconscious covers states 1 to 4, which keeps out zombies (0) and the
// dead (5). The two setters below use the same range.
void LifeFaculty::SetUnconscious(bool unconscious) {
    if (unconscious ? m_state >= kAwake && m_state <= kUnconscious : m_state == kUnconscious)
        SetState(unconscious ? kUnconscious : kAwake);
}

void LifeFaculty::SetAsleep(bool asleep) {
    if (asleep ? m_state >= kAwake && m_state <= kUnconscious : m_state == kAsleep || m_state == kDreaming)
        SetState(asleep ? kAsleep : kAwake);
}

// The end of a dream leads back to sleep, not to waking.
void LifeFaculty::SetDreaming(bool dreaming) {
    if (dreaming ? m_state >= kAwake && m_state <= kUnconscious : m_state == kDreaming)
        SetState(dreaming ? kDreaming : kAsleep);
}

void LifeFaculty::SignalBirth() {
    m_born = true;
    Creature& creature = m_creature.GetCreature();
    const std::string moniker = creature.GetMoniker();
    const std::string& mother = creature.GetParentMoniker(0);
    const std::string& father = creature.GetParentMoniker(1);
    RecordInHistory(moniker, kLifeEventBorn, mother, father);
    // The store's empty history stands for a parent nobody knows.
    RecordInHistory(mother, kLifeEventChildBorn, moniker, father);
    RecordInHistory(father, kLifeEventChildBorn, moniker, mother);
}

float LifeFaculty::GetHealth() const { return m_creature.GetCreature().GetBiochemistry().GetChemical(kHealthChemical); }

void LifeFaculty::RecordEvent(Creature& creature, int type) {
    RecordInHistory(creature.GetMoniker(), type, std::string(), std::string());
}

bool LifeFaculty::Write(OmbrelianArchive& archive) const {
    Faculty::Write(archive);
    archive.WriteFloatRefTarget(m_asleep);
    archive.WriteFloatRefTarget(m_die);
    for (const float& trigger : m_ageTriggers)
        archive.WriteFloatRefTarget(trigger);
    // Emitters may read the dead float: it must come back as the same target.
    archive.WriteFloatRefTarget(m_dead);
    for (int value : {m_sex, m_stage, m_variant, m_ageInTicks})
        archive.WriteInt32(static_cast<std::int32_t>(value));
    archive.WriteInt16(static_cast<std::int16_t>(m_state));
    archive.WriteInt32(m_born);
    return true;
}

// The order must mirror Write. The floats go straight into the members, while the other values
// wait in locals until stage and state have passed the range check.
bool LifeFaculty::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Faculty::Read(archive))
        return false;
    archive.ReadFloatRefTarget(m_asleep);
    archive.ReadFloatRefTarget(m_die);
    for (float& trigger : m_ageTriggers)
        archive.ReadFloatRefTarget(trigger);
    archive.ReadFloatRefTarget(m_dead);
    std::int32_t sex = 0, stage = 0, variant = 0, age = 0;
    archive.ReadInt32(sex);
    archive.ReadInt32(stage);
    archive.ReadInt32(variant);
    archive.ReadInt32(age);
    std::int16_t state = 0;
    archive.ReadInt16(state);
    bool born = false;
    archive.ReadInt32(born);
    // The stage indexes the age triggers and names body files.
    if (stage < kBaby || stage > kDeathStage || state < kZombie || state > kDead)
        throw OmbrelianArchive::Exception("LifeFaculty::Read: a life stage or state out of range");
    m_sex = sex;
    m_stage = stage;
    m_variant = variant;
    m_ageInTicks = age;
    m_state = state;
    m_born = born;
    // Neither value is archived: the next stage follows from the stage, and the queue of ageings
    // starts empty.
    m_nextStage = m_stage + 1;
    m_pendingAgeings = 0;
    return true;
}
