// Fertility, mating, litters, expressions and the mood and threat the brain
// senses, driven by scripts sent through ombtool request to the headless
// engine, its ticks stepped four at a time: one update of each creature's
// faculties.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "BreedingTestGenome.h"
#include "support/CreatureBodyFiles.h"
#include "support/EngineRequestSuite.h"
#include "support/SpriteWriter.h"

namespace bg = breeding_genome;
namespace cbf = creature_body_files;

namespace {

// Rudedevav are category 0 in the demo catalogue; no agent of category 11
// ever exists here.
constexpr int kCreatureCategory = 0;
constexpr int kEmptyCategory = 11;
// A neuron's dump: its input, its id, then its states.
constexpr std::size_t kFirstStateOffset = 8;
constexpr int kMoodNeuron = 6, kThreatNeuron = 7;
// One update of every creature's faculties.
constexpr int kOneUpdate = 4;
// Head images: eyes closed are 16 images on.
constexpr int kEyesClosedOffset = 16;

class BreedingRequests : public engine_game::EngineRequestSuite<BreedingRequests> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbBreedingRequests", [](engine_game::DemoGame& demo) {
            cbf::WriteBody(demo.Folder("Images"), demo.Folder("Body Data"), demo.Folder("Overlay Data"));
            cbf::WriteFile(demo.Folder("Images") / "blob.s16",
                           sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 1)}));
            bg::Genes({.ovulateReceptor = false, .lobes = true}).WriteTo(demo.Folder("Genetics") / "br_mate.gen");
            bg::Genes({.ovulateReceptor = true, .lobes = true}).WriteTo(demo.Folder("Genetics") / "br_chem.gen");
        });
        if (engine)
            Output("setv game \"engine_creature_template_size_in_mb\" 0");
    }
    void TearDown() override {
        Output(
            "setv game \"engine_multiple_birth_maximum\" 1 setv game \"engine_multiple_birth_first_chance\" 0.0 "
            "setv game \"engine_multiple_birth_subsequent_chance\" 0.0 "
            "setv game \"engine_multiple_birth_identical_chance\" 0.5");
        EngineRequestSuite::TearDown();
    }

    // A creature of the genome and sex standing on the floor of the lower
    // right room at x; the script prefix that takes it as TARG.
    std::string Standing(int x, int sex, const std::string& genome = "br_mate") {
        const std::string creature =
            "targ agnt " +
            std::to_string(Make("new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"" + genome +
                                "\" new: crea 4 va00 1 " + std::to_string(sex) + " 1 kill va00")) +
            " ";
        Output(creature + "attr 192 mvft " + std::to_string(x) + " 495");
        return creature;
    }
    static float Float(const std::string& script) { return std::strtof(Output(script).c_str(), nullptr); }
    static float Fertile(const std::string& creature) { return Float(creature + "outv loci 1 1 2 0"); }
    static float Pregnant(const std::string& creature) { return Float(creature + "outv loci 1 1 2 1"); }
    // The genome file of the moniker, wherever the world keeps it.
    static std::string GenomeBytes(const std::string& moniker) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(demo->root))
            if (entry.path().filename() == moniker + ".gen") {
                std::ifstream in(entry.path(), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        return std::string();
    }
    // The last event of the moniker's history: "type mon1 mon2".
    static std::string LastEvent(const std::string& moniker) {
        const std::string m = "\"" + moniker + "\"";
        return Output("setv va00 hist coun " + m + " subv va00 1 outv hist type " + m +
                      " va00 outs \" \" outs hist mon1 " + m + " va00 outs \" \" outs hist mon2 " + m + " va00");
    }
    // A fertile, fully receptive female and a fertile male attending to her;
    // the two script prefixes.
    struct Couple {
        std::string male, female;
    };
    Couple MakeCouple() {
        Couple couple{Standing(300, 1), Standing(340, 2)};
        Output(couple.male + "loci 0 1 2 0 1");
        Output(couple.female + "loci 0 1 2 0 1 loci 0 1 2 1 1");
        Attend(couple);
        EXPECT_EQ(Fertile(couple.male), 1.0f);
        EXPECT_EQ(Fertile(couple.female), 1.0f);
        return couple;
    }
    // The male attends to rudedevav, and she is the one he sees.
    void Attend(const Couple& couple) {
        const std::string seen =
            "brn: setn " + std::to_string(bg::kVisionLobe) + " " + std::to_string(kCreatureCategory) + " 0 1 ";
        Output(couple.male + "urge writ targ " + std::to_string(kCreatureCategory) + " 2 -1 0 " + seen);
        Step(kOneUpdate);
        Output(couple.male + seen);
        Step(kOneUpdate);
        EXPECT_EQ(Output(couple.male + "seta va01 iitt " + couple.female + "doif va01 eq targ outs \"she\" endi"),
                  "she");
    }
    // A state of a neuron of the lobe, from its dump.
    static float NeuronState(const std::string& creature, int lobe, int neuron, int state) {
        const std::string dump = Output(creature + "brn: dmpn " + std::to_string(lobe) + " " + std::to_string(neuron));
        const std::size_t at = kFirstStateOffset + 4 * static_cast<std::size_t>(state);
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

TEST_F(BreedingRequests, FertilityFollowsTheOvulateLocusWithTwoThresholds) {
    const std::string set = Standing(300, 2);
    const std::string wired = Standing(260, 2, "br_chem");
    // The second creature's receptor turns chemical 70 into its ovulate
    // locus; its organ runs its receptors on every other update.
    const struct {
        float ovulate;
        const char* chemicalChange;
        float fertile;
    } steps[] = {{0.6f, "0.6", 0.0f}, {0.63f, "0.03", 1.0f}, {0.4f, "-0.23", 1.0f}, {0.3f, "-0.1", 0.0f}};
    for (const auto& step : steps) {
        Output(set + "loci 0 1 2 0 " + std::to_string(step.ovulate));
        Output(wired + "chem " + std::to_string(bg::kOvulateChemical) + " " + step.chemicalChange);
        Step(kOneUpdate);
        EXPECT_EQ(Fertile(set), step.fertile) << step.ovulate;
        Step(kOneUpdate);
        EXPECT_NEAR(Float(wired + "outv loci 1 1 2 2"), step.ovulate, 1e-5f);
        EXPECT_EQ(Fertile(wired), step.fertile) << step.ovulate;
    }
}

TEST_F(BreedingRequests, MatingPutsOneChildOfBothParentsInHerFirstSlot) {
    const Couple couple = MakeCouple();
    const std::string mum = Output(couple.female + "outs gtos 0");
    const std::string dad = Output(couple.male + "outs gtos 0");
    Output(couple.male + "mate");
    const std::string child = Output(couple.female + "outs gtos 1");
    ASSERT_EQ(child.substr(0, 4), "002-") << child;
    EXPECT_EQ(Output(couple.female + "outs gtos 2"), "");

    std::string expected = GenomeBytes(mum);
    ASSERT_GT(expected.size(), bg::kDadMonikerAt + bg::kMonikerSize);
    for (auto [at, name] : {std::pair{bg::kMumMonikerAt, mum}, std::pair{bg::kDadMonikerAt, dad}}) {
        std::string field = name.substr(0, bg::kMonikerSize);
        field.resize(bg::kMonikerSize, '\0');
        expected.replace(at, bg::kMonikerSize, field);
    }
    EXPECT_TRUE(GenomeBytes(child) == expected);

    EXPECT_EQ(LastEvent(child), "0 " + mum + " " + dad);
    EXPECT_EQ(LastEvent(mum), "8 " + child + " " + dad);
    EXPECT_EQ(LastEvent(dad), "9 " + child + " " + mum);
    EXPECT_EQ(Pregnant(couple.female), 0.0f);
    Step(kOneUpdate);
    EXPECT_EQ(Pregnant(couple.female), 1.0f);
}

TEST_F(BreedingRequests, WhoseSpermIsSpentAndWhoConceives) {
    const Couple couple = MakeCouple();
    Output(couple.male + "mate");
    ASSERT_NE(Output(couple.female + "outs gtos 1"), "");
    const std::string first = Output(couple.female + "outs gtos 1");

    // She is pregnant: no child, his sperm spent. Between the thresholds
    // his ovulate cannot make him fertile again.
    Output(couple.male + "loci 0 1 2 0 1");
    Step(kOneUpdate);
    ASSERT_EQ(Fertile(couple.male), 1.0f);
    Output(couple.male + "loci 0 1 2 0 0.5 mate");
    EXPECT_EQ(Output(couple.female + "outs gtos 1"), first);
    EXPECT_EQ(Output(couple.female + "outs gtos 2"), "");
    Step(kOneUpdate);
    EXPECT_EQ(Fertile(couple.male), 0.0f);

    // Without IT nothing happens and he keeps his sperm: his attention is
    // held on a category with no agent at all.
    Output(couple.female + "gene kill targ 1");
    Output(couple.male + "loci 0 1 2 0 1");
    Output(couple.male + "urge writ targ " + std::to_string(kEmptyCategory) + " 2 -1 0");
    Step(kOneUpdate);
    Step(kOneUpdate);
    EXPECT_EQ(Output(couple.male + "doif iitt eq null outs \"none\" endi"), "none");
    Output(couple.male + "loci 0 1 2 0 0.5 mate");
    EXPECT_EQ(Output(couple.female + "outs gtos 1"), "");
    Step(kOneUpdate);
    EXPECT_EQ(Fertile(couple.male), 1.0f);

    // Not receptive: no child, but his sperm is spent.
    Attend(couple);
    Output(couple.female + "loci 0 1 2 1 0");
    Output(couple.male + "mate");
    EXPECT_EQ(Output(couple.female + "outs gtos 1"), "");
    Step(kOneUpdate);
    EXPECT_EQ(Fertile(couple.male), 0.0f);
}

TEST_F(BreedingRequests, ALitterOfIdenticalTwinsFillsFourSlots) {
    const Couple couple = MakeCouple();
    Output(
        "setv game \"engine_multiple_birth_maximum\" 4 setv game \"engine_multiple_birth_first_chance\" 1.0 "
        "setv game \"engine_multiple_birth_subsequent_chance\" 1.0 "
        "setv game \"engine_multiple_birth_identical_chance\" 1.0");
    Output(couple.male + "mate");
    std::set<std::string> monikers;
    std::string first;
    for (int slot = 1; slot <= 4; ++slot) {
        const std::string child = Output(couple.female + "outs gtos " + std::to_string(slot));
        ASSERT_EQ(child.substr(0, 4), "002-") << slot;
        monikers.insert(child);
        if (slot == 1)
            first = GenomeBytes(child);
        else
            EXPECT_TRUE(GenomeBytes(child) == first) << slot;
    }
    EXPECT_EQ(monikers.size(), 4u);
    EXPECT_EQ(Output(couple.female + "outs gtos 5"), "");

    // A maximum of one with a first chance of 1.0 is still one child.
    for (int slot = 1; slot <= 4; ++slot)
        Output(couple.female + "gene kill targ " + std::to_string(slot));
    Output("setv game \"engine_multiple_birth_maximum\" 1");
    Output(couple.male + "loci 0 1 2 0 1");
    Step(kOneUpdate);
    Output(couple.male + "mate");
    EXPECT_NE(Output(couple.female + "outs gtos 1"), "");
    EXPECT_EQ(Output(couple.female + "outs gtos 2"), "");
}

TEST_F(BreedingRequests, TheFaceFollowsTheDrivesThroughNormalAndClosesInSleep) {
    const std::string creature = Standing(300, 1);
    Step(kOneUpdate);
    Output(creature + "loci 0 1 5 3 1");
    Step(kOneUpdate);
    EXPECT_EQ(Output(creature + "outv expr"), "1");
    Output(creature + "loci 0 1 5 3 0 loci 0 1 5 4 1");
    Step(kOneUpdate);
    EXPECT_EQ(Output(creature + "outv expr"), "0");
    Step(kOneUpdate);
    EXPECT_EQ(Output(creature + "outv expr"), "2");

    // Back to normal, then asleep: the head shows its closed-eyes image. An
    // awake face blinks on one update in 34, so the open face is the least
    // of a few.
    Output(creature + "loci 0 1 5 4 0");
    Step(2 * kOneUpdate);
    ASSERT_EQ(Output(creature + "outv expr"), "0");
    int open = 1 << 30;
    for (int i = 0; i < 4; ++i) {
        Step(kOneUpdate);
        open = std::min(open, std::atoi(Output(creature + "outv face").c_str()));
    }
    Output(creature + "aslp 1");
    Step(2 * kOneUpdate);
    EXPECT_EQ(std::atoi(Output(creature + "outv face").c_str()), open + kEyesClosedOffset);
}

TEST_F(BreedingRequests, TheSituationLobeHearsMoodAndThreat) {
    const std::string creature = Standing(300, 1);
    Step(kOneUpdate);
    EXPECT_NEAR(NeuronState(creature, bg::kSituationLobe, kMoodNeuron, 0), 0.789474f, 1e-6f);
    Output(creature + "loci 0 1 5 0 1");
    Step(kOneUpdate);
    EXPECT_NEAR(NeuronState(creature, bg::kSituationLobe, kMoodNeuron, 0), 0.578122f, 1e-6f);
    EXPECT_EQ(NeuronState(creature, bg::kSituationLobe, kThreatNeuron, 0), 0.0f);
    Output(creature + "loci 0 1 5 0 0 loci 0 1 5 10 0.375");
    Step(kOneUpdate);
    EXPECT_EQ(NeuronState(creature, bg::kSituationLobe, kThreatNeuron, 0), 0.375f);
}
