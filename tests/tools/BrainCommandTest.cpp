// ombtool brain, run as a program on genomes made here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BrainGenes.h"
#include "support/GeneWriter.h"
#include "support/OmbtoolRun.h"
#include "support/TempDir.h"

namespace {

using namespace braingenes;

// Type and subtype together pick the kind of gene: 0 and 0 make a lobe, 0 and 2 a tract.
constexpr std::uint8_t kBrainType = 0;
constexpr std::uint8_t kLobeSubtype = 0;
constexpr std::uint8_t kTractSubtype = 2;

// The lobe that registers its largest input: store the input, then pick the
// winner.
const Rule kStoreAndPick = {{2, 3, 0}, {42, 0, 0}};

// A test builds a genome gene by gene in m_genes, then Run saves it and starts the tool on it in a
// private folder. Lobes and tracts are numbered from 0 in the order their genes are added, leaving
// out those that cannot be built, and the command lines and expected reports use those numbers.
// Each Run is a new process, so brain state and update counts never carry over, while the genes
// do.
class BrainCommand : public ::testing::Test {
protected:
    using Result = ombtool_run::Result;

    GeneWriter& Genes() { return m_genes; }
    GeneWriter& Lobe(const LobeGene& gene) {
        return m_genes.Gene({.type = kBrainType, .subtype = kLobeSubtype}, LobeBody(gene));
    }
    GeneWriter& Tract(const TractGene& gene) {
        return m_genes.Gene({.type = kBrainType, .subtype = kTractSubtype}, TractBody(gene));
    }

    // Writes the genome and runs the tool with the demo catalogue.
    Result Run(const std::string& args) {
        // The file is rewritten on each call, so genes added between two runs reach the second
        // one.
        m_genes.WriteTo(m_dir.path() / "test.gen");
        // The folder is also the tool's working directory, which is why tests name test.gen and
        // dump.bin without a path. The catalogue path is quoted in case it holds spaces.
        return ombtool_run::Run("brain --catalogue '" OMB_SOURCE_DIR "/content/demo/Catalogue' " + args,
                                ombtool_run::Options().In(m_dir.path()));
    }
    // Has content only after a run that was given --dump-file dump.bin.
    std::string DumpFile() { return m_dir.Read("dump.bin"); }

    TempDir m_dir;
    GeneWriter m_genes;
};

TEST_F(BrainCommand, LobeWinnerIsTheLastLargestState) {
    Genes().Genus(0);
    Lobe({.token = "inpt", .width = 4, .update = kStoreAndPick});
    struct Case {
        std::string inputs, report;
    };
    // A state line holds lobe, neuron and eight states; the winner's value is copied to state 2.
    // The first case ties neurons 1 and 2 at 0.9 and the later one wins. The second clamps 1.7 to
    // 1. In the third nothing reaches zero, so the report names neuron 0 but its state 2 stays 0.
    const Case cases[] = {
        {"0.2,0.9,0.9,-0.5",
         "update 1\nwinner 0 inpt 2\n"
         "state 0 0 0.200000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
         "state 0 1 0.900000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
         "state 0 2 0.900000 0.000000 0.900000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
         "state 0 3 -0.500000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"},
        {"0.2,0.9,0.9,1.7",
         "update 1\nwinner 0 inpt 3\n"
         "state 0 0 0.200000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
         "state 0 1 0.900000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
         "state 0 2 0.900000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
         "state 0 3 1.000000 0.000000 1.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"},
        {"-0.1,-0.9,-0.2,-0.5",
         "update 1\nwinner 0 inpt 0\n"
         "state 0 0 -0.100000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
         "state 0 1 -0.900000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
         "state 0 2 -0.200000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
         "state 0 3 -0.500000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"},
    };
    for (const Case& c : cases) {
        const Result r = Run("test.gen --show-lobe 0 --input inpt:" + c.inputs + " --updates 1");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.report) << c.inputs;
    }
}

TEST_F(BrainCommand, RuleArithmeticAndJumps) {
    Genes().Genus(0);
    // Tends the input towards 1 at rate 0.25.
    Lobe({.token = "tend", .update = {{24, 11, 62}, {25, 11, 248}, {2, 3, 0}}});
    // Blanks states 1-4 one line each, with a backward jump on line 6
    // (ignored) and a jump past the end on line 7 (stops before state 5).
    Lobe({.token = "jump",
          .update = {{3, 10, 0}, {2, 3, 1}, {2, 3, 2}, {2, 3, 3}, {2, 3, 4}, {52, 15, 3}, {52, 15, 18}, {2, 3, 5}}});
    // Only tend gets an input. The jump lobe loads its own value in its first line, so it needs
    // none.
    const Result r = Run("test.gen --show-lobe 0 --show-lobe 1 --input tend:0.6 --updates 1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "update 1\nwinner 0 tend 0\nwinner 1 jump 0\n"
              "state 0 0 0.700000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
              "state 1 0 0.000000 1.000000 1.000000 1.000000 1.000000 0.000000 0.000000 0.000000\n");
}

TEST_F(BrainCommand, TractCarriesStatesAndDumps) {
    Genes().Genus(0);
    // Update times 1, 2 and 3 run source lobe, tract and destination lobe in that order, so one
    // update carries the input all the way through.
    Lobe({.token = "inpt", .updateTime = 1, .width = 4, .update = kStoreAndPick});
    // This rule only picks a winner and stores nothing, so whatever shows in state 0 was put there
    // by the tract.
    Lobe({.token = "outp", .updateTime = 3, .width = 4, .update = {{42, 0, 0}}});
    Tract({.updateTime = 2,
           .source = "inpt",
           .sourceUpper = 3,
           .destination = "outp",
           .destinationUpper = 3,
           .update = {{34, 3, 0}}});
    // Valid and invalid dump requests are mixed on purpose. Lobe 2, tract 1, neurons 4 and -1 of
    // lobe 0, any dendrite of tract 1 and dendrite 4 of tract 0 do not exist, which makes the six
    // refusals. They leave the exit status at 0 and add nothing to the file.
    const Result r =
        Run("--dump-file dump.bin test.gen --show-lobe 1 --input inpt:0.3,0.8,0.1,0.5 --updates 1 --dump-sizes "
            "--dump-lobe 0 --dump-lobe 2 --dump-tract 1 --dump-neuron 0:4 --dump-neuron 0:-1 --dump-dendrite 1:0 "
            "--dump-dendrite 0:4 --dump-neuron 1:3 --dump-dendrite 0:3 --dump-tract 0");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "update 1\nwinner 0 inpt 1\nwinner 1 outp 1\n"
              "state 1 0 0.300000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
              "state 1 1 0.800000 0.000000 0.800000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
              "state 1 2 0.100000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
              "state 1 3 0.500000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
              "refused\nrefused\nrefused\nrefused\nrefused\nrefused\n");

    const std::string dump = DumpFile();
    // Two lobes, one tract, then a size for each in that order. The fields end in zero bytes, so
    // the length 29 must be given or the string would stop after "2". Splitting the literal keeps
    // a zero escape from swallowing the digit after it as octal.
    const std::string sizes(
        "2\0"
        "1\0"
        "188\0"
        "188\0"
        "328\0"
        "END DUMP V1.1",
        29);
    // An assertion, since every later offset is counted from the end of this block.
    ASSERT_EQ(dump.substr(0, sizes.size()), sizes);
    size_t at = sizes.size();
    const std::string trailer("\0END DUMP", 9);
    // Lobe 0: 48 + 256 + 256 + 4 x 40 + 1 bytes.
    const std::string lobe = dump.substr(at, 721);
    // Number 0, update time 1 as set in the gene, then the token.
    EXPECT_EQ(lobe.substr(0, 12), std::string("\0\0\0\0\1\0\0\0inpt", 12));
    EXPECT_EQ(dump.substr(at + 721, 9), trailer);
    // 721 bytes of lobe and 9 of trailer; the steps of 49 and 53 below are likewise 40 + 9 and 44
    // + 9.
    at += 730;
    // Neuron 3 of lobe 1: input 0, id 3, states 0.5 and zeros.
    EXPECT_EQ(dump.substr(at, 12), std::string("\0\0\0\0\3\0\0\0\0\0\0\x3f", 12));
    EXPECT_EQ(dump.substr(at + 40, 9), trailer);
    at += 49;
    // Dendrite 3: id 3 from neuron 3 to neuron 3.
    EXPECT_EQ(dump.substr(at, 12), std::string("\3\0\0\0\3\0\0\0\3\0\0\0", 12));
    EXPECT_EQ(dump.substr(at + 44, 9), trailer);
    at += 53;
    // Tract 0: 4 x 5 + 1 + 4 x 3 + 1 + 1 + 1 + 512 + 4 + 4 x 44 + 1 bytes.
    EXPECT_EQ(dump.substr(at, 8), std::string("\0\0\0\0\2\0\0\0", 8));
    EXPECT_EQ(dump.substr(at + 20, 1), std::string("\1"));
    // Two rules of 256 bytes fill the 512. The second starts at 36 + 256 = 292 and is the update
    // rule, opening with 34 (hex 22) and 3.
    EXPECT_EQ(dump.substr(at + 292, 8), std::string("\x22\0\0\0\3\0\0\0", 8));
    // The dendrite count follows both rules at 36 + 512 = 548: one dendrite for each of the four
    // neuron pairs.
    EXPECT_EQ(dump.substr(at + 548, 4), std::string("\4\0\0\0", 4));
    EXPECT_EQ(dump.substr(at + 729, 9), trailer);
    // Nothing may follow the tract's trailer: 729 + 9 = 738.
    EXPECT_EQ(dump.size(), at + 738);
}

TEST_F(BrainCommand, ReinforcementWhileTheDestinationWon) {
    Genes().Genus(0);
    Lobe({.token = "srce", .updateTime = 1});
    // Updated after the tract, so during an update the tract sees the winner left by the update
    // before.
    Lobe({.token = "dest", .updateTime = 3, .width = 2, .update = kStoreAndPick});
    // Threshold 0.1 + 0.1, rate 0.5, chemical 7; weight 0 at 223/248.
    Tract({.updateTime = 2,
           .source = "srce",
           .destination = "dest",
           .destinationUpper = 1,
           .destinationCount = 2,
           .init = {{3, 14, 248}, {16, 14, 248}, {57, 0, 0}, {58, 11, 124}, {59, 15, 7}, {3, 11, 223}, {2, 2, 0}}});
    const Result r = Run("test.gen --show-tract 0 --chem 7=0.6 --input dest:0,0.5 --updates 2");
    EXPECT_EQ(r.status, 0) << r.err;
    // A weight line holds tract, dendrite, source neuron, destination neuron and eight weights.
    // Update 1 changes nothing, as neuron 1 wins only after the tract has run. In update 2 its
    // dendrite gains (0.6 - 0.2) x 0.5 = 0.2, and 0.899194 + 0.2 is clamped to 1. Neuron 0 did not
    // win, so its dendrite keeps its weight.
    EXPECT_EQ(r.out,
              "update 1\nwinner 0 srce 0\nwinner 1 dest 1\n"
              "weight 0 0 0 0 0.899194 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
              "weight 0 1 0 1 0.899194 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
              "update 2\nwinner 0 srce 0\nwinner 1 dest 1\n"
              "weight 0 0 0 0 0.899194 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n"
              "weight 0 1 0 1 1.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n");
}

TEST_F(BrainCommand, GenesThatCannotBuildAreSkipped) {
    Genes().Genus(0);
    Lobe({.token = "srce", .width = 2});
    // No neurons, so no lobe: the next gene becomes lobe 1 and not lobe 2.
    Lobe({.token = "flat", .width = 0});
    Lobe({.token = "dest", .width = 3});
    Tract({.source = "srce", .sourceUpper = 1, .destination = "dest", .destinationUpper = 2, .destinationCount = 3});
    // No lobe bears this token. The tract after it fails for another reason, having no dendrites
    // on either side.
    Tract({.source = "srce", .destination = "none"});
    Tract({.source = "srce", .sourceCount = 0, .destination = "dest", .destinationCount = 0});
    // Tract 1 is asked for though only tract 0 gets built; that prints nothing and is no error.
    const Result r = Run("--dump-file dump.bin test.gen --show-tract 0 --show-tract 1 --updates 1 --dump-sizes");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string zeros = " 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n";
    // Two source neurons with three dendrites each give six, listed source by source.
    EXPECT_EQ(r.out,
              "update 1\nwinner 0 srce 0\nwinner 1 dest 0\n"
              "weight 0 0 0 0" +
                  zeros + "weight 0 1 0 1" + zeros + "weight 0 2 0 2" + zeros + "weight 0 3 1 0" + zeros +
                  "weight 0 4 1 1" + zeros + "weight 0 5 1 2" + zeros);
    // Skipped genes are not counted. Lobe sizes grow by 9 a neuron: 170 for two, 179 for three,
    // and 188 for the four of the dump test above.
    EXPECT_EQ(DumpFile(), std::string("2\0"
                                      "1\0"
                                      "170\0"
                                      "179\0"
                                      "360\0"
                                      "END DUMP V1.1",
                                      29));
}

TEST_F(BrainCommand, DreamsThroughTheDrivesAndReportsDecisions) {
    Genes().Genus(0);
    Lobe({.token = "driv", .width = 3, .update = kStoreAndPick});
    Lobe({.token = "decn", .updateTime = 2, .width = 3, .update = {{42, 0, 0}}});
    Tract({.updateTime = 1,
           .source = "driv",
           .sourceUpper = 2,
           .destination = "decn",
           .destinationUpper = 2,
           .update = {{34, 3, 0}}});
    // The first report shows the state before any update. Dreaming is then switched off and on
    // again to show whether it starts over.
    const Result r =
        Run("test.gen --decisions --dream on --updates 2 --dream off --decisions --dream on --updates 2 "
            "--decisions");
    EXPECT_EQ(r.status, 0) << r.err;
    // Updates 1 and 2 make drives 0 and 1 win in turn and fill the decision lines of the same
    // number; a line reads -1 -1 until then. After the pause update 3 goes on with drive 2 instead
    // of returning to 0.
    EXPECT_EQ(r.out,
              "decision 0 -1 -1 0.000000\ndecision 1 -1 -1 0.000000\ndecision 2 -1 -1 0.000000\ninstincts 0\n"
              "update 1\nwinner 0 driv 0\nwinner 1 decn 0\n"
              "update 2\nwinner 0 driv 1\nwinner 1 decn 1\n"
              "decision 0 0 0 1.000000\ndecision 1 0 1 1.000000\ndecision 2 -1 -1 0.000000\ninstincts 0\n"
              "update 3\nwinner 0 driv 2\nwinner 1 decn 2\n"
              "update 4\nwinner 0 driv 2\nwinner 1 decn 2\n"
              "decision 0 0 0 1.000000\ndecision 1 0 1 1.000000\ndecision 2 0 2 1.000000\ninstincts 0\n");
}

TEST_F(BrainCommand, ReportsUsageAndGenomeErrors) {
    Genes().Genus(0);
    EXPECT_EQ(Run("").status, 2);
    EXPECT_EQ(Run("test.gen --updates x").status, 2);
    EXPECT_EQ(Run("test.gen --dream maybe").status, 2);
    EXPECT_EQ(Run("test.gen --chem 256=1").status, 2);
    // A dump request needs --dump-file, which is absent here.
    EXPECT_EQ(Run("test.gen --dump-sizes").status, 2);
    // Well-formed arguments with an unreadable genome give status 1, not the 2 of a usage error.
    const Result missing = Run("missing.gen --updates 1");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("missing.gen"), std::string::npos) << missing.err;
}

// Genes asking for a brain beyond the budget are refused before anything is
// built, at the first stage and at a later one.
TEST_F(BrainCommand, ABrainBeyondTheBudgetIsRefused) {
    Genes().Genus(0);
    // 2,601,000 bytes a lobe of the largest size; 256 MB hold 103 of them.
    const auto bigLobes = [this](int first, int count, std::uint8_t switchOn) {
        // The two middle letters count in base 26, so lobes 0 to 203 get different four-letter
        // tokens.
        for (int i = first; i < first + count; ++i)
            m_genes.Gene({.type = kBrainType, .subtype = kLobeSubtype, .switchOn = switchOn},
                         LobeBody({.token = std::string("l") + static_cast<char>('a' + i / 26) +
                                            static_cast<char>('a' + i % 26) + "x",
                                   .updateTime = 0,
                                   .width = 255,
                                   .height = 255}));
    };
    bigLobes(0, 4, 0);
    // These switch on at stage 1, so the first stage holds just four lobes and fits.
    bigLobes(4, 100, 1);
    // 104 lobes of 255 x 255 neurons make 6,762,600, at 40 bytes each 270,504,000: one lobe more
    // than fits.
    const char* const reason =
        "The genes ask for a brain of 6762600 neurons and 0 dendrites, 270504000 bytes, beyond the 268435456 bytes";
    const Result later = Run("test.gen --updates 1 --express 1 --updates 1");
    EXPECT_EQ(later.status, 1);
    EXPECT_NE(later.err.find(reason), std::string::npos) << later.err;
    // Now the first stage alone has 4 + 100 lobes and must give the same figures; the genes of
    // stage 1 are not counted in.
    bigLobes(104, 100, 0);
    const Result first = Run("test.gen --updates 1");
    EXPECT_EQ(first.status, 1);
    // Empty output shows that the refusal came before the first update.
    EXPECT_EQ(first.out, "");
    EXPECT_NE(first.err.find(reason), std::string::npos) << first.err;
}

}  // namespace
