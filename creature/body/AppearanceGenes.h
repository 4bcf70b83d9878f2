#pragma once
// What a genome says of a creature's looks at one life stage: its genus and
// parents, each body region's variant and genus, its colours. Reading it
// walks every gene four times; a body is built again and again from the
// same genome (every import, every rebuild), so readings are kept by the
// genome's bytes and the settings that decide which genes are expressed.
#include <memory>
#include <string>
#include <vector>

class Genome;

struct AppearanceGenes {
    struct Region {
        int region;
        int variant;
        int genus;
    };
    // Without a genus gene no region gene is read either.
    bool hasGenus = false;
    int genus = 0;
    std::string parentMonikers[2];
    std::vector<Region> regions;  // in the genome's order
    // The tint table's arguments.
    int red = 0, green = 0, blue = 0, rotation = 0, swap = 0;
};

// Reads them with the genome's walker, which is left where the last walk
// ends.
AppearanceGenes ReadAppearanceGenes(Genome& genome);

// The reading of a genome of these bytes, sex, variant and stage, kept from
// an earlier one or read now. The walker is left anywhere: readers reset it.
std::shared_ptr<const AppearanceGenes> KeptAppearanceGenes(Genome& genome);
