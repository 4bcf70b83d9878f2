// A creature's scripts begin with _IT_ on the agent its attention is on.
#include "creature/Creature.h"
#include "skiv/CreatureAttention.h"

namespace {

void ReadCreatureAttention(const AgentHandle& owner, AgentHandle& it) {
    AgentHandle creature = owner;
    if (creature.IsCreature())
        it = creature.GetCreature().GetItAgent();
}

const AttentionReader readerPutInPlace = SetAttentionReader(ReadCreatureAttention);

}  // namespace
