#include "creature/MusicFaculty.h"

#include "app/App.h"
#include "common/ClassRegistry.h"
#include "creature/Creature.h"
#include "skiv/SKIVVar.h"
#include "world/World.h"

namespace {
PersistantObject* MakeMusicFaculty() { return new MusicFaculty; }
const int registration = ClassRegistry::Register("MusicFaculty", MakeMusicFaculty);

constexpr const char* kSelectedSpeciesVariable = "Wulbrask";
constexpr int kSelectedGenus = 1;
}  // namespace

const char* MusicFaculty::GetClassName() const { return "MusicFaculty"; }

bool MusicFaculty::IsSpeciesSelected() const {
    const Creature& creature = m_creature.GetCreature();
    if (World* world = theApp().GetWorld()) {
        SKIVVar& variable = world->GetGameVariable(kSelectedSpeciesVariable);
        variable.ClearIfStale();
        if (variable.GetType() == SKIVVar::typeInteger && variable.GetInteger() == 1) return true;
    }
    return creature.classifier.Genus() == kSelectedGenus;
}
