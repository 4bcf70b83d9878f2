#pragma once
// Living creatures in a world, for the tests and benchmarks that run many of
// them: the world's body and genetics folders pointed at a folder of the
// caller's with our body files in it, the heavy genome (900 neurons, 5,000
// dendrites, ten organs), and born creatures made from a genome file there.
#include <cstdint>
#include <filesystem>
#include <string>

#include "agents/AgentManager.h"
#include "common/DirectoryTable.h"
#include "creature/Creature.h"
#include "creature/LifeFaculty.h"
#include "BrainGenes.h"
#include "ChemistryGenes.h"
#include "CreatureBodyFiles.h"

namespace living_creatures {

constexpr int kHeavyOrgans = 10;
constexpr int kHeavyLobes = 3;

// The image, body, overlay, creature-database and genetics folders under
// root, made and holding our body files. The genetics folder's path.
inline std::filesystem::path PrepareFolders(const std::filesystem::path& root) {
    for (int directory : {IMAGES_DIR, BODY_DATA_DIR, OVERLAY_DATA_DIR, CREATURE_DATABASE_DIR, GENETICS_DIR}) {
        const std::filesystem::path folder = root / DirectoryTable::GetFolderName(directory);
        std::filesystem::create_directories(folder);
        theDirectoryTable().SetDirectory(directory, folder.string() + "/");
    }
    creature_body_files::WriteBody(root / DirectoryTable::GetFolderName(IMAGES_DIR),
                                   root / DirectoryTable::GetFolderName(BODY_DATA_DIR),
                                   root / DirectoryTable::GetFolderName(OVERLAY_DATA_DIR));
    return root / DirectoryTable::GetFolderName(GENETICS_DIR);
}

namespace heavy {
constexpr std::uint8_t kBrainType = 0;
constexpr std::uint8_t kLobeSubtype = 0;
constexpr std::uint8_t kTractSubtype = 2;

// Sixteen lines of arithmetic with no stop or jump.
inline const braingenes::Rule kBusyRule = {
    {3, 3, 0},     {16, 1, 1}, {19, 11, 124}, {24, 11, 62}, {25, 2, 0},    {33, 0, 0}, {2, 3, 1},  {6, 11, 10},
    {17, 14, 100}, {34, 3, 2}, {36, 11, 5},   {38, 4, 0},   {40, 11, 200}, {45, 3, 3}, {22, 7, 5}, {31, 0, 0}};

inline void AddLobe(GeneWriter& genes, const std::string& token, int side, int tissue) {
    braingenes::LobeGene lobe;
    lobe.token = token;
    lobe.width = side;
    lobe.height = side;
    lobe.tissue = tissue;
    lobe.update = kBusyRule;
    genes.Gene({.type = kBrainType, .subtype = kLobeSubtype}, braingenes::LobeBody(lobe));
}
}  // namespace heavy

// A tract from every neuron of one lobe to every neuron of another, each
// neuron of the source with `perSource` dendrites, updating with the rule.
// A migrating tract draws those dendrites' partners at random.
inline void AddTract(GeneWriter& genes, const std::string& from, int fromNeurons, const std::string& to, int toNeurons,
                     int perSource, const braingenes::Rule& rule, bool migrates) {
    braingenes::TractGene tract;
    tract.source = from;
    tract.sourceUpper = fromNeurons - 1;
    tract.sourceCount = perSource;
    tract.destination = to;
    tract.destinationUpper = toNeurons - 1;
    tract.destinationCount = 0;
    tract.migrates = migrates;
    tract.update = rule;
    genes.Gene({.type = heavy::kBrainType, .subtype = heavy::kTractSubtype}, braingenes::TractBody(tract));
}

// Organs that each turn one chemical into another, each with a receptor and
// an emitter, so that every creature's chemistry has work at every tick.
inline void AddBusyOrgans(chemgenes::ChemistryWriter& chemistry, int count) {
    for (int organ = 0; organ < count; ++organ)
        chemistry.Organ({})
            .Receptor({.organ = 1, .tissue = 5, .id = organ, .chemical = 10 + organ, .gain = 100})
            .Emitter({.organ = 1, .tissue = 5, .id = organ, .chemical = 30 + organ, .gain = 100})
            .Reaction({.reactant1 = 10 + organ, .product1 = 30 + organ, .rate = 50});
}

// The walking creature with 400 + 400 + 100 neurons, 400 x 10 + 100 x 10
// migrating dendrites, all running a busy 16-line rule, and ten organs each
// with a receptor, an emitter and a reaction (beside the body's own organ).
inline GeneWriter HeavyGenome() {
    GeneWriter genes = creature_body_files::WalkingGenome();
    heavy::AddLobe(genes, "attn", 20, 0);
    heavy::AddLobe(genes, "decn", 20, 1);
    heavy::AddLobe(genes, "driv", 10, 2);
    AddTract(genes, "attn", 400, "decn", 400, 10, heavy::kBusyRule, true);
    AddTract(genes, "driv", 100, "decn", 400, 10, heavy::kBusyRule, true);
    chemgenes::ChemistryWriter chemistry(genes);
    chemistry.HalfLives(40);
    AddBusyOrgans(chemistry, kHeavyOrgans);
    return genes;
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

}  // namespace living_creatures
