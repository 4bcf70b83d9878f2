/*
 * Turns a creature's drive levels into a facial expression and decides whether its eyes are open.
 * ReadFromGenome fills two tables, a weight per expression and drive and an overall weight per
 * expression; ChooseExpression scores them against the current drives, and Update stores the
 * result in the creature. Write and Read carry both tables through the archive in one shared
 * order.
 */
#include "creature/ExpressiveFaculty.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "creature/Creature.h"
#include "creature/FacultyCreature.h"
#include "creature/Genome.h"
#include "creature/LifeFaculty.h"

namespace {

PersistantObject* MakeExpressiveFaculty() { return new ExpressiveFaculty; }
const int expressiveFacultyRegistration = ClassRegistry::Register("ExpressiveFaculty", MakeExpressiveFaculty);

// A gene's drive amount maps 0..248 onto -1..1, 124 being 0.
constexpr int kMostAmount = 248;
// 1/124, so amount * scale - 1 gives -1 for 0, 0 for 124 and 1 for 248.
constexpr float kAmountScale = 0.008064516f;
constexpr float kByteScale = 1.0f / 255.0f;

}  // namespace

const char* ExpressiveFaculty::GetClassName() const { return "ExpressiveFaculty"; }

// Only genes switching on at exactly the current life stage are read, and the tables are not
// cleared first, so an expression without a gene at this stage keeps its earlier weights.
void ExpressiveFaculty::ReadFromGenome(Genome& genome) {
    genome.Reset();
    while (genome.FindNextGene(kGeneType, kGeneSubtype, kGeneSubtypeCount, SwitchOnAtStage)) {
        const auto expression = static_cast<std::size_t>(genome.ReadByte(0, kExpressionCount - 1));
        genome.ReadByte(0, 255);  // not used
        float& overall = m_expressionWeights[expression];
        overall = static_cast<float>(genome.ReadByte(0, 255)) * kByteScale;
        // A later gene for the same expression replaces the earlier one.
        auto& weights = m_driveWeights[expression];
        weights.fill(0.0f);
        int used = 0;
        for (int pair = 0; pair < kGenePairs; ++pair) {
            const int drive = genome.ReadByte(0, 255);
            // Read before the drive is tested, so that a skipped pair still uses up both its bytes
            // and the next pair stays aligned. A byte above 248 wraps: 255 becomes 255 % 249 = 6.
            const int amount = genome.ReadByte(0, kMostAmount);
            if (drive >= kDriveCount)
                continue;
            weights[static_cast<std::size_t>(drive)] = static_cast<float>(amount) * kAmountScale - 1.0f;
            ++used;
        }
        // Averages over the usable pairs: an overall byte of 255 with two of them gives 0.5. With
        // none, all drive weights are 0 and the expression cannot reach kLeastScore.
        if (used > 0)
            overall /= static_cast<float>(used);
    }
}

int ExpressiveFaculty::ChooseExpression() const {
    const auto& drives = FacultyCreature(m_creature).GetLoci().drives;
    int best = kNormal;
    float bestScore = kLeastScore;
    for (int expression = 0; expression < kExpressionCount; ++expression) {
        const auto& weights = m_driveWeights[static_cast<std::size_t>(expression)];
        float score = 0.0f;
        for (int drive = 0; drive < kDriveCount; ++drive) {
            const float level = drives[static_cast<std::size_t>(drive)];
            const float weight = weights[static_cast<std::size_t>(drive)];
            // A negative weight favours the expression while the drive is low.
            if (weight >= 0.0f)
                score += level * weight;
            else
                score -= (1.0f - level) * weight;
        }
        score *= m_expressionWeights[static_cast<std::size_t>(expression)];
        // Strictly greater, so on a tie the lower-numbered expression stays. For example, a level
        // of 0.2 with weight -0.5 adds 0.8 * 0.5 = 0.4, which at an overall weight of 0.5 scores
        // 0.2 and beats 0.1.
        if (score > bestScore) {
            best = expression;
            bestScore = score;
        }
    }
    return best;
}

void ExpressiveFaculty::Update() {
    Creature& creature = FacultyCreature(m_creature);
    const int state = creature.GetLifeFaculty().GetState();
    if (state == LifeFaculty::kAwake || state == LifeFaculty::kZombie)
        // A blink: one chance in 34 whatever the drives say.
        creature.eyesOpen = RandomInt(0, kBlinkOdds - 1) != 0 ? 1 : 0;
    else
        creature.eyesOpen = 0;
    // Going from happy to sad takes two updates: the first sets normal, the second sets sad if it
    // is still chosen.
    const int chosen = ChooseExpression();
    // Between two other expressions the face rests on "normal" for an update.
    if (chosen != creature.expression)
        creature.expression = static_cast<std::uint8_t>(creature.expression != kNormal ? kNormal : chosen);
}

bool ExpressiveFaculty::Write(OmbrelianArchive& archive) const {
    Faculty::Write(archive);
    for (std::size_t expression = 0; expression < kExpressionCount; ++expression) {
        archive.WriteInt32(m_expressionWeights[expression]);
        for (float weight : m_driveWeights[expression])
            archive.WriteInt32(weight);
    }
    return true;
}

bool ExpressiveFaculty::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Faculty::Read(archive))
        return false;
    // Same order as Write: the overall weight, then that expression's drive weights. Changing one
    // side alone would misplace every later value.
    for (std::size_t expression = 0; expression < kExpressionCount; ++expression) {
        archive.ReadInt32(m_expressionWeights[expression]);
        for (float& weight : m_driveWeights[expression])
            archive.ReadInt32(weight);
    }
    return true;
}
