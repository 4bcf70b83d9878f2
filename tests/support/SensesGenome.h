#pragma once
// A genome for creatures that perceive and take stimuli: the walking body,
// chemicals that start at 0 and never decay, the fourteen lobes the senses,
// the decisions and learning use (update time 0 by default, so that a lobe
// keeps the inputs it was given), and stimulus genes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "BrainGenes.h"
#include "ChemistryGenes.h"
#include "CreatureBodyFiles.h"
#include "GeneWriter.h"

namespace senses_genome {

constexpr std::uint8_t kCreatureGeneType = 2;
constexpr std::uint8_t kStimulusSubtype = 0;
constexpr std::uint8_t kBrainType = 0;
constexpr std::uint8_t kLobeSubtype = 0;
constexpr int kCategories = 40;
constexpr int kDecisions = 14;
constexpr int kDrives = 20;
// Neurons of "forf": one more than the creatures remembered.
constexpr int kFriendOrFoeNeurons = 8;
// Half-life byte of a chemical that never decays.
constexpr int kNeverDecays = 255;

// The gene's bytes as written: chemical bytes 255 mean none, amount bytes
// 124 mean no change.
struct StimulusGene {
    int number = 0;
    int significance = 0;
    int verb = 255;
    int flags = 0;
    std::array<int, 4> chemicals{255, 255, 255, 255};
    std::array<int, 4> amounts{124, 124, 124, 124};
};

inline std::vector<std::uint8_t> StimulusBody(const StimulusGene& gene) {
    std::vector<std::uint8_t> body{static_cast<std::uint8_t>(gene.number), static_cast<std::uint8_t>(gene.significance),
                                   static_cast<std::uint8_t>(gene.verb), 0, static_cast<std::uint8_t>(gene.flags)};
    for (int i = 0; i < 4; ++i) {
        body.push_back(static_cast<std::uint8_t>(gene.chemicals[static_cast<std::size_t>(i)]));
        body.push_back(static_cast<std::uint8_t>(gene.amounts[static_cast<std::size_t>(i)]));
    }
    return body;
}

inline void Stimulus(GeneWriter& genes, const StimulusGene& gene) {
    genes.Gene({.type = kCreatureGeneType, .subtype = kStimulusSubtype}, StimulusBody(gene));
}

struct LobeSize {
    const char* token;
    int width;
    int height;
};

// The lobes, tissue ids in this order.
inline const std::vector<LobeSize>& Lobes() {
    static const std::vector<LobeSize> lobes = {
        {"driv", kDrives, 1},
        {"situ", 9, 1},
        {"detl", 11, 1},
        {"noun", kCategories, 1},
        {"verb", kDecisions, 1},
        {"visn", kCategories, 1},
        {"elvn", kCategories, 1},
        {"smel", kCategories, 1},
        {"attn", kCategories, 1},
        {"decn", kDecisions, 1},
        {"resp", kDrives, 1},
        {"prox", kDrives, 1},
        {"forf", kFriendOrFoeNeurons, 1},
        {"comb", kCategories, kDecisions},
    };
    return lobes;
}

inline void SensoryLobes(GeneWriter& genes, int updateTime = 0) {
    int tissue = 0;
    for (const LobeSize& lobe : Lobes()) {
        braingenes::LobeGene gene;
        gene.token = lobe.token;
        gene.updateTime = updateTime;
        gene.width = lobe.width;
        gene.height = lobe.height;
        gene.tissue = tissue++;
        genes.Gene({.type = kBrainType, .subtype = kLobeSubtype}, braingenes::LobeBody(gene));
    }
}

// The walking body of the genus, never-decaying chemicals, the lobes and the
// stimulus genes given.
inline GeneWriter PerceivingGenome(const std::vector<StimulusGene>& stimuli = {}, int genus = 0,
                                   const std::string& mum = "", const std::string& dad = "") {
    GeneWriter genes;
    genes.Genus(static_cast<std::uint8_t>(genus), mum, dad);
    creature_body_files::Pose(genes, 13, creature_body_files::kStepPose13);
    creature_body_files::Pose(genes, 14, creature_body_files::kStepPose14);
    creature_body_files::Gait(genes, 0, {13, 14});
    chemgenes::ChemistryWriter(genes).HalfLives(kNeverDecays);
    SensoryLobes(genes);
    for (const StimulusGene& gene : stimuli)
        Stimulus(genes, gene);
    return genes;
}

}  // namespace senses_genome
