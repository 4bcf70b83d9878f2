#pragma once
// A creature's genes as read from a genome file, with the cursor that the
// gene readers (brain, biochemistry, skeleton, faculties) walk: reset, find
// the next gene of a type and subtype that is expressible now, read its body
// byte by byte, search again. The same object is the child of a crossover
// and what the genome store writes under a new moniker.
//
// A genome file is "dna3", the genes, then "gend". Each gene is the marker
// "gene" and an 8-byte header (type, subtype, id, generation, switch-on
// stage, flags, mutability, variant) followed by a body that runs up to the
// next marker. The bytes come from outside the engine: every read is
// checked, the end of the bytes counts as "gend", and a byte read past the
// end is 0.
#include "common/BasicException.h"
#include "common/PersistantObject.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class GenomeStore;

// Which life stages a gene reader expresses (Genome::IsSwitchedOn).
enum SwitchOnMode : int {
    SwitchOnAtStage = 0,        // genes switching on at this very stage
    SwitchOnAny = 1,            // every gene
    SwitchOnStageZeroOnly = 2,  // every gene, but only at stage 0
    SwitchOnByStage = 3,        // genes switching on at or before this stage
};

// The flags byte of a gene header.
enum GeneFlag : std::uint8_t {
    GeneFlagMutable = 0x01,
    GeneFlagDuplicable = 0x02,
    GeneFlagCuttable = 0x04,
    GeneFlagMale = 0x08,
    GeneFlagFemale = 0x10,
    GeneFlagDormant = 0x20,
};

// A gene reader refused a gene (a lobe or tract that cannot be built). Not a
// BasicException: it carries only its message, and its catchers skip the
// gene.
class GenomeInitFailedException {
public:
    // The message is "genome_error" 3 wrapped around "genome_error" index and
    // name. A bad index raises Catalogue::Err.
    GenomeInitFailedException(int index, const char* name);
    const std::string& GetMessage() const { return m_message; }
    const char* what() const noexcept { return m_message.c_str(); }

private:
    std::string m_message;
};

class Genome : public PersistantObject {
public:
    // Loading, writing and crossover errors: the catalogue message and a
    // number naming the place that raised it.
    class GenomeException : public BasicException {
    public:
        GenomeException(std::string message, std::uint16_t number, int systemError = 0)
            : BasicException(std::move(message)), m_number(number), m_systemError(systemError) {}
        std::uint16_t GetNumber() const { return m_number; }
        // The system's error number when a file operation failed, else 0.
        int GetSystemError() const { return m_systemError; }

    private:
        std::uint16_t m_number;
        int m_systemError;
    };

    // Sizes of the format.
    static constexpr std::size_t kMarkerSize = 4;
    static constexpr std::size_t kHeaderSize = 12;  // marker and 8 header bytes
    // Offsets from a gene's marker.
    static constexpr std::size_t kTypeOffset = 4;
    static constexpr std::size_t kSubtypeOffset = 5;
    static constexpr std::size_t kIdOffset = 6;
    static constexpr std::size_t kGenerationOffset = 7;
    static constexpr std::size_t kSwitchOnOffset = 8;
    static constexpr std::size_t kFlagsOffset = 9;
    static constexpr std::size_t kMutabilityOffset = 10;
    static constexpr std::size_t kVariantOffset = 11;
    // The genus gene, first in every genome: genus byte, then the mother's and
    // the father's monikers, 32 bytes each, zero-padded.
    static constexpr std::size_t kGenusOffset = 12;
    static constexpr std::size_t kMumMonikerOffset = 13;
    static constexpr std::size_t kDadMonikerOffset = 45;
    static constexpr std::size_t kParentMonikerSize = 32;
    // Genes the crossover copies: at most this many bytes after the marker's
    // first byte.
    static constexpr int kMaxGeneCount = 1024;
    // The largest genome file read, marker included: real genomes are tens
    // of kilobytes, and every creature and egg holds a copy of its genome,
    // so a larger file (a download may carry any) is refused as no genome.
    static constexpr std::int64_t kMostFileBytes = std::int64_t{4} << 20;

    // Empty: no bytes, sex 1, variant 0, stage 0.
    Genome();
    // Loads the file and resets the walker. Throws GenomeException.
    Genome(const std::string& path, int sex, std::uint8_t lifeStage, int variant, const std::string& moniker);
    // Loads the genome of the store's slot; an empty slot gives the empty
    // genome with these settings.
    Genome(GenomeStore& store, int slot, int sex, std::uint8_t lifeStage, int variant);
    ~Genome() override;
    // Loads another file as the path constructor does, keeping this
    // genome's room: for genomes read again and again (a conception's
    // parents). Throws GenomeException.
    void Reload(const std::string& path, int sex, std::uint8_t lifeStage, int variant, const std::string& moniker);
    // Takes the bytes of a genome file ("dna3", then the genes) as the
    // path constructor takes the file's; name stands for the file in the
    // messages. Throws GenomeException.
    void LoadFileBytes(const std::uint8_t* bytes, std::size_t size, const std::string& name);
    Genome(const Genome&) = delete;
    Genome& operator=(const Genome&) = delete;

    const char* GetClassName() const override;

    // Writes "dna3" and the bytes to the file of exactly that name (made, or
    // emptied first). Throws GenomeException ("genome_error" 2).
    void Write(const std::string& path) const;
    using PersistantObject::Write;

    // The walker.
    void Reset();
    void StoreMark() { m_mark1 = m_cursor; }
    void RestoreMark() {
        m_cursor = m_mark1;
        m_atEnd = false;
    }
    void StoreSecondMark() { m_mark2 = m_cursor; }
    void RestoreSecondMark() {
        m_cursor = m_mark2;
        m_atEnd = false;
    }
    // The byte at the cursor (0 past the end), folded into min..max:
    // min + b mod (max - min + 1) when outside. Requires max >= min.
    int ReadByte(int min, int max);
    // Four bytes, first lowest.
    int ReadToken();
    // Leaves the cursor on the first body byte of the next expressible gene
    // of that type and subtype and answers true. Answers false on reaching
    // "gend" (cursor on it, at end set) or an expressible stop gene (cursor
    // back where the search began). -1 for stopType or stopType2 means no
    // stop; stopSubtype -1 means any subtype of stopType.
    bool FindNextGene(int type, int subtype, int subtypeCount, SwitchOnMode mode, int stopType = -1,
                      int stopSubtype = -1, int stopType2 = -1);
    // The next marker: true with the cursor past "gene"; false at "gend" (or
    // the end of the bytes), cursor on it.
    bool FindNextGeneMarker();
    bool IsSwitchedOn(int switchOn, SwitchOnMode mode) const;
    // Generation of the gene just found, read before its body.
    std::uint8_t GetGeneGeneration() const;
    // First body byte of the first gene; resets before and after.
    std::uint8_t GetGenus();
    // Empties both parent monikers of the genus gene.
    void ClearParentMonikers();

    // Crossover (GenomeCrossover.cpp). The child's bytes are this genome's.
    void CreateByCrossover(const std::string& moniker, Genome& mum, Genome& dad, std::uint8_t mumChance,
                           std::uint8_t mumDegree, std::uint8_t dadChance, std::uint8_t dadDegree);
    void CrossGenes(Genome& a, Genome& b, std::uint8_t aChance, std::uint8_t aDegree, std::uint8_t bChance,
                    std::uint8_t bDegree);
    // Copies the gene at the parent's cursor; both cursors end on the next
    // marker. Throws GenomeException for a gene of 1025 bytes or more.
    void CopyGene(Genome& parent, std::uint8_t chance, std::uint8_t degree);
    void CopyByteWithMutation(Genome& parent, bool isMutable, std::uint8_t mutability, std::uint8_t chance,
                              std::uint8_t degree);
    // type * 65536 + subtype * 256 + id of the gene whose marker is at the
    // cursor.
    int GetGeneKey() const;
    bool SeekGeneByKey(int key);
    // From a marker to the next: true on "gene", false at "gend".
    bool SkipGene();
    // Writes "gend" and fixes the length.
    void CloseGenome();

    // State.
    const std::string& GetMoniker() const { return m_moniker; }
    void SetMoniker(const std::string& moniker) { m_moniker = moniker; }
    int GetSex() const { return m_sex; }
    int GetVariant() const { return m_variant; }
    std::uint8_t GetLifeStage() const { return m_lifeStage; }
    void SetLifeStage(std::uint8_t stage) { m_lifeStage = stage; }
    bool IsAtEnd() const { return m_atEnd; }
    std::uint8_t GetSwitchOnValue() const { return m_switchOnValue; }
    int GetPointMutationCount() const { return m_pointMutationCount; }
    int GetCrossoverCount() const { return m_crossoverCount; }

    // The bytes after the magic, up to and including "gend".
    const std::uint8_t* GetBytes() const { return m_bytes.data(); }
    std::size_t GetLength() const { return m_length; }
    std::size_t GetCursor() const { return m_cursor; }

    // Position of the first "gene" or "gend" at or after pos; the length of
    // the bytes when there is none.
    std::size_t FindMarkerFrom(std::size_t pos) const;

private:
    void Load(const std::string& path);
    bool IsGeneAt(std::size_t pos) const;
    // "gend", or fewer than 4 bytes left: the end of the genes.
    bool IsEndAt(std::size_t pos) const;
    std::uint8_t ByteAt(std::size_t pos) const { return pos < m_length ? m_bytes[pos] : 0; }
    int KeyAt(std::size_t pos) const;
    // Where SeekGeneByKey finds each key: the genes it would compare, from
    // the first on, sorted by key and then by position; made on the first
    // search and forgotten whenever a byte changes.
    void IndexGeneKeys();
    void BytesChanged() { m_keyIndexValid = false; }

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_length = 0;
    std::size_t m_cursor = 0;
    std::size_t m_mark1 = 0;
    std::size_t m_mark2 = 0;
    std::string m_moniker;
    int m_sex = 1;
    int m_variant = 0;
    std::uint8_t m_lifeStage = 0;
    bool m_atEnd = false;
    std::uint8_t m_switchOnValue = 255;
    int m_pointMutationCount = 0;
    int m_crossoverCount = 0;
    std::vector<std::pair<int, std::size_t>> m_keyIndex;
    std::size_t m_keyScanEnd = 0;  // where a search for a missing key stops
    bool m_keyIndexValid = false;
};
