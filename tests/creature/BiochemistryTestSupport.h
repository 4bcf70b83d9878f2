#pragma once
// A creature's biochemistry wired to its loci as the creature wires it, with
// genomes from the gene writer.
#include <cstdio>
#include <string>

#include "creature/CreatureLoci.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/biochemistry/Organ.h"
#include "support/ChemistryGenes.h"
#include "support/GenomeFixture.h"

struct ChemistryCreature {
    ChemistryCreature() {
        loci.SetFaculty(Faculty::kBiochemistry, &chemistry);
        chemistry.SetCreatureLoci(&loci);
    }
    void Express(const GeneWriter& genes, int stage = 0, int sex = 1) {
        auto genome = LoadGenome(genes, sex, static_cast<std::uint8_t>(stage));
        chemistry.ReadFromGenome(*genome);
    }
    void Updates(int count) {
        for (int i = 0; i < count; ++i) chemistry.Update();
    }
    float* Locus(int type, int organ, int tissue, int id) { return loci.GetLocusAddress(type, organ, tissue, id); }

    CreatureLoci loci;
    Biochemistry chemistry;
};

// As the tools print values.
inline std::string Six(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    return text;
}
