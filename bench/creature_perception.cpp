// What perceiving costs, in one run: world ticks of C = 10, 50, 100 and 200
// rudedevav (brains of about 900 neurons and 5,000 dendrites with rules of
// eight instructions, the sensory lobes, biochemistries with organs) among
// 2 x C simple agents of every category in a map of eight rooms, beside the
// floor of the same rudedevav with only their brains and biochemistries
// updated on their own ticks. Real time is 20 ticks per second. Also each
// sensory update alone, a stimulus sent to every creature and one processed
// by one creature, with the heap allocations each makes.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "agents/AgentManager.h"
#include "bench/AgentWorld.h"
#include "common/Catalogue.h"
#include "common/DataDirectory.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "common/Random.h"
#include "creature/Creature.h"
#include "creature/LifeFaculty.h"
#include "creature/SensoryFaculty.h"
#include "creature/Stimulus.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/brain/ActionScriptMappings.h"
#include "creature/brain/Brain.h"
#include "tests/support/BrainGenes.h"
#include "tests/support/ChemistryGenes.h"
#include "tests/support/CreatureBodyFiles.h"
#include "tests/support/LivingCreatures.h"
#include "tests/support/SensesGenome.h"
#include "world/Map.h"

namespace cbf = creature_body_files;
namespace sg = senses_genome;

namespace {

using bench_support::Allocations;

constexpr double kRealTimeTicksPerSecond = 20.0;
constexpr int kTicksPerCycle = 4;
constexpr int kOrgans = 10;
constexpr int kRooms = 8;
constexpr int kRoomWidth = 1000;
constexpr float kFloor = 1000.0f;
constexpr int kCategoryGenera = 39;
// The generators' state when the program starts.
constexpr std::uint32_t kWorldSeed = 0;

// Eight lines of arithmetic with no stop or jump.
const braingenes::Rule kRule = {{3, 3, 0},  {16, 1, 1}, {19, 11, 124}, {24, 11, 62},
                                {25, 2, 0}, {33, 0, 0}, {2, 3, 1},     {6, 11, 10}};

// The fourteen sensory and decision lobes (876 neurons) updating with the
// rule, about 5,200 dendrites between them, and ten organs.
GeneWriter PerceivingGenome() {
    GeneWriter genes;
    genes.Genus(0, "", "");
    cbf::Pose(genes, 13, cbf::kStepPose13);
    cbf::Pose(genes, 14, cbf::kStepPose14);
    cbf::Gait(genes, 0, {13, 14});
    int tissue = 0;
    for (const sg::LobeSize& size : sg::Lobes()) {
        braingenes::LobeGene lobe;
        lobe.token = size.token;
        lobe.width = size.width;
        lobe.height = size.height;
        lobe.tissue = tissue++;
        lobe.update = kRule;
        genes.Gene({.type = sg::kBrainType, .subtype = sg::kLobeSubtype}, braingenes::LobeBody(lobe));
    }
    living_creatures::AddTract(genes, "noun", 40, "attn", 40, 20, kRule, false);
    living_creatures::AddTract(genes, "visn", 40, "attn", 40, 20, kRule, false);
    living_creatures::AddTract(genes, "smel", 40, "attn", 40, 20, kRule, false);
    living_creatures::AddTract(genes, "driv", 20, "decn", 14, 50, kRule, false);
    living_creatures::AddTract(genes, "verb", 14, "decn", 14, 50, kRule, false);
    living_creatures::AddTract(genes, "comb", 560, "decn", 14, 2, kRule, false);
    chemgenes::ChemistryWriter chemistry(genes);
    chemistry.HalfLives(40);
    living_creatures::AddBusyOrgans(chemistry, kOrgans);
    sg::Stimulus(genes,
                 {.number = 7, .significance = 120, .chemicals = {3, 255, 255, 255}, .amounts = {130, 124, 124, 124}});
    return genes;
}

void PrepareWorld() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    bench_support::PrepareAgentWorld("perception");
    theCatalogue().ReadDirectory(DataDirectory().DemoCatalogue(), "en");
    SensoryFaculty::SetupStaticVariablesFromCatalogue();
    LoadActionScriptMappings();
    // The creatures' folders live inside the images folder, which goes when
    // the program ends.
    const std::filesystem::path images =
        std::filesystem::path(theDirectoryTable().GetDirectory(IMAGES_DIR)).parent_path();
    const std::filesystem::path& root = images;
    for (int directory : {BODY_DATA_DIR, OVERLAY_DATA_DIR, CREATURE_DATABASE_DIR, GENETICS_DIR}) {
        const std::filesystem::path folder = root / DirectoryTable::GetFolderName(directory);
        std::filesystem::create_directories(folder);
        theDirectoryTable().SetDirectory(directory, folder.string() + "/");
    }
    // New genomes are written into the world's own copy of the genetics
    // folder.
    std::filesystem::create_directories(root / "Worlds" / "Bench");
    theDirectoryTable().SetDirectory(WORLDS_DIR, (root / "Worlds").string() + "/");
    theDirectoryTable().SetWorldName("Bench");
    cbf::WriteBody(images, root / "Body Data", root / "Overlay Data");
    PerceivingGenome().WriteTo(root / "Genetics" / "perceiving.gen");
    theApp().GetWorldRef().GetGameVariable("engine_creature_template_size_in_mb").SetInteger(0);

    Map& map = theApp().GetWorldRef().GetMap();
    map.SetMapDimensions(kRooms * kRoomWidth, 2000);
    int meta = 0, previous = -1;
    map.AddMetaRoom(0, 0, kRooms * kRoomWidth, 2000, "bg", meta);
    for (int room = 0; room < kRooms; ++room) {
        int id = -1;
        map.AddRoom(meta, room * kRoomWidth, (room + 1) * kRoomWidth, 0, 0, 1000, 1000, id);
        if (previous >= 0)
            map.SetDoorPermiability(previous, id, 100);
        previous = id;
    }
}

// Creatures made so far by this program: each takes the next of the four
// update phases in turn.
int made = 0;

bool MakeCreature(float x) {
    ++made;
    AgentHandle holder(new Agent);
    theAgentManager().RegisterAgent(holder);
    if (!holder.GetAgentPointer()->genomeStore.LoadEngineeredFile(1, "perceiving"))
        return false;
    AgentHandle creature = theAgentManager().CreateCreature(4, holder, 1, 0, 1);
    theAgentManager().KillAgent(holder);
    if (!creature.IsCreature())
        return false;
    Creature& made = creature.GetCreature();
    while (!made.IsBodyBuilt())
        if (!made.ExpressSkeletonGenes())
            return false;
    theAgentManager().RegisterCreature(creature);
    made.GetLifeFaculty().SignalBirth();
    made.MoveFootTo(x, kFloor);
    return made.GetBrain().GetLobeCount() == static_cast<int>(sg::Lobes().size());
}

// C creatures and 2 x C boxes of every category spread over the rooms.
// The program's generators start each population from the same state:
// without that a case would go on from wherever the cases run before it
// left them, and from how many ticks those took, so its creatures would
// walk, choose and learn differently from one run to the next.
bool Populate(int creatures) {
    SeedRandomGenerators(kWorldSeed);
    // Nor do the phases go on from the last population: creatures made and
    // thrown away bring the next phase back to the first.
    for (; made % Creature::kPhaseCount != 0; ++made) {
        AgentHandle unused(new Creature);
        unused.GetAgent().Kill();
    }
    std::mt19937 random(17);
    std::uniform_real_distribution<float> place(20.0f, static_cast<float>(kRooms * kRoomWidth - 40));
    for (int i = 0; i < creatures; ++i)
        if (!MakeCreature(place(random)))
            return false;
    const FilePath gallery("box.s16", IMAGES_DIR);
    for (int i = 0; i < 2 * creatures; ++i) {
        const uint32_t genus = static_cast<uint32_t>(1 + i % kCategoryGenera);
        AgentHandle box = theAgentManager().CreateSimpleAgent(2, static_cast<int>(genus), 1, gallery, 1, 0, 500);
        if (!box.IsValid())
            return false;
        box.GetAgent().MoveTo(place(random), kFloor - 10.0f);
    }
    return true;
}

std::vector<AgentHandle> Creatures() {
    std::vector<AgentHandle> creatures;
    for (unsigned i = 0; i < theAgentManager().GetCreatureCount(); ++i)
        creatures.push_back(theAgentManager().GetCreatureByIndex(i));
    return creatures;
}

void Report(benchmark::State& state, long long ticks, long long allocations) {
    state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["times_real_time"] =
        benchmark::Counter(static_cast<double>(ticks) / kRealTimeTicksPerSecond, benchmark::Counter::kIsRate);
    state.counters["allocs_per_tick"] = ticks ? static_cast<double>(allocations) / static_cast<double>(ticks) : 0.0;
}

// The whole world's tick: every agent, every creature's nine faculties on
// its own tick in four.
void BM_FullTick(benchmark::State& state) {
    PrepareWorld();
    if (!Populate(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no creature");
        theAgentManager().KillAllAgents();
        return;
    }
    World& world = theApp().GetWorldRef();
    for (int i = 0; i < 2 * kTicksPerCycle; ++i)
        world.Update();
    long long ticks = 0;
    const long long before = Allocations();
    for (auto _ : state) {
        world.Update();
        ++ticks;
    }
    Report(state, ticks, Allocations() - before);
    theAgentManager().KillAllAgents();
}

// The floor: the same creatures' brains and biochemistries alone, each on
// its own tick in four, nothing else of the world.
void BM_BrainsAndChemistryFloor(benchmark::State& state) {
    PrepareWorld();
    if (!Populate(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no creature");
        theAgentManager().KillAllAgents();
        return;
    }
    std::vector<AgentHandle> creatures = Creatures();
    long long ticks = 0;
    const long long before = Allocations();
    for (auto _ : state) {
        for (AgentHandle& handle : creatures) {
            Creature& creature = handle.GetCreature();
            if (ticks % kTicksPerCycle != creature.GetUpdatePhase())
                continue;
            creature.GetBrain().Update();
            creature.GetBiochemistry().Update();
        }
        ++ticks;
    }
    Report(state, ticks, Allocations() - before);
    creatures.clear();
    theAgentManager().KillAllAgents();
}

// One sensory update of each creature in turn.
void BM_SensoryUpdates(benchmark::State& state) {
    PrepareWorld();
    if (!Populate(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no creature");
        theAgentManager().KillAllAgents();
        return;
    }
    std::vector<AgentHandle> creatures = Creatures();
    // Grown once: the scratch lists reach their size.
    for (int i = 0; i < 2; ++i)
        for (AgentHandle& handle : creatures)
            handle.GetCreature().GetSensoryFaculty().Update();
    long long updates = 0;
    const long long before = Allocations();
    for (auto _ : state) {
        for (AgentHandle& handle : creatures)
            handle.GetCreature().GetSensoryFaculty().Update();
        updates += static_cast<long long>(creatures.size());
    }
    state.counters["updates_per_second"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
    state.counters["allocs_per_update"] =
        updates ? static_cast<double>(Allocations() - before) / static_cast<double>(updates) : 0.0;
    creatures.clear();
    theAgentManager().KillAllAgents();
}

// A gene-defined stimulus shouted from a box to the creatures that hear it,
// and a whole record processed by one creature.
void BM_Stimuli(benchmark::State& state) {
    PrepareWorld();
    if (!Populate(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no creature");
        theAgentManager().KillAllAgents();
        return;
    }
    std::vector<AgentHandle> creatures = Creatures();
    Stimulus shout;
    shout.number = 7;
    shout.mode = Stimulus::kHeard;
    shout.source = creatures.front();
    Stimulus direct;
    direct.nounId = 3;
    direct.nounStrength = 0.5f;
    direct.chemicals = {148, 20, 0, 0};
    direct.amounts = {0.01f, -0.01f, 0.0f, 0.0f};
    direct.source = creatures.back();
    SensoryFaculty& senses = creatures.front().GetCreature().GetSensoryFaculty();
    long long sends = 0;
    const long long before = Allocations();
    for (auto _ : state) {
        shout.Send(true);
        senses.ProcessStimulus(direct);
        ++sends;
    }
    state.counters["allocs_per_send"] =
        sends ? static_cast<double>(Allocations() - before) / static_cast<double>(sends) : 0.0;
    creatures.clear();
    shout.source = direct.source = AgentHandle();
    theAgentManager().KillAllAgents();
}

BENCHMARK(BM_FullTick)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrainsAndChemistryFloor)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SensoryUpdates)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stimuli)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
