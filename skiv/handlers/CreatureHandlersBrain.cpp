// What scripts reach inside a creature: neuron input and the brain's
// values, its binary dumps for outside brain viewers, the chemicals, any
// locus float, and the organs of the biochemistry.
#include <ostream>
#include <string>

#include "creature/Creature.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/biochemistry/Organ.h"
#include "creature/brain/Brain.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/CreatureTarg.h"

namespace {

// ORGI and ORGF return this for an organ index outside the list instead of raising an error, so a
// script can probe indices without stopping.
constexpr int kNoOrganValue = -1;

// The upper bound is exclusive: kChemicalCount itself is already out of range. Both CHEM forms
// rely on this test before they pass the number to the biochemistry.
bool IsChemical(int chemical) { return chemical >= 0 && chemical < Biochemistry::kChemicalCount; }

// Inherits the checks of CreatureTarg, so where a handler calls this decides whether a bad target
// is reported before or after errors in its operands.
Brain& TargBrain(SKIVMachine& vm) { return CreatureTarg(vm).GetBrain(); }

// Throws instead of handing back null, which lets each dump command use the reference without a
// test of its own.
std::ostream& BrainOutputStream(SKIVMachine& vm) {
    std::ostream* stream = vm.GetOutputStream();
    if (!stream)
        ThrowRunError(runErrorNoOutputStream);
    return *stream;
}

// The organ of that index; null outside the organ list.
const Organ* FindOrgan(Creature& creature, int organ) {
    Biochemistry& chemistry = creature.GetBiochemistry();
    // The index is tested before GetOrgan is called. With three organs, 0 to 2 are looked up while
    // -1 and 3 give null; with none, every index gives null.
    return organ >= 0 && organ < chemistry.GetOrganCount() ? chemistry.GetOrgan(organ) : nullptr;
}

}  // namespace

// --- Neurons and brain values ---------------------------------------------------

void CreatureHandlers::Command_SPNL(SKIVMachine& vm) {
    // The brain is resolved before the operands here, whereas the SETN, SETD, SETL and SETT
    // handlers fetch theirs first. Swapping the order would change which error a script sees when
    // both are bad.
    Brain& brain = TargBrain(vm);
    std::string token;
    vm.FetchStringRV(token);
    const int neuron = vm.FetchIntegerRV();
    const float value = vm.FetchFloatRV();
    brain.AddNeuronInput(token, neuron, value);
}

int CreatureHandlers::IntegerRV_INSHash(SKIVMachine& vm) { return TargBrain(vm).GetInstinctCount(); }

void CreatureHandlers::Command_SETN(SKIVMachine& vm) {
    const int lobe = vm.FetchIntegerRV();
    const int neuron = vm.FetchIntegerRV();
    const int state = vm.FetchIntegerRV();
    const float value = vm.FetchFloatRV();
    // The brain checks the indices itself and answers false when it cannot set the state; this
    // handler only turns that answer into a run error. The target is looked up here, after all
    // four operands have been consumed.
    if (!TargBrain(vm).SetLobeNeuronState(lobe, neuron, state, value))
        ThrowRunError(runErrorSetNeuron);
}

void CreatureHandlers::Command_SETD(SKIVMachine& vm) {
    const int tract = vm.FetchIntegerRV();
    const int dendrite = vm.FetchIntegerRV();
    const int weight = vm.FetchIntegerRV();
    const float value = vm.FetchFloatRV();
    // Works as SETN does: tract, dendrite and weight go to the brain as given, and a false answer
    // becomes the error.
    if (!TargBrain(vm).SetDendriteWeight(tract, dendrite, weight, value))
        ThrowRunError(runErrorSetDendrite);
}

void CreatureHandlers::Command_SETL(SKIVMachine& vm) {
    const int lobe = vm.FetchIntegerRV();
    const int line = vm.FetchIntegerRV();
    const float value = vm.FetchFloatRV();
    // The float goes to one numbered line of the lobe's rule, and the brain's answer tells whether
    // that lobe and line could be written. SETT does the same for a tract.
    if (!TargBrain(vm).SetLobeSVRuleFloat(lobe, line, value))
        ThrowRunError(runErrorSetLobeRule);
}

void CreatureHandlers::Command_SETT(SKIVMachine& vm) {
    const int tract = vm.FetchIntegerRV();
    const int line = vm.FetchIntegerRV();
    const float value = vm.FetchFloatRV();
    if (!TargBrain(vm).SetTractSVRuleFloat(tract, line, value))
        ThrowRunError(runErrorSetTractRule);
}

// --- Dumps ---------------------------------------------------------------------------
// The whole-brain and lobe and tract dumps ask for the stream before the
// target; the neuron and dendrite dumps fetch their operands first.

void CreatureHandlers::Command_DMPB(SKIVMachine& vm) {
    // Asking for the stream first means that a script with no output stream gets that error even
    // when TARG is bad as well.
    std::ostream& out = BrainOutputStream(vm);
    TargBrain(vm).DumpSizes(out);
}

void CreatureHandlers::Command_DMPL(SKIVMachine& vm) {
    std::ostream& out = BrainOutputStream(vm);
    Brain& brain = TargBrain(vm);
    // The lobe number is fetched as an argument of the call, after stream and brain are known to
    // exist. DMPT follows the same order for its tract number.
    if (!brain.DumpLobe(vm.FetchIntegerRV(), out))
        ThrowRunError(runErrorDumpLobe);
}

void CreatureHandlers::Command_DMPT(SKIVMachine& vm) {
    std::ostream& out = BrainOutputStream(vm);
    Brain& brain = TargBrain(vm);
    if (!brain.DumpTract(vm.FetchIntegerRV(), out))
        ThrowRunError(runErrorDumpTract);
}

void CreatureHandlers::Command_DMPN(SKIVMachine& vm) {
    const int lobe = vm.FetchIntegerRV();
    const int neuron = vm.FetchIntegerRV();
    // Both operands are already consumed here, so an error in evaluating them comes before a
    // missing stream, and a missing stream before a bad target. DMPD keeps this order too.
    std::ostream& out = BrainOutputStream(vm);
    if (!TargBrain(vm).DumpNeuron(lobe, neuron, out))
        ThrowRunError(runErrorDumpNeuron);
}

void CreatureHandlers::Command_DMPD(SKIVMachine& vm) {
    const int tract = vm.FetchIntegerRV();
    const int dendrite = vm.FetchIntegerRV();
    std::ostream& out = BrainOutputStream(vm);
    if (!TargBrain(vm).DumpDendrite(tract, dendrite, out))
        ThrowRunError(runErrorDumpDendrite);
}

// --- Chemicals and loci ----------------------------------------------------------------

// Silent for any target that is not a live creature, a null one included.
void CreatureHandlers::Command_CHEM(SKIVMachine& vm) {
    // Both operands are fetched before the target is looked at, because the silent return below
    // must still leave the script at its next command.
    const int chemical = vm.FetchIntegerRV();
    const float adjustment = vm.FetchFloatRV();
    AgentHandle targ = vm.GetTarg();
    if (!targ.IsCreature())
        return;
    // Tested only once the target is known to be a creature, so a bad chemical number goes
    // unreported when the command has nothing to act on.
    if (!IsChemical(chemical))
        ThrowRunError(runErrorChemicalRange);
    targ.GetCreature().GetBiochemistry().AddChemical(chemical, adjustment);
}

// Stricter than the command of the same name: a value must be returned, so a target that is null,
// dead or no creature raises an error here instead of being ignored.
float CreatureHandlers::FloatRV_CHEM(SKIVMachine& vm) {
    const int chemical = vm.FetchIntegerRV();
    Creature& creature = CreatureTarg(vm);
    if (!IsChemical(chemical))
        ThrowRunError(runErrorChemicalRange);
    return creature.GetBiochemistry().GetChemical(chemical);
}

void CreatureHandlers::Command_LOCI(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    const int type = vm.FetchIntegerRV();
    const int organ = vm.FetchIntegerRV();
    const int tissue = vm.FetchIntegerRV();
    const int id = vm.FetchIntegerRV();
    // The address may be null, when the four numbers name no locus. That is tested only after the
    // fifth operand is fetched, so an error in the value expression is raised before the missing
    // locus is. The write then goes straight into the creature's own float, with no clamping here.
    float* locus = creature.GetLocusAddress(type, organ, tissue, id);
    const float value = vm.FetchFloatRV();
    if (!locus)
        ThrowRunError(runErrorNoLocus);
    *locus = value;
}

float CreatureHandlers::FloatRV_LOCI(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    const int type = vm.FetchIntegerRV();
    const int organ = vm.FetchIntegerRV();
    const int tissue = vm.FetchIntegerRV();
    const int id = vm.FetchIntegerRV();
    const float* locus = creature.GetLocusAddress(type, organ, tissue, id);
    // The pointer must be tested before it is read; a script that names no existing locus gets the
    // same error as with the LOCI command.
    if (!locus)
        ThrowRunError(runErrorNoLocus);
    return *locus;
}

// --- Organs ------------------------------------------------------------------------------

void CreatureHandlers::Command_INJR(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    const int organ = vm.FetchIntegerRV();
    const float amount = vm.FetchFloatRV();
    creature.GetBiochemistry().InjureOrgan(organ, amount);
}

// Organ indices start at 0, so the last one that ORGI and ORGF can look up is this count less one.
int CreatureHandlers::IntegerRV_ORGN(SKIVMachine& vm) { return CreatureTarg(vm).GetBiochemistry().GetOrganCount(); }

int CreatureHandlers::IntegerRV_ORGI(SKIVMachine& vm) {
    const int organ = vm.FetchIntegerRV();
    const int data = vm.FetchIntegerRV();
    // The target is still checked in full and raises an error when it is no creature; only a wrong
    // organ index leads to the quiet -1.
    const Organ* found = FindOrgan(CreatureTarg(vm), organ);
    return found ? found->GetIntegerValue(data) : kNoOrganValue;
}

float CreatureHandlers::FloatRV_ORGF(SKIVMachine& vm) {
    const int organ = vm.FetchIntegerRV();
    const int data = vm.FetchIntegerRV();
    const Organ* found = FindOrgan(CreatureTarg(vm), organ);
    // The constant is an integer shared with ORGI, so it is cast and the script receives -1.0.
    return found ? found->GetFloatValue(data) : static_cast<float>(kNoOrganValue);
}
