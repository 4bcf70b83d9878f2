// Whole lives in the demo world, run in the test's process: the first pair
// hatch, grow up, court and mate; the mother lays an egg that hatches into a
// child whose history names both parents; the pair grow old and die of old
// age; and the life keeper never lets the world hold more than eight
// creatures. Once with the demo as shipped, and over three seeds with a
// genome of the same wiring that ages fast, where every stage comes at the
// age its genes set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "agents/AgentManager.h"
#include "common/Random.h"
#include "support/InProcessGame.h"
#include "support/TestGameName.h"
#include "tools/demo_content/DemoGenome.h"

namespace {

namespace genome = demo_content::genome;

// Life event types as the histories record them.
enum EventType : int {
    kConceived = 0,
    kEngineered = 2,
    kBorn = 3,
    kAged = 4,
    kDied = 7,
    kBecamePregnant = 8,
    kImpregnated = 9,
    kChildBorn = 10,
    kLaidByMother = 11,
    kLaidAnEgg = 12
};

struct LifeEvent {
    int type = -1;
    int tick = 0;   // the world's tick
    int age = 0;    // the creature's age in ticks, -1 without a creature
    int stage = 0;  // its life stage then, -1 without a creature
    std::string moniker1, moniker2;
};

// Every creature's history, by moniker.
using Histories = std::map<std::string, std::vector<LifeEvent>>;

// A living creature as a sample saw it: its life stage and its
// reproductive loci (ovulate and receptive, as the receptors set them).
struct Sample {
    int tick = 0;
    std::string moniker;
    int stage = 0;
    float ovulate = 0, receptive = 0;
};

// What a run saw.
struct LifeRun {
    Histories histories;
    std::map<std::string, int> genders;  // 1 male, 2 female
    std::vector<Sample> samples;
    int mostCreatures = 0;
    int mostCreaturesAndEggs = 0;
    int leastCreaturesAndEggs = 1 << 30;
};

// Ticks between two looks at the world's creatures.
constexpr int kSampleTicks = 20;

class DemoLife : public ::testing::Test {
protected:
    void TearDown() override { demo.reset(); }

    // Starts the demo game in this process, with the demo's own genomes
    // replaced by ones of the same wiring and the given ageing divisor when
    // it is given, opens the world "Demo" and seeds the engine's random
    // numbers.
    void StartDemo(std::optional<int> ageingDivisor, std::uint32_t seed) {
        demo.emplace(TestGameName("OmbLife" + std::to_string(getpid())));
        const std::string content =
            std::string(OMB_BIN_DIR) + "/omb_demo_content '" + (demo->root / "demo").string() + "'";
        ASSERT_EQ(std::system(content.c_str()), 0) << content;
        if (ageingDivisor)
            for (const genome::GenomeFile& file : genome::GenomeFiles())
                genome::MakeGenome(file.tint, *ageingDivisor).WriteTo(demo->Folder("Genetics") / file.name);
        ASSERT_TRUE(engine_game::StartInProcess(*demo)) << demo->EngineOutput();
        Output("wrld \"Demo\" load \"Demo\"");
        for (int tick = 0; tick < 100 && Output("outs wnam") != "Demo"; ++tick)
            demo->inProcess->Tick();
        ASSERT_EQ(Output("outs wnam"), "Demo") << demo->EngineOutput();
        SeedRandomGenerators(seed);
    }

    std::string Output(const std::string& script) {
        const engine_game::ToolResult result = demo->inProcess->Request("execute\n" + script);
        EXPECT_EQ(result.exitCode, 0) << script << "\n" << result.out;
        return result.out;
    }

    // Runs the world for that many ticks, counting creatures after every
    // tick and looking at the living ones and the eggs every kSampleTicks;
    // then reads every history.
    LifeRun Run(int ticks) {
        LifeRun run;
        for (int tick = 1; tick <= ticks; ++tick) {
            demo->inProcess->Tick();
            run.mostCreatures = std::max(run.mostCreatures, static_cast<int>(theAgentManager().GetCreatures().size()));
            if (tick % kSampleTicks == 0)
                Look(run);
        }
        ReadHistories(run);
        return run;
    }

    // "CREATURES EGGS", then a line "TICK MONIKER STAGE OVULATE RECEPTIVE"
    // for each living creature.
    void Look(LifeRun& run) {
        std::istringstream lines(
            Output("outv totl 4 0 0 outs \" \" outv totl 2 28 1 outs \"\\n\" "
                   "enum 4 0 0 "
                   "  doif dead eq 0 "
                   "    outv wtik outs \" \" outs gtos 0 outs \" \" outv cage "
                   "    outs \" \" outv loci 1 1 2 2 outs \" \" outv loci 1 1 2 3 outs \"\\n\" "
                   "  endi "
                   "next"));
        int creatures = 0, eggs = 0;
        lines >> creatures >> eggs;
        run.mostCreaturesAndEggs = std::max(run.mostCreaturesAndEggs, creatures + eggs);
        run.leastCreaturesAndEggs = std::min(run.leastCreaturesAndEggs, creatures + eggs);
        Sample sample;
        while (lines >> sample.tick >> sample.moniker >> sample.stage >> sample.ovulate >> sample.receptive)
            run.samples.push_back(sample);
    }

    // Each moniker's gender and events, one line each: "moniker type tick
    // age stage [moniker1] [moniker2]" (monikers hold no spaces), after a
    // line "moniker gender".
    void ReadHistories(LifeRun& run) {
        std::istringstream lines(
            Output("sets va00 hist next \"\" "
                   "loop "
                   "  outs va00 outs \" \" outv hist gend va00 outs \"\\n\" "
                   "  setv va01 0 "
                   "  reps hist coun va00 "
                   "    outs va00 outs \" \" outv hist type va00 va01 outs \" \" outv hist wtik va00 va01 "
                   "    outs \" \" outv hist tage va00 va01 outs \" \" outv hist cage va00 va01 "
                   "    outs \" [\" outs hist mon1 va00 va01 outs \"] [\" outs hist mon2 va00 va01 outs \"]\\n\" "
                   "    addv va01 1 "
                   "  repe "
                   "  sets va00 hist next va00 "
                   "untl va00 eq \"\""));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string moniker, first, second;
            LifeEvent event;
            if (!(words >> moniker >> event.type))
                continue;
            if (!(words >> event.tick >> event.age >> event.stage >> first >> second)) {
                run.genders[moniker] = event.type;
                continue;
            }
            event.moniker1 = first.substr(1, first.size() - 2);
            event.moniker2 = second.substr(1, second.size() - 2);
            run.histories[moniker].push_back(event);
        }
    }

    std::optional<engine_game::DemoGame> demo;
};

std::string Describe(const Histories& histories) {
    std::ostringstream text;
    for (const auto& [moniker, events] : histories)
        for (const LifeEvent& e : events)
            text << moniker << " type " << e.type << " tick " << e.tick << " age " << e.age << " stage " << e.stage
                 << " [" << e.moniker1 << "] [" << e.moniker2 << "]\n";
    return text.str();
}

const LifeEvent* Find(const std::vector<LifeEvent>& events, int type) {
    const auto found =
        std::find_if(events.begin(), events.end(), [type](const LifeEvent& e) { return e.type == type; });
    return found == events.end() ? nullptr : &*found;
}

// The children conceived in the run that hatched: the conception and the
// birth name the same mother and father, a female and a male of the run
// who recorded the pregnancy and the child's birth.
::testing::AssertionResult HatchedChildren(const LifeRun& run, int& children) {
    children = 0;
    for (const auto& [child, events] : run.histories) {
        const LifeEvent* conceived = Find(events, kConceived);
        if (!conceived)
            continue;
        const std::string &mother = conceived->moniker1, &father = conceived->moniker2;
        if (mother.empty() || father.empty())
            return ::testing::AssertionFailure() << child << " was conceived without two parents";
        if (run.genders.count(mother) == 0 || run.genders.at(mother) != 2 || run.genders.count(father) == 0 ||
            run.genders.at(father) != 1)
            return ::testing::AssertionFailure()
                   << child << ": the mother " << mother << " is not a female or the father " << father
                   << " not a male of the run";
        const auto& mothers = run.histories.at(mother);
        if (std::none_of(mothers.begin(), mothers.end(), [&, &child = child](const LifeEvent& e) {
                return e.type == kBecamePregnant && e.moniker1 == child && e.moniker2 == father;
            }))
            return ::testing::AssertionFailure() << mother << " has no pregnancy with " << child;
        const LifeEvent* born = Find(events, kBorn);
        if (!born)
            continue;
        if (born->moniker1 != mother || born->moniker2 != father)
            return ::testing::AssertionFailure() << child << " was born to " << born->moniker1 << " and "
                                                 << born->moniker2 << ", conceived by " << mother << " and " << father;
        const LifeEvent* laid = Find(events, kLaidByMother);
        if (!laid || laid->moniker1 != mother || laid->tick > born->tick)
            return ::testing::AssertionFailure() << child << " hatched from no egg its mother laid";
        ++children;
    }
    return ::testing::AssertionSuccess();
}

// The demo as shipped, its genomes, scripts and keeper, over the twenty
// minutes the README promises at normal speed.
TEST_F(DemoLife, TheFirstPairGrowUpBreedGrowOldAndDieWithinTwentyMinutes) {
    constexpr int kTwentyMinutes = 24000;
    ASSERT_NO_FATAL_FAILURE(StartDemo(std::nullopt, 77));
    const LifeRun run = Run(kTwentyMinutes);
    const std::string told = Describe(run.histories);

    int adults = 0, oldDeaths = 0;
    for (const auto& [moniker, events] : run.histories)
        for (const LifeEvent& event : events) {
            adults += event.type == kAged && event.stage == genome::kAdult;
            oldDeaths += event.type == kDied && event.stage >= genome::kOld;
        }
    EXPECT_GE(adults, 2) << told;
    EXPECT_GE(oldDeaths, 1) << told;
    int children = 0;
    EXPECT_TRUE(HatchedChildren(run, children)) << told;
    EXPECT_GE(children, 1) << told;
    EXPECT_LE(run.mostCreatures, 8) << told;
    EXPECT_LE(run.mostCreaturesAndEggs, 8) << told;
    // The keeper never let the world go empty.
    EXPECT_GE(run.leastCreaturesAndEggs, 1);
}

// The age in ticks at which a creature of the genome with that ageing
// divisor reaches stage + 1: the ageing chemical grows by one 255th every
// divisor ticks of the body organ, which ticks every second creature
// update, every eight world ticks; trigger stage fires once it is above its
// threshold.
int AgeOfStage(int stage, int divisor) { return 8 * divisor * (genome::kAgeThresholds[stage] + 1); }
// Ticks that a creature's update (every fourth tick) and the organ's clock
// may put between the genes' age and the event.
constexpr int kAgeSlack = 8;

class DemoFastLife : public DemoLife, public ::testing::WithParamInterface<std::uint32_t> {};

// A genome of the same wiring that lives eleven times faster: a whole life
// in about 4,000 ticks.
TEST_P(DemoFastLife, EveryStageComesAtTheAgeItsGenesSetAndTheFamilyGoesOn) {
    constexpr int kDivisor = 2;
    const int lifetime = AgeOfStage(genome::kSenile, kDivisor);
    ASSERT_NO_FATAL_FAILURE(StartDemo(kDivisor, GetParam()));
    // Past the first pair's deaths (they hatch within a few hundred ticks).
    const LifeRun run = Run(lifetime + 400);
    const std::string told = Describe(run.histories);

    // Every creature that lived, reached each stage at the age its genes set,
    // and died when it aged past senile.
    int deaths = 0;
    for (const auto& [moniker, events] : run.histories) {
        if (!Find(events, kBorn))
            continue;
        int stage = 0;
        for (const LifeEvent& event : events) {
            if (event.type == kAged) {
                ++stage;
                ASSERT_EQ(event.stage, stage) << moniker << "\n" << told;
                EXPECT_NEAR(event.age, AgeOfStage(stage - 1, kDivisor), kAgeSlack)
                    << moniker << " reached stage " << stage << "\n"
                    << told;
            } else if (event.type == kDied) {
                ++deaths;
                EXPECT_EQ(event.stage, genome::kStages) << moniker << " died before it was old\n" << told;
                EXPECT_NEAR(event.age, lifetime, kAgeSlack) << moniker << "\n" << told;
            }
        }
    }
    // The first pair.
    EXPECT_GE(deaths, 2) << told;

    // Fertile (ovulating, and receptive) from the adult stage on, and not
    // before.
    int adultSamples = 0;
    for (const Sample& sample : run.samples) {
        const bool adult = sample.stage >= genome::kAdult;
        if (adult) {
            // The receptors of the adult stage write their loci at the body
            // organ's next clock tick.
            const LifeEvent* grown = nullptr;
            for (const LifeEvent& event : run.histories.at(sample.moniker))
                if (event.type == kAged && event.stage == genome::kAdult)
                    grown = &event;
            if (!grown || sample.tick - grown->tick < 2 * kAgeSlack)
                continue;
            ++adultSamples;
        }
        EXPECT_EQ(sample.ovulate, adult ? 1.0f : 0.0f) << sample.moniker << " at stage " << sample.stage;
        EXPECT_EQ(sample.receptive, adult ? 1.0f : 0.0f) << sample.moniker << " at stage " << sample.stage;
    }
    EXPECT_GT(adultSamples, 0);

    int children = 0;
    EXPECT_TRUE(HatchedChildren(run, children)) << told;
    EXPECT_GE(children, 1) << told;
    EXPECT_LE(run.mostCreatures, 8) << told;
}

INSTANTIATE_TEST_SUITE_P(Seeds, DemoFastLife, ::testing::Values(1u, 2u, 3u));

}  // namespace
