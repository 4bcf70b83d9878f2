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
#include "creature/Creature.h"
#include "creature/LifeFaculty.h"
#include "tests/support/CreatureBodyFiles.h"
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
        for (int directory : {IMAGES_DIR, BODY_DATA_DIR, OVERLAY_DATA_DIR, CREATURE_DATABASE_DIR, GENETICS_DIR}) {
            const std::filesystem::path folder = root.path / DirectoryTable::GetFolderName(directory);
            std::filesystem::create_directories(folder);
            theDirectoryTable().SetDirectory(directory, folder.string() + "/");
        }
        // New genomes are written into the world's own copy of the genetics
        // folder.
        std::filesystem::create_directories(root.path / "Worlds" / "Bench");
        theDirectoryTable().SetDirectory(WORLDS_DIR, (root.path / "Worlds").string() + "/");
        theDirectoryTable().SetWorldName("Bench");
        creature_body_files::WriteBody(root.path / "Images", root.path / "Body Data", root.path / "Overlay Data");
        theApp().GetWorldRef().GetGameVariable("engine_creature_template_size_in_mb").SetInteger(0);
    }
    return root.path / "Genetics";
}

// A born creature of the genome file (in the genetics folder, without its
// extension) with its body, registered; null when it could not be made.
inline AgentHandle MakeBornCreature(const std::string& genome) {
    AgentHandle holder(new Agent);
    theAgentManager().RegisterAgent(holder);
    const bool loaded = holder.GetAgentPointer()->genomeStore.LoadEngineeredFile(1, genome);
    AgentHandle creature = loaded ? theAgentManager().CreateCreature(4, holder, 1, 1, 1) : AgentHandle();
    theAgentManager().KillAgent(holder);
    if (!creature.IsCreature())
        return AgentHandle();
    Creature& made = creature.GetCreature();
    while (!made.IsBodyBuilt())
        if (!made.ExpressSkeletonGenes())
            return AgentHandle();
    theAgentManager().RegisterCreature(creature);
    made.GetLifeFaculty().SignalBirth();
    return creature;
}

}  // namespace bench_support
