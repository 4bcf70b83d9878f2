#include "skiv/CreatureAttention.h"

namespace {
// Constant-initialised: the creatures set it from a static initialiser.
AttentionReader g_reader = nullptr;
}  // namespace

AttentionReader GetAttentionReader() { return g_reader; }

AttentionReader SetAttentionReader(AttentionReader reader) {
    AttentionReader previous = g_reader;
    g_reader = reader;
    return previous;
}
