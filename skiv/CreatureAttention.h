#pragma once
// What a creature's scripts see as _IT_: the agent its attention was on
// when they began. The creatures put their reader in place (creature/);
// without one, as in a program without creatures, a script start leaves
// _IT_ as it is.
#include "agentvalues/AgentHandle.h"

// Sets it to the attention of the creature that owner names; leaves it
// alone when owner is no live creature.
using AttentionReader = void (*)(const AgentHandle& owner, AgentHandle& it);

// The reader in place; null when none.
AttentionReader GetAttentionReader();
// Puts reader in place (null: none); answers the one it replaces.
AttentionReader SetAttentionReader(AttentionReader reader);
