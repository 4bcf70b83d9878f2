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
        for (int i = 0; i < count; ++i)
            chemistry.Update();
    }
    float* Locus(int type, int organ, int tissue, int id) { return loci.GetLocusAddress(type, organ, tissue, id); }

    CreatureLoci loci;
    Biochemistry chemistry;
};

// A busy biochemistry whose every locus is a float of its own organs, so
// that it archives on its own.
inline void BuildBusy(ChemistryCreature& creature) {
    GeneWriter genes;
    genes.Genus(0);
    chemgenes::ChemistryWriter(genes)
        .HalfLives(250)
        .Concentration(35, 255)
        .Concentration(20, 200)
        .Concentration(21, 100)
        .Organ({.clockRate = 200, .clockStart = 100})
        .Reaction({.amount1 = 2, .reactant1 = 20, .reactant2 = 21, .product1 = 22, .rate = 30})
        .Receptor({.organ = 3, .chemical = 22, .threshold = 10, .nominal = 20, .gain = 200})
        .Receptor({.organ = 2, .id = 0, .chemical = 20, .nominal = 100, .gain = 100})
        .Receptor({.organ = 2, .id = 1, .chemical = 21, .gain = 255, .flags = 1})
        .Emitter({.organ = 2, .id = 2, .chemical = 23, .divisor = 3, .gain = 128})
        .Organ({.clockRate = 90})
        .Emitter({.organ = 2, .id = 0, .chemical = 24, .gain = 255, .flags = 2});
    creature.Express(genes);
    creature.Updates(5);
}

// As the tools print values.
inline std::string Six(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    return text;
}
