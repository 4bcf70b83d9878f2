// Stimuli and drives driven through ombtool request against the headless
// engine, its ticks stepped one at a time: who may send which stimulus
// family, the drive values and the silent cases of the drive command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/CreatureBodyFiles.h"
#include "support/EngineAudio.h"
#include "support/EngineRequestSuite.h"
#include "support/SensesGenome.h"
#include "support/SpriteWriter.h"

using engine_game::DemoGame;
using engine_game::SkivText;

namespace cbf = creature_body_files;
namespace sg = senses_genome;

namespace {

constexpr int kInvalidOwner = 8;
constexpr int kTargNotCreature = 62;
constexpr int kNoSuchDrive = 83;
// Lobes of the perceiving genome by index.
constexpr int kNounLobe = 3;
constexpr int kVerbLobe = 4;
constexpr int kStimulusVisionLobe = 5;
constexpr int kRespLobe = 10;
constexpr int kProxLobe = 11;
// Category 11 is classifier "2 11 0" in the demo catalogue; its action
// scripts map one to one onto the decision neurons.
constexpr int kStimulusBoxCategory = 11;

class StimulusRequests : public engine_game::EngineRequestSuite<StimulusRequests> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbStimuli", [](DemoGame& demo) {
            cbf::WriteBody(demo.Folder("Images"), demo.Folder("Body Data"), demo.Folder("Overlay Data"));
            cbf::WriteFile(demo.Folder("Images") / "blob.s16",
                           sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 1)}));
            sg::PerceivingGenome({{.number = 5, .chemicals = {0, 107, 108, 255}, .amounts = {174, 149, 248, 124}}})
                .WriteTo(demo.Folder("Genetics") / "t_sense.gen");
        });
        if (engine)
            Output("setv game \"engine_creature_template_size_in_mb\" 0");
    }

    // A creature from the test genome; the script prefix that makes it TARG.
    std::string Creature() {
        const int id = Make(
            "new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"t_sense\" "
            "new: crea 4 va00 1 1 1 kill va00");
        return "targ agnt " + std::to_string(id) + " ";
    }
    std::string Box() { return "agnt " + std::to_string(Make("new: simp 2 11 1 \"blob\" 1 0 500")); }
    // A creature standing on the floor of the default map's lower right
    // room at x, and a box standing beside it.
    std::string Standing(int x) {
        const std::string creature = Creature();
        Output(creature + "attr 192 mvft " + std::to_string(x) + " 495");
        return creature;
    }
    std::string BoxAt(int x) {
        return "agnt " +
               std::to_string(Make("new: simp 2 11 1 \"blob\" 1 0 500 mvto " + std::to_string(x - 5) + " 490"));
    }
    // The input waiting in a neuron, from its dump (input, id, states).
    static float Input(const std::string& creature, int lobe, int neuron) {
        const std::string dump = Output(creature + "brn: dmpn " + std::to_string(lobe) + " " + std::to_string(neuron));
        if (dump.size() < 4)
            return NAN;
        std::uint32_t bits = 0;
        for (int b = 3; b >= 0; --b)
            bits = (bits << 8) | static_cast<unsigned char>(dump[static_cast<std::size_t>(b)]);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    static float Float(const std::string& script) { return static_cast<float>(std::atof(Output(script).c_str())); }
};

}  // namespace

TEST_F(StimulusRequests, FamiliesThatNeedAnOwnerRefuseARequestButNotTheWrittenForm) {
    const std::string creature = Creature();
    for (const char* script :
         {"stim shou 10 0", "stim sign 10 1", "urge tact 0.5 3 0.5", "sway shou 0 0.1 1 0.1 2 0.1 3 0.1"})
        ExpectFailure(creature + script, SkivText(kInvalidOwner));
    // Without an owner the written forms go out with no source, and ORDR
    // needs none.
    EXPECT_EQ(Output(creature + "seta va01 targ stim writ va01 10 1 urge writ va01 3 0.5 2 0.5 "
                                "sway writ va01 0 0.1 1 0.1 2 0.1 3 0.1 ordr shou \"eat\" ordr writ va01 \"eat\" "
                                "outs \"sent\""),
              "sent");
    // A stimulus beyond the creature's 99 records does nothing, and no error.
    EXPECT_EQ(Output(creature + "seta va01 targ stim writ va01 120 1 stim writ va01 99 1 stim writ va01 -1 1 "
                                "outs \"ok\""),
              "ok");
}

TEST_F(StimulusRequests, AnOwnedScriptSendsEveryFormToEveryCreatureItReaches) {
    const std::string creature = Creature();
    const std::string box = Box();
    Install("2 11 1 1000",
            "stim shou 10 1 stim sign 10 0 stim tact 10 2 urge shou 0.5 3 0.5 sway sign 0 0.1 1 0.1 2 0.1 3 0.1 "
            "ordr tact \"eat\" setv ov00 1");
    Output("mesg writ " + box + " 1000");
    Step(6);
    EXPECT_EQ(Output("targ " + box + " outv ov00"), "1") << demo->EngineOutput();
}

TEST_F(StimulusRequests, DriveValuesAndTheSilentDriveCommand) {
    const std::string creature = Creature();
    EXPECT_EQ(Output(creature + "outv driv 0 outs \" \" outv drv!"), "0.000000 0");
    ExpectFailure(creature + "outv driv 20", SkivText(kNoSuchDrive));
    ExpectFailure(creature + "outv driv -1", SkivText(kNoSuchDrive));
    // A drive without a chemical entry, and a simple agent, change nothing.
    EXPECT_EQ(Output(creature + "driv 25 0.5 driv -1 0.5 targ " + Box() + " driv 3 0.5 outs \"ok\""), "ok");
    ExpectFailure("targ " + Box() + " outv driv 0", SkivText(kTargNotCreature));
    ExpectFailure("targ " + Box() + " outv drv!", SkivText(kTargNotCreature));
    // DRIV moves the chemical, not the drive's level.
    EXPECT_EQ(Output(creature + "driv 2 0.5 outv driv 2"), "0.000000");
}

TEST_F(StimulusRequests, SwayFromARequestMovesTheRotatedChemicalsAndTeachesNothing) {
    const std::string creature = Creature();
    EXPECT_EQ(Output(creature + "seta va01 targ sway writ va01 0 0.3 19 0.2 255 0.5 120 0.1 "
                                "outv chem 148 outs \" \" outv chem 167 outs \" \" outv chem 13"),
              "0.300000 0.200000 0.100000");
    EXPECT_EQ(Input(creature, kRespLobe, 0), 0.0f);
}

TEST_F(StimulusRequests, StimWritAppliesTheCreaturesOwnRecordAtItsStrength) {
    // Record 5: chemicals 148, 255 and 1 (gene bytes 0, 107, 108; 255 is
    // none) by 0.403, 0.202 and 1.
    const std::string creature = Creature();
    const std::string read = "outv chem 148 outs \" \" outv chem 255 outs \" \" outv chem 1 outs \" \" outv chem 0";
    EXPECT_EQ(Output(creature + "stim writ targ 5 0 " + read), "0.403226 0.201613 1.000000 0.000000");
    EXPECT_EQ(Output(creature + "stim writ targ 5 2 " + read), "1.000000 0.604839 1.000000 0.000000");
    // Strength -2: 0.806 and 0.403 off the first two, the third -1 at most.
    EXPECT_EQ(Output(creature + "stim writ targ 5 -2 " + read), "0.193548 0.201613 0.000000 0.000000");
}

TEST_F(StimulusRequests, AnOwnersDriveChangesTeachTheAwakeAndReachTheAsleepOnlyThroughDriv) {
    const std::string creature = Standing(300);
    const std::string box = BoxAt(340);
    const std::string target = creature.substr(5);
    // Drive 3's chemical is 151.
    Install("2 11 1 1000", "sway writ _p1_ 3 0.25 255 0 255 0 255 0");
    Install("2 11 1 1001", "targ _p1_ driv 3 0.5");
    Install("2 1 1 1000", "sway writ _p1_ 3 0.125 255 0 255 0 255 0");
    const std::string sway = "mesg wrt+ " + box + " 1000 " + target + " 0 0";
    Output(sway);
    Step(3);
    EXPECT_FLOAT_EQ(Float(creature + "outv chem 151"), 0.25f);
    EXPECT_FLOAT_EQ(Input(creature, kRespLobe, 3), 0.25f);

    // Synchronous learning: an agent that is not IT teaches nothing, the
    // pointer always does.
    Output("setv game \"engine_synchronous_learning\" 1 " + sway + " mesg wrt+ pntr 1000 " + target + " 0 0");
    Step(3);
    EXPECT_FLOAT_EQ(Float(creature + "outv chem 151"), 0.625f);
    EXPECT_FLOAT_EQ(Input(creature, kRespLobe, 3), 0.375f);
    Output("setv game \"engine_synchronous_learning\" 0");

    // Asleep, a stimulus without flag 0x04 changes nothing; DRIV from an
    // owner moves the chemical and feeds "prox".
    Output(creature + "aslp 1 " + sway + " mesg wrt+ " + box + " 1001 " + target + " 0 0");
    Step(3);
    EXPECT_FLOAT_EQ(Float(creature + "outv chem 151"), 1.0f);
    EXPECT_FLOAT_EQ(Input(creature, kProxLobe, 3), 0.5f);
    EXPECT_FLOAT_EQ(Input(creature, kRespLobe, 3), 0.375f);
    // The drive itself is the receptors' to move.
    EXPECT_EQ(Output(creature + "outv driv 3"), "0.000000");
    Output(creature + "aslp 0");
}

TEST_F(StimulusRequests, UrgesFeedNounAndVerbAndVisionLooksAtTheAgentSeen) {
    const std::string creature = Standing(300);
    Output(creature + "urge writ targ 11 0.5 3 0.25");
    EXPECT_FLOAT_EQ(Input(creature, kNounLobe, kStimulusBoxCategory), 0.5f);
    EXPECT_FLOAT_EQ(Input(creature, kVerbLobe, 3), 0.25f);
    // A noun of 5000 is no neuron and no error.
    Output(creature + "urge writ targ 5000 0.5 5000 0.5");
    // Forced to a category and a decision beyond the tables: no agent, no
    // script, until released.
    Output(creature + "urge writ targ 5000 2 5000 2");
    Step(4);
    Output(creature + "urge writ targ -1 2 -1 2");
    Step(4);
    EXPECT_EQ(Input(creature, kStimulusVisionLobe, kStimulusBoxCategory), 0.0f);
    const std::string box = BoxAt(360);
    EXPECT_EQ(Output(creature + "outv seee targ " + box), "1");
    Step(4);
    const float dx = Float("targ " + box + " outv posx") - Float(creature + "outv posx");
    EXPECT_NEAR(Input(creature, kStimulusVisionLobe, kStimulusBoxCategory), std::clamp(dx / 512.0f, -1.0f, 1.0f),
                0.01f);
}
