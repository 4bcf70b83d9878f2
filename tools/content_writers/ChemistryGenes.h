/*
 * Turns plain structs of ints into the byte bodies of biochemistry and organ genes and appends
 * them to a GeneWriter. Body bytes follow the order in which each method lists them, since nothing
 * in the output names a field. The stage is the only state kept here, and it goes into the header
 * of each gene written. Calls chain, and genes land in the genome in call order, so the genus gene
 * has to go through the GeneWriter first.
 */
#pragma once
// Genes of the biochemistry (receptors, emitters, reactions, half-lives,
// initial concentrations, neuroemitters, organs) for tests, tools and
// benchmarks, written through the gene writer.
#include <cstdint>
#include <vector>

#include "GeneWriter.h"

namespace chemgenes {

constexpr std::uint8_t kBiochemistryType = 1;
constexpr std::uint8_t kReceptorSubtype = 0;
constexpr std::uint8_t kEmitterSubtype = 1;
constexpr std::uint8_t kReactionSubtype = 2;
constexpr std::uint8_t kHalfLifeSubtype = 3;
constexpr std::uint8_t kConcentrationSubtype = 4;
constexpr std::uint8_t kNeuroEmitterSubtype = 5;
constexpr std::uint8_t kOrganType = 3;

struct ReceptorGene {
    int organ = 1, tissue = 0, id = 0, chemical = 0;
    int threshold = 0, nominal = 0, gain = 0, flags = 0;
};
struct EmitterGene {
    int organ = 1, tissue = 0, id = 0, chemical = 0;
    int threshold = 0, divisor = 1, gain = 0, flags = 0;
};
struct ReactionGene {
    int amount1 = 1, reactant1 = 0, amount2 = 1, reactant2 = 0;
    int productAmount1 = 1, product1 = 0, productAmount2 = 1, product2 = 0;
    int rate = 0;
};
struct OrganGene {
    int clockRate = 128, repairDamageRate = 10, lifeForce = 255, clockStart = 0, noEnergyDamage = 255;
};
struct NeuroEmitterGene {
    int tissues[3] = {0, 0, 0};
    int neurons[3] = {0, 0, 0};
    int rate = 0;
    int chemicals[4] = {0, 0, 0, 0};
    int amounts[4] = {0, 0, 0, 0};
};

// Keeps the low eight bits without a range check: 256 becomes 0 and -1 becomes 255.
inline std::uint8_t B(int value) { return static_cast<std::uint8_t>(value); }

// Writes the biochemistry's genes; every gene switches on at `stage`.
class ChemistryWriter {
public:
    // Holds a reference, so the GeneWriter must outlive this object.
    explicit ChemistryWriter(GeneWriter& genes, int stage = 0) : m_genes(genes), m_stage(B(stage)) {}

    // Affects only genes written after this call; those already appended keep their stage.
    ChemistryWriter& AtStage(int stage) {
        m_stage = B(stage);
        return *this;
    }
    ChemistryWriter& Receptor(const ReceptorGene& g) {
        return Put(
            kBiochemistryType, kReceptorSubtype,
            {B(g.organ), B(g.tissue), B(g.id), B(g.chemical), B(g.threshold), B(g.nominal), B(g.gain), B(g.flags)});
    }
    ChemistryWriter& Emitter(const EmitterGene& g) {
        return Put(
            kBiochemistryType, kEmitterSubtype,
            {B(g.organ), B(g.tissue), B(g.id), B(g.chemical), B(g.threshold), B(g.divisor), B(g.gain), B(g.flags)});
    }
    ChemistryWriter& Reaction(const ReactionGene& g) {
        return Put(kBiochemistryType, kReactionSubtype,
                   {B(g.amount1), B(g.reactant1), B(g.amount2), B(g.reactant2), B(g.productAmount1), B(g.product1),
                    B(g.productAmount2), B(g.product2), B(g.rate)});
    }
    // One byte for every chemical.
    ChemistryWriter& HalfLives(int byte) { return HalfLives(std::vector<std::uint8_t>(256, B(byte))); }
    // The bytes go out as given, with no length check; the overload above passes 256, one per
    // chemical.
    ChemistryWriter& HalfLives(const std::vector<std::uint8_t>& bytes) {
        return Put(kBiochemistryType, kHalfLifeSubtype, bytes);
    }
    ChemistryWriter& Concentration(int chemical, int amount) {
        return Put(kBiochemistryType, kConcentrationSubtype, {B(chemical), B(amount)});
    }
    ChemistryWriter& NeuroEmitter(const NeuroEmitterGene& g) {
        std::vector<std::uint8_t> body;
        // Tissue and neuron bytes alternate, as do chemical and amount below, giving 6 + 1 + 8 =
        // 15 body bytes.
        for (int i = 0; i < 3; ++i) {
            body.push_back(B(g.tissues[i]));
            body.push_back(B(g.neurons[i]));
        }
        body.push_back(B(g.rate));
        for (int i = 0; i < 4; ++i) {
            body.push_back(B(g.chemicals[i]));
            body.push_back(B(g.amounts[i]));
        }
        return Put(kBiochemistryType, kNeuroEmitterSubtype, body);
    }
    // Bypasses Put because it also sets the generation; the subtype stays at the header's default
    // of 0.
    ChemistryWriter& Organ(const OrganGene& g, int generation = 0) {
        m_genes.Gene({.type = kOrganType, .generation = B(generation), .switchOn = m_stage},
                     {B(g.clockRate), B(g.repairDamageRate), B(g.lifeForce), B(g.clockStart), B(g.noEnergyDamage)});
        return *this;
    }

private:
    // Header fields not named here keep GeneHeader's defaults: id, generation, flags and variant
    // 0, mutability 128.
    ChemistryWriter& Put(std::uint8_t type, std::uint8_t subtype, const std::vector<std::uint8_t>& body) {
        m_genes.Gene({.type = type, .subtype = subtype, .switchOn = m_stage}, body);
        return *this;
    }

    GeneWriter& m_genes;
    std::uint8_t m_stage;
};

}  // namespace chemgenes
