#include "creature/SensoryFaculty.h"

bool SensoryFaculty::SetupStaticVariablesFromCatalogue() { return true; }
