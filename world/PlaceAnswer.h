#pragma once
// The answer of a map look-up at a point, kept by an asker that asks about
// the same point again and again (an agent that has not moved). It holds
// while the point is the same to the bit and the map's rooms are the ones
// it was worked out in; a map's rooms, metarooms and size are stamped anew
// by every change, from a count shared by every map, so an answer never
// outlives the rooms it came from, nor passes to another map.
#include <cstdint>

struct PlaceAnswer {
    std::uint32_t xBits = 0;
    std::uint32_t yBits = 0;
    // 0: nothing kept.
    std::uint64_t rooms = 0;
    int id = -1;
    bool found = false;
};
