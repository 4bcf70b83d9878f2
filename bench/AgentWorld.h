#pragma once
// What the agent benchmarks share: a new world adopted once, its images
// folder in a temporary folder of this run (removed when the program ends)
// holding the sprites the benchmark writes, the "Navigable CA Indices" tag,
// ticks reported per second with the heap allocations made per tick, and
// those allocations counted by the program's operator new.
//
// Include it from the one source file of a benchmark program: it brings the
// program's operator new and delete.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "app/App.h"
#include "bench/ScriptEnvironment.h"
#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "tests/support/CountedAllocations.h"
#include "tests/support/SpriteWriter.h"
#include "world/World.h"

namespace bench_support {

// Heap allocations made by the program so far.
inline long long Allocations() { return ProgramAllocations(); }

// The sprite file "box.s16": one side x side image.
inline void WriteBox(const std::filesystem::path& images, int side = 10) {
    std::ofstream(images / "box.s16", std::ios::binary)
        << sprite_writer::MakeS16(1, {sprite_writer::Filled(side, side, 0x7BEF)});
}

// The first call makes the world, with the script machine's tables, and an
// images folder named after the program that writeImages fills; later calls
// do nothing.
inline void PrepareAgentWorld(
    const std::string& program, const std::function<void(const std::filesystem::path&)>& writeImages =
                                    [](const std::filesystem::path& images) { WriteBox(images); }) {
    struct Folder {
        std::filesystem::path path;
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static Folder images;
    if (!images.path.empty())
        return;
    images.path = std::filesystem::temp_directory_path() / ("omb_bench_" + program + "_" + std::to_string(::getpid()));
    PrepareScriptMachine();
    theApp().AdoptWorld(std::make_unique<World>());
    std::filesystem::create_directories(images.path);
    writeImages(images.path);
    theDirectoryTable().SetDirectory(IMAGES_DIR, images.path.string() + "/");
}

// Emissions into channels 18 and 19 follow their agents from room to room.
inline void AddNavigableChannels() {
    if (theCatalogue().TagPresent("Navigable CA Indices"))
        return;
    std::istringstream text("TAG \"Navigable CA Indices\"\n\"18\"\n\"19\"\n");
    theCatalogue().ReadStream(text, "navigable.catalogue");
}

// The rate of iterations and the allocations made per iteration, under the
// counter names the benchmark reports.
inline void ReportTicks(benchmark::State& state, long long allocations, const char* rateName = "ticks_per_second",
                        const char* allocationsName = "allocs_per_tick") {
    state.counters[rateName] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters[allocationsName] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

}  // namespace bench_support
