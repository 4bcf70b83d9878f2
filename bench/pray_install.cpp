// Installing the largest agent file that the inflation limit lets through,
// by a script's PRAY DEPS: its dependencies, compressed zeros, inflate to
// PrayLimits::kMostInflatedBytesPerFile together. Laid out as one dependency
// of the whole limit (the most any one file can make the engine hold) and as
// four of a quarter each (written and dropped one at a time). The counter
// held_MiB is the most memory the install held through operator new beyond
// what was held before it (counted by the pray tests' own operator new); the written files are removed between rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/App.h"
#include "bench/ScriptEnvironment.h"
#include "common/DirectoryTable.h"
#include "pray/PrayLimits.h"
#include "pray/PrayManager.h"
#include "pray/StringIntGroup.h"
#include "tests/pray/LargestAllocation.h"
#include "tests/support/PrayFileWriter.h"

namespace fs = std::filesystem;

namespace {

const char* const kProgram = "bench_pray_install";
constexpr std::int64_t kLimit = PrayLimits::kMostInflatedBytesPerFile;
constexpr int kMainCategory = 0;

const fs::path& Folder() {
    static const fs::path folder = fs::temp_directory_path() / ("omb_bench_pray_install_" + std::to_string(::getpid()));
    return folder;
}

struct Removal {
    ~Removal() {
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
    }
};

std::string AgentNeeding(const std::vector<std::string>& names) {
    StringIntGroup block;
    block.SetInt("Agent Type", 0);
    block.SetInt("Dependency Count", static_cast<std::int32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        block.SetString("Dependency " + std::to_string(i + 1), names[i]);
        block.SetInt("Dependency Category " + std::to_string(i + 1), kMainCategory);
    }
    std::ostringstream bytes;
    block.SaveToStream(bytes);
    return bytes.str();
}

// The agent "agent N" of N dependencies that inflate to the limit together.
std::vector<std::string> WriteAgentFile(int dependencies) {
    const std::int32_t size = static_cast<std::int32_t>(kLimit / dependencies);
    const std::string packed = PrayFileWriter::Deflate(std::string(static_cast<std::size_t>(size), '\0'));
    std::vector<std::string> names;
    for (int i = 1; i <= dependencies; ++i)
        names.push_back("part " + std::to_string(i) + " of " + std::to_string(dependencies));
    PrayFileWriter file;
    file.Chunk("AGNT", "agent " + std::to_string(dependencies), AgentNeeding(names));
    for (const std::string& name : names)
        file.Raw("FILE", name, static_cast<std::int32_t>(packed.size()), size, PrayFileWriter::kCompressed, packed);
    std::ofstream(Folder() / "Resource Files" / ("agent " + std::to_string(dependencies) + ".agents"), std::ios::binary)
        << file.bytes();
    return names;
}

void Prepare() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    static Removal removal;
    for (int directory : {MAIN_DIR, RESOURCE_FILES_DIR, EXPORTED_RUDEDEVAV_DIR}) {
        const fs::path folder = Folder() / DirectoryTable::GetFolderName(directory);
        fs::create_directories(folder);
        theDirectoryTable().SetDirectory(directory, folder.string() + "/");
    }
    WriteAgentFile(1);
    WriteAgentFile(4);
    auto manager = std::make_unique<PrayManager>("en");
    manager->AddDir(theDirectoryTable().GetDirectory(RESOURCE_FILES_DIR));
    manager->AddDir(theDirectoryTable().GetDirectory(EXPORTED_RUDEDEVAV_DIR));
    manager->GetExtensions() = {"agents"};
    manager->RescanFolders();
    theApp().AdoptPrayManager(std::move(manager));
}

void BM_InstallTheLargestAgentFile(benchmark::State& state) {
    Prepare();
    const int dependencies = static_cast<int>(state.range(0));
    const std::unique_ptr<MacroScript> script =
        bench_support::CompileOrDie(kProgram, "setv va00 pray deps \"agent " + std::to_string(dependencies) + "\" 1");
    std::size_t held = 0;
    for (auto _ : state) {
        const std::size_t before = largest_allocation::HeldBytes();
        largest_allocation::ResetHighest();
        SKIVMachine machine;
        machine.StartScriptExecuting(script.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
        machine.UpdateVM(-1);
        if (machine.GetLocalVariable(0).GetInteger() != 0) {
            std::fprintf(stderr, "%s: the install failed\n", kProgram);
            std::exit(1);
        }
        held = std::max(held, largest_allocation::HighestHeldBytes() - before);
        state.PauseTiming();
        for (const auto& entry : fs::directory_iterator(Folder() / "Main"))
            fs::remove(entry.path());
        state.ResumeTiming();
    }
    state.counters["held_MiB"] = static_cast<double>(held) / (1 << 20);
    state.counters["limit_MiB"] = static_cast<double>(kLimit) / (1 << 20);
    state.SetBytesProcessed(state.iterations() * kLimit);
}
BENCHMARK(BM_InstallTheLargestAgentFile)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
