#pragma once
// A lobe looked up once by its token, for code that feeds it many inputs in
// one update: the lobe the brain's by-token calls address (the last one with
// the token), or an empty lobe with no neurons, whose inputs vanish, whose
// states read 0 and whose setters refuse, when the brain has none.
#include <string_view>

class Brain;
class Lobe;

Lobe& LobeByToken(Brain& brain, std::string_view token);
