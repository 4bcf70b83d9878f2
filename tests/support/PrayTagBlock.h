#pragma once
// The bytes of a chunk's tag block holding the integers and texts given, as
// agent and creature files carry it.
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pray/StringIntGroup.h"

inline std::string TagBlock(const std::vector<std::pair<std::string, int>>& integers,
                            const std::vector<std::pair<std::string, std::string>>& texts = {}) {
    StringIntGroup group;
    for (const auto& [key, value] : integers)
        group.SetInt(key, value);
    for (const auto& [key, value] : texts)
        group.SetString(key, value);
    std::ostringstream out;
    group.SaveToStream(out);
    return out.str();
}
