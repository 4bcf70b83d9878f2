/*
 * Loads a genome into memory, walks its genes and writes it back. Both loading paths check the
 * magic, keep only the bytes after it and rewind the walker. FindNextGene then filters genes by
 * life stage, flags, sex and variant and leaves the cursor on a body for ReadByte to consume. The
 * walk shares one cursor, so each read or search continues where the last one stopped. Reads are
 * bounded by m_length, which stays 0 until a load has succeeded.
 */
#include "creature/Genome.h"

#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/FileFunctions.h"
#include "creature/GenomeStore.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstring>

namespace {

PersistantObject* MakeGenome() { return new Genome; }
const int genomeRegistration = ClassRegistry::Register("Genome", MakeGenome);

constexpr char kMagic[] = "dna3";
constexpr char kGeneMarker[] = "gene";
constexpr char kEndMarker[] = "gend";
// Type, subtype, id, generation, switch-on stage, flags, mutability, variant.
constexpr std::size_t kGeneHeaderBytes = 8;

// A byte read from a genome, brought into min..max.
inline int ByteInRange(int value, int min, int max) {
    if (max < min)  // a reader's fault; answer something in no range's way
        return min;
    // Values inside the range pass unchanged; others wrap. In 1..3, a byte of 5 gives 1 + 5 % 3 =
    // 3, and 0 gives 1.
    if (value < min || value > max)
        value = min + value % (max - min + 1);
    return value;
}

// Numbers carried by GenomeException, one per place that raises it.
constexpr std::uint16_t kOpenFailedNumber = 1;
constexpr std::uint16_t kOldFormatNumber = 2;
constexpr std::uint16_t kWriteFailedNumber = 3;
constexpr std::uint16_t kTooLargeNumber = 4;

// The exception for a genome file larger than Genome::kMostFileBytes.
Genome::GenomeException TooLarge(const std::string& name) {
    // Shares its message with the wrong-magic error; only the number tells the two apart.
    return Genome::GenomeException(ErrorMessageHandler::Format("genome_old_dna", 0, "Genome::Genome", name),
                                   kTooLargeNumber);
}

// Type and subtype of the organ gene, a candidate at every life stage.
constexpr int kOrganType = 3;
constexpr int kOrganSubtype = 0;
constexpr int kMaxType = 3;
constexpr int kMaxVariant = 8;

}  // namespace

// A null name is taken as an empty string, since a std::string must not be built from a null
// pointer.
GenomeInitFailedException::GenomeInitFailedException(int index, const char* name)
    : m_message(ErrorMessageHandler::Format("genome_error", genomeErrorInGene, "GenomeInitFailedException",
                                            std::string(theCatalogue().Get("genome_error", index)),
                                            std::string(name ? name : ""))) {}

Genome::Genome() = default;

Genome::Genome(const std::string& path, int sex, std::uint8_t lifeStage, int variant, const std::string& moniker)
    : m_moniker(moniker), m_sex(sex), m_variant(variant), m_lifeStage(lifeStage) {
    Load(path);
}

Genome::Genome(GenomeStore& store, int slot, int sex, std::uint8_t lifeStage, int variant)
    : m_moniker(store.GetMoniker(slot)), m_sex(sex), m_variant(variant), m_lifeStage(lifeStage) {
    // A slot without a moniker has no file to load, so the genome keeps its default empty bytes
    // and rewound cursor.
    if (!m_moniker.empty())
        Load(GetGenomeFilePath(m_moniker));
}

Genome::~Genome() = default;

// The settings are replaced before the file is opened, so if Load throws, the genome already has
// the new moniker, sex, stage and variant.
void Genome::Reload(const std::string& path, int sex, std::uint8_t lifeStage, int variant, const std::string& moniker) {
    m_moniker = moniker;
    m_sex = sex;
    m_lifeStage = lifeStage;
    m_variant = variant;
    m_mark1 = m_mark2 = 0;
    m_pointMutationCount = m_crossoverCount = 0;
    Load(path);
}

const char* Genome::GetClassName() const { return "Genome"; }

void Genome::Load(const std::string& path) {
    auto openFailed = [&path] {
        return GenomeException(
            ErrorMessageHandler::Format("genome_error", genomeErrorNotOpened, "Genome::Genome", path),
            kOpenFailedNumber);
    };
    int error = 0;
    platform::FileHandle file = platform::kInvalidFileHandle;
    // The file's size as the opening found it.
    std::int64_t size = -1;
    if (!path.empty()) {
        // The name as given, else a file that differs in letter case only.
        file = platform::OpenFile(path, true, false, platform::FileOpenMode::OpenExisting, error, size);
        if (file == platform::kInvalidFileHandle)
            file = platform::OpenFile(ResolveFileNameCase(path), true, false, platform::FileOpenMode::OpenExisting,
                                      error, size);
    }
    if (file == platform::kInvalidFileHandle)
        throw openFailed();
    // Tested before the buffer is sized, so an oversized file never causes a large allocation.
    if (size > kMostFileBytes) {
        platform::CloseFile(file);
        throw TooLarge(path);
    }
    // Read whole, into one buffer of the file's size: the magic, then the
    // genes. A file that changes meanwhile gives what could be read.
    char magic[kMarkerSize] = {};
    std::int64_t got = size < 0 ? -1 : platform::ReadFile(file, magic, kMarkerSize);
    // Straight into the genome's own room: a genome read again keeps it.
    BytesChanged();
    m_length = 0;
    m_bytes.clear();
    // A file holding only the magic skips this and loads as a genome of no bytes. One shorter than
    // the magic skips it too and fails the comparison below.
    if (got == static_cast<std::int64_t>(kMarkerSize) && size > got) {
        m_bytes.resize(static_cast<std::size_t>(size - got));
        got = platform::ReadFile(file, m_bytes.data(), m_bytes.size());
        // Trims the buffer to what arrived; a failed read empties it and is reported once the file
        // is closed.
        m_bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    }
    platform::CloseFile(file);
    if (got < 0)
        throw openFailed();
    if (std::memcmp(magic, kMagic, kMarkerSize) != 0)
        throw GenomeException(ErrorMessageHandler::Format("genome_old_dna", 0, "Genome::Genome", path),
                              kOldFormatNumber);
    // Set only after the magic has matched. A rejected file may leave bytes in m_bytes, but with
    // the length at 0 the walker sees none of them.
    m_length = m_bytes.size();
    Reset();
}

void Genome::LoadFileBytes(const std::uint8_t* bytes, std::size_t size, const std::string& name) {
    BytesChanged();
    m_length = 0;
    m_bytes.clear();
    if (size > static_cast<std::size_t>(kMostFileBytes))
        throw TooLarge(name);
    // The size is tested first, so memcmp never reads beyond a short buffer.
    if (size < kMarkerSize || std::memcmp(bytes, kMagic, kMarkerSize) != 0)
        throw GenomeException(ErrorMessageHandler::Format("genome_old_dna", 0, "Genome::Genome", name),
                              kOldFormatNumber);
    m_bytes.assign(bytes + kMarkerSize, bytes + size);
    m_length = m_bytes.size();
    Reset();
}

void Genome::Write(const std::string& path) const {
    int error = 0;
    const platform::FileHandle file =
        path.empty() ? platform::kInvalidFileHandle
                     : platform::OpenFile(path, false, true, platform::FileOpenMode::CreateAlways, error);
    // A write that stops short leaves the system's reason in errno.
    const auto put = [&](const void* bytes, std::size_t size) {
        if (platform::WriteFile(file, bytes, size) == static_cast<std::int64_t>(size))
            return true;
        error = errno;
        return false;
    };
    // The chain stops at the first failure: nothing is put into a file that did not open, and no
    // genes follow a magic that was not written. The magic goes separately because m_bytes does
    // not hold it.
    const bool written =
        file != platform::kInvalidFileHandle && put(kMagic, kMarkerSize) && put(m_bytes.data(), m_length);
    if (file != platform::kInvalidFileHandle)
        platform::CloseFile(file);
    if (!written)
        throw GenomeException(ErrorMessageHandler::Format("genome_error", genomeErrorNotWritten, "Genome::Write", path),
                              kWriteFailedNumber, error);
}

// Leaves both stored marks alone; only Reload clears those.
void Genome::Reset() {
    m_cursor = 0;
    m_atEnd = false;
    m_switchOnValue = 255;
}

bool Genome::IsGeneAt(std::size_t pos) const {
    // The length test must come first, as it keeps the index and the four compared bytes inside
    // the buffer.
    return pos + kMarkerSize <= m_length && std::memcmp(&m_bytes[pos], kGeneMarker, kMarkerSize) == 0;
}

bool Genome::IsEndAt(std::size_t pos) const {
    return pos + kMarkerSize > m_length || std::memcmp(&m_bytes[pos], kEndMarker, kMarkerSize) == 0;
}

// Tries every position, since bodies carry no length and a marker may begin at any byte. Needs no
// particular starting point, so a reader may leave a body half read.
std::size_t Genome::FindMarkerFrom(std::size_t pos) const {
    for (; pos + kMarkerSize <= m_length; ++pos) {
        if (m_bytes[pos] == 'g' && m_bytes[pos + 1] == 'e' && m_bytes[pos + 2] == 'n' &&
            (m_bytes[pos + 3] == 'e' || m_bytes[pos + 3] == 'd'))
            return pos;
    }
    return m_length;
}

int Genome::ReadByte(int min, int max) {
    int value = 0;
    // At the end the cursor stays put and the value is 0, which is still folded: a range of 1..3
    // then answers 1.
    if (m_cursor < m_length)
        value = m_bytes[m_cursor++];
    return ByteInRange(value, min, max);
}

int Genome::ReadToken() {
    std::uint32_t token = 0;
    // Bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
    for (int shift = 0; shift < 32; shift += 8)
        token |= static_cast<std::uint32_t>(ReadByte(0, 255)) << shift;
    return static_cast<int>(token);
}

bool Genome::FindNextGeneMarker() {
    std::size_t pos = FindMarkerFrom(m_cursor);
    if (IsGeneAt(pos)) {
        m_atEnd = false;
        m_cursor = pos + kMarkerSize;
        return true;
    }
    m_atEnd = true;
    // Staying on the end marker makes a repeated search answer false again instead of running past
    // it.
    m_cursor = pos;
    return false;
}

bool Genome::IsSwitchedOn(int switchOn, SwitchOnMode mode) const {
    switch (mode) {
    case SwitchOnAtStage: return switchOn == m_lifeStage;
    case SwitchOnStageZeroOnly: return m_lifeStage == 0;
    case SwitchOnByStage: return switchOn <= m_lifeStage;
    case SwitchOnAny:
    default: return true;
    }
}

bool Genome::FindNextGene(int type, int subtype, int subtypeCount, SwitchOnMode mode, int stopType, int stopSubtype,
                          int stopType2) {
    // Kept so that a stop gene can undo the whole search, including the genes skipped on the way.
    const std::size_t start = m_cursor;
    while (FindNextGeneMarker()) {
        int t = 0, s = 0, flags = 0, v = 0;
        if (m_cursor + kGeneHeaderBytes <= m_length) {
            // The whole header is there: read in place, as ReadByte would.
            const std::uint8_t* header = m_bytes.data() + m_cursor;
            m_cursor += kGeneHeaderBytes;
            t = ByteInRange(header[0], 0, kMaxType);
            // The fold depends on the caller's count: a subtype byte of 8 stays 8 with a count of
            // 9 but becomes 2 with a count of 3. Readers of one gene type must therefore agree on
            // the count.
            s = ByteInRange(header[1], 0, subtypeCount - 1);
            m_switchOnValue = header[4];
            flags = header[5];
            v = ByteInRange(header[7], 0, kMaxVariant);
        } else {
            t = ReadByte(0, kMaxType);
            s = ReadByte(0, subtypeCount - 1);
            ReadByte(0, 255);  // id
            ReadByte(0, 255);  // generation
            m_switchOnValue = static_cast<std::uint8_t>(ReadByte(0, 255));
            flags = ReadByte(0, 255);
            ReadByte(0, 255);  // mutability
            v = ReadByte(0, kMaxVariant);
        }

        // Organ genes bypass only the life stage test; the dormant, sex and variant tests below
        // still apply to them.
        const bool organ = t == kOrganType && s == kOrganSubtype;
        if (!organ && !IsSwitchedOn(m_switchOnValue, mode))
            continue;
        if (flags & GeneFlagDormant)
            continue;
        // With neither sex flag set the gene suits both sexes; with both set, sex 1 and sex 2 each
        // pass.
        if ((flags & (GeneFlagMale | GeneFlagFemale)) &&
            !(((flags & GeneFlagMale) && m_sex == 1) || ((flags & GeneFlagFemale) && m_sex == 2)))
            continue;
        // Variant 0 in the gene suits every genome; any other must equal the genome's own.
        if (v != 0 && v != m_variant)
            continue;

        // Comes after the filters, so a dormant or wrong-sex stop gene does not end the search,
        // and before the match, so a gene that is both stops it. Folded types are 0..3, so -1
        // never matches.
        if (t == stopType2 || (t == stopType && (stopSubtype == -1 || s == stopSubtype))) {
            m_cursor = start;
            return false;
        }
        if (t == type && s == subtype)
            return true;
    }
    return false;
}

std::uint8_t Genome::GetGeneGeneration() const {
    // 12 - 7 = 5: after the header the cursor is 12 bytes past the marker, and the generation is 7
    // past it. Once a body byte is read, this offset points at the wrong byte.
    constexpr std::size_t kBack = kHeaderSize - kGenerationOffset;
    return m_cursor >= kBack ? ByteAt(m_cursor - kBack) : 0;
}

// Rewinds the walker, so a caller in the middle of a walk loses its place unless it stored a mark.
std::uint8_t Genome::GetGenus() {
    Reset();
    const std::uint8_t genus = ByteAt(kGenusOffset);
    Reset();
    return genus;
}

void Genome::ClearParentMonikers() {
    Reset();
    BytesChanged();
    // Zeroes just the first byte of each moniker, which makes it empty to a reader that stops at a
    // zero; the other 31 bytes and the genome's length stay as they were. An offset beyond a short
    // genome is skipped.
    for (std::size_t offset : {kMumMonikerOffset, kDadMonikerOffset})
        if (offset < m_length)
            m_bytes[offset] = 0;
}
