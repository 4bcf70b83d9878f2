// What the generated music hears of the creatures on screen.
#include <cmath>

#include "agents/AgentManager.h"
#include "creature/Creature.h"
#include "creature/LifeFaculty.h"
#include "creature/MusicFaculty.h"

namespace {
// Visible on the main camera.
constexpr int kMainCameraScope = 0;
// The highest scaled health, so any lower one replaces it.
constexpr unsigned kNoHealth = 255;
constexpr float kHealthScale = 255.0f;
}  // namespace

void AgentManager::GetCreatureMusicStatistics(unsigned& count, unsigned& lowest, float& mood, float& threat) {
    count = 0;
    lowest = kNoHealth;
    mood = 0.0f;
    threat = 0.0f;
    for (AgentHandle& handle : m_creatures) {
        // A creature killed without the manager may still have its handle in the list.
        if (!handle.IsValid() || !handle.IsCreature())
            continue;
        Creature& creature = handle.GetCreature();
        if (!creature.HasFaculties() || !creature.IsVisible(kMainCameraScope))
            continue;
        const MusicFaculty& music = creature.GetMusicFaculty();
        if (!music.IsSpeciesSelected() || music.IsDreamingBaby())
            continue;
        // Both are sums until the division after the loop.
        mood += music.GetMood();
        threat += music.GetThreat();
        ++count;
        // Rounds to the nearest step: a health of 0.5 gives 127.5, which becomes 128.
        const auto health = static_cast<unsigned>(std::lround(creature.GetLifeFaculty().GetHealth() * kHealthScale));
        if (health < lowest)
            lowest = health;
    }
    // With no creature counted, the division would be by zero, and the means stay 0.
    if (count > 0) {
        mood /= static_cast<float>(count);
        threat /= static_cast<float>(count);
    }
}
