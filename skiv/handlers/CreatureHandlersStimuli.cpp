// Stimuli and drives: the four stimulus families STIM, URGE, SWAY and ORDR
// (each shouted, signalled, touched or written to one creature), the drive
// command DRIV and the drive values DRIV and DRV!.
#include <iterator>

#include "creature/Creature.h"
#include "creature/SensoryFaculty.h"
#include "creature/Stimulus.h"
#include "skiv/MacroScript.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/AgentHandlersSupport.h"
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/CreatureTarg.h"
#include "skiv/handlers/SubCommandDispatch.h"

namespace {

// Bounds the chemical number that DRIV takes from a creature's drive list: 0 to 255 are usable.
constexpr int kChemicalTableSize = 256;

// A stimulus of the running script: its event number and the form's mode,
// read from the sub-command position.
Stimulus BeginStimulus(SKIVMachine& vm, int forms) {
    // Without a running script the event number keeps the default that Stimulus gives it.
    Stimulus stimulus;
    if (const MacroScript* script = vm.GetScript())
        stimulus.scriptNumber = static_cast<int>(script->GetClassifier().Event());
    // The form's word stands ahead of the operands in the script, so it has to be read before
    // anything else is fetched. The callers pass the size of their own sub-table as the number of
    // forms.
    stimulus.mode = ReadSubCommandPosition(vm, forms);
    return stimulus;
}

// The written form's creature, or, for the others, a check that OWNR is live
// (the families whose source is OWNR).
void TargetOrOwner(SKIVMachine& vm, Stimulus& stimulus, bool ownerNeeded) {
    // In the written form the creature is the first operand, so this must run straight after
    // BeginStimulus and before the handler fetches the rest. The other forms have no such operand
    // and consume nothing here.
    if (stimulus.mode == Stimulus::kTargetOnly)
        stimulus.target = vm.FetchAgentRV();
    else if (ownerNeeded && vm.OwnerSlot().IsInvalid())
        ThrowInvalidAgentHandle(runErrorInvalidOwner);
}

}  // namespace

void CreatureHandlers::Command_STIM(SKIVMachine& vm) {
    Stimulus stimulus = BeginStimulus(vm, static_cast<int>(std::size(StimSubTable)));
    TargetOrOwner(vm, stimulus, true);
    stimulus.number = vm.FetchIntegerRV();
    const float strength = vm.FetchFloatRV();
    // Strength 0 changes the chemicals once without teaching.
    stimulus.strengthMultiplier = strength != 0.0f ? strength : 1.0f;
    // A strength of 2.5 gives a multiplier of 2.5 with learning on. A strength of 0 gives a
    // multiplier of 1 with learning off, since a multiplier of 0 would cancel the stimulus.
    stimulus.noLearning = strength == 0.0f;
    stimulus.source = vm.GetOwner();
    stimulus.Send(true);
}

void CreatureHandlers::Command_URGE(SKIVMachine& vm) {
    Stimulus stimulus = BeginStimulus(vm, static_cast<int>(std::size(UrgeSubTable)));
    TargetOrOwner(vm, stimulus, true);
    // The noun is an operand of the written form alone. Fetching it for the other forms would
    // swallow the noun strength and shift every operand after it.
    if (stimulus.mode == Stimulus::kTargetOnly)
        stimulus.nounId = vm.FetchIntegerRV();
    stimulus.nounStrength = vm.FetchFloatRV();
    stimulus.verbId = vm.FetchIntegerRV();
    stimulus.verbStrength = vm.FetchFloatRV();
    stimulus.source = vm.GetTarg();
    stimulus.Send(true);
}

void CreatureHandlers::Command_SWAY(SKIVMachine& vm) {
    Stimulus stimulus = BeginStimulus(vm, static_cast<int>(std::size(SwaySubTable)));
    TargetOrOwner(vm, stimulus, true);
    // Operands come as alternating drive and amount, and each pair is read whole before the next.
    // The drive number is turned into a chemical at once, so the stimulus holds chemicals only.
    for (int pair = 0; pair < Stimulus::kChemicalCount; ++pair) {
        const int drive = vm.FetchIntegerRV();
        stimulus.chemicals[static_cast<std::size_t>(pair)] = Stimulus::ChemicalOfDriveValue(drive);
        stimulus.amounts[static_cast<std::size_t>(pair)] = vm.FetchFloatRV();
    }
    stimulus.source = vm.GetOwner();
    stimulus.Send(true);
}

void CreatureHandlers::Command_ORDR(SKIVMachine& vm) {
    Stimulus stimulus = BeginStimulus(vm, static_cast<int>(std::size(OrdrSubTable)));
    // No check of OWNR is asked for, because the source of an order is TARG.
    TargetOrOwner(vm, stimulus, false);
    vm.FetchStringRV(stimulus.text);
    stimulus.source = vm.GetTarg();
    stimulus.Send(true);
}

// Adjusts a drive through the chemical behind it. Each condition that cannot be met ends the
// command silently, and the operands are fetched first so that the script stays in step.
void CreatureHandlers::Command_DRIV(SKIVMachine& vm) {
    const int drive = vm.FetchIntegerRV();
    const float adjustment = vm.FetchFloatRV();
    AgentHandle& targ = vm.TargSlot();
    // The faculties must be known to exist before the sensory faculty is asked for on the next
    // step.
    if (!targ.IsCreature() || !targ.GetCreature().HasFaculties())
        return;
    SensoryFaculty& senses = targ.GetCreature().GetSensoryFaculty();
    const std::vector<int>& chemicals = senses.GetDriveChemicals();
    // The length of this creature's own list sets the limit, so a list of 20 accepts drives 0 to
    // 19.
    if (drive < 0 || drive >= static_cast<int>(chemicals.size()))
        return;
    const int chemical = chemicals[static_cast<std::size_t>(drive)];
    // A drive can be in the list and still hold a number that is no chemical; such a drive is left
    // alone.
    if (chemical < 0 || chemical >= kChemicalTableSize)
        return;
    const MacroScript* script = vm.GetScript();
    // -1 tells the sensory faculty that no script event is behind the change.
    const int scriptNumber = script ? static_cast<int>(script->GetClassifier().Event()) : -1;
    senses.AdjustDriveChemical(chemical, adjustment, scriptNumber, vm.GetOwner());
}

float CreatureHandlers::FloatRV_DRIV(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    const float level = creature.GetDriveLevel(vm.FetchIntegerRV());
    // GetDriveLevel signals an unknown drive with a level of -1 or below, so the number is turned
    // into an error here and never reaches the script as a level.
    if (level <= -1.0f)
        ThrowRunError(runErrorNoSuchDrive);
    return level;
}

int CreatureHandlers::IntegerRV_DRVBang(SKIVMachine& vm) { return CreatureTarg(vm).GetHighestDrive(); }
