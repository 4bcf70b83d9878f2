#pragma once
// TARG as a creature, for the handlers that act on one.
class Creature;
class SKIVMachine;

// InvalidAgentHandle 7 when TARG is null or dead, 62 when it is no creature.
Creature& CreatureTarg(SKIVMachine& vm);
