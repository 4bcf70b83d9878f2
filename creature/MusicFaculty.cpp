/*
 * Computes each answer afresh from the creature's drives, life state and classifier, or from a
 * game variable, so a change in any of them shows at the next call. Mood is a weighted sum of
 * drives scaled between two bounds worked out at compile time from the same weights.
 * SensoryFaculty passes mood and threat on to the brain as well.
 */
#include "creature/MusicFaculty.h"

#include <array>

#include "common/AppHost.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "creature/Creature.h"
#include "creature/FacultyCreature.h"
#include "creature/LifeFaculty.h"
#include "creature/SaturatingTruncate.h"
#include "skiv/SKIVVar.h"
#include "world/World.h"

namespace {
PersistantObject* MakeMusicFaculty() { return new MusicFaculty; }
const int musicFacultyRegistration = ClassRegistry::Register("MusicFaculty", MakeMusicFaculty);

constexpr const char* kSelectedSpeciesVariable = "Wulbrask";
constexpr int kSelectedGenus = 1;

// How much each of the first drives lifts (positive) or lowers the mood;
// the drives after them play no part.
constexpr std::array<int, 14> kMoodWeights = {-4, -1, -1, -1, -1, -1, -1, 0, -1, -1, -2, 0, -1, 4};
// A drive counts 256 times its weight, the bounds 255 times.
constexpr float kDriveScale = 256.0f;
constexpr float kBoundScale = -255.0f;

struct MoodBounds {
    float positive = 0.0f;
    float negative = 0.0f;
};

// The weights give -255 * 4 = -1020 for the good drive and 255 * 15 = 3825 for the bad ones.
// Changing a weight moves the bounds with it.
constexpr MoodBounds MakeMoodBounds() {
    MoodBounds bounds;
    for (int weight : kMoodWeights) {
        if (weight >= 1)
            bounds.positive += kBoundScale * static_cast<float>(weight);
        else
            bounds.negative += kBoundScale * static_cast<float>(weight);
    }
    return bounds;
}
constexpr MoodBounds kMoodBounds = MakeMoodBounds();
}  // namespace

const char* MusicFaculty::GetClassName() const { return "MusicFaculty"; }

// Weights are subtracted, so a higher total means a worse mood. With all drives at 0 the total is
// 0 and the mood is 1 - 1020 / 4845, about 0.79. The scale of 256 against 255 lets the extremes
// pass 0 and 1 slightly.
float MusicFaculty::GetMood() const {
    Creature& creature = FacultyCreature(m_creature);
    if (creature.GetLifeFaculty().GetState() == LifeFaculty::kDead)
        return 0.0f;
    const auto& drives = creature.GetLoci().drives;
    // The running total is truncated to an integer at each step; drives set
    // far out of range by scripts saturate rather than overflow.
    int total = 0;
    for (std::size_t drive = 0; drive < kMoodWeights.size(); ++drive)
        total = SaturatingTruncate(static_cast<float>(total) -
                                   drives[drive] * static_cast<float>(kMoodWeights[drive]) * kDriveScale);
    return 1.0f - (static_cast<float>(total) - kMoodBounds.positive) / (kMoodBounds.negative - kMoodBounds.positive);
}

float MusicFaculty::GetThreat() const { return FacultyCreature(m_creature).GetDriveLevel(kThreatDrive); }

bool MusicFaculty::IsSpeciesSelected() const {
    const Creature& creature = FacultyCreature(m_creature);
    if (World* world = theAppHost().GetWorld()) {
        SKIVVar& variable = world->GetGameVariable(kSelectedSpeciesVariable);
        variable.ClearIfStale();
        // Any other value or type does not exclude the creature; the genus then decides.
        if (variable.GetType() == SKIVVar::typeInteger && variable.GetInteger() == 1)
            return true;
    }
    return creature.classifier.Genus() == kSelectedGenus;
}

bool MusicFaculty::IsDreamingBaby() const {
    const LifeFaculty& life = FacultyCreature(m_creature).GetLifeFaculty();
    return life.GetState() == LifeFaculty::kDreaming && life.GetStage() == LifeFaculty::kBaby;
}

bool MusicFaculty::Write(OmbrelianArchive& archive) const { return Faculty::Write(archive); }

bool MusicFaculty::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    return Faculty::Read(archive);
}
