#pragma once
// Reads one untrusted genome file through the genome reader: loading, every
// reader's kind of search with its stops and body reads, the genus and
// parent-moniker writes, and a crossover of the input with itself. Shared
// by the fuzz target and the test that reads every kept input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "common/BasicException.h"
#include "common/Random.h"
#include "creature/Genome.h"

namespace genome_fuzz {

// One file per process, rewritten for every input.
inline const std::string& InputPath() {
    static const std::string path = [] {
        std::random_device random;
        return (std::filesystem::temp_directory_path() /
                ("omb_genome_fuzz_" + std::to_string(random()) + "_" + std::to_string(random()) + ".gen"))
            .string();
    }();
    return path;
}

// Every search a gene reader makes: each type with its subtype count, the
// switch-on modes, with and without stop genes, reading a few body bytes.
inline void WalkEveryWay(Genome& genome) {
    struct Reader {
        int type, subtypes;
    };
    const Reader readers[] = {{0, 3}, {1, 6}, {2, 9}, {3, 1}};
    for (const Reader& r : readers) {
        for (int mode = 0; mode < 4; ++mode) {
            for (int stop = -1; stop < 4; stop += 2) {
                genome.Reset();
                for (int subtype = 0; subtype < r.subtypes; ++subtype) {
                    genome.StoreMark();
                    while (genome.FindNextGene(r.type, subtype, r.subtypes, static_cast<SwitchOnMode>(mode), stop, -1,
                                               stop == 1 ? 2 : -1)) {
                        genome.GetGeneGeneration();
                        genome.ReadToken();
                        genome.ReadByte(0, 255);
                        genome.ReadByte(3, 7);
                    }
                    genome.RestoreMark();
                }
            }
        }
    }
    genome.GetGenus();
    genome.ClearParentMonikers();
    genome.Reset();
    for (int key : {0, 0x020100, 0x010400})
        genome.SeekGeneByKey(key);
}

// "" when the input was read and crossed, else the refusal's text.
inline std::string ReadInput(const unsigned char* data, std::size_t size) {
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string refusal;
    try {
        for (std::uint8_t stage : {0, 3}) {
            Genome genome(InputPath(), 2, stage, 3, "");
            WalkEveryWay(genome);
        }
        Genome mum(InputPath(), 0, 0, 0, "mother");
        Genome dad(InputPath(), 0, 0, 0, "a father whose name runs past thirty-two bytes");
        theRandomSeed() = 12345;
        Genome child;
        child.CreateByCrossover("", mum, dad, 255, 255, 128, 0);
        WalkEveryWay(child);
    } catch (const BasicException& e) {
        refusal = e.what();
    }
    std::error_code error;
    std::filesystem::remove(InputPath(), error);
    return refusal;
}

}  // namespace genome_fuzz
