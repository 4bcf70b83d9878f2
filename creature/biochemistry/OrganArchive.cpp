// The organ's archived form. Saved worlds come from outside: the counts are
// held to the organ's arrays, every group to the receptors the count leaves,
// every chemical to the 256, and every receptor and emitter must be wired to
// a locus. Nothing is taken over until all of it holds.
#include <set>

#include "common/OmbrelianArchive.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/biochemistry/Organ.h"

namespace {
// Refusal is by exception, so a damaged organ ends the whole read at once; the plain false return
// of Read is kept for an archive that is too old.
[[noreturn]] void RefuseOrgan(const char* why) {
    throw OmbrelianArchive::Exception(std::string("Organ::Read: ") + why);
}

// Zero and the limit itself are accepted, so with a limit of 128 a count of 128 passes while 129
// and -1 are refused. The count is checked before it bounds a loop, which keeps the array indexes
// below within range.
std::int32_t ReadCount(OmbrelianArchive& archive, std::int32_t limit, const char* why) {
    std::int32_t count = 0;
    archive.ReadInt32(count);
    if (count < 0 || count > limit)
        RefuseOrgan(why);
    return count;
}

// Applied to reactions and emitters only; a receptor tests its own chemical in Receptor::Read.
void CheckChemical(std::int32_t chemical) {
    if (chemical < 0 || chemical >= Biochemistry::kChemicalCount)
        RefuseOrgan("a chemical outside 0-255");
}
}  // namespace

// The order of the writes is the format: Read takes the same values in the same sequence, so a
// change here needs its match there. Floats that receptors may drive go out as reference targets,
// and the pointers to loci as references.
bool Organ::Write(OmbrelianArchive& archive) const {
    archive.WriteFloatRefTarget(m_clockRate);
    archive.WriteFloatRefTarget(m_lifeForceProportion);
    archive.WriteFloatRefTarget(m_repairRateFactor);
    archive.WriteFloatRefTarget(m_injury);
    for (float value : {m_clockAccumulator, m_initialLifeForce, m_shortTermLifeForce, m_longTermLifeForce,
                        m_repairDamageRate, m_energyCost, m_noEnergyDamage})
        archive.WriteInt32(value);
    archive.WriteInt32(m_energyAvailable);
    // All three counts stand ahead of the data they govern, the emitter count alone comes after
    // the receptor groups. The group count is separate because several receptors may share one
    // group.
    archive.WriteInt32(static_cast<std::int32_t>(m_receptorCount));
    archive.WriteInt32(static_cast<std::int32_t>(m_receptorGroups.size()));
    archive.WriteInt32(static_cast<std::int32_t>(m_reactionCount));
    // The cached rate and fraction stay out of the archive, since they can be worked out again
    // from the rate.
    for (int i = 0; i < m_reactionCount; ++i) {
        const Reaction& reaction = m_reactions[static_cast<size_t>(i)];
        archive.WriteInt32(reaction.reactant1Amount);
        archive.WriteInt32(reaction.reactant1);
        archive.WriteInt32(reaction.reactant2Amount);
        archive.WriteInt32(reaction.reactant2);
        archive.WriteFloatRefTarget(reaction.rate);
        archive.WriteInt32(reaction.product1Amount);
        archive.WriteInt32(reaction.product1);
        archive.WriteInt32(reaction.product2Amount);
        archive.WriteInt32(reaction.product2);
    }
    // The grouping itself is archived: each group is its size followed by its receptors, so Read
    // rebuilds the groups without comparing loci again.
    for (const ReceptorGroup& group : m_receptorGroups) {
        archive.WriteInt32(static_cast<std::int32_t>(group.size()));
        for (const std::unique_ptr<Receptor>& receptor : group)
            archive.WriteObject(receptor.get());
    }
    archive.WriteInt32(static_cast<std::int32_t>(m_emitterCount));
    // An emitter's accumulator is not written, so after reading it starts again at zero.
    for (int i = 0; i < m_emitterCount; ++i) {
        const Emitter& emitter = m_emitters[static_cast<size_t>(i)];
        for (std::int32_t value : {emitter.organ, emitter.tissue, emitter.id, emitter.chemical})
            archive.WriteInt32(value);
        archive.WriteInt32(emitter.threshold);
        archive.WriteInt32(emitter.rate);
        archive.WriteInt32(emitter.gain);
        archive.WriteInt32(emitter.flags);
        archive.WriteFloatRef(emitter.input);
    }
    archive.WriteObject(m_owner);
    return true;
}

// Returns false only for too old an archive and throws for content that breaks a rule. Receptors,
// emitters and the plain values are collected in locals first and moved into the members after the
// last check.
bool Organ::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    // The loci are read in place: references later in the archive point at
    // these floats.
    archive.ReadFloatRefTarget(m_clockRate);
    archive.ReadFloatRefTarget(m_lifeForceProportion);
    archive.ReadFloatRefTarget(m_repairRateFactor);
    archive.ReadFloatRefTarget(m_injury);
    // These values are no reference targets, so they can wait in locals, listed in the order in
    // which Write puts them out.
    float clockAccumulator = 0, initial = 0, shortTerm = 0, longTerm = 0, repairDamage = 0, energyCost = 0,
          noEnergy = 0;
    for (float* value : {&clockAccumulator, &initial, &shortTerm, &longTerm, &repairDamage, &energyCost, &noEnergy})
        archive.ReadInt32(*value);
    bool energyAvailable = false;
    archive.ReadInt32(energyAvailable);
    const std::int32_t receptorCount = ReadCount(archive, kMaxReceptors, "more than 128 receptors");
    const std::int32_t groupCount = ReadCount(archive, kMaxReceptorGroups, "more than 255 receptor groups");
    const std::int32_t reactionCount = ReadCount(archive, kMaxReactions, "more than 127 reactions");
    for (std::int32_t i = 0; i < reactionCount; ++i) {
        // Read in place: the rate is a locus.
        Reaction& reaction = m_reactions[static_cast<size_t>(i)];
        // Resetting the slot puts the cached rate back to NaN, so a fraction cached for an earlier
        // reaction in this slot cannot be used with the rate read now.
        reaction = Reaction{};
        archive.ReadInt32(reaction.reactant1Amount);
        archive.ReadInt32(reaction.reactant1);
        archive.ReadInt32(reaction.reactant2Amount);
        archive.ReadInt32(reaction.reactant2);
        archive.ReadFloatRefTarget(reaction.rate);
        archive.ReadInt32(reaction.product1Amount);
        archive.ReadInt32(reaction.product1);
        archive.ReadInt32(reaction.product2Amount);
        archive.ReadInt32(reaction.product2);
        for (std::int32_t chemical : {reaction.reactant1, reaction.reactant2, reaction.product1, reaction.product2})
            CheckChemical(chemical);
    }
    m_reactionCount = reactionCount;

    // Plain pointers hold the receptors for now. Ownership passes to the organ only when the
    // groups are built at the end, so a refusal before that deletes none of them through this
    // organ.
    std::vector<std::vector<Receptor*>> groups;
    std::set<Receptor*> seen;
    // Counts down the receptors that the groups may still claim.
    std::int32_t left = receptorCount;
    for (std::int32_t g = 0; g < groupCount; ++g) {
        std::int32_t size = 0;
        archive.ReadInt32(size);
        // With a count of 5, a first group of 3 leaves 2, and a second group of 3 is refused. An
        // empty group is refused too, because AddReceptor looks at the first receptor of every
        // group without testing for one.
        if (size <= 0 || size > left)
            RefuseOrgan("a receptor group larger than the receptors left, or empty");
        left -= size;
        std::vector<Receptor*>& group = groups.emplace_back();
        for (std::int32_t i = 0; i < size; ++i) {
            Receptor* receptor = nullptr;
            ReadObjectPointer(archive, receptor);
            // Two tests are needed to find a receptor held twice. The flag shows one that another
            // organ has already taken; the set shows one repeated within this organ, whose flags
            // are not set until everything has been read. Either would otherwise end with two
            // unique_ptrs deleting the same object.
            if (!receptor || receptor->heldByOrgan || !seen.insert(receptor).second)
                RefuseOrgan("a receptor is missing or held twice");
            if (!receptor->output)
                RefuseOrgan("a receptor writes no locus");
            group.push_back(receptor);
        }
    }

    const std::int32_t emitterCount = ReadCount(archive, kMaxEmitters, "more than 128 emitters");
    // Value-initialised, so slots past the count hold default emitters when the whole array is
    // copied into the member.
    std::array<Emitter, kMaxEmitters> emitters{};
    for (std::int32_t i = 0; i < emitterCount; ++i) {
        Emitter& emitter = emitters[static_cast<size_t>(i)];
        for (std::int32_t* value : {&emitter.organ, &emitter.tissue, &emitter.id, &emitter.chemical})
            archive.ReadInt32(*value);
        archive.ReadInt32(emitter.threshold);
        archive.ReadInt32(emitter.rate);
        archive.ReadInt32(emitter.gain);
        archive.ReadInt32(emitter.flags);
        archive.ReadFloatRef(emitter.input);
        CheckChemical(emitter.chemical);
        if (!emitter.input)
            RefuseOrgan("an emitter reads no locus");
    }
    Biochemistry* owner = nullptr;
    ReadObjectPointer(archive, owner);

    // Nothing is read from the archive below this point, so these members change together.
    m_clockAccumulator = clockAccumulator;
    m_initialLifeForce = initial;
    m_shortTermLifeForce = shortTerm;
    m_longTermLifeForce = longTerm;
    m_repairDamageRate = repairDamage;
    m_energyCost = energyCost;
    m_noEnergyDamage = noEnergy;
    m_energyAvailable = energyAvailable;
    m_receptorGroups.clear();
    for (const std::vector<Receptor*>& group : groups) {
        ReceptorGroup& held = m_receptorGroups.emplace_back();
        for (Receptor* receptor : group) {
            // Set along with the change of ownership, so that a later organ naming the same
            // receptor is refused.
            receptor->heldByOrgan = true;
            held.emplace_back(receptor);
        }
    }
    m_receptorCount = receptorCount;
    m_emitters = emitters;
    m_emitterCount = emitterCount;
    m_owner = owner;
    return true;
}
