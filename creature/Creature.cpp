#include "creature/Creature.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "creature/Genome.h"

namespace {

constexpr int kOldestReadableVersion = 3;
constexpr int kSexes = 2;
constexpr int kVariants = 8;

PersistantObject* MakeCreature() { return new Creature; }
const int registration = ClassRegistry::Register("Creature", MakeCreature);

}  // namespace

Creature::Creature() {
    if (constructionError.empty()) typeWord = kTypeBits;
}

Creature::Creature(int family, int uniqueIdentifier, AgentHandle& geneAgent, int geneSlot, int sex, int variant)
    : Skeleton(geneAgent, geneSlot) {
    Guarded(
        [&] {
            if (!constructionError.empty()) return;
            uniqueId = uniqueIdentifier;
            m_sex = sex != 0 ? sex : RandomInt(0, kSexes - 1) + 1;
            m_variantNumber = variant != 0 ? variant : RandomInt(0, kVariants - 1) + 1;
            Genome genome(genomeStore, 0, m_sex, static_cast<std::uint8_t>(m_lifeStage), m_variantNumber);
            const int genus = genome.GetGenus() + 1;
            classifier = Classifier(static_cast<uint32_t>(family), static_cast<uint32_t>(genus),
                                    static_cast<uint32_t>(m_sex), 0);
            typeWord = kTypeBits;
        },
        "NLE0014: Unknown exception caught in skeleton constructor");
}

bool Creature::ExpressSkeletonGenes() {
    Genome genome(genomeStore, 0, m_sex, static_cast<std::uint8_t>(m_lifeStage), m_variantNumber);
    return ExpressGenes(genome, m_lifeStage);
}

bool Creature::Write(OmbrelianArchive& archive) const {
    if (!Skeleton::Write(archive)) return false;
    for (int value : {m_sex, m_variantNumber, m_lifeStage}) archive.WriteInt32(static_cast<std::int32_t>(value));
    return true;
}

bool Creature::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < kOldestReadableVersion || !Skeleton::Read(archive)) return false;
    std::int32_t sex = 1, variant = 1, stage = 0;
    archive.ReadInt32(sex);
    archive.ReadInt32(variant);
    archive.ReadInt32(stage);
    if (sex < 1 || sex > kSexes || stage < 0 || stage > 7) return false;
    m_sex = sex;
    m_variantNumber = variant;
    m_lifeStage = stage;
    return true;
}
