// Many creatures living in one world from a fixed seed end where they always
// ended: after 640 ticks, a hash of every creature's brain (each neuron's
// states and each lobe's winner, each dendrite's ends and weights), its
// chemicals and its position, and of the random generator, is the value the
// brain gave when every rule ran through the interpreter line by line. Any
// way of running the brain faster must leave every bit of it as it was.
//
// Two crowds: 100 creatures with the heavy genome the creature benchmarks
// use (busy 16-line rules on 900 neurons and 5,000 migrating dendrites), and
// 100 with the demo's genome as it was pinned (tests/fixtures/creature),
// which draws random numbers in its rules, learns through reinforcement and
// sees and hears the others, spread over a grid of rooms.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "CreatureBodyTestSupport.h"
#include "common/Random.h"
#include "creature/SensoryFaculty.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/brain/ActionScriptMappings.h"
#include "creature/brain/Brain.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/Tract.h"
#include "skiv/SkvInstaller.h"
#include "support/LivingCreatures.h"
#include "world/Map.h"

namespace {

using namespace creature_body_test;

constexpr int kCreatures = 100;
constexpr int kTicks = 640;
constexpr std::uint32_t kSeed = 20261218;
// The demo crowd's map: a square of rooms, the creatures spread over it.
constexpr int kRoomSide = 400;
constexpr int kRoomsPerSide = 5;

// 64-bit FNV-1a over the bytes given.
class Hash {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            m_value ^= bytes[i];
            m_value *= 0x100000001b3ull;
        }
    }
    void Int(std::int32_t value) { Bytes(&value, sizeof value); }
    // Every NaN as one: which of two NaNs a sum carries is the compiler's.
    void Float(float value) {
        const float kept = std::isnan(value) ? std::numeric_limits<float>::quiet_NaN() : value;
        Bytes(&kept, sizeof kept);
    }
    std::uint64_t Value() const { return m_value; }

private:
    std::uint64_t m_value = 0xcbf29ce484222325ull;
};

void HashBrain(const Brain& brain, Hash& hash) {
    for (int l = 0; l < brain.GetLobeCount(); ++l) {
        const Lobe& lobe = *brain.GetLobe(l);
        hash.Int(lobe.GetWinner());
        for (int n = 0; n < lobe.GetNeuronCount(); ++n)
            for (float state : lobe.GetNeuron(n).states)
                hash.Float(state);
    }
    for (int t = 0; t < brain.GetTractCount(); ++t) {
        const Tract& tract = *brain.GetTract(t);
        for (int d = 0; d < tract.GetDendriteCount(); ++d) {
            const Dendrite& dendrite = tract.GetDendrite(d);
            hash.Int(dendrite.source->id);
            hash.Int(dendrite.destination->id);
            for (float weight : dendrite.weights)
                hash.Float(weight);
        }
    }
}

std::uint64_t HashCrowd() {
    Hash hash;
    AgentManager& agents = theAgentManager();
    hash.Int(static_cast<std::int32_t>(agents.GetCreatureCount()));
    for (unsigned i = 0; i < agents.GetCreatureCount(); ++i) {
        AgentHandle handle = agents.GetCreatureByIndex(i);
        Creature& creature = handle.GetCreature();
        HashBrain(creature.GetBrain(), hash);
        for (int c = 0; c < Biochemistry::kChemicalCount; ++c)
            hash.Float(creature.GetBiochemistry().GetChemical(c));
        hash.Float(creature.position.x);
        hash.Float(creature.position.y);
    }
    hash.Bytes(&theRandomSeed(), sizeof(std::uint32_t));
    return hash.Value();
}

class CreatureLives : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        living_creatures::PrepareFolders(temp.Path());
    }
    // count creatures of the genome file, each placed by place (when given),
    // then kTicks ticks of the world from the fixed seed; the crowd's hash.
    template <class Place>
    std::uint64_t Live(const std::string& genome, Place place) {
        theRandomSeed() = kSeed;
        std::fill(SVRule::ScratchBlock(), SVRule::ScratchBlock() + SVRule::kArraySize, 0.0f);
        // The first creature takes the first of the update phases.
        for (int phase = 0; phase != Creature::kPhaseCount - 1;) {
            AgentHandle unused(new Creature);
            phase = unused.GetCreature().GetUpdatePhase();
            unused.GetAgent().Kill();
        }
        for (int i = 0; i < kCreatures; ++i) {
            AgentHandle made = living_creatures::MakeBornCreature(genome);
            if (!made.IsCreature()) {
                ADD_FAILURE() << "creature " << i << " of " << genome << " was not made";
                return 0;
            }
            place(made.GetCreature(), i);
        }
        for (int tick = 0; tick < kTicks; ++tick)
            TheWorld().Update();
        return HashCrowd();
    }
};

TEST_F(CreatureLives, HeavyCreaturesEndAsTheyAlwaysDid) {
    living_creatures::HeavyGenome().WriteTo(Folder(GENETICS_DIR) / "heavy.gen");
    EXPECT_EQ(Live("heavy", [](Creature&, int) {}), 917777275053056889ull);
}

TEST_F(CreatureLives, DemoCreaturesEndAsTheyAlwaysDid) {
    const std::filesystem::path pinned = std::filesystem::path(OMB_FIXTURES_DIR) / "creature";
    std::filesystem::copy_file(pinned / "demo-creature.gen", Folder(GENETICS_DIR) / "demo.gen");
    { SkvInstaller actions((pinned / "demo-creature-actions.skv").string()); }
    SensoryFaculty::SetupStaticVariablesFromCatalogue();
    LoadActionScriptMappings();
    Map& map = TheWorld().GetMap();
    const int side = kRoomsPerSide * kRoomSide;
    map.SetMapDimensions(side, side);
    int meta = 0;
    map.AddMetaRoom(0, 0, side, side, "bg", meta);
    int rooms[kRoomsPerSide][kRoomsPerSide] = {};
    for (int row = 0; row < kRoomsPerSide; ++row)
        for (int column = 0; column < kRoomsPerSide; ++column) {
            const int left = column * kRoomSide, top = row * kRoomSide;
            map.AddRoom(meta, left, left + kRoomSide, top, top, top + kRoomSide, top + kRoomSide, rooms[row][column]);
            if (column > 0)
                map.SetDoorPermiability(rooms[row][column - 1], rooms[row][column], 100);
            if (row > 0)
                map.SetDoorPermiability(rooms[row - 1][column], rooms[row][column], 100);
        }
    // Four to a room, side by side on its floor.
    const auto place = [](Creature& creature, int i) {
        const int room = i / 4;
        const float x = static_cast<float>((room % kRoomsPerSide) * kRoomSide + 60 + (i % 4) * 80);
        const float floor = static_cast<float>((room / kRoomsPerSide + 1) * kRoomSide - 20);
        creature.MoveFootTo(x, floor);
        creature.WakePhysics();
    };
    EXPECT_EQ(Live("demo", place), 15086911678512899751ull);
}

}  // namespace
