#pragma once
// Reads one untrusted genome file through the biochemistry's gene readers:
// neuroemitters, half-lives, concentrations, organs and their receptors,
// reactions and emitters, at birth and at a later stage, then runs the
// chemistry it built. Shared by the fuzz target and the test that reads
// every kept input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "common/BasicException.h"
#include "creature/CreatureLoci.h"
#include "creature/Genome.h"
#include "creature/biochemistry/Biochemistry.h"

namespace biochemistry_genome_fuzz {

// One file per process, rewritten for every input.
inline const std::string& InputPath() {
    static const std::string path = [] {
        std::random_device random;
        return (std::filesystem::temp_directory_path() /
                ("omb_chemistry_fuzz_" + std::to_string(random()) + "_" + std::to_string(random()) + ".gen"))
            .string();
    }();
    return path;
}

// "" when the genome was read and run, else the refusal's text.
inline std::string ReadInput(const unsigned char* data, std::size_t size) {
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string refusal;
    try {
        CreatureLoci loci;
        Biochemistry chemistry;
        loci.SetFaculty(Faculty::kBiochemistry, &chemistry);
        chemistry.SetCreatureLoci(&loci);
        for (std::uint8_t stage : {0, 2}) {
            Genome genome(InputPath(), 1, stage, 0, "");
            chemistry.ReadFromGenome(genome);
            for (int i = 0; i < 3; ++i)
                chemistry.Update();
        }
    } catch (const BasicException& e) {
        refusal = e.what();
    }
    std::error_code error;
    std::filesystem::remove(InputPath(), error);
    return refusal;
}

}  // namespace biochemistry_genome_fuzz
