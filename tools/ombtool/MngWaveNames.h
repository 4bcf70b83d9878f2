#pragma once
// The wave names of a music script in index order: the words of
// Wave ( name ) in token order, each new name (ignoring case) taking the next
// index, kept as the script first spells it.
#include <string>
#include <string_view>
#include <vector>

namespace ombtool {

std::vector<std::string> FindWaveNames(std::string_view script);

}  // namespace ombtool
