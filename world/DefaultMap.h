#pragma once
// The map of a new world: one 8000 x 8000 metaroom with four rooms.
#include <string>

class Map;

void BuildDefaultMap(Map& map, const std::string& background);
