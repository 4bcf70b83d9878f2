#pragma once
// One keyboard or mouse event of the current tick: a type bit and three
// values. The types are single bits so that a set of them is an OR.
#include <cstdint>

struct InputEvent {
    enum Type : std::int32_t {
        eventKeyDown = 1,
        eventKeyUp = 2,
        eventMouseMove = 4,
        eventMouseDown = 8,
        eventMouseUp = 16,
        eventMouseWheel = 32,
        eventTranslatedChar = 64,
    };
    // Button values of mouse events.
    enum Button : std::int32_t { buttonLeft = 1, buttonRight = 2, buttonMiddle = 4 };

    std::int32_t type = 0;
    std::int32_t value1 = 0;  // key, character, or x
    std::int32_t value2 = 0;  // y
    std::int32_t value3 = 0;  // button or wheel delta

    bool operator==(const InputEvent&) const = default;
};
static_assert(sizeof(InputEvent) == 16);
