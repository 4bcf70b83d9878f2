// Crossover and mutation: a child genome is made by walking two parents in
// step and copying runs of whole genes, switching parent only where both
// hold a gene of the same key; bytes of mutable genes may be flipped on the
// way. Every draw comes from the program's one generator, in a fixed order,
// so the same seed makes the same child.
#include "common/ErrorMessageHandler.h"
#include "common/Random.h"
#include "creature/Genome.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Room beyond both parents together: the last gene started and a duplicate.
constexpr std::size_t kSpareRoom = 2048;
constexpr std::uint16_t kTooLongGeneNumber = 4;

constexpr int kShortestRun = 10;
constexpr int kLongestRun = 100;
// One crossover point in 81 duplicates or cuts its gene.
constexpr int kDuplicateOrCutOdds = 80;
constexpr int kDuplicate = 1;

// Likelihood of a mutation: 1 in x, x from 4801 (mutability and chance 0)
// down to 1 (both 255).
constexpr int kMutationScale = 4800;

constexpr char kCrossoverEndMarker[] = "gend";

}  // namespace

void Genome::CreateByCrossover(const std::string& moniker, Genome& mum, Genome& dad, std::uint8_t mumChance,
                               std::uint8_t mumDegree, std::uint8_t dadChance, std::uint8_t dadDegree) {
    m_moniker = moniker;
    m_pointMutationCount = 0;
    m_crossoverCount = 0;
    CrossGenes(mum, dad, mumChance, mumDegree, dadChance, dadDegree);
    Reset();
    // The parents' monikers in the genus gene; only bytes the child has
    // before its end marker.
    const std::size_t limit = m_length >= kMarkerSize ? m_length - kMarkerSize : 0;
    const std::pair<std::size_t, const std::string*> parents[] = {{kMumMonikerOffset, &mum.GetMoniker()},
                                                                  {kDadMonikerOffset, &dad.GetMoniker()}};
    BytesChanged();
    for (const auto& [offset, name] : parents) {
        for (std::size_t i = 0; i < kParentMonikerSize && offset + i < limit; ++i)
            m_bytes[offset + i] = i < name->size() ? static_cast<std::uint8_t>((*name)[i]) : 0;
    }
}

void Genome::CrossGenes(Genome& a, Genome& b, std::uint8_t aChance, std::uint8_t aDegree, std::uint8_t bChance,
                        std::uint8_t bDegree) {
    const std::size_t total = a.m_length + b.m_length;
    m_bytes.assign(total + kSpareRoom, 0);
    m_length = 0;
    BytesChanged();
    a.Reset();
    b.Reset();
    Reset();

    Genome* source = &b;
    Genome* partner = &a;
    std::uint8_t firstChance = bChance, firstDegree = bDegree;
    std::uint8_t otherChance = aChance, otherDegree = aDegree;
    if (RandomInt(0, 1) == 1) {
        std::swap(source, partner);
        std::swap(firstChance, otherChance);
        std::swap(firstDegree, otherDegree);
    }

    auto finished = [&] { return m_cursor >= total || source->IsEndAt(source->m_cursor); };
    for (;;) {
        const int run = RandomInt(kShortestRun, kLongestRun);
        int lastKey = -1;
        for (int i = 0; i < run; ++i) {
            if (finished())
                goto done;
            lastKey = source->GetGeneKey();
            CopyGene(*source, firstChance, firstDegree);
        }
        if (finished())
            break;
        const int key = source->GetGeneKey();
        if (!partner->SeekGeneByKey(key) || key == lastKey)
            continue;

        ++m_crossoverCount;
        std::swap(source, partner);
        if (RandomInt(0, kDuplicateOrCutOdds) != 0)
            continue;
        if (RandomInt(1, 2) == kDuplicate) {
            Genome& old = *partner;
            if (old.ByteAt(old.m_cursor + kFlagsOffset) & GeneFlagDuplicable) {
                if (old.m_cursor + kGenerationOffset < old.m_length) {
                    ++old.m_bytes[old.m_cursor + kGenerationOffset];
                    old.BytesChanged();
                }
                CopyGene(old, otherChance, otherDegree);
            }
        } else if (source->ByteAt(source->m_cursor + kFlagsOffset) & GeneFlagCuttable) {
            if (!source->SkipGene())
                break;
        }
    }
done:
    CloseGenome();
}

void Genome::CopyGene(Genome& parent, std::uint8_t chance, std::uint8_t degree) {
    // Measured before anything is copied: the gene runs from its marker to
    // the next marker after its switch-on and flags bytes, or to the end.
    const std::size_t start = parent.m_cursor;
    const std::size_t firstScanned = std::min(start + kFlagsOffset + 1, parent.m_length);
    const std::size_t end = std::max(parent.FindMarkerFrom(firstScanned), firstScanned);
    const std::size_t stored = end - start;  // bytes the parent has of it
    const std::size_t length = std::max(stored, kFlagsOffset + 1);
    const int count = static_cast<int>(std::min<std::size_t>(length - 1, 0x7fffffff));
    if (count >= kMaxGeneCount)
        throw GenomeException(
            ErrorMessageHandler::Format("genome_too_long_gene", 0, "Genome::CopyGene", count, kMaxGeneCount),
            kTooLongGeneNumber);
    if (m_cursor + length + kMarkerSize > m_bytes.size())
        m_bytes.resize(m_cursor + length + kMarkerSize);

    const std::uint8_t flags = parent.ByteAt(start + kFlagsOffset);
    if (!(flags & GeneFlagMutable)) {
        // Nothing of it can change and nothing is drawn: copy it whole (a
        // header cut by the end of the parent reads as zero bytes).
        std::memcpy(m_bytes.data() + m_cursor, parent.m_bytes.data() + start, stored);
        std::fill_n(m_bytes.data() + m_cursor + stored, length - stored, 0);
        m_cursor += length;
        parent.m_cursor = end;
        return;
    }
    const std::uint8_t mutability = parent.ByteAt(start + kMutabilityOffset);
    for (std::size_t i = 0; i < kSwitchOnOffset; ++i)
        m_bytes[m_cursor++] = parent.ByteAt(start + i);
    parent.m_cursor = std::min(start + kSwitchOnOffset, parent.m_length);
    CopyByteWithMutation(parent, true, mutability, chance, degree);
    m_bytes[m_cursor++] = flags;
    parent.m_cursor = std::min(start + kFlagsOffset + 1, parent.m_length);
    while (parent.m_cursor < end)
        CopyByteWithMutation(parent, true, mutability, chance, degree);
}

void Genome::CopyByteWithMutation(Genome& parent, bool isMutable, std::uint8_t mutability, std::uint8_t chance,
                                  std::uint8_t degree) {
    std::uint8_t b = parent.ByteAt(parent.m_cursor);
    if (parent.m_cursor < parent.m_length)
        ++parent.m_cursor;
    if (isMutable) {
        int x = ((256 - mutability) * kMutationScale) / 256;
        x = (x * (256 - chance)) / 256;
        x = x + 1;
        if (RandomInt(0, x - 1) == 0) {
            const double u = RandomFloat();
            const double exponent = 1.0 + (255.0 - degree) * 127.0 / 255.0;
            int mask = static_cast<int>(255.0 * std::pow(u, exponent));
            if (mask == 0)
                mask = 1;
            b = static_cast<std::uint8_t>(b ^ mask);
            ++m_pointMutationCount;
        }
    }
    if (m_cursor >= m_bytes.size())
        m_bytes.resize(m_cursor + 1);
    m_bytes[m_cursor++] = b;
}

int Genome::KeyAt(std::size_t pos) const {
    return ByteAt(pos + kTypeOffset) * 65536 + ByteAt(pos + kSubtypeOffset) * 256 + ByteAt(pos + kIdOffset);
}

int Genome::GetGeneKey() const { return KeyAt(m_cursor); }

bool Genome::SkipGene() {
    m_cursor = FindMarkerFrom(std::min(m_cursor + 1, m_length));
    return IsGeneAt(m_cursor);
}

void Genome::IndexGeneKeys() {
    // The genes a search from the start compares: the first position, then
    // each one SkipGene reaches, up to the end.
    // They are counted first, so that the index is sized once.
    auto forEachGene = [this](auto&& visit) {
        std::size_t pos = 0;
        while (!IsEndAt(pos)) {
            visit(pos);
            pos = FindMarkerFrom(std::min(pos + 1, m_length));
            if (!IsGeneAt(pos))
                break;
        }
        return pos;
    };
    std::size_t count = 0;
    forEachGene([&count](std::size_t) { ++count; });
    m_keyIndex.clear();
    m_keyIndex.reserve(count);
    m_keyScanEnd = forEachGene([this](std::size_t pos) { m_keyIndex.emplace_back(KeyAt(pos), pos); });
    // Positions rise, so ordering by key and then position keeps each key's
    // genes in their order, as a stable sort by key would, and sorts in place.
    std::sort(m_keyIndex.begin(), m_keyIndex.end());
    m_keyIndexValid = true;
}

bool Genome::SeekGeneByKey(int key) {
    // Every switch of the crossover searches its partner from the start;
    // the index gives the same first match without scanning again.
    Reset();
    if (!m_keyIndexValid)
        IndexGeneKeys();
    auto found = std::lower_bound(m_keyIndex.begin(), m_keyIndex.end(), key,
                                  [](const auto& entry, int k) { return entry.first < k; });
    if (found == m_keyIndex.end() || found->first != key) {
        m_cursor = m_keyScanEnd;
        return false;
    }
    m_cursor = found->second;
    return true;
}

void Genome::CloseGenome() {
    if (m_cursor + kMarkerSize > m_bytes.size())
        m_bytes.resize(m_cursor + kMarkerSize);
    std::memcpy(&m_bytes[m_cursor], kCrossoverEndMarker, kMarkerSize);
    m_cursor += kMarkerSize;
    m_length = m_cursor;
    m_bytes.resize(m_length);
}
