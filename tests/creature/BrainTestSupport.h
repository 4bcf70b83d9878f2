/*
 * Lets a test describe brain genes as structs, gathers them in one shared writer, saves them as a
 * genome file in a temporary folder and has a Brain read itself from that file. The gene helpers
 * must run before Build or Express, since those write out what has been gathered so far. SetUp
 * loads the catalogue beforehand; a test that wants tags of its own calls UseCatalogue again,
 * which starts from a cleared catalogue.
 */
#pragma once
// Brains built from genomes made here, over the demo catalogue (or a
// catalogue text of the test's own).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "common/Catalogue.h"
#include "creature/Genome.h"
#include "creature/brain/ActionScriptMappings.h"
#include "creature/brain/Brain.h"
#include "creature/brain/SVRule.h"
#include "support/BrainGenes.h"
#include "support/GeneWriter.h"
#include "support/TempDir.h"

class BrainTest : public ::testing::Test {
protected:
    static constexpr std::uint8_t kBrainType = 0;
    static constexpr std::uint8_t kLobeSubtype = 0;
    static constexpr std::uint8_t kTractSubtype = 2;
    static constexpr std::uint8_t kCreatureType = 2;
    static constexpr std::uint8_t kInstinctSubtype = 5;

    void SetUp() override {
        // Earlier runs leave their marks in the program-wide scratch block.
        std::fill(SVRule::ScratchBlock(), SVRule::ScratchBlock() + SVRule::kArraySize, 0.0f);
        UseCatalogue("");
    }

    // The demo catalogue, with extra replacing its tags of the same name.
    static void UseCatalogue(const std::string& extra) {
        Catalogue& catalogue = theCatalogue();
        catalogue.Clear();
        // Read before the demo files, so that the tag check below already finds the test's own
        // tags.
        if (!extra.empty()) {
            std::istringstream text(extra);
            catalogue.ReadStream(text, "test.catalogue");
        }
        for (const char* file : {"Brain-en.catalogue", "Genome-en.catalogue"}) {
            std::istringstream demo(Demo(file));
            std::string kept;
            // Tags the test gave itself are left out of the demo's text.
            std::string line;
            // Starts afresh for each file, so lines ahead of its first tag are kept.
            bool skipping = false;
            while (std::getline(demo, line)) {
                // Cuts the name out of its quotes: TAG "Moe" has 9 characters, so 3 are taken from
                // offset 5. The closing quote must end the line. A skipped tag's lines are dropped
                // until the next TAG line.
                if (line.rfind("TAG ", 0) == 0)
                    skipping = catalogue.TagPresent(line.substr(5, line.size() - 6));
                if (!skipping)
                    kept += line + "\n";
            }
            std::istringstream text(kept);
            catalogue.ReadStream(text, file);
        }
        LoadActionScriptMappings();
    }

    // A file that cannot be opened gives an empty text, not a failure.
    static std::string Demo(const std::string& file) {
        std::ifstream in(std::string(OMB_SOURCE_DIR) + "/content/demo/Catalogue/" + file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The default switchOn is the stage Build expresses; a gene for a later stage needs its own
    // Express call.
    GeneWriter& Lobe(const braingenes::LobeGene& gene, std::uint8_t switchOn = 0) {
        return m_genes.Gene({.type = kBrainType, .subtype = kLobeSubtype, .switchOn = switchOn},
                            braingenes::LobeBody(gene));
    }
    GeneWriter& Tract(const braingenes::TractGene& gene, std::uint8_t switchOn = 0) {
        return m_genes.Gene({.type = kBrainType, .subtype = kTractSubtype, .switchOn = switchOn},
                            braingenes::TractBody(gene));
    }
    GeneWriter& Instinct(const braingenes::InstinctGene& gene, std::uint8_t switchOn = 0) {
        return m_genes.Gene({.type = kCreatureType, .subtype = kInstinctSubtype, .switchOn = switchOn},
                            braingenes::InstinctBody(gene));
    }

    // A brain with its own chemicals, its genes of stage 0 expressed.
    std::unique_ptr<Brain> Build() {
        auto brain = std::make_unique<Brain>();
        brain->SetChemicalArray(m_chemicals.data());
        Express(*brain, 0);
        return brain;
    }
    // The file is rewritten on each call, so genes added since Build are included.
    void Express(Brain& brain, std::uint8_t stage) {
        m_genes.WriteTo(m_dir.path() / "test.gen");
        Genome genome((m_dir.path() / "test.gen").string(), 1, stage, 0, "");
        brain.ReadFromGenome(genome);
    }

    TempDir m_dir;
    GeneWriter m_genes;
    std::array<float, 256> m_chemicals{};
};
