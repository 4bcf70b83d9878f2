#pragma once
// A world of one floor for creatures that perceive: the demo catalogue with
// tags a test may replace, creatures of the perceiving genome standing on
// the floor, boxes beside them, and the inputs waiting in their lobes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CreatureBodyTestSupport.h"
#include "agents/PointerAgent.h"
#include "common/Catalogue.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "creature/LifeFaculty.h"
#include "creature/MotorFaculty.h"
#include "creature/SensoryFaculty.h"
#include "creature/Stimulus.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/brain/ActionScriptMappings.h"
#include "creature/brain/Brain.h"
#include "creature/brain/Lobe.h"
#include "support/ArchiveBytes.h"
#include "support/GenomeFixture.h"
#include "support/SensesGenome.h"

namespace senses_test {

namespace sg = senses_genome;
using namespace creature_body_test;

inline constexpr float kFloor = 1000.0f;
// The demo's drive chemicals: drive 0 is chemical 148.
inline constexpr int kDrive0Chemical = 148;
inline const char* const kAlgorithmsTag = "Category Representative Algorithms";

class Senses : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        UseAlgorithms({});
        Map& map = TheWorld().GetMap();
        ASSERT_TRUE(map.SetMapDimensions(4000, 2000));
        int metaRoom = -1;
        ASSERT_TRUE(map.AddMetaRoom(0, 0, 4000, 2000, "back", metaRoom));
        ASSERT_TRUE(map.AddRoom(metaRoom, 0, 2000, 0, 0, 1000, 1000, room));
        ASSERT_TRUE(map.AddRoom(metaRoom, 2000, 4000, 0, 0, 1000, 1000, otherRoom));
        ASSERT_TRUE(map.SetDoorPermiability(room, otherRoom, 100));
        WriteBody();
        WriteGenome(sg::PerceivingGenome(stimuli));
        theRandomSeed() = 4242;
    }
    void TearDown() override {
        SetVariable("engine_synchronous_learning", 0);
        BodyTest::TearDown();
        thePointer() = AgentHandle();
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
    }

    // The demo catalogue with the tags of extra in place of its own.
    static void UseCatalogue(const std::string& extra) {
        Catalogue& catalogue = theCatalogue();
        catalogue.Clear();
        std::istringstream given(extra);
        catalogue.ReadStream(given, "test.catalogue");
        for (const auto& entry : std::filesystem::directory_iterator(OMB_SOURCE_DIR "/content/demo/Catalogue")) {
            std::ifstream in(entry.path());
            std::string kept, line;
            bool skipping = false;
            while (std::getline(in, line)) {
                if (line.rfind("TAG ", 0) == 0)
                    skipping = catalogue.TagPresent(line.substr(5, line.size() - 6));
                if (!skipping)
                    kept += line + "\n";
            }
            std::istringstream text(kept);
            catalogue.ReadStream(text, entry.path().string());
        }
        LoadActionScriptMappings();
    }
    // The categories' algorithms: 0 for every category but those given.
    static void UseAlgorithms(const std::map<int, int>& algorithms) {
        std::string tag = std::string("TAG \"") + kAlgorithmsTag + "\"\n";
        for (int category = 0; category < sg::kCategories; ++category) {
            const auto found = algorithms.find(category);
            tag += "\"" + std::to_string(found == algorithms.end() ? 0 : found->second) + "\"\n";
        }
        UseCatalogue(tag);
    }
    // The world's pointer, from the demo's sprite.
    void MakePointer() {
        std::filesystem::copy_file(OMB_SOURCE_DIR "/content/demo/Images/hand.s16", Folder(IMAGES_DIR) / "hand.s16",
                                   std::filesystem::copy_options::overwrite_existing);
        thePointer() = theAgentManager().CreatePointer();
        ASSERT_TRUE(thePointer().IsPointerAgent());
    }

    // A creature standing at x on the floor, awake.
    Creature& Standing(float x, int sex = 1, const std::string& genome = "g") {
        Creature& made = Made(sex, 1, genome);
        made.MoveFootTo(x, kFloor);
        return made;
    }
    // A 10 x 10 agent standing at x on the floor.
    static AgentHandle Box(float x, uint32_t genus, uint32_t species = 1) {
        AgentHandle agent(new Agent);
        Agent& box = agent.GetAgent();
        box.classifier = Classifier(2, genus, species, 0);
        box.position = Vector2D(x - 5.0f, kFloor - 10.0f);
        box.width = box.height = 10.0f;
        theAgentManager().RegisterAgent(agent);
        return agent;
    }
    static void RunSenses(Creature& creature) { creature.GetSensoryFaculty().Update(); }

    // The input waiting in a neuron of the lobe, as a brain dump shows it.
    static float Pending(Creature& creature, const std::string& lobe, int neuron) {
        Brain& brain = creature.GetBrain();
        for (int index = 0; index < brain.GetLobeCount(); ++index) {
            if (brain.GetLobe(index)->GetName() != lobe)
                continue;
            std::ostringstream out;
            if (!brain.DumpNeuron(index, neuron, out))
                return NAN;
            const std::string bytes = out.str();
            std::uint32_t bits = 0;
            for (int b = 3; b >= 0; --b)
                bits = (bits << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(b)]);
            return std::bit_cast<float>(bits);
        }
        return NAN;
    }
    static float Chemical(Creature& creature, int chemical) { return creature.GetBiochemistry().GetChemical(chemical); }

    std::vector<sg::StimulusGene> stimuli;
    int room = -1, otherRoom = -1;
};

// A stimulus of the creature's own making: one chemical, the given noun.
inline Stimulus Direct(int chemical, float amount, float noun = 0.0f, int nounId = -1) {
    Stimulus stimulus;
    stimulus.chemicals[0] = chemical;
    stimulus.amounts[0] = amount;
    stimulus.nounStrength = noun;
    stimulus.nounId = nounId;
    return stimulus;
}

}  // namespace senses_test
