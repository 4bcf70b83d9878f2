// ombtool chem, run as a program on genomes made here.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/BrainGenes.h"
#include "support/ChemistryGenes.h"
#include "support/GeneWriter.h"
#include "support/OmbtoolRun.h"
#include "support/TempDir.h"

namespace {

using namespace chemgenes;

// Tests describe chemistry through short-lived writers that all add to one genome, then run the
// tool on it and compare the printed numbers. A locus is written type:organ:tissue:id, with type 0
// for receptors and 1 for emitters, while a bare number names a chemical.
class ChemCommand : public ::testing::Test {
protected:
    using Result = ombtool_run::Result;

    // Puts the genus gene ahead of whatever genes a test adds.
    ChemCommand() { m_genes.Genus(0); }

    ChemistryWriter Chemistry() { return ChemistryWriter(m_genes); }

    // Writes the genome and runs the tool with the demo catalogue.
    Result Run(const std::string& args) {
        // Saved anew for each run, under the name the command lines use.
        m_genes.WriteTo(m_dir.path() / "g.gen");
        return ombtool_run::Run("chem --catalogue '" OMB_SOURCE_DIR "/content/demo/Catalogue' " + args,
                                ombtool_run::Options().In(m_dir.path()));
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        // A final newline yields no extra empty line, so the counts in the tests are exact.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TempDir m_dir;
    GeneWriter m_genes;
};

TEST_F(ChemCommand, ReactionInTheBodyOrgan) {
    // Amounts are out of 255: 102 is 0.4 and 77 is 0.301961.
    Chemistry().HalfLives(255).Concentration(35, 255).Concentration(20, 102).Concentration(21, 77).Reaction(
        {.amount1 = 2, .reactant1 = 20, .amount2 = 1, .reactant2 = 21, .productAmount1 = 1, .product1 = 22});
    const Result result = Run("g.gen --show 20,21,22,35,36 --updates 6 --organs");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    // Six updates and one organ line; asserted because the lines are indexed below.
    ASSERT_EQ(lines.size(), 7u) << result.out;
    EXPECT_EQ(lines[0], "1 0.400000 0.301961 0.000000 1.000000 0.000000");
    // The reaction runs on every second update and uses half of what is available. With 0.4 / 2 =
    // 0.2 units possible, 0.1 react: chemical 20 loses 0.2, 21 loses 0.1 and 22 gains 0.1. Each
    // time 0.008192 also moves from 35 to 36.
    EXPECT_EQ(lines[1], "2 0.200000 0.201961 0.100000 0.991808 0.008192");
    EXPECT_EQ(lines[3], "4 0.100000 0.151961 0.150000 0.983616 0.016384");
    EXPECT_EQ(lines[5], "6 0.050000 0.126961 0.175000 0.975423 0.024576");
    // Of the three counts at the end, the last is the reaction.
    EXPECT_EQ(lines[6],
              "organ 0 0.500000 0.999970 0.000000 0.000000 500000.000000 499985.000000 499985.000000 0.039216 "
              "0.008192 3906.250000 0 0 1");
}

TEST_F(ChemCommand, ReceptorOnADriveAndTheCountAcrossRuns) {
    Chemistry().HalfLives(255).Receptor(
        {.organ = 1, .tissue = 5, .id = 3, .chemical = 10, .threshold = 51, .nominal = 26, .gain = 128});
    const Result result = Run("g.gen --set 10=0.6 --show 0:1:5:3,10 --updates 2 --set 10=7 --updates 2");
    ASSERT_EQ(result.status, 0) << result.err;
    // The receptor gives nominal + (level - threshold) x gain: 26/255 + (0.6 - 51/255) x 128/255 =
    // 0.302745. Setting 7 is clamped to 1, giving 0.503529. Both show one update late, and the
    // numbering runs on to 3 and 4.
    EXPECT_EQ(result.out,
              "1 0.000000 0.600000\n2 0.302745 0.600000\n"
              "3 0.302745 1.000000\n4 0.503529 1.000000\n");
}

TEST_F(ChemCommand, LociResolveAsTheCreatureResolvesThem) {
    braingenes::LobeGene lobe{.token = "lobe", .width = 4, .tissue = 7};
    m_genes.Gene({.type = 0, .subtype = 0}, braingenes::LobeBody(lobe));
    m_genes.Gene({.type = 0, .subtype = 0}, braingenes::LobeBody(lobe));
    Chemistry().HalfLives(255);
    // Receptor gait 0 is emitter id 22; invalid loci share the dummy float;
    // the brain ignores the type.
    const Result result =
        Run("g.gen --set 1:1:4:22=0.25 --set 0:1:4:24=0.5 --set 0:0:7:9=0.75 "
            "--show 0:1:4:8,1:9:0:0,2:0:7:9,0:0:7:10 --updates 1");
    ASSERT_EQ(result.status, 0) << result.err;
    // In order: the gait read back through its receptor id, the shared dummy, the brain locus
    // under another type, and an untouched neighbour.
    EXPECT_EQ(result.out, "1 0.250000 0.500000 0.750000 0.000000\n");
}

TEST_F(ChemCommand, LaterStagesAddTheirGenes) {
    Chemistry().HalfLives(255).AtStage(1).Concentration(12, 51).Receptor(
        {.organ = 1, .tissue = 5, .id = 0, .chemical = 12, .gain = 255});
    // The last word is no known action, which makes the whole command a usage error.
    const Result result = Run("g.gen --show 12 --updates 1 --organs --express 1 --organs --show-nothing");
    EXPECT_EQ(result.status, 2) << "unknown action";
    const Result staged = Run("g.gen --show 12,0:1:5:0 --updates 1 --express 1 --updates 2 --organs");
    ASSERT_EQ(staged.status, 0) << staged.err;
    const std::vector<std::string> lines = Lines(staged.out);
    ASSERT_EQ(lines.size(), 4u) << staged.out;
    EXPECT_EQ(lines[0], "1 0.000000 0.000000");
    // Stage 1 brings chemical 12 at 51/255 = 0.2, and the full gain of 255 passes it on unchanged.
    EXPECT_EQ(lines[2], "3 0.200000 0.200000");
    EXPECT_EQ(lines[3].substr(0, 8), "organ 0 ");
    // The first of the three closing counts is the receptor added at stage 1.
    EXPECT_EQ(lines[3].substr(lines[3].size() - 6), " 1 0 0");
}

TEST_F(ChemCommand, BadUsageAndMissingGenomes) {
    Chemistry().HalfLives(255);
    struct Case {
        const char* args;
        int status;
    };
    // The genome is valid, so each status 2 comes from the arguments, including the last case,
    // which names no action.
    for (const Case& c : {Case{"", 2}, Case{"g.gen --show 256", 2}, Case{"g.gen --show 1 --show 2", 2},
                          Case{"g.gen --show 1:2:3", 2}, Case{"g.gen --set 5", 2}, Case{"g.gen --set 5=x", 2},
                          Case{"g.gen --updates -1", 2}, Case{"g.gen --updates", 2}, Case{"g.gen --express 256", 2},
                          Case{"--sex x g.gen", 2}, Case{"missing.gen --updates 1", 1}, Case{"g.gen", 2}}) {
        const Result result = Run(c.args);
        EXPECT_EQ(result.status, c.status) << c.args << "\n" << result.err;
        if (c.status == 1) {
            EXPECT_NE(result.err.find("missing.gen"), std::string::npos) << result.err;
            EXPECT_EQ(result.out, "");
        }
    }
}

}  // namespace
