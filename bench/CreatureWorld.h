#pragma once
// What the creature benchmarks share: a new world adopted once, reading the
// demo game's texts, whose image, body, overlay, creature-database and
// genetics folders lie in a temporary folder of this run (removed when the
// program ends) holding our body files, and born creatures made from a
// genome file written there.
//
// Include it after bench/AgentWorld.h, whose operator new counts the
// allocations.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

#include "agents/AgentManager.h"
#include "app/App.h"
#include "bench/ScriptEnvironment.h"
#include "common/Catalogue.h"
#include "common/DataDirectory.h"
#include "common/DirectoryTable.h"
#include "tests/support/LivingCreatures.h"
#include "world/World.h"

namespace bench_support {

// The first call makes the world and the folders named after the program;
// later calls do nothing. The genetics folder's path.
inline std::filesystem::path PrepareCreatureWorld(const std::string& program) {
    struct Folder {
        std::filesystem::path path;
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static Folder root;
    if (root.path.empty()) {
        root.path =
            std::filesystem::temp_directory_path() / ("omb_bench_" + program + "_" + std::to_string(::getpid()));
        PrepareScriptMachine();
        // Creatures read their reach, words and moniker names from them.
        theCatalogue().ReadDirectory(DataDirectory().DemoCatalogue(), "en");
        theApp().AdoptWorld(std::make_unique<World>());
        living_creatures::PrepareFolders(root.path);
        // New genomes are written into the world's own copy of the genetics
        // folder.
        std::filesystem::create_directories(root.path / "Worlds" / "Bench");
        theDirectoryTable().SetDirectory(WORLDS_DIR, (root.path / "Worlds").string() + "/");
        theDirectoryTable().SetWorldName("Bench");
        theApp().GetWorldRef().GetGameVariable("engine_creature_template_size_in_mb").SetInteger(0);
    }
    return root.path / "Genetics";
}

// A born creature of the genome file (in the genetics folder, without its
// extension) with its body, registered; null when it could not be made.
using living_creatures::MakeBornCreature;

}  // namespace bench_support
