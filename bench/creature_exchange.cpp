// Creature exchange: PRAY EXPO and PRAY IMPO (for good, the file moved to the
// Porch) of a creature whose genome holds 2,000 genes, carrying three
// offspring, every history 200 events long; beside appending the same chunk
// bytes to a file with PrayManager::AddChunkToFile and reading them back with
// GetChunk alone (after the rescan that makes them visible).
//
// The archive streams of the history list and the creature are also timed
// alone, as the least the exchange does beyond the chunks themselves: the
// same plain bytes compressed into an archive at the world's level and read
// back in place.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "agents/AgentManager.h"
#include "app/App.h"
#include "bench/ScriptEnvironment.h"
#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/OmbrelianArchive.h"
#include "creature/Creature.h"
#include "creature/ExportedCreatureFile.h"
#include "pray/ChunkStream.h"
#include "pray/PrayManager.h"
#include "skiv/SKIVMachine.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/CreatureBodyFiles.h"
#include "world/World.h"
#include "bench/LeaveWorld.h"

namespace cbf = creature_body_files;
namespace fs = std::filesystem;
namespace ec = exported_creature;

namespace {

// Genes 0 to 4 are counted as WalkingGenome's; the loop in PrepareWorld adds one pigment gene for
// each number from 5 to 1999, 1,995 in all.
constexpr int kGenes = 2000;
constexpr int kOffspring = 3;
constexpr int kEvents = 200;
constexpr int kCustomEvent = 100;
const char* const kProgram = "bench_creature_exchange";

// The process id in the name keeps two runs at the same time out of each other's files. The path
// is worked out at the first call and stays the same for the whole run.
const fs::path& Folder() {
    static const fs::path folder = fs::temp_directory_path() / ("omb_bench_exchange_" + std::to_string(::getpid()));
    return folder;
}

struct Removal {
    ~Removal() {
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
    }
};

// Ends the program with status 1 rather than returning an error, so callers go on as if the step
// before had succeeded.
void Die(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
    std::exit(1);
}

// Runs a script to its end with TARG given; its TARG at the end.
AgentHandle Run(const std::string& source, const AgentHandle& targ = AgentHandle()) {
    const char* const kLastTarg = "bench_targ";
    // The added command puts the final TARG in a game variable, where it can still be read once
    // the script has stopped. The leading space keeps it apart from the caller's last word, so the
    // source must end in a complete command.
    const std::unique_ptr<MacroScript> script =
        bench_support::CompileOrDie(kProgram, source + " seta game \"" + kLastTarg + "\" targ");
    SKIVMachine machine;
    machine.StartScriptExecuting(script.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
    machine.SetTarg(targ);
    try {
        machine.UpdateVM(-1);
    } catch (const BasicException& error) {
        Die(source + ": " + error.what());
    }
    SKIVVar& last = theApp().GetWorldRef().GetGameVariable(kLastTarg);
    AgentHandle made = last.GetAgent();
    // The handle is copied out before this line, because last refers to the variable itself.
    // Overwriting it leaves the world with no handle to the agent, and a later run cannot pick up
    // an old result.
    last.SetInteger(0);
    return made;
}

// The handle is replaced after each import, while the monikers are read once and used for every
// exchange. The first of monikers is the creature's own and equals moniker; the other three belong
// to the offspring in genome slots 1 to 3.
struct Traveller {
    AgentHandle creature;
    std::string moniker;
    std::vector<std::string> monikers;
};

// Has no guard against a second call: it runs once, from the initializer of the static in
// TheTraveller. The directories are set before the world and the PRAY manager are made, as the
// manager takes its folders from the directory table.
void PrepareWorld() {
    static Removal removal;
    bench_support::PrepareScriptMachine();
    theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
    // The two reach values are supplied only when the demo catalogue has no such tag, so an entry
    // already read is not given twice.
    if (!theCatalogue().TagPresent("Creature Reach")) {
        std::istringstream reach("TAG \"Creature Reach\"\n\"80\"\n\"60\"\n");
        theCatalogue().ReadStream(reach, "bench.catalogue");
    }
    for (int directory : {IMAGES_DIR, BODY_DATA_DIR, OVERLAY_DATA_DIR, CREATURE_DATABASE_DIR, GENETICS_DIR, WORLDS_DIR,
                          EXPORTED_RUDEDEVAV_DIR, RESOURCE_FILES_DIR}) {
        const fs::path folder = Folder() / DirectoryTable::GetFolderName(directory);
        fs::create_directories(folder);
        theDirectoryTable().SetDirectory(directory, folder.string() + "/");
    }
    fs::create_directories(Folder() / "Worlds" / "Bench");
    theApp().AdoptWorld(std::make_unique<World>());
    theDirectoryTable().SetWorldName("Bench");
    // Bodies are composed without a template file, as the tests compose them.
    theApp().GetWorldRef().GetGameVariable("engine_creature_template_size_in_mb").SetInteger(0);
    auto manager = std::make_unique<PrayManager>("en");
    manager->AddDir(theDirectoryTable().GetDirectory(RESOURCE_FILES_DIR));
    manager->AddDir(theDirectoryTable().GetDirectory(EXPORTED_RUDEDEVAV_DIR));
    // The peer file of BM_AppendAndGetChunks carries this same extension, and its own manager is
    // set up with the same list.
    manager->GetExtensions() = {"creature"};
    theApp().AdoptPrayManager(std::move(manager));

    cbf::WriteBody(Folder() / "Images", Folder() / "Body Data", Folder() / "Overlay Data");
    cbf::WriteFile(Folder() / "Images" / "box.s16", sprite_writer::MakeS16(1, {sprite_writer::Filled(8, 8, 1)}));
    GeneWriter genes = cbf::WalkingGenome();
    // The remainders keep the arguments within 0 to 2 and 0 to 255 however many genes are asked
    // for: gene 5 gives 2 and 5, gene 1999 gives 1 and 207.
    for (int gene = 5; gene < kGenes; ++gene)
        cbf::Pigment(genes, gene % 3, gene % 256);
    genes.WriteTo(Folder() / "Genetics" / "big.gen");
}

// Every history of the traveller back to kEvents events.
void TrimHistories(const Traveller& traveller) {
    HistoryStore& histories = theApp().GetWorldRef().GetHistoryStore();
    for (const std::string& m : traveller.monikers) {
        CreatureHistory& history = histories.GetCreatureHistory(m);
        // Works in both directions: a history of 3 events gains 197, and one of 203 loses its last
        // 3. Without this, events added by one exchange would be carried into the next, and later
        // iterations would handle longer histories than earlier ones.
        while (history.GetEventCount() < kEvents)
            history.AddEvent(kCustomEvent, std::string(), std::string(), false);
        history.events.resize(kEvents);
    }
}

Traveller& TheTraveller() {
    static Traveller traveller = [] {
        PrepareWorld();
        Traveller made;
        // A passing simple agent takes the genome in slot 1, the creature is made from that slot,
        // and the agent is then killed. TARG is by then the creature, so the loads added below
        // fill its own slots, and Run returns it.
        std::string source =
            "new: simp 1 1 1 \"box\" 1 0 500 seta va00 targ gene load va00 1 \"big\" new: crea 4 va00 1 1 1 kill va00";
        for (int slot = 1; slot <= kOffspring; ++slot)
            source += " gene load targ " + std::to_string(slot) + " \"big\"";
        made.creature = Run(source);
        if (!made.creature.IsCreature())
            Die("no creature was made");
        const GenomeStore& genomes = made.creature.GetAgent().GetGenomeStore();
        // Slot 0 is read first, which is what makes front() the creature's own moniker below.
        for (int slot = 0; slot <= kOffspring; ++slot)
            made.monikers.push_back(genomes.GetMoniker(slot));
        made.moniker = made.monikers.front();
        TrimHistories(made);
        return made;
    }();
    return traveller;
}

void BM_ExportAndImport(benchmark::State& state) {
    Traveller& traveller = TheTraveller();
    const std::string exportScript = "setv va00 pray expo \"\"";
    // Built once, outside the loop, so it relies on the creature keeping its moniker through every
    // exchange.
    const std::string importScript = "setv va00 pray impo \"" + traveller.moniker + "\" 1 0";
    for (auto _ : state) {
        Run(exportScript, traveller.creature);
        // The exported creature's handle is replaced by that of the imported one, which the next
        // iteration exports.
        traveller.creature = Run(importScript);
        // The check and the trimming are left out of the time, as they are no part of an exchange.
        state.PauseTiming();
        if (!traveller.creature.IsCreature())
            Die("the creature did not come back");
        TrimHistories(traveller);
        state.ResumeTiming();
    }
}

struct Chunk {
    std::string name;
    std::string type;
    std::string data;
};

// The chunks of one exported file of the traveller, as the file holds them.
std::vector<Chunk> ExportedChunks() {
    Traveller& traveller = TheTraveller();
    Run("setv va00 pray expo \"\"", traveller.creature);
    PrayManager& manager = *theApp().GetPrayManager();
    // Seven chunks in all: the history list, the creature, four genomes (its own and three
    // offspring) and the tag chunk named by the moniker alone.
    std::vector<Chunk> chunks = {{ec::HistoryListChunkName(traveller.moniker), ec::kHistoryListType, {}},
                                 {ec::CreatureChunkName(traveller.moniker), ec::kCreatureType, {}}};
    for (const std::string& m : traveller.monikers)
        chunks.push_back({ec::GenomeChunkName(m), ec::kGenomeType, {}});
    chunks.push_back({traveller.moniker, ec::kDefaultTagType, {}});
    for (Chunk& chunk : chunks) {
        const PrayChunkPtr data = manager.GetChunk(chunk.name);
        chunk.data.assign(reinterpret_cast<const char*>(data->GetData()), static_cast<std::size_t>(data->GetSize()));
    }
    traveller.creature = Run("setv va00 pray impo \"" + traveller.moniker + "\" 1 0");
    TrimHistories(traveller);
    return chunks;
}

// Kept after the first call, so both benchmarks that use the chunks work on the same bytes and the
// export behind them happens once, before their timed loops.
const std::vector<Chunk>& TheExportedChunks() {
    static const std::vector<Chunk> chunks = ExportedChunks();
    return chunks;
}

void BM_AppendAndGetChunks(benchmark::State& state) {
    const std::vector<Chunk>& chunks = TheExportedChunks();
    const fs::path folder = Folder() / "Peer";
    fs::create_directories(folder);
    // A manager of its own, with only the Peer folder, keeps these chunk names apart from those of
    // the application's manager. Removing the file and both rescans are inside the timed loop.
    PrayManager manager("en");
    manager.AddDir(folder.string() + "/");
    manager.GetExtensions() = {"creature"};
    const std::string path = (folder / "peer.creature").string();
    for (auto _ : state) {
        // The old file goes, and with the rescan its names.
        fs::remove(path);
        manager.RescanFolders();
        for (const Chunk& chunk : chunks)
            manager.AddChunkToFile(chunk.name, chunk.type, path, static_cast<std::int32_t>(chunk.data.size()),
                                   chunk.data.data(), true);
        manager.RescanFolders();
        for (const Chunk& chunk : chunks)
            benchmark::DoNotOptimize(manager.GetChunk(chunk.name)->GetData());
    }
    std::size_t bytes = 0;
    for (const Chunk& chunk : chunks)
        bytes += chunk.data.size();
    state.counters["chunk_bytes"] = static_cast<double>(bytes);
}

// The body of an archive stream as it was compressed, without the version
// that an archive writes itself.
std::string PlainBody(const std::string& stream) {
    const std::string plain = archive_bytes::PlainBody(stream);
    // Four bytes are cut off below, so anything shorter is taken as a failed inflation; substr
    // would throw on it. The version has to go because the archive in BM_ArchiveStreamsAlone
    // writes one again, and the body would otherwise carry it twice.
    if (plain.size() < sizeof(std::int32_t))
        Die("an archive chunk does not inflate");
    return plain.substr(sizeof(std::int32_t));
}

void BM_ArchiveStreamsAlone(benchmark::State& state) {
    std::vector<std::string> bodies;
    for (const Chunk& chunk : TheExportedChunks())
        if (chunk.type == ec::kHistoryListType || chunk.type == ec::kCreatureType)
            bodies.push_back(PlainBody(chunk.data));
    // Declared outside the loop so that its memory is reused from one iteration to the next.
    std::vector<unsigned char> back;
    std::size_t plainBytes = 0;
    for (const std::string& body : bodies)
        plainBytes += body.size();
    for (auto _ : state) {
        for (const std::string& body : bodies) {
            const std::string stream =
                archive_bytes::Saved([&](OmbrelianArchive& writer) { writer.WriteBytes(body.data(), body.size()); });
            // Reads from the memory of stream without owning it, so stream must outlive both this
            // view and the reader.
            ByteViewStream in(stream.data(), stream.size());
            OmbrelianArchive reader(in, OmbrelianArchive::Load);
            back.resize(body.size());
            reader.ReadBytes(back.data(), back.size());
            benchmark::DoNotOptimize(back.data());
        }
    }
    // The size of the bodies for one iteration, not a total over all iterations.
    state.counters["plain_bytes"] = static_cast<double>(plainBytes);
}

// Each benchmark can also be run alone through a filter, since the traveller and the exported
// chunks are made by whichever one first asks for them.
BENCHMARK(BM_ExportAndImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendAndGetChunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveStreamsAlone)->Unit(benchmark::kMillisecond);

}  // namespace

// The creature and the world go before the program's singletons do.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench_support::LeaveWorld();
    theApp().AdoptPrayManager(nullptr);
    return 0;
}
