/*
 * Carries a creature from fertility through mating to conception. Update turns the ovulation level
 * into a fertile flag and publishes fertility and pregnancy as levels for the chemistry. Mate runs
 * on the male and hands his mutation rates to AcceptSperm on the female, which makes the checks
 * and random draws and writes the children's genomes into her store. Pregnancy is not kept as a
 * flag but read from that store, so filling or emptying the first offspring slot begins or ends
 * it.
 */
#include "creature/ReproductiveFaculty.h"

#include <algorithm>
#include <cstdint>

#include "common/AppHost.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "creature/Creature.h"
#include "creature/FacultyCreature.h"
#include "creature/GenomeStore.h"
#include "creature/SaturatingTruncate.h"
#include "creature/biochemistry/Biochemistry.h"
#include "skiv/SKIVVar.h"
#include "world/World.h"

namespace {

PersistantObject* MakeReproductiveFaculty() { return new ReproductiveFaculty; }
const int reproductiveFacultyRegistration = ClassRegistry::Register("ReproductiveFaculty", MakeReproductiveFaculty);

// The species of a female and the event every creature's classifier holds.
constexpr std::uint32_t kFemaleSpecies = 2;
constexpr std::uint32_t kCreatureEvent = 0;
constexpr int kParentSlot = 0;

constexpr const char* kLitterMaximum = "engine_multiple_birth_maximum";
constexpr const char* kFirstChance = "engine_multiple_birth_first_chance";
constexpr const char* kSubsequentChance = "engine_multiple_birth_subsequent_chance";
constexpr const char* kIdenticalChance = "engine_multiple_birth_identical_chance";

// A game variable as a number; 0 for a text, an agent or no world.
SKIVVar* Setting(const char* name) {
    World* world = theAppHost().GetWorld();
    if (!world)
        return nullptr;
    SKIVVar& variable = world->GetGameVariable(name);
    variable.ClearIfStale();
    return &variable;
}

// A float setting loses its fraction, so 2.9 counts as 2.
int IntegerSetting(const char* name) {
    const SKIVVar* variable = Setting(name);
    if (!variable)
        return 0;
    if (variable->GetType() == SKIVVar::typeInteger)
        return variable->GetInteger();
    if (variable->GetType() == SKIVVar::typeFloat)
        return SaturatingTruncate(variable->GetFloat());
    return 0;
}

float FloatSetting(const char* name) {
    const SKIVVar* variable = Setting(name);
    if (!variable)
        return 0.0f;
    if (variable->GetType() == SKIVVar::typeFloat)
        return variable->GetFloat();
    if (variable->GetType() == SKIVVar::typeInteger)
        return static_cast<float>(variable->GetInteger());
    return 0.0f;
}

// Crossover takes each mutation setting as its low 8 bits.
std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

const char* ReproductiveFaculty::GetClassName() const { return "ReproductiveFaculty"; }

// Four of the levels can be both written and read, under different ids: ovulation is receptor 0
// and emitter 2. Fertility and pregnancy have emitter ids only, so receptors cannot set them.
float* ReproductiveFaculty::GetLocusAddress(int type, int organ, int tissue, int id) {
    if (organ != kCreatureOrgan || tissue != kReproductiveTissue)
        return nullptr;
    if (type == kReceptorLocus) {
        switch (id) {
        case kOvulateReceptor: return &m_ovulate;
        case kReceptiveReceptor: return &m_receptive;
        case kChanceReceptor: return &m_chanceOfMutation;
        case kDegreeReceptor: return &m_degreeOfMutation;
        default: return nullptr;
        }
    }
    // Every type other than the receptor type is answered as an emitter.
    switch (id) {
    case kFertileEmitter: return &m_fertileLevel;
    case kPregnantEmitter: return &m_pregnantLevel;
    case kOvulateEmitter: return &m_ovulate;
    case kReceptiveEmitter: return &m_receptive;
    case kChanceEmitter: return &m_chanceOfMutation;
    case kDegreeEmitter: return &m_degreeOfMutation;
    default: return nullptr;
    }
}

// Between the thresholds the flag keeps its value: at 0.5 a fertile creature stays fertile and an
// infertile one stays infertile.
void ReproductiveFaculty::Update() {
    // Two thresholds, so a level hovering near one does not flicker.
    if (m_fertile && m_ovulate < kInfertileBelow)
        m_fertile = false;
    else if (!m_fertile && m_ovulate > kFertileAbove)
        m_fertile = true;
    // The two levels change only here, so after a mating they lag behind IsFertile and IsPregnant
    // until the next update.
    m_fertileLevel = m_fertile ? 1.0f : 0.0f;
    m_pregnantLevel = IsPregnant() ? 1.0f : 0.0f;
}

// A litter fills the slots upwards from this one, so testing the first slot is enough.
bool ReproductiveFaculty::IsPregnant() const {
    return FacultyCreature(m_creature).genomeStore.HasMoniker(kOffspringSlot);
}

float ReproductiveFaculty::GetBodyShapeLevel() const {
    return FacultyCreature(m_creature).GetBiochemistry().GetChemical(kBodyShapeChemical);
}

void ReproductiveFaculty::Mate() {
    Creature& male = m_creature.GetCreature();
    AgentHandle female = male.GetItAgent();
    // Only a creature has the faculty to take the sperm, whatever its
    // classifier says.
    if (!female.IsValid() || !female.IsCreature())
        return;
    const Classifier wanted(male.classifier.Family(), male.classifier.Genus(), kFemaleSpecies, kCreatureEvent);
    Creature& mother = female.GetCreature();
    if (!(mother.classifier == wanted) || !mother.HasFaculties())
        return;
    mother.GetReproductiveFaculty().AcceptSperm(male.selfHandle, SaturatingTruncate(m_chanceOfMutation),
                                                SaturatingTruncate(m_degreeOfMutation));
    // This must follow AcceptSperm, which refuses a father who is not fertile. The early returns
    // above leave him fertile, and Update makes him fertile again while his ovulation level is
    // above the upper threshold.
    m_fertile = false;
}

void ReproductiveFaculty::AcceptSperm(AgentHandle father, int fatherChance, int fatherDegree) {
    if (!m_fertile || IsPregnant())
        return;
    if (!father.IsValid() || !father.IsCreature() || !father.GetCreature().HasFaculties() ||
        !father.GetCreature().GetReproductiveFaculty().IsFertile())
        return;
    // Written as a negated comparison so that a NaN level refuses too.
    if (!(RandomFloat() < m_receptive))
        return;

    const int count = DrawLitterSize();
    // One draw settles the whole litter, and it is made even for a single child.
    const bool identical = RandomFloat() < FloatSetting(kIdenticalChance);
    Creature& mother = m_creature.GetCreature();
    GenomeStore& store = mother.genomeStore;
    GenomeStore& fatherStore = father.GetCreature().genomeStore;
    // The mother's rates go through the same truncation and low byte as the father's: 0.5 becomes
    // 0, 300 becomes 44 and -1 becomes 255.
    const std::uint8_t chance = LowByte(SaturatingTruncate(m_chanceOfMutation));
    const std::uint8_t degree = LowByte(SaturatingTruncate(m_degreeOfMutation));
    for (int child = 0; child < count; ++child) {
        const int slot = kOffspringSlot + child;
        // The first child is always a crossover. In an identical litter the others are made as its
        // twins, using the moniker now in slot 1, so that slot has to be filled first. Otherwise
        // each child gets a crossover of its own.
        if (child == 0 || !identical)
            store.Crossover(slot, store, kParentSlot, fatherStore, kParentSlot, chance, degree, LowByte(fatherChance),
                            LowByte(fatherDegree), true);
        else
            store.IdenticalTwin(slot, store, kParentSlot, fatherStore, kParentSlot, store.GetMoniker(kOffspringSlot));
    }
}

int ReproductiveFaculty::DrawLitterSize() {
    // A setting that is missing, zero or negative still allows one child.
    const int maximum = std::max(IntegerSetting(kLitterMaximum), 1);
    int count = 1;
    // The first draw is made even when only one child is allowed.
    if (RandomFloat() < FloatSetting(kFirstChance)) {
        count = 2;
        if (maximum > 2) {
            const float subsequent = FloatSetting(kSubsequentChance);
            // With a maximum of 4, each passing draw adds a child to the two until one fails or
            // four are reached.
            while (count < maximum && RandomFloat() < subsequent)
                ++count;
        }
    }
    // Brings a litter of 2 back to 1 when only one child is allowed.
    return std::min(count, maximum);
}

bool ReproductiveFaculty::Write(OmbrelianArchive& archive) const {
    Faculty::Write(archive);
    // The flag is saved beside the levels because an ovulation level between the two thresholds
    // does not tell which state the creature was in.
    archive.WriteInt32(m_fertile);
    // Receptors and emitters point at these: each is a reference target.
    for (const float* locus :
         {&m_fertileLevel, &m_pregnantLevel, &m_ovulate, &m_receptive, &m_chanceOfMutation, &m_degreeOfMutation})
        archive.WriteFloatRefTarget(*locus);
    return true;
}

bool ReproductiveFaculty::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Faculty::Read(archive))
        return false;
    archive.ReadInt32(m_fertile);
    for (float* locus :
         {&m_fertileLevel, &m_pregnantLevel, &m_ovulate, &m_receptive, &m_chanceOfMutation, &m_degreeOfMutation})
        archive.ReadFloatRefTarget(*locus);
    return true;
}
