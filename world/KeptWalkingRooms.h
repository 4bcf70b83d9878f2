#pragma once
// The rooms a body's floor step looks at from its standing foot, kept by a
// walking body: most steps leave the planted foot where it was. It holds on
// the same terms as a PlaceAnswer: the foot the same to the bit and the
// map's rooms the ones it was worked out in.
#include <cstdint>

class Room;

struct KeptWalkingRooms {
    static constexpr int kMost = 5;
    std::uint32_t xBits = 0;
    std::uint32_t yBits = 0;
    // 0: nothing kept.
    std::uint64_t rooms = 0;
    const Room* list[kMost] = {};
    int count = 0;
};
