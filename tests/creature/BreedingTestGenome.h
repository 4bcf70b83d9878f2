#pragma once
// The genome of the breeding, expression and music tests: a walking body,
// chemicals that keep, a receptor that writes the ovulate locus from one
// chemical (unless left out), expression genes for "happy" (drive 3) and
// "sad" (drive 4), and, when asked, the lobes a perceiving creature has.
// Every gene has a key of its own and none is mutable unless asked, so a
// child's genome is its parents' with only the parent monikers changed.
#include <cstdint>
#include <string>
#include <vector>

#include "creature/Genome.h"
#include "support/BrainGenes.h"
#include "support/CreatureBodyFiles.h"
#include "support/GeneWriter.h"

namespace breeding_genome {

constexpr int kOvulateChemical = 70;
// File offsets of the parent monikers in the genus gene.
constexpr std::size_t kMumMonikerAt = 17;
constexpr std::size_t kDadMonikerAt = 49;
constexpr std::size_t kMonikerSize = 32;

constexpr std::uint8_t kCreatureType = 2;
constexpr std::uint8_t kExpressionSubtype = 8;

inline GeneHeader Header(std::uint8_t type, std::uint8_t subtype, std::uint8_t id, bool mutableGene = false) {
    return GeneHeader{.type = type,
                      .subtype = subtype,
                      .id = id,
                      .flags = static_cast<std::uint8_t>(mutableGene ? GeneFlagMutable : 0),
                      .mutability = static_cast<std::uint8_t>(mutableGene ? 255 : 128)};
}

// An expression gene: expression, unused byte, overall weight, four pairs.
inline std::vector<std::uint8_t> Expression(int expression, int overall, std::vector<std::uint8_t> pairs) {
    std::vector<std::uint8_t> body{static_cast<std::uint8_t>(expression), 0, static_cast<std::uint8_t>(overall)};
    body.insert(body.end(), pairs.begin(), pairs.end());
    return body;
}

// With many mutable genes when asked, so that a crossover takes runs of
// them from both parents and crossovers made with different mutation
// settings differ.
constexpr int kMutableGenes = 120;
constexpr std::size_t kMutableGeneSize = 100;
// The lobes a creature senses, attends and decides with, in tissue order;
// their update time 0 keeps what the senses write.
struct Lobe {
    const char* token;
    int width, height;
};
constexpr Lobe kLobes[] = {{"driv", 20, 1}, {"situ", 9, 1},  {"detl", 11, 1}, {"noun", 40, 1}, {"verb", 14, 1},
                           {"visn", 40, 1}, {"elvn", 40, 1}, {"smel", 40, 1}, {"attn", 40, 1}, {"decn", 14, 1},
                           {"resp", 20, 1}, {"prox", 20, 1}, {"forf", 8, 1},  {"comb", 40, 14}};
constexpr int kSituationLobe = 1;
constexpr int kVisionLobe = 5;
// Rule lines: store the accumulator (the neuron's input) in a neuron state;
// stop.
constexpr int kStoreClamped = 2;
constexpr int kNeuronArray = 3;
constexpr int kStop = 0;

struct Options {
    bool mutableGenes = false;
    bool ovulateReceptor = true;
    bool lobes = false;
};

inline GeneWriter Genes(const Options& options = {}) {
    const bool withMutableGenes = options.mutableGenes;
    namespace cbf = creature_body_files;
    GeneWriter g;
    g.Genus(0, "", "");
    std::uint8_t id = 1;
    for (auto [number, pose] : {std::pair{13, cbf::kStepPose13}, std::pair{14, cbf::kStepPose14}}) {
        std::vector<std::uint8_t> body{static_cast<std::uint8_t>(number)};
        for (const char* c = pose; *c; ++c)
            body.push_back(static_cast<std::uint8_t>(*c));
        g.Gene(Header(kCreatureType, 3, id++), body);
    }
    g.Gene(Header(kCreatureType, 4, id++), {0, 13, 14, 0, 0, 0, 0, 0, 0});
    g.Gene(Header(kCreatureType, 6, id++), {0, 200});
    // Half-lives: every chemical keeps.
    g.Gene(Header(1, 3, 0), std::vector<std::uint8_t>(256, 255));
    // Receptor: the chemical itself becomes the ovulate locus (organ 1,
    // tissue 2, id 0): threshold 0, nominal 0, gain 1.
    if (options.ovulateReceptor)
        g.Gene(Header(1, 0, 0), {1, 2, 0, kOvulateChemical, 0, 0, 255, 0});
    if (options.lobes) {
        std::uint8_t tissue = 0;
        for (const Lobe& lobe : kLobes) {
            braingenes::LobeGene gene;
            gene.token = lobe.token;
            gene.updateTime = 0;
            gene.width = lobe.width;
            gene.height = lobe.height;
            gene.tissue = tissue;
            // "situ" keeps each update's input in state 0, where a dump
            // shows it.
            if (tissue == kSituationLobe) {
                gene.updateTime = 1;
                gene.update = {{kStoreClamped, kNeuronArray, 0}, {kStop, 0, 0}};
            }
            g.Gene(Header(0, 0, tissue++), braingenes::LobeBody(gene));
        }
    }
    // "happy": drive 3 at 1.0, drive 5 at 0.0, two pairs for drives past 19.
    g.Gene(Header(kCreatureType, kExpressionSubtype, 0), Expression(1, 255, {3, 248, 25, 0, 5, 124, 30, 10}));
    // "sad": drive 4 at 1.0 alone.
    g.Gene(Header(kCreatureType, kExpressionSubtype, 1), Expression(2, 255, {4, 248, 20, 0, 21, 0, 22, 0}));
    if (withMutableGenes) {
        // "sleepy" with no drive at all, and long tails of bytes to mutate.
        std::vector<std::uint8_t> body = Expression(5, 0, {20, 0, 20, 0, 20, 0, 20, 0});
        body.resize(kMutableGeneSize, 0x55);
        for (std::uint8_t id = 2; id < 2 + kMutableGenes; ++id)
            g.Gene(Header(kCreatureType, kExpressionSubtype, id, true), body);
    }
    return g;
}

inline GeneWriter Genes(bool withMutableGenes) { return Genes(Options{.mutableGenes = withMutableGenes}); }

}  // namespace breeding_genome
