#pragma once
// Genomes made by the gene writer, loaded as the engine loads them (through
// a temporary file), for tests of the gene readers.
#include "creature/Genome.h"
#include "support/GeneWriter.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

// Loads the file content given.
inline std::unique_ptr<Genome> LoadGenomeBytes(const std::string& file, int sex = 1, std::uint8_t stage = 0,
                                               int variant = 0, const std::string& moniker = "") {
    TempDir dir;
    dir.Write("g.gen", file);
    return std::make_unique<Genome>(dir / "g.gen", sex, stage, variant, moniker);
}

inline std::unique_ptr<Genome> LoadGenome(const GeneWriter& writer, int sex = 1, std::uint8_t stage = 0,
                                          int variant = 0, const std::string& moniker = "") {
    return LoadGenomeBytes(writer.File(), sex, stage, variant, moniker);
}

// The bytes of a genome as its file holds them.
inline std::string GenomeFileBytes(const Genome& genome) {
    return "dna3" + std::string(reinterpret_cast<const char*>(genome.GetBytes()), genome.GetLength());
}
