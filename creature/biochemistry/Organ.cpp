/*
 * Runs one organ on chemicals held by its owner. A clock decides whether a tick is a full update
 * or serves the clock rate receptors alone. A full update pays in energy, then lets emitters turn
 * loci into chemicals, reactions convert chemicals, and receptors turn chemicals back into loci.
 * Those loci are raw pointers, so the owner must be set and ResolveLoci run before the first
 * Update. Damage lowers the short-term life force, and the long-term one sinks towards it until
 * the organ stops.
 */
#include "creature/biochemistry/Organ.h"

#include <algorithm>
#include <cmath>

#include "common/BasicException.h"
#include "common/ClassRegistry.h"
#include "creature/biochemistry/Biochemistry.h"

static PersistantObject* MakeOrgan() { return new Organ; }
// Registered under the same name that GetClassName returns.
static int organRegistration = ClassRegistry::Register("Organ", MakeOrgan);

namespace {
// Life force is given as a proportion of a million.
constexpr float kLifeForceScale = 1000000.0f;
constexpr float kMinimumLifeForce = 1.0f;
// Without energy a tick injures by this share of a 255th of the life force.
constexpr float kNoEnergyDamageDivisor = 255.0f;
// The organ stops for good at this long-term life force.
constexpr float kDeadLifeForce = 0.5f;
// A repair gap above this counts as activity.
constexpr float kRepairActivityGap = 0.5f;
// An injury written to the locus costs this share of it.
constexpr float kInjuryLocusScale = 0.1f;
// Wear per active update.
constexpr float kDecayRate = 9.99999975e-06f;
// Energy per tick: a share for each receptor, emitter and reaction, and a base.
constexpr float kEnergyPerPart = 0.000392156862745098f;
constexpr float kBaseEnergyCost = 0.0078f;
// Reaction rates scale to 0-32 doublings of 2.2 updates of half-life.
constexpr float kReactionHalfLifeBase = 2.2f;
constexpr float kReactionDoublings = 32.0f;
// Organ ids of the own loci.
constexpr int kClockRateId = 0;
constexpr int kRepairRateId = 1;
constexpr int kInjuryOrLifeForceId = 2;
// The creature's die locus: organ 1, immune tissue 3, id 0.
constexpr int kImmuneTissue = 3;
constexpr int kDieId = 0;

// Rate 1 gives a half-life of 1 update and a fraction of 0.5. Each 1/32 less multiplies the
// half-life by 2.2, so 31/32 gives about 0.27. At rate 0 the fraction rounds to 0.
float FractionForRate(float rate) {
    const float halfLife = std::pow(kReactionHalfLifeBase, (1.0f - rate) * kReactionDoublings);
    return 1.0f - std::pow(0.5f, 1.0f / halfLife);
}
}  // namespace

Organ::Organ() = default;
Organ::~Organ() = default;

const char* Organ::GetClassName() const { return "Organ"; }

void Organ::Init(float clockRate, float repairDamageRate, float lifeForce, float clockStart,
                 float noEnergyDamageFactor) {
    m_clockRate = clockRate;
    m_repairDamageRate = repairDamageRate;
    const float value = std::max(lifeForce, kMinimumLifeForce);
    m_lifeForceProportion = value;
    m_initialLifeForce = m_shortTermLifeForce = m_longTermLifeForce = value * kLifeForceScale;
    m_clockAccumulator = clockStart;
    // A factor of 0.51 on a life force of 1,000,000 costs 2,000 for each full update without
    // energy.
    m_noEnergyDamage = std::min(noEnergyDamageFactor, 1.0f) * m_initialLifeForce / kNoEnergyDamageDivisor;
}

float* Organ::DummyLocus() const { return m_owner->GetCreatureDummyLocus(); }

float* Organ::GetOwnLocusAddress(int type, int tissue, int id) {
    switch (id) {
    case kClockRateId: return &m_clockRate;
    case kRepairRateId: return &m_repairRateFactor;
    // One id, two loci: a receptor writes the injury, while an emitter reads the life force
    // proportion.
    case kInjuryOrLifeForceId: return type == kReceptorLocus ? &m_injury : &m_lifeForceProportion;
    default: return DummyLocus();
    }
}

// For the reaction organ the tissue is the reaction's index and the id is ignored: with 3
// reactions, tissue 2 is the last and 3 falls to the dummy.
float* Organ::GetLocusAddress(int type, int organ, int tissue, int id) {
    if (organ == kOwnOrgan)
        return GetOwnLocusAddress(type, tissue, id);
    if (organ == kReactionOrgan)
        return tissue >= 0 && tissue < m_reactionCount ? &m_reactions[static_cast<size_t>(tissue)].rate : DummyLocus();
    return m_owner->GetCreatureLocusAddress(type, organ, tissue, id);
}

// Must run again whenever genes add parts, since new ones have no address yet.
void Organ::ResolveLoci() {
    for (ReceptorGroup& group : m_receptorGroups) {
        for (const std::unique_ptr<Receptor>& receptor : group) {
            receptor->output = GetLocusAddress(kReceptorLocus, receptor->organ, receptor->tissue, receptor->id);
            receptor->isClockRateReceptor = receptor->organ == kOwnOrgan && receptor->id == kClockRateId;
        }
    }
    for (int i = 0; i < m_emitterCount; ++i) {
        Emitter& emitter = m_emitters[static_cast<size_t>(i)];
        emitter.input = GetLocusAddress(kEmitterLocus, emitter.organ, emitter.tissue, emitter.id);
    }
}

float Organ::GetFloatValue(int index) const {
    switch (index) {
    case kClockRate: return m_clockRate;
    case kLifeForceProportion: return m_lifeForceProportion;
    case kRepairRateFactor: return m_repairRateFactor;
    case kInjury: return m_injury;
    case kInitialLifeForce: return m_initialLifeForce;
    case kShortTermLifeForce: return m_shortTermLifeForce;
    case kLongTermLifeForce: return m_longTermLifeForce;
    case kRepairDamageRate: return m_repairDamageRate;
    case kEnergyCost: return m_energyCost;
    case kNoEnergyDamage: return m_noEnergyDamage;
    default: return -1.0f;
    }
}

int Organ::GetIntegerValue(int index) const {
    switch (index) {
    case kReceptorCount: return m_receptorCount;
    case kEmitterCount: return m_emitterCount;
    case kReactionCount: return m_reactionCount;
    default: return -1;
    }
}

// The proportion is a locus emitters can read, so it has to follow each change of the short-term
// life force.
void Organ::SetShortTermLifeForce(float value) {
    m_shortTermLifeForce = value;
    m_lifeForceProportion = m_shortTermLifeForce / m_initialLifeForce;
}

// Ten parts cost about 0.0039 + 0.0078 = 0.0117 per full update.
void Organ::ComputeEnergyCost() {
    m_energyCost =
        static_cast<float>(m_receptorCount + m_emitterCount + m_reactionCount) * kEnergyPerPart + kBaseEnergyCost;
}

// Returns false once the organ has stopped. The clock keeps its remainder, so a rate of 0.25 gives
// a full update every fourth tick.
bool Organ::Update() {
    if (m_longTermLifeForce <= kDeadLifeForce)
        return false;
    m_clockAccumulator += m_clockRate;
    bool activity = false;
    if (m_clockAccumulator >= 1.0f) {
        m_clockAccumulator -= 1.0f;
        m_energyAvailable = ConsumeEnergy();
        if (m_energyAvailable) {
            ProcessEmittersAndReactions();
            activity = true;
        } else {
            Injure(m_noEnergyDamage);
        }
        activity |= Repair(m_energyAvailable);
        // Receptors run after this step, so an injury they write takes effect at the next full
        // update. An injury of 0.5 costs 5% of the initial life force.
        if (m_injury != 0.0f) {
            Injure(m_injury * m_initialLifeForce * kInjuryLocusScale);
            m_injury = 0.0f;
        }
        activity |= ProcessReceptors(false);
    } else {
        // Without this, a clock rate driven to 0 could not be raised again by the organ's own
        // receptors.
        activity = ProcessReceptors(true);
    }
    if (activity)
        Decay();
    return true;
}

// The long-term life force is untouched here; Repair brings it down later.
void Organ::Injure(float damage) {
    SetShortTermLifeForce(std::max(m_shortTermLifeForce - damage, 0.0f));
    m_owner->AddChemical(Biochemistry::kInjuryChemical, damage / m_initialLifeForce);
}

bool Organ::ConsumeEnergy() {
    // Written as a negated comparison so that a NaN counts as no energy. Exactly enough is
    // accepted.
    if (!(m_owner->GetChemical(Biochemistry::kEnergyChemical) >= m_energyCost))
        return false;
    m_owner->SubtractChemical(Biochemistry::kEnergyChemical, m_energyCost);
    m_owner->AddChemical(Biochemistry::kSpentEnergyChemical, m_energyCost);
    return true;
}

// Both changes use the gap measured at the start. With long-term 1000, short-term 900, damage rate
// 0.1 and repair rate 0.5, they become 990 and 950. Without energy only the long-term loss
// happens.
bool Organ::Repair(bool energyAvailable) {
    const float gap = m_longTermLifeForce - m_shortTermLifeForce;
    m_longTermLifeForce -= gap * m_repairDamageRate;
    if (energyAvailable) {
        const float repaired = gap * m_repairRateFactor;
        m_shortTermLifeForce += repaired;
        m_owner->SubtractChemical(Biochemistry::kInjuryChemical, repaired / m_initialLifeForce);
    }
    m_lifeForceProportion = m_shortTermLifeForce / m_initialLifeForce;
    return gap > kRepairActivityGap && energyAvailable;
}

void Organ::Decay() {
    m_shortTermLifeForce -= m_shortTermLifeForce * kDecayRate;
    m_longTermLifeForce -= m_longTermLifeForce * kDecayRate;
    m_lifeForceProportion = m_shortTermLifeForce / m_initialLifeForce;
}

// Emitters go first, so reactions already see what was emitted this tick.
bool Organ::ProcessEmittersAndReactions() {
    bool result = false;
    try {
        result = ProcessEmitters();
        for (int i = 0; i < m_reactionCount; ++i)
            result |= ProcessReaction(m_reactions[static_cast<size_t>(i)]);
    } catch (const BasicException&) {
        // A fault in one part ends this tick's processing; the organ goes on.
    }
    return result;
}

bool Organ::ProcessEmitters() {
    bool result = false;
    for (int i = 0; i < m_emitterCount; ++i) {
        Emitter& emitter = m_emitters[static_cast<size_t>(i)];
        const float x = (emitter.flags & Emitter::kInvert) ? 1.0f - *emitter.input : *emitter.input;
        emitter.accumulator += emitter.rate;
        // The count must pass 1, not just reach it: a rate of 0.5 first fires on the third tick,
        // then on every second one. The turn is spent even if the input is too low to emit.
        if (!(emitter.accumulator > 1.0f))
            continue;
        emitter.accumulator -= 1.0f;
        if (x == 0.0f)
            continue;
        const float excess = x - emitter.threshold;
        if (excess <= 0.0f)
            continue;
        // With input 0.8, threshold 0.3 and gain 0.5 this adds 0.25, or the full 0.5 when digital.
        m_owner->AddChemical(emitter.chemical,
                             (emitter.flags & Emitter::kDigital) ? emitter.gain : excess * emitter.gain);
        if (emitter.flags & Emitter::kClearLocus)
            *emitter.input = 0.0f;
        result = true;
    }
    return result;
}

bool Organ::ProcessReaction(Reaction& reaction) {
    const float s1 =
        reaction.reactant1 == 0 ? 1.0f : m_owner->GetChemical(reaction.reactant1) / reaction.reactant1Amount;
    const float s2 =
        reaction.reactant2 == 0 ? 1.0f : m_owner->GetChemical(reaction.reactant2) / reaction.reactant2Amount;
    // The scarcer reactant sets the pace, and a reactant of 0 sets no limit. With 0.6 at amount 2
    // and 0.2 at amount 1, s is 0.2; a fraction of 0.5 then uses up 0.2 and 0.1.
    const float s = std::min(s1, s2);
    if (s == 0.0f)
        return false;
    // A receptor can drive the rate, so the costly powers are worked out again only when it has
    // changed.
    if (reaction.rate != reaction.cachedRate) {
        reaction.cachedRate = reaction.rate;
        reaction.cachedFraction = FractionForRate(reaction.rate);
    }
    const float n = reaction.cachedFraction * s;
    m_owner->SubtractChemical(reaction.reactant1, n * reaction.reactant1Amount);
    m_owner->SubtractChemical(reaction.reactant2, n * reaction.reactant2Amount);
    m_owner->AddChemical(reaction.product1, n * reaction.product1Amount);
    m_owner->AddChemical(reaction.product2, n * reaction.product2Amount);
    return true;
}

// A group holds receptors for one locus and must not be empty: its first receptor supplies the
// address for the combined output.
bool Organ::ProcessReceptors(bool clockRateOnly) {
    bool result = false;
    for (ReceptorGroup& group : m_receptorGroups) {
        float nominalSum = 0.0f, excitatorySum = 0.0f, inhibitorySum = 0.0f;
        int all = 0, excitatory = 0, inhibitory = 0;
        for (const std::unique_ptr<Receptor>& receptor : group) {
            // The rest of the group shares the locus, so the first receptor settles it.
            if (clockRateOnly && !receptor->isClockRateReceptor)
                break;
            if (receptor->chemical == 0)
                continue;
            nominalSum += receptor->nominal;
            ++all;
            result = true;
            float v = m_owner->GetChemical(receptor->chemical) - receptor->threshold;
            if (v < 0.0f)
                v = 0.0f;
            else if (v != 0.0f)
                v = receptor->IsDigital() ? receptor->gain : v * receptor->gain;
            if (receptor->IsInverted()) {
                inhibitorySum += v;
                ++inhibitory;
            } else {
                excitatorySum += v;
                ++excitatory;
            }
        }
        // Leaves the loci of other groups as they are; a full update writes 0 for a group with no
        // chemical bound.
        if (clockRateOnly && all == 0)
            continue;
        const Receptor& first = *group.front();
        float output;
        if (first.organ == kCreatureOrgan && first.tissue == kImmuneTissue && first.id == kDieId) {
            // Sums, not averages, so receptors that stay quiet cannot dilute one that calls for
            // death.
            output = excitatorySum + nominalSum - inhibitorySum > 0.0f ? 1.0f : 0.0f;
        } else {
            output = all == 0 ? 0.0f : nominalSum / static_cast<float>(all);
            // The cap at 1 comes before the inhibition: 0.5 + 0.8 - 0.3 gives 0.7, not 1.0.
            if (excitatory > 0)
                output = std::min(output + excitatorySum / static_cast<float>(excitatory), 1.0f);
            if (inhibitory > 0)
                output = std::max(output - inhibitorySum / static_cast<float>(inhibitory), 0.0f);
        }
        *first.output = output;
    }
    return result;
}
