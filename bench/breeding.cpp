// A conception beside the file work it cannot avoid, and the expression and
// mood of 1,000 creatures beside a plain loop over the same numbers.
//
// BM_Conception: a male of a 60-gene genome mates with a female of the same
// genome and she conceives one child, whose genome is crossed and written,
// and the life-event scripts the conception queued are run as a tick runs
// them;
// its argument is the number of files the world already made (in its
// genetics folder, its journal and its attic marks), which must not change
// the cost. BM_FileFloor, in the same run: both parent files read and one
// file of the child's size written under a new name, and removed outside
// the timing. The children stay in the world's genetics folder, which grows
// by one file an iteration, as it does in a game.
// BM_JournalAtTickEnd: the world's journal of files made, written at the end
// of a tick that made one file, after as many files as its argument.
// BM_CrossoverAndWrite:
// the conception without the genome store's bookkeeping. BM_ExpressionAndMood: the
// expressive faculty's choice and the music faculty's mood for 1,000
// creatures; BM_PlainExpressionAndMood: the same 6 x 20 weights and 14 mood
// weights over the same drives, where they live, in a bare loop. BM_FacultyUpdates: the
// reproductive, expressive and music updates of 100 creatures. Each reports
// the heap allocations it makes per item (counted by this program's operator
// new).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "agents/AgentManager.h"
#include "app/App.h"
#include "bench/ScriptEnvironment.h"
#include "common/Catalogue.h"
#include "common/DataDirectory.h"
#include "common/DirectoryTable.h"
#include "creature/Creature.h"
#include "creature/ExpressiveFaculty.h"
#include "creature/Genome.h"
#include "creature/GenomeStore.h"
#include "creature/MusicFaculty.h"
#include "creature/ReproductiveFaculty.h"
#include "tests/support/CountedAllocations.h"
#include "tests/support/CreatureBodyFiles.h"
#include "world/World.h"

namespace cbf = creature_body_files;

namespace {

constexpr int kGenes = 60;
constexpr int kFillerBodySize = 30;
constexpr int kMoodCreatures = 1000;
constexpr int kUpdatedCreatures = 100;
constexpr int kDrives = 20;
constexpr int kExpressions = 6;

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("omb_bench_breeding_" + std::to_string(::getpid()));
    return folder;
}

// The walking body's genes, expression genes for every expression, and
// mutable filler genes up to 60.
GeneWriter SixtyGenes() {
    GeneWriter genes = cbf::WalkingGenome();
    int count = 5;
    for (std::uint8_t expression = 0; expression < kExpressions; ++expression, ++count)
        genes.Gene(
            {.type = 2, .subtype = 8, .id = expression},
            {expression, 0, 200, static_cast<std::uint8_t>(expression), 248, static_cast<std::uint8_t>(expression + 6),
             0, static_cast<std::uint8_t>(expression + 12), 200, 13, 60});
    for (std::uint8_t id = 0; count < kGenes; ++id, ++count)
        genes.Gene({.type = 2, .subtype = 0, .id = id, .flags = 1, .mutability = 128},
                   std::vector<std::uint8_t>(kFillerBodySize, static_cast<std::uint8_t>(id)));
    return genes;
}

// A new world "Bench" with none of the files of the last one: its folder is
// emptied and its lists start again.
void AdoptFreshWorld() {
    theApp().AdoptWorld(std::make_unique<World>());
    // Made as a game makes it: its unique identifier stamps the histories.
    theApp().GetWorldRef().Init();
    std::filesystem::remove_all(Folder() / "Worlds" / "Bench");
    std::filesystem::create_directories(Folder() / "Worlds" / "Bench");
    theDirectoryTable().SetWorldName("Bench");
    theApp().GetWorldRef().GetGameVariable("engine_creature_template_size_in_mb").SetInteger(0);
}

// Files the world made before: genome files in its genetics folder, each in
// the journal, and as many attic marks.
void MakeEarlierFiles(int count) {
    World& world = theApp().GetWorldRef();
    std::string folder;
    theApp().GetWorldCopyOfDirectory(GENETICS_DIR, folder, true);
    for (int i = 0; i < count; ++i) {
        const std::string name = "000-earl-" + std::to_string(i) + ".gen";
        std::ofstream(folder + name, std::ios::binary) << "dna3gend";
        world.MarkFileForBasement(FilePath(name, GENETICS_DIR, true));
        world.MarkFileForAttic(FilePath("000-gone-" + std::to_string(i) + ".gen", GENETICS_DIR, true));
    }
    world.WriteBasementJournal();
}

void PrepareWorld() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    bench_support::PrepareScriptMachine();
    theCatalogue().ReadDirectory(DataDirectory().DemoCatalogue(), "en");
    for (int directory : {IMAGES_DIR, BODY_DATA_DIR, OVERLAY_DATA_DIR, CREATURE_DATABASE_DIR, GENETICS_DIR}) {
        const std::filesystem::path folder = Folder() / DirectoryTable::GetFolderName(directory);
        std::filesystem::create_directories(folder);
        theDirectoryTable().SetDirectory(directory, folder.string() + "/");
    }
    theDirectoryTable().SetDirectory(WORLDS_DIR, (Folder() / "Worlds").string() + "/");
    AdoptFreshWorld();
    std::filesystem::create_directories(Folder() / "Floor");
    cbf::WriteBody(Folder() / "Images", Folder() / "Body Data", Folder() / "Overlay Data");
    SixtyGenes().WriteTo(Folder() / "Genetics" / "sixty.gen");
}

// A creature of the sixty-gene genome, registered; its body built when asked.
AgentHandle MakeCreature(int sex, bool body) {
    AgentHandle holder(new Agent);
    theAgentManager().RegisterAgent(holder);
    AgentHandle creature;
    if (holder.GetAgentPointer()->genomeStore.LoadEngineeredFile(1, "sixty"))
        creature = theAgentManager().CreateCreature(4, holder, 1, static_cast<int8_t>(sex), 1);
    theAgentManager().KillAgent(holder);
    if (!creature.IsCreature())
        return AgentHandle();
    Creature& made = creature.GetCreature();
    while (body && !made.IsBodyBuilt())
        if (!made.ExpressSkeletonGenes())
            return AgentHandle();
    theAgentManager().RegisterCreature(creature);
    return creature;
}

void MakeFertile(Creature& creature) {
    *creature.GetLocusAddress(0, 1, 2, 0) = 1.0f;
    creature.GetReproductiveFaculty().Update();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_Conception(benchmark::State& state) {
    PrepareWorld();
    theAgentManager().KillAllAgents();
    AdoptFreshWorld();
    MakeEarlierFiles(static_cast<int>(state.range(0)));
    AgentHandle male = MakeCreature(1, true), female = MakeCreature(2, true);
    if (!male.IsCreature() || !female.IsCreature()) {
        state.SkipWithError("no creatures");
        return;
    }
    Creature& him = male.GetCreature();
    Creature& her = female.GetCreature();
    him.attention = female;
    *her.GetLocusAddress(0, 1, 2, 1) = 1.0f;  // receptive
    MakeFertile(her);
    theAgentManager().RunQueuedScripts();
    long long allocations = 0, conceived = 0;
    std::size_t childBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each child's file stays in the world's genetics folder, as in a
        // game: no file of it changes behind the store's back.
        if (her.genomeStore.HasMoniker(1))
            childBytes = ReadFile(GetGenomeFilePath(her.genomeStore.GetMoniker(1))).size();
        her.genomeStore.ClearSlot(1);
        MakeFertile(him);
        const long long before = ProgramAllocations();
        state.ResumeTiming();
        him.GetReproductiveFaculty().Mate();
        // The life-event scripts the conception queued, run as the next
        // tick would run them.
        theAgentManager().RunQueuedScripts();
        state.PauseTiming();
        allocations += ProgramAllocations() - before;
        conceived += her.genomeStore.HasMoniker(1);
        state.ResumeTiming();
    }
    state.counters["children_per_mating"] = static_cast<double>(conceived) / static_cast<double>(state.iterations());
    state.counters["allocs_per_conception"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["child_bytes"] = static_cast<double>(childBytes);
    theAgentManager().KillAllAgents();
}

void BM_JournalAtTickEnd(benchmark::State& state) {
    PrepareWorld();
    theAgentManager().KillAllAgents();
    AdoptFreshWorld();
    MakeEarlierFiles(static_cast<int>(state.range(0)));
    World& world = theApp().GetWorldRef();
    const FilePath made("000-made-0.gen", GENETICS_DIR, false);
    for (auto _ : state) {
        world.MarkFileForBasement(made);
        world.WriteBasementJournal();
    }
}

// A conception's own work without the genome store's bookkeeping (a new
// moniker checked against the genetics folder, the world's journal of new
// files rewritten, the histories): both parents loaded, crossed, the child
// written.
void BM_CrossoverAndWrite(benchmark::State& state) {
    PrepareWorld();
    const std::string parent = (Folder() / "Genetics" / "sixty.gen").string();
    long long count = 0;
    for (auto _ : state) {
        Genome mum(parent, 2, 0, 1, "mum"), dad(parent, 1, 0, 1, "dad");
        Genome child;
        child.CreateByCrossover("child", mum, dad, 0, 0, 0, 0);
        const std::filesystem::path written = Folder() / "Floor" / ("x" + std::to_string(count++) + ".gen");
        child.Write(written.string());
        state.PauseTiming();
        std::filesystem::remove(written);
        state.ResumeTiming();
    }
}

// The least a conception's files cost: both parents read, one child written.
void BM_FileFloor(benchmark::State& state) {
    PrepareWorld();
    const std::string parent = (Folder() / "Genetics" / "sixty.gen").string();
    const std::size_t size = ReadFile(parent).size();
    long long count = 0;
    for (auto _ : state) {
        const std::string mum = ReadFile(parent), dad = ReadFile(parent);
        std::string child(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            child[i] = static_cast<char>(mum[i] ^ dad[i]);
        const std::filesystem::path written = Folder() / "Floor" / (std::to_string(count++) + ".gen");
        std::ofstream(written, std::ios::binary).write(child.data(), static_cast<std::streamsize>(child.size()));
        benchmark::DoNotOptimize(child.data());
        state.PauseTiming();
        std::filesystem::remove(written);
        state.ResumeTiming();
    }
    state.counters["child_bytes"] = static_cast<double>(size);
}

std::vector<AgentHandle>& MoodCreatures(bool make = true) {
    static std::vector<AgentHandle> creatures;
    if (make && creatures.empty()) {
        PrepareWorld();
        for (int i = 0; i < kMoodCreatures; ++i) {
            AgentHandle made = MakeCreature(1 + i % 2, false);
            if (!made.IsCreature())
                break;
            // Drives that differ from creature to creature.
            for (int drive = 0; drive < kDrives; ++drive)
                made.GetCreature().GetLoci().drives[static_cast<std::size_t>(drive)] =
                    static_cast<float>((i * 7 + drive * 13) % 101) / 100.0f;
            creatures.push_back(made);
        }
    }
    return creatures;
}

void BM_ExpressionAndMood(benchmark::State& state) {
    std::vector<AgentHandle>& creatures = MoodCreatures();
    if (creatures.size() != kMoodCreatures) {
        state.SkipWithError("no creatures");
        return;
    }
    std::vector<Creature*> pointers;
    for (AgentHandle& creature : creatures)
        pointers.push_back(&creature.GetCreature());
    const long long before = ProgramAllocations();
    for (auto _ : state) {
        int expressions = 0;
        float mood = 0.0f;
        for (Creature* creature : pointers) {
            expressions += creature->GetExpressiveFaculty().ChooseExpression();
            mood += creature->GetMusicFaculty().GetMood();
        }
        benchmark::DoNotOptimize(expressions);
        benchmark::DoNotOptimize(mood);
    }
    state.counters["allocs_per_pass"] =
        static_cast<double>(ProgramAllocations() - before) / static_cast<double>(state.iterations());
}

// The same arithmetic over the same numbers where they live (each
// creature's drives, its expressive faculty's weights), reached through
// plain pointers: no faculty, handle or life-state in the way.
void BM_PlainExpressionAndMood(benchmark::State& state) {
    std::vector<AgentHandle>& creatures = MoodCreatures();
    if (creatures.size() != kMoodCreatures) {
        state.SkipWithError("no creatures");
        return;
    }
    struct Plain {
        const std::array<float, kDrives>* drives;
        const std::array<std::array<float, kDrives>, kExpressions>* weights;
        const std::array<float, kExpressions>* overall;
    };
    std::vector<Plain> plain;
    for (AgentHandle& handle : creatures) {
        Creature& creature = handle.GetCreature();
        plain.push_back({&creature.GetLoci().drives, &creature.GetExpressiveFaculty().GetDriveWeights(),
                         &creature.GetExpressiveFaculty().GetExpressionWeights()});
    }
    constexpr std::array<float, 14> kMood = {-4, -1, -1, -1, -1, -1, -1, 0, -1, -1, -2, 0, -1, 4};
    for (auto _ : state) {
        int expressions = 0;
        float mood = 0.0f;
        for (const Plain& p : plain) {
            const std::array<float, kDrives>& drives = *p.drives;
            int best = 0;
            float bestScore = 0.1f;
            for (int e = 0; e < kExpressions; ++e) {
                float score = 0.0f;
                for (int d = 0; d < kDrives; ++d) {
                    const float w = (*p.weights)[e][d];
                    score += w >= 0.0f ? drives[d] * w : -(1.0f - drives[d]) * w;
                }
                score *= (*p.overall)[e];
                if (score > bestScore) {
                    best = e;
                    bestScore = score;
                }
            }
            expressions += best;
            int total = 0;
            for (std::size_t d = 0; d < kMood.size(); ++d)
                total = static_cast<int>(static_cast<float>(total) - drives[d] * kMood[d] * 256.0f);
            mood += 1.0f - (static_cast<float>(total) + 1020.0f) / 4845.0f;
        }
        benchmark::DoNotOptimize(expressions);
        benchmark::DoNotOptimize(mood);
    }
}

void BM_FacultyUpdates(benchmark::State& state) {
    std::vector<AgentHandle>& creatures = MoodCreatures();
    if (creatures.size() < kUpdatedCreatures) {
        state.SkipWithError("no creatures");
        return;
    }
    std::vector<Creature*> pointers;
    for (int i = 0; i < kUpdatedCreatures; ++i)
        pointers.push_back(&creatures[static_cast<std::size_t>(i)].GetCreature());
    long long updates = 0;
    const long long before = ProgramAllocations();
    for (auto _ : state) {
        for (Creature* creature : pointers) {
            creature->GetReproductiveFaculty().Update();
            creature->GetExpressiveFaculty().Update();
            creature->GetMusicFaculty().Update();
        }
        updates += kUpdatedCreatures;
    }
    state.counters["allocs_per_creature_update"] =
        static_cast<double>(ProgramAllocations() - before) / static_cast<double>(updates);
}

BENCHMARK(BM_Conception)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalAtTickEnd)->Arg(0)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossoverAndWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpressionAndMood)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainExpressionAndMood)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FacultyUpdates)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    MoodCreatures(false).clear();
    theAgentManager().KillAllAgents();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    return 0;
}
