// What a creature attends to and decides, steered by urges and read back by
// scripts sent through ombtool request to the headless engine, its ticks
// stepped one at a time: forced attention and decision from the next
// update, their release, IT, decisions that need IT, and friend-or-foe
// lessons.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/CreatureBodyFiles.h"
#include "support/EngineRequestSuite.h"
#include "support/SensesGenome.h"
#include "support/SpriteWriter.h"

namespace cbf = creature_body_files;
namespace sg = senses_genome;

namespace {

// Lobes of the perceiving genome by index: "visn" 5, "forf" 12.
constexpr int kMotorVisionLobe = 5;
constexpr int kFriendOrFoeLobe = 12;
// Category 11 is classifier "2 11 0" in the demo catalogue.
constexpr int kMotorBoxCategory = 11;
// A neuron's dump: its input, its id, then its eight states.
constexpr std::size_t kMotorFirstStateOffset = 8;
constexpr int kLearntState = 3;

class CreatureMotorRequests : public engine_game::EngineRequestSuite<CreatureMotorRequests> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbMotorRequests", [](engine_game::DemoGame& demo) {
            cbf::WriteBody(demo.Folder("Images"), demo.Folder("Body Data"), demo.Folder("Overlay Data"));
            cbf::WriteFile(demo.Folder("Images") / "blob.s16",
                           sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 1)}));
            sg::PerceivingGenome().WriteTo(demo.Folder("Genetics") / "mt_sees.gen");
        });
        if (engine)
            Output("setv game \"engine_creature_template_size_in_mb\" 0");
    }
    // A creature of family 4, genus 1, the sex given, standing in the lower
    // right room of the default map (floor at 500) at x; the script prefix
    // that takes it as TARG.
    std::string Standing(int x, int sex = 1) {
        const std::string creature =
            "targ agnt " +
            std::to_string(Make("new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"mt_sees\" "
                                "new: crea 4 va00 1 " +
                                std::to_string(sex) + " 1 kill va00")) +
            " ";
        Output(creature + "attr 192 mvft " + std::to_string(x) + " 495");
        return creature;
    }
    // A box of the category standing on the same floor at x.
    std::string Box(int x) {
        return "agnt " + std::to_string(Make("new: simp 2 " + std::to_string(kMotorBoxCategory) +
                                             " 1 \"blob\" 1 0 500 mvto " + std::to_string(x - 5) + " 490"));
    }
    static int Number(const std::string& script) { return std::atoi(Output(script).c_str()); }
    // State of a neuron of the lobe, from its dump.
    static float State(const std::string& creature, int lobe, int neuron, int state) {
        const std::string dump = Output(creature + "brn: dmpn " + std::to_string(lobe) + " " + std::to_string(neuron));
        const std::size_t at = kMotorFirstStateOffset + 4 * static_cast<std::size_t>(state);
        if (dump.size() < at + 4)
            return -1.0f;
        std::uint32_t bits = 0;
        for (int b = 3; b >= 0; --b)
            bits = (bits << 8) | static_cast<unsigned char>(dump[at + static_cast<std::size_t>(b)]);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

}  // namespace

TEST_F(CreatureMotorRequests, ForcedAttentionTakesHoldFromTheNextUpdateUntilReleased) {
    const std::string creature = Standing(300);
    const std::string box = Box(340);
    Step(12);
    // As the brain's vision would mark the box seen.
    const std::string seen =
        "brn: setn " + std::to_string(kMotorVisionLobe) + " " + std::to_string(kMotorBoxCategory) + " 0 1 ";
    Output(creature + seen);
    EXPECT_EQ(Number(creature + "urge writ targ 11 2 -1 0 outv attn"), 0);
    Step(4);
    EXPECT_EQ(Output(creature + seen + "outv attn doif iitt eq " + box + " outs \" it\" endi"), "11 it");
    Step(4);
    EXPECT_EQ(Number(creature + "outv attn"), kMotorBoxCategory);
    // -1 with a strength above 1 gives attention back to the brain, whose
    // "attn" answers category 0.
    Output(creature + "urge writ targ -1 2 -1 0");
    Step(4);
    EXPECT_EQ(Output(creature + "outv attn doif iitt eq null outs \" none\" endi"), "0 none");
}

// A decision that needs IT starts its script only with IT; DECN follows the
// forced decision from the next update.
TEST_F(CreatureMotorRequests, ADecisionThatNeedsItStartsNoScriptWithoutIt) {
    Install("4 1 1 17", "addv game \"mt_decided\" 1 wait 1000");
    Output("setv game \"mt_decided\" 0");
    const std::string creature = Standing(300);
    Step(12);
    Output(creature + "urge writ targ -1 0 1 2");
    Step(4);
    EXPECT_EQ(Number(creature + "outv decn"), 1);
    EXPECT_EQ(Number("outv game \"mt_decided\""), 0);
    // With a box of the attended category in sight the script starts.
    const std::string box = Box(340);
    Output(creature + "urge writ targ 11 2 -1 0 brn: setn " + std::to_string(kMotorVisionLobe) + " " +
           std::to_string(kMotorBoxCategory) + " 0 1");
    Step(4);
    EXPECT_EQ(Number("outv game \"mt_decided\""), 1);
}

// FORF marks the lesson in the "forf" neuron of the remembered creature.
TEST_F(CreatureMotorRequests, ForfTeachesAboutARememberedCreature) {
    const std::string creature = Standing(300);
    const std::string other = Standing(260, 2);
    Step(16);
    const std::string otherAgent = other.substr(5);
    EXPECT_EQ(State(creature, kFriendOrFoeLobe, 0, kLearntState), 0.0f);
    Output(creature + "forf " + otherAgent);
    EXPECT_EQ(State(creature, kFriendOrFoeLobe, 0, kLearntState), 1.0f);
}
