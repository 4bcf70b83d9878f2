// A creature's chemicals, loci, organs, brain dumps and involuntary actions
// reached by scripts sent through ombtool request to the headless engine,
// its ticks stepped one at a time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "common/Catalogue.h"
#include "creature/brain/Brain.h"
#include "support/BrainGenes.h"
#include "support/ChemistryGenes.h"
#include "support/CreatureBodyFiles.h"
#include "support/EngineRequestSuite.h"
#include "support/GenomeFixture.h"

namespace cbf = creature_body_files;

namespace {

const char* const kCannotWait = "A script that must run to its end at once cannot wait.";
const char* const kNotACreature = "The target agent is not a creature.";

// A walking body whose chemicals never decay, with a small brain: "attn"
// of 40 neurons, "decn" of 14 and "visn" of 40, in that order.
GeneWriter TestGenome() {
    GeneWriter genes = cbf::WalkingGenome();
    chemgenes::ChemistryWriter(genes).HalfLives(255);
    int tissue = 0;
    for (const auto& [token, width] : {std::pair{"attn", 40}, std::pair{"decn", 14}, std::pair{"visn", 40}}) {
        braingenes::LobeGene lobe{.token = token, .width = width, .tissue = tissue++};
        genes.Gene({.type = 0, .subtype = 0}, braingenes::LobeBody(lobe));
    }
    return genes;
}

class CreatureBrainRequests : public engine_game::EngineRequestSuite<CreatureBrainRequests> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbBrainRequests", [](engine_game::DemoGame& demo) {
            cbf::WriteBody(demo.Folder("Images"), demo.Folder("Body Data"), demo.Folder("Overlay Data"));
            cbf::WriteFile(demo.Folder("Images") / "blob.s16",
                           sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 1)}));
            TestGenome().WriteTo(demo.Folder("Genetics") / "mt_brain.gen");
        });
        if (engine)
            Output("setv game \"engine_creature_template_size_in_mb\" 0");
    }
    // A creature of family 4, genus 1, species 1 from the test genome; the
    // script prefix that takes it as TARG.
    std::string MakeCreature() {
        return "targ agnt " +
               std::to_string(Make("new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"mt_*\" "
                                   "new: crea 4 va00 1 1 1 kill va00")) +
               " ";
    }
    std::string MakeSimple() { return "targ agnt " + std::to_string(Make("new: simp 1 1 1 \"blob\" 1 0 500")) + " "; }
    static int Game(const std::string& name) { return std::atoi(Output("outv game \"" + name + "\"").c_str()); }
};

}  // namespace

TEST_F(CreatureBrainRequests, ChemicalsLociAndOrgans) {
    const std::string creature = MakeCreature();
    ExpectFailure(creature + "chem 300 0.5", "The chemical must be from 0 to 255.");
    EXPECT_EQ(Output(MakeSimple() + "chem 300 0.5 targ null chem 300 0.5 outs \"ok\""), "ok");
    EXPECT_EQ(Output(creature + "chem 5 0.25 chem 5 0.5 outv chem 5"), "0.750000");
    EXPECT_EQ(Output(creature + "loci 0 1 5 3 0.7 outv loci 1 1 5 3"), "0.700000");
    // Loci nobody owns are one spare float.
    EXPECT_EQ(Output(creature + "loci 0 9 9 9 0.25 outv loci 1 7 7 7"), "0.250000");
    // The body organ starts with a life force of 500000.
    EXPECT_EQ(Output(creature + "outv orgn outs \" \" injr 0 0.5 outv orgf 0 5 outs \" \" outv chem 127"),
              "1 475000.000000 0.050000");
    EXPECT_EQ(Output(creature + "outv orgi 0 3 outs \" \" outv orgi 1 0 outs \" \" outv orgf 0 10 outs \" \" "
                                "outv orgf orgn 0 outs \" \" outv orgi 0 0"),
              "-1 -1 -1.000000 -1.000000 0");
    // An organ outside the list stands for one drawn at random: here the
    // only one.
    EXPECT_EQ(Output(creature + "injr -1 0.5 injr 1000 0.5 outv orgf 0 5"), "425000.000000");
}

TEST_F(CreatureBrainRequests, BrainValuesAndDumps) {
    const std::string creature = MakeCreature();
    std::string header;
    for (const char* number : {"3", "0", "512", "278", "512"})
        header += std::string(number) + '\0';
    EXPECT_EQ(Output(creature + "brn: dmpb"), header + "END DUMP V1.1");

    // The lobe image as the brain built from the same genome writes it.
    theCatalogue().Clear();
    theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
    Brain brain;
    brain.ReadFromGenome(*LoadGenome(TestGenome(), 1, 0, 1));
    ASSERT_EQ(brain.GetLobeCount(), 3);
    brain.SetLobeNeuronState(1, 2, 0, 0.5f);
    std::ostringstream lobe;
    brain.DumpLobe(1, lobe);
    EXPECT_EQ(Output(creature + "brn: setn 1 2 0 0.5 brn: dmpl 1"), lobe.str());

    ExpectFailure(creature + "brn: setn 0 99999 0 0.5", "The neuron's state could not be set.");
    ExpectFailure(creature + "brn: dmpl 3", "The brain could not be dumped.");
    ExpectFailure(MakeSimple() + "brn: dmpb", kNotACreature);
    EXPECT_EQ(Output(creature + "spnl \"decn\" 3 0.25 spnl \"none\" 3 0.25 outv ins#"), "0");
}

TEST_F(CreatureBrainRequests, TouchAndApproachCannotWaitInARequest) {
    const std::string creature = MakeCreature();
    ExpectFailure(creature + "appr", kCannotWait);
    ExpectFailure(creature + "touc", kCannotWait);
    // An agent's script may wait: without IT TOUC ends at once, and APPR
    // without a room under the creature's foot.
    const std::string simple = MakeSimple();
    Install("1 1 1 1000", "targ game \"mt_creature\" touc appr setv game \"mt_touched\" 1");
    Output(creature + "seta game \"mt_creature\" targ setv game \"mt_touched\" 0");
    Step(4);
    Output(simple + "mesg writ targ 1000");
    Step(2);
    EXPECT_EQ(Game("mt_touched"), 1);
}

// Involuntary actions 2 and 5 at level 1: the first of equals fires, on
// each faculty update while its script has ended; latches hold both back.
TEST_F(CreatureBrainRequests, InvoluntaryActionsAndTheirLatches) {
    for (int event : {66, 69})
        Install("4 1 1 " + std::to_string(event), "addv game \"mt_inv" + std::to_string(event) + "\" 1 done");
    Output("setv game \"mt_inv66\" 0 setv game \"mt_inv69\" 0");
    const std::string creature = MakeCreature();
    Output(creature + "ltcy 2 3 3 ltcy 5 3 3 loci 0 1 4 2 1.0 loci 1 1 4 19 1.0");
    // A faculty update every fourth tick.
    for (int update = 0; update < 3; ++update) {
        Step(4);
        EXPECT_EQ(Game("mt_inv66"), 0) << update;
    }
    Step(4);
    EXPECT_EQ(Game("mt_inv66"), 1);
    Step(4);
    EXPECT_EQ(Game("mt_inv66"), 2);
    EXPECT_EQ(Game("mt_inv69"), 0);
}
