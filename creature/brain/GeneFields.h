#pragma once
// Fields of brain genes beyond single bytes.
#include "creature/Genome.h"

namespace gene {

// Two bytes, high byte first.
inline int ReadSixteenBit(Genome& genome) {
    const int high = genome.ReadByte(0, 255);
    return (high << 8) | genome.ReadByte(0, 255);
}

// Bytes a gene holds but no reader uses.
inline void Skip(Genome& genome, int count) {
    for (int i = 0; i < count; ++i)
        genome.ReadByte(0, 255);
}

}  // namespace gene
