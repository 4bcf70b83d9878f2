// Breeding: a male creature mates with the female he attends to.
#include "creature/Creature.h"
#include "creature/ReproductiveFaculty.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/CreatureHandlers.h"

void CreatureHandlers::Command_MATE(SKIVMachine& vm) { vm.GetCreatureTarg().GetReproductiveFaculty().Mate(); }
