// Stimuli and drives driven through ombtool request against the headless
// engine, its ticks stepped one at a time: who may send which stimulus
// family, the drive values and the silent cases of the drive command.
#include <gtest/gtest.h>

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
        if (engine) Output("setv game \"engine_creature_template_size_in_mb\" 0");
    }

    // A creature from the test genome; the script prefix that makes it TARG.
    std::string Creature() {
        const int id = Make("new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"t_sense\" "
                            "new: crea 4 va00 1 1 1 kill va00");
        return "targ agnt " + std::to_string(id) + " ";
    }
    std::string Box() { return "agnt " + std::to_string(Make("new: simp 2 11 1 \"blob\" 1 0 500")); }
};

}  // namespace

TEST_F(StimulusRequests, FamiliesThatNeedAnOwnerRefuseARequestButNotTheWrittenForm) {
    const std::string creature = Creature();
    for (const char* script : {"stim shou 10 0", "stim sign 10 1", "urge tact 0.5 3 0.5", "sway shou 0 0.1 1 0.1 2 0.1 3 0.1"})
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
