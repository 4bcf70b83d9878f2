// The pinned saved world, made once by the engine, loaded and checked field
// by field against the values it was made with: a change made alike to an
// object's Write and Read still fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PinnedFiles.h"
#include "agents/Agent.h"
#include "support/CompoundSprites.h"
#include "support/SpriteWriter.h"
#include "support/TestApp.h"
#include "world/WorldTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Builds a world folder in a temporary directory around a copy of the pinned archive, has the
// application switch to it, and compares what was loaded with literal values. Most checks run a
// short script through Out and compare the text it prints, while Only finds a single agent by
// classifier for checks on C++ fields such as position and carrier. Both helpers work on whatever
// world is current, so they depend on SetUp having made the switch. Each test gets its own fixture
// and so its own fresh load.
class PinnedWorld : public world_test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        fs::create_directories(temp.Path() / "Images");
        // Points image look-ups at the temporary folder, where the sprites written next are put;
        // they must be there before the world is switched.
        theDirectoryTable().SetDirectory(IMAGES_DIR, temp.Dir("Images"));
        theDirectoryTable().SetDirectory(CATALOGUE_DIR, OMB_SOURCE_DIR "/content/demo/Catalogue/");
        temp.Write("Images/box.s16", sprite_writer::MakeS16(1, {sprite_writer::Filled(8, 6, 0x1234)}));
        compound_sprites::WriteAll(temp.Path() / "Images");
        const fs::path folder = temp.Path() / "Worlds" / pinned::kWorldName;
        fs::create_directories(folder);
        // Loading works on a copy, which leaves the pinned file as it was. copy_file throws if the
        // source is absent or the target exists, so the test then fails here and not at some later
        // value.
        fs::copy_file(pinned::World(), folder / World::kArchiveName);
        application.app.SwitchWorld(pinned::kWorldName);
        // Cleared so that tests reach the loaded world through TheWorld() and not through a
        // pointer set before the switch.
        world = nullptr;
    }

    // A script that stops early or fails is recorded with its source and error, but the output so
    // far is still returned, so the caller's comparison runs too.
    static std::string Out(const std::string& source) {
        const machine_test::RunResult r = machine_test::RunScript(source);
        EXPECT_TRUE(r.finished && !r.failed) << source << ": " << r.error;
        return r.output;
    }
    // Any count but one is a failure that does not end the test: with none found the handle is
    // empty, with several it is the first. Callers therefore check IsValid before they call
    // GetAgent.
    static AgentHandle Only(int family, int genus, int species) {
        std::vector<AgentHandle> found;
        theAgentManager().FindAgentsByClassifier(found, Classifier(family, genus, species, 0));
        EXPECT_EQ(found.size(), 1u) << family << " " << genus << " " << species;
        return found.empty() ? AgentHandle() : found[0];
    }

    // The application loads the pinned world as it loads any: its world is
    // the test's.
    void AdoptWorld(std::unique_ptr<World> world) override { application.app.AdoptWorld(std::move(world)); }
    TestApp application;
};

TEST_F(PinnedWorld, TheWorldsOwnStateIsAsMade) {
    World& loaded = TheWorld();
    EXPECT_EQ(loaded.GetWorldName(), "pinned");
    EXPECT_EQ(loaded.GetWorldTick(), 501u);
    EXPECT_EQ(Out("outv game \"pinned_number\" outs \" \" outs game \"pinned_text\""), "42 two");
    // The six are the two simple agents, the compound agent, the vehicle and its two passengers,
    // which the tests below look up one by one.
    EXPECT_EQ(Out("outv totl 0 0 0"), "6");
}

TEST_F(PinnedWorld, TheMapsRoomsTypesAndDoorAreAsMade) {
    // The rooms meet at x = 400 and end at x = 800, so at y = 200 the points 100 and 600 fall in
    // rooms 0 and 1, while 1000 is inside the metaroom but in no room, giving -1.
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"outv mapw outs \" \" outv maph", "4000 2000"},
        {"outs mloc 0", "0 0 1200 800"},
        {"outs rloc 0", "0 400 100 100 300 300"},
        {"outs rloc 1", "400 800 100 100 300 300"},
        {"outv rtyp 0 outs \" \" outv rtyp 1", "3 5"},
        {"outv door 0 1 outs \" \" outv door 1 0", "60 60"},
        {"outv grap 100 200 outs \" \" outv grap 600 200 outs \" \" outv grap 1000 200", "0 1 -1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Out(c.script), c.expected) << c.script;
}

TEST_F(PinnedWorld, SimpleAgentsKeepTheirPlacesValuesAndEachOther) {
    AgentHandle first = Only(2, 3, 4);
    AgentHandle second = Only(2, 3, 5);
    ASSERT_TRUE(first.IsValid() && second.IsValid());
    EXPECT_EQ(first.GetAgent().position.x, 100.0f);
    EXPECT_EQ(first.GetAgent().position.y, 200.0f);
    EXPECT_EQ(second.GetAgent().position.x, 150.0f);
    EXPECT_EQ(second.GetAgent().position.y, 210.0f);
    // The three object variables hold an integer, a string and a float, so each kind of value is
    // read back; the float prints with six decimals.
    EXPECT_EQ(Out("enum 2 3 4 outv ov00 outs \" \" outs ov01 outs \" \" outv ov02 outs \" \" outv tick outs \" \" "
                  "outv attr outs \" \" outv plne next"),
              "7 words 3.500000 10 0 500");
    EXPECT_EQ(Out("enum 2 3 5 outv ov00 outs \" \" outv plne next"), "8 600");
    // The held agent is the loaded agent itself, not a copy.
    EXPECT_EQ(Out("enum 2 3 5 seta va00 ov03 next enum 2 3 4 doif va00 eq targ outs \"same\" endi next"), "same");
}

TEST_F(PinnedWorld, PortsKeepTheirNamesAndTheirLink) {
    // The variables va00 and va01 outlive their enum loops, so one script can hold both agents and
    // compare the link's source with the first of them.
    EXPECT_EQ(Out("enum 2 3 4 seta va00 targ next enum 2 3 5 seta va01 targ next "
                  "outs prt: name va00 1 0 outs \" \" outs prt: name va01 0 3 outs \" \" "
                  "targ va01 outv prt: from 3 outs \" \" seta va02 prt: frma 3 doif va02 eq va00 outs \"linked\" endi"),
              "out in 0 linked");
}

TEST_F(PinnedWorld, TheCompoundAgentKeepsItsParts) {
    // The plane is read twice: 1000 is the agent's own, and 2 is that of part 3, once the part
    // command has selected it.
    EXPECT_EQ(Out("enum 2 6 1 outv posl outs \" \" outv post outs \" \" outv plne outs \" \" part 3 outv plne "
                  "outs \" \" outv pose next"),
              "300.000000 150.000000 1000 2 0");
}

TEST_F(PinnedWorld, TheVehicleKeepsItsCabinAndPassengers) {
    EXPECT_EQ(Out("enum 2 7 1 outv cabl outs \" \" outv cabt outs \" \" outv cabr outs \" \" outv cabb outs \" \" "
                  "outv cabp outs \" \" outv posl next"),
              "0 0 60 40 1 500.000000");
    AgentHandle cart = Only(2, 7, 1);
    for (int species : {20, 21}) {
        AgentHandle passenger = Only(2, 8, species);
        ASSERT_TRUE(passenger.IsValid());
        EXPECT_EQ(passenger.GetAgent().carrier, cart) << species;
    }
    // The vehicle's left is 500 and its cabin runs from 0 to 60 across, so lefts of 505 and 517
    // lie within the cabin's 500 to 560.
    EXPECT_EQ(Out("enum 2 8 20 outv plne outs \" \" outv posl next enum 2 8 21 outs \" \" outv plne outs \" \" "
                  "outv posl next"),
              "3001 505.000000 3002 517.000000");
}

TEST_F(PinnedWorld, AHistoryKeepsItsNameEventsAndTexts) {
    EXPECT_EQ(Out("outs hist name \"pin-moniker\" outs \" \" outv hist coun \"pin-moniker\""), "Pin 2");
    EXPECT_EQ(Out("outv hist type \"pin-moniker\" 0 outs \" \" outs hist mon1 \"pin-moniker\" 0 outs \" \" "
                  "outs hist mon2 \"pin-moniker\" 0 outs \" \" outv hist wtik \"pin-moniker\" 0"),
              "100 first second 500");
    // Bars separate the fields here because the first moniker of this event is empty, and the two
    // bars side by side make that visible.
    EXPECT_EQ(Out("outv hist type \"pin-moniker\" 1 outs \"|\" outs hist mon1 \"pin-moniker\" 1 outs \"|\" "
                  "outs hist mon2 \"pin-moniker\" 1 outs \"|\" outs hist utxt \"pin-moniker\" 1"),
              "101||third|noted");
}

}  // namespace
