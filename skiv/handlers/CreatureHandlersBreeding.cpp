// Breeding: a male creature mates with the female he attends to.
#include "creature/Creature.h"
#include "creature/ReproductiveFaculty.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/CreatureTarg.h"

void CreatureHandlers::Command_MATE(SKIVMachine& vm) { CreatureTarg(vm).GetReproductiveFaculty().Mate(); }
