/*
 * Keeps a creature's chemical concentrations and moves them on with each update. Update lets the
 * neuro-emitters release chemicals, then runs the organs, then lets every chemical decay.
 * SetChemical, AddChemical and SubtractChemical pass new values through one clamp. Emitters read
 * their inputs through pointers, which start at a shared constant and can point to values
 * elsewhere; the creature's loci supply such addresses.
 */
#include "creature/biochemistry/Biochemistry.h"

#include <cmath>

#include "common/BasicException.h"
#include "common/ClassRegistry.h"
#include "common/Random.h"
#include "creature/CreatureLoci.h"
#include "creature/biochemistry/Organ.h"

static PersistantObject* MakeBiochemistry() { return new Biochemistry; }
// Runs during static initialisation, so that ClassRegistry can make the object from its class
// name.
static int biochemistryRegistration = ClassRegistry::Register("Biochemistry", MakeBiochemistry);

namespace {
// Concentrations stay within [0, 1]; a NaN becomes 0.
float ClampConcentration(float value) {
    if (value > 1.0f)
        return 1.0f;
    // Written as a negated comparison because every comparison with NaN is false; value < 0 would
    // let NaN through.
    if (!(value >= 0.0f))
        return 0.0f;
    return value;
}

// Half-life bytes scale to 0-32 doublings of 2.2 updates.
constexpr float kHalfLifeByteScale = 0.1254902f;
constexpr float kHalfLifeBase = 2.2f;
// The share of the amount by which a script's injury hurts an organ.
constexpr float kInjuryShare = 0.1f;
}  // namespace

// An input nobody connects reads 1, so it leaves the product of the three inputs in Update
// unchanged.
Biochemistry::Biochemistry() {
    for (NeuroEmitter& emitter : m_neuroEmitters)
        emitter.inputs.fill(ConstantInput());
}

Biochemistry::~Biochemistry() = default;

const char* Biochemistry::GetClassName() const { return "Biochemistry"; }

float* Biochemistry::ConstantInput() {
    // One value shared by all unconnected inputs of all creatures; writing through the pointer
    // would change every one of them.
    static float constant = 1.0f;
    return &constant;
}

float Biochemistry::DecayForHalfLifeByte(int byte) {
    // Byte 0 makes the factor 0, so the chemical is gone after one update.
    if (byte == 0)
        return 0.0f;
    const float doublings = static_cast<float>(byte) * kHalfLifeByteScale;
    const float halfLife = std::pow(kHalfLifeBase, doublings);
    // The factor that, applied once per update, halves a value in halfLife updates. Byte 8 gives
    // about 1.004 doublings, a half-life of about 2.2 updates and a factor of about 0.73.
    return static_cast<float>(std::pow(0.5, 1.0 / static_cast<double>(halfLife)));
}

float* Biochemistry::GetCreatureLocusAddress(int type, int organ, int tissue, int id) {
    if (!m_loci) {
        // Raises the handle's exception for a faculty without a creature.
        m_creature.GetCreature();
        throw BasicException("Biochemistry::GetCreatureLocusAddress: the creature has no loci");
    }
    return m_loci->GetLocusAddress(type, organ, tissue, id);
}

float* Biochemistry::GetCreatureDummyLocus() {
    if (!m_loci) {
        m_creature.GetCreature();
        throw BasicException("Biochemistry::GetCreatureDummyLocus: the creature has no loci");
    }
    return m_loci->GetDummyLocus();
}

// Unlike AddChemical, this does not skip chemical 0. The caller must pass a number within the
// table.
void Biochemistry::SetChemical(int chemical, float value) {
    m_concentrations[static_cast<size_t>(chemical)] = ClampConcentration(value);
}

void Biochemistry::AddChemical(int chemical, float amount) {
    if (chemical == 0)
        return;
    float& concentration = m_concentrations[static_cast<size_t>(chemical)];
    concentration = ClampConcentration(concentration + amount);
}

void Biochemistry::InjureOrgan(int index, float amount) {
    const int count = GetOrganCount();
    if (count == 0)
        return;
    // An index outside the list, such as -1, picks an organ at random. The count was tested first
    // because an empty list leaves no range to draw from.
    if (index < 0 || index >= count)
        index = RandomInt(0, count - 1);
    Organ& organ = *m_organs[static_cast<size_t>(index)];
    organ.Injure(kInjuryShare * organ.ScaleByInitialLifeForce(amount));
}

void Biochemistry::SubtractChemical(int chemical, float amount) {
    if (chemical == 0)
        return;
    float& concentration = m_concentrations[static_cast<size_t>(chemical)];
    concentration = ClampConcentration(concentration - amount);
}

// The organ stays owned by the list, so the caller must not delete it.
Organ* Biochemistry::GetOrgan(int index) const {
    return index >= 0 && index < GetOrganCount() ? m_organs[static_cast<size_t>(index)].get() : nullptr;
}

void Biochemistry::AppendOrgan(std::unique_ptr<Organ> organ) {
    // The owner is set before the move, after which the local pointer is empty.
    organ->SetOwner(this);
    m_organs.push_back(std::move(organ));
}

void Biochemistry::Update() {
    for (int i = 0; i < m_neuroEmitterCount; ++i) {
        NeuroEmitter& emitter = m_neuroEmitters[static_cast<size_t>(i)];
        emitter.accumulator += emitter.rate;
        // The rate sets how often an emitter fires. At 0.4 the accumulator reaches 0.4, 0.8 and
        // 1.2, so it fires on the third update and carries 0.2 over. Exactly 1 does not fire yet.
        if (!(emitter.accumulator > 1.0f))
            continue;
        emitter.accumulator -= 1.0f;
        const float product = *emitter.inputs[0] * *emitter.inputs[1] * *emitter.inputs[2];
        for (const NeuroEmitter::Output& output : emitter.outputs)
            AddChemical(output.chemical, product * output.amount);
    }
    for (const std::unique_ptr<Organ>& organ : m_organs)
        organ->Update();
    // Decay comes last, so what emitters and organs released in this update is already reduced
    // once before the next.
    for (int c = 0; c < kChemicalCount; ++c)
        m_concentrations[static_cast<size_t>(c)] *= m_decay[static_cast<size_t>(c)];
}
