// The creature commands of its language: SAYN (say what it needs most),
// VOCB (know every word) and LIKE (say what it thinks of an agent).
#include "agents/Agent.h"
#include "creature/Creature.h"
#include "creature/LinguisticFaculty.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/CreatureTarg.h"

namespace {

// What SAYN and LIKE queue waits this many updates before it is said.
constexpr int kSpeechCountdown = 4;

LinguisticFaculty* WordsOf(Creature& creature) {
    return LinguisticFaculty::Of(AgentHandle(static_cast<Agent&>(creature)));
}

}  // namespace

void CreatureHandlers::Command_SAYN(SKIVMachine& vm) {
    if (LinguisticFaculty* words = WordsOf(CreatureTarg(vm)))
        words->ExpressNeed(-1, kSpeechCountdown);
}

void CreatureHandlers::Command_VOCB(SKIVMachine& vm) {
    if (LinguisticFaculty* words = WordsOf(CreatureTarg(vm)))
        words->LearnAllVocabulary();
}

void CreatureHandlers::Command_LIKE(SKIVMachine& vm) {
    Creature& creature = CreatureTarg(vm);
    AgentHandle about = vm.FetchAgentRV();
    if (!about.IsCreature() && !about.IsPointerAgent())
        return;
    if (LinguisticFaculty* words = WordsOf(creature))
        words->ExpressOpinion(about, kSpeechCountdown);
}
