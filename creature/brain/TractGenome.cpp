// A tract from its gene: 128 body bytes, the two rules last; then its
// dendrites, wired fixed or at random.
#include "common/CatalogueMessageNumbers.h"
#include "creature/Genome.h"
#include "creature/brain/GeneFields.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/LobeToken.h"
#include "creature/brain/Tract.h"

namespace {
// genome_error entries of a tract gene.
constexpr int kTractUnusedWordBytes = 4;

// The last lobe with the token, as the brain's list holds them.
Lobe* FindLobe(const std::vector<Lobe*>& lobes, int token) {
    // The search runs from the back, so when two lobes share a token the later one in the list is
    // taken.
    for (auto it = lobes.rbegin(); it != lobes.rend(); ++it)
        if ((*it)->GetToken() == token)
            return *it;
    return nullptr;
}
}  // namespace

// The gene's fields are read strictly in their stored order, because each read moves the genome
// on. Only then are the lobes looked up, the ranges and counts checked and the dendrites wired, so
// a gene that fails a check throws before any wiring.
Tract::Tract(Genome& genome, const std::vector<Lobe*>& lobes) {
    ReadMigrationParameters();
    m_updateTime = gene::ReadSixteenBit(genome);
    const int sourceToken = genome.ReadToken();
    m_source.lower = gene::ReadSixteenBit(genome);
    m_source.upper = gene::ReadSixteenBit(genome);
    m_source.count = gene::ReadSixteenBit(genome);
    const int destinationToken = genome.ReadToken();
    m_destination.lower = gene::ReadSixteenBit(genome);
    m_destination.upper = gene::ReadSixteenBit(genome);
    m_destination.count = gene::ReadSixteenBit(genome);
    m_migrates = genome.ReadByte(0, 255) != 0;
    m_randomCounts = genome.ReadByte(0, 255) != 0;
    m_source.migrationState = genome.ReadByte(0, 7);
    m_destination.migrationState = genome.ReadByte(0, 7);
    m_initEveryTick = genome.ReadByte(0, 1) > 0;
    // These five bytes hold nothing the tract uses, but they must be passed over or both rules
    // would be read from the wrong place.
    gene::Skip(genome, 1 + kTractUnusedWordBytes);
    m_initRule.ReadFromGenome(genome);
    m_updateRule.ReadFromGenome(genome);
    // The name is made before the checks because their exceptions carry it.
    m_name = TokenText(sourceToken) + "->" + TokenText(destinationToken);

    m_source.lobe = FindLobe(lobes, sourceToken);
    m_destination.lobe = FindLobe(lobes, destinationToken);
    // Both lobes must be known before Rebuild, which collects the neurons from them.
    if (!m_source.lobe || !m_destination.lobe)
        throw GenomeInitFailedException(genomeErrorNoSuchLobe, m_name.c_str());
    m_source.Rebuild();
    m_destination.Rebuild();
    if (m_source.neurons.empty() || m_destination.neurons.empty())
        throw GenomeInitFailedException(genomeErrorNoNeuronsInRange, m_name.c_str());
    if (m_source.count == 0 && m_destination.count == 0)
        throw GenomeInitFailedException(genomeErrorNoCounts, m_name.c_str());
    // At least one count is above 0 here. Migrating wiring wants exactly one: counts 3 and 0 pass,
    // 3 and 2 throw. Fixed wiring wants both, so there 3 and 0 throw.
    if (m_migrates) {
        if (m_source.count > 0 && m_destination.count > 0)
            throw GenomeInitFailedException(genomeErrorMigratingWithBothCounts, m_name.c_str());
        WireMigrating();
    } else {
        if (m_source.count == 0 || m_destination.count == 0)
            throw GenomeInitFailedException(genomeErrorFixedWithoutCount, m_name.c_str());
        WireFixed();
    }
    m_reinforcement = true;
}
