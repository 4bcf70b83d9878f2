#include "creature/ReproductiveFaculty.h"

#include "common/ClassRegistry.h"
#include "creature/Creature.h"
#include "creature/biochemistry/Biochemistry.h"

namespace {
PersistantObject* MakeReproductiveFaculty() { return new ReproductiveFaculty; }
const int registration = ClassRegistry::Register("ReproductiveFaculty", MakeReproductiveFaculty);
}  // namespace

const char* ReproductiveFaculty::GetClassName() const { return "ReproductiveFaculty"; }

float ReproductiveFaculty::GetBodyShapeLevel() const {
    return m_creature.GetCreature().GetBiochemistry().GetChemical(kBodyShapeChemical);
}

bool ReproductiveFaculty::IsPregnant() const {
    return !m_creature.GetCreature().GetGenomeStore().GetMoniker(kOffspringSlot).empty();
}
