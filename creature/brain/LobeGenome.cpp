// A lobe from its gene: 121 body bytes, the two rules last.
#include "common/CatalogueMessageNumbers.h"
#include "creature/Genome.h"
#include "creature/brain/GeneFields.h"
#include "creature/brain/Lobe.h"

namespace {
// genome_error entries of a lobe gene.
constexpr int kUnusedBytesAfterFlag = 3;
constexpr int kUnusedWordBytes = 4;
}  // namespace

// The bytes are taken strictly in gene order, so even unused ones must be read: 25 bytes come
// before the two rules.
Lobe::Lobe(Genome& genome) {
    m_token = genome.ReadToken();
    m_updateTime = gene::ReadSixteenBit(genome);
    m_x = gene::ReadSixteenBit(genome);
    m_y = gene::ReadSixteenBit(genome);
    m_width = genome.ReadByte(0, 255);
    m_height = genome.ReadByte(0, 255);
    m_red = genome.ReadByte(0, 255);
    m_green = genome.ReadByte(0, 255);
    m_blue = genome.ReadByte(0, 255);
    gene::Skip(genome, 1);
    m_tissueId = genome.ReadByte(0, 255);
    m_initEveryTick = genome.ReadByte(0, 1) > 0;
    gene::Skip(genome, kUnusedBytesAfterFlag + kUnusedWordBytes);
    m_initRule.ReadFromGenome(genome);
    m_updateRule.ReadFromGenome(genome);
    // The name has to be set before the size checks, since both exceptions carry it.
    SetName();
    // A width or height of 0 gives no neurons and is refused; 40 by 10 gives 400.
    const int count = m_width * m_height;
    if (count == 0)
        throw GenomeInitFailedException(genomeErrorNoNeurons, m_name.data());
    if (count > kMaxNeurons)
        throw GenomeInitFailedException(genomeErrorTooManyNeurons, m_name.data());
    // Neurons are allocated only once the size has passed both checks.
    MakeNeurons(count);
}
