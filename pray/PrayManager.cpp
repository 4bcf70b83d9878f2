/*
 * Scans resource files into an index by chunk name and serves chunk data through a bounded cache
 * that is looked at before the index. A rescan clears both, then walks the files in order, and a
 * later record replaces an earlier one of the same name. A request for data goes from cache to
 * index to loader, and the loaded chunk is then offered to the cache. The lists of names by type
 * point into the index's own keys, so they are rebuilt after the index changes.
 */
#include "pray/PrayManager.h"

#include "common/LocalisedFileSearch.h"
#include "pray/PrayChunkAppender.h"
#include "pray/PrayChunkLoader.h"
#include "pray/PrayFileScanner.h"
#include "pray/PrayLimits.h"

#include <cstring>

using namespace PrayFormat;

namespace {

// Packs the type's bytes into an integer usable as a hash key. It is only compared for equality,
// so the machine's byte order does not matter, and memcpy lets type sit at any alignment.
std::uint32_t TypeKey(const char* type) {
    std::uint32_t key;
    std::memcpy(&key, type, sizeof key);
    return key;
}

// One header walked in the file being scanned.
struct ScannedHeader {
    std::int32_t offset;
    ChunkHeader header;
};

}  // namespace

PrayManager::PrayManager(const std::string& language)
    : m_language(language), m_cacheLimit(PrayLimits::kMostCachedBytes) {}

PrayManager::~PrayManager() = default;

// The lists in m_namesByType hold pointers to keys of m_index, so they must be emptied along with
// it. m_files and m_inflatedBytes go together because one file number indexes both.
void PrayManager::ForgetIndex() {
    m_index.clear();
    m_files.clear();
    m_inflatedBytes.clear();
    m_namesByType.clear();
    m_namesByTypeReady = false;
}

void PrayManager::RescanFolders() {
    ForgetIndex();
    // Lookups try the cache first, so a chunk kept from before the rescan would hide what the
    // files hold now.
    GarbageCollect(true);
    // With extensions a, b and directories X, Y the order is X's a, Y's a, X's b, Y's b, so a name
    // found in all of them ends up belonging to Y's b.
    for (const std::string& extension : m_extensions) {
        for (const std::string& directory : m_directories) {
            std::vector<std::string> paths;
            LocalisedFileSearch::FindFiles(directory, m_language, paths, "*." + extension);
            for (const std::string& path : paths)
                ScanFile(path);
        }
    }
}

void PrayManager::ScanFile(const std::string& path) {
    // The file's records are merged only once the whole walk succeeded.
    constexpr std::size_t kUsualChunksPerFile = 16;
    std::vector<ScannedHeader> walked;
    walked.reserve(kUsualChunksPerFile);
    const PrayScanResult result = WalkPrayFile(path, [&walked](std::int32_t offset, const ChunkHeader& header) {
        walked.push_back({offset, header});
    });
    // A failed or empty walk leaves before anything is pushed, so the file takes no number and
    // earlier entries stand.
    if (result != PrayScanResult::Walked || walked.empty())
        return;

    const auto file = static_cast<std::int32_t>(m_files.size());
    m_files.push_back(path);
    std::int64_t inflated = 0;
    for (const ScannedHeader& scanned : walked) {
        // Sizes of zero or below are left out so that they cannot lower the total, which is summed
        // in 64 bits.
        if (scanned.header.IsCompressed() && scanned.header.Size() > 0)
            inflated += scanned.header.Size();
    }
    m_inflatedBytes.push_back(inflated);
    m_namesByTypeReady = false;
    for (const ScannedHeader& scanned : walked) {
        const std::string_view name = scanned.header.Name();
        IndexEntry entry{file, scanned.offset, scanned.header.Flags(), {}};
        std::memcpy(entry.type, scanned.header.bytes, kTypeSize);
        // The position found serves both outcomes: overwrite the entry there, or insert just
        // before it without a second search. Two chunks of one name within a single file also
        // resolve to the later.
        auto at = m_index.lower_bound(name);
        if (at != m_index.end() && at->first == name)
            at->second = entry;
        else
            m_index.emplace_hint(at, std::string(name), entry);
    }
}

void PrayManager::GarbageCollect(bool force) {
    if (force) {
        m_cache.clear();
        m_cachedBytes = 0;
        return;
    }
    std::erase_if(m_cache, [this](const auto& cached) {
        // A count of 1 is the cache's own reference; anything higher means a caller still holds
        // the chunk.
        if (cached.second.chunk->GetReferenceCount() != 1)
            return false;
        m_cachedBytes -= cached.second.chunk->GetSize();
        return true;
    });
}

void PrayManager::DropFromCache(const std::string& name) {
    const auto cached = m_cache.find(name);
    if (cached == m_cache.end())
        return;
    m_cachedBytes -= cached->second.chunk->GetSize();
    m_cache.erase(cached);
}

void PrayManager::SetCacheLimit(std::int64_t bytes) {
    m_cacheLimit = bytes > 0 ? bytes : 0;
    ShrinkCacheTo(m_cacheLimit);
}

// Stamps in lastUse come from an increasing counter, so the smallest marks the chunk unused for
// longest.
void PrayManager::ShrinkCacheTo(std::int64_t bytes) {
    // Rarely more than a few chunks go at a time, and only when large ones
    // come in: a walk for the oldest each time is enough.
    while (m_cachedBytes > bytes && !m_cache.empty()) {
        auto oldest = m_cache.begin();
        for (auto at = m_cache.begin(); at != m_cache.end(); ++at)
            if (at->second.lastUse < oldest->second.lastUse)
                oldest = at;
        m_cachedBytes -= oldest->second.chunk->GetSize();
        m_cache.erase(oldest);
    }
}

void PrayManager::Keep(const std::string& name, const PrayChunkPtr& chunk) {
    const std::int64_t size = chunk->GetSize();
    if (size > m_cacheLimit)
        return;
    // Room is made before inserting: with a limit of 100 and a chunk of 30, the cache is first cut
    // to 70 or less. The test above keeps this difference from going negative.
    ShrinkCacheTo(m_cacheLimit - size);
    m_cache.insert_or_assign(name, Cached{chunk, ++m_uses});
    m_cachedBytes += size;
}

const PrayManager::IndexEntry* PrayManager::FindIndexed(std::string_view name) const {
    const auto at = m_index.find(name);
    return at == m_index.end() ? nullptr : &at->second;
}

int PrayManager::GetChunkStatus(const std::string& name) const {
    if (m_cache.find(name) != m_cache.end())
        return kCached;
    const IndexEntry* entry = FindIndexed(name);
    if (!entry)
        return kAbsent;
    return (entry->flags & kCompressedFlag) ? kOnDiskCompressed : kOnDisk;
}

std::string PrayManager::GetChunkParentFile(const std::string& name) const {
    if (GetChunkStatus(name) == kAbsent)
        throw PrayErrors::ChunkNotFoundForParentFile(name);
    // A chunk that is cached but not indexed yields an empty path instead of an error.
    const IndexEntry* entry = FindIndexed(name);
    return entry ? m_files[entry->file] : std::string();
}

std::int32_t PrayManager::GetChunkSize(const std::string& name) const {
    if (const auto cached = m_cache.find(name); cached != m_cache.end())
        return cached->second.chunk->GetSize();
    const IndexEntry* entry = FindIndexed(name);
    if (!entry)
        throw PrayErrors::ChunkNotFound(name);
    return PrayChunkLoader::ReadSize(m_files[entry->file], entry->offset, name);
}

PrayChunkPtr PrayManager::GetChunk(const std::string& name) {
    if (const auto cached = m_cache.find(name); cached != m_cache.end()) {
        cached->second.lastUse = ++m_uses;
        return cached->second.chunk;
    }
    const IndexEntry* entry = FindIndexed(name);
    if (!entry)
        throw PrayErrors::ChunkNotFound(name);
    // The total covers the whole file: compressed chunks of 100 and 40 MiB make 140, over the
    // limit of 128, so both are refused, while uncompressed chunks of that file still load.
    if ((entry->flags & kCompressedFlag) && m_inflatedBytes[entry->file] > PrayLimits::kMostInflatedBytesPerFile)
        throw PrayErrors::LoadFailed(PrayErrors::kSizeMismatch, name, m_files[entry->file]);
    PrayChunkPtr chunk(PrayChunkLoader::Load(m_files[entry->file], entry->offset, name, this).release());
    Keep(name, chunk);
    return chunk;
}

void PrayManager::GetChunksOfType(const std::string& type, std::vector<std::string>& names) const {
    names.clear();
    const std::vector<const std::string*>& found = NamesOfType(type);
    names.reserve(found.size());
    for (const std::string* name : found)
        names.push_back(*name);
}

const std::vector<const std::string*>& PrayManager::NamesOfType(const std::string& type) const {
    static const std::vector<const std::string*> none;
    if (type.size() != kTypeSize)
        return none;
    if (!m_namesByTypeReady) {
        m_namesByType.clear();
        // Walking the index in key order leaves each type's list in name order without sorting.
        // Map nodes do not move on insertion, so the stored key pointers stay good until the index
        // is cleared.
        for (const auto& [name, entry] : m_index)
            m_namesByType[TypeKey(entry.type)].push_back(&name);
        m_namesByTypeReady = true;
    }
    const auto found = m_namesByType.find(TypeKey(type.data()));
    return found == m_namesByType.end() ? none : found->second;
}

void PrayManager::AddChunkToFile(const std::string& name, const std::string& type, const std::string& path,
                                 std::int32_t size, const void* data, bool compress) {
    if (GetChunkStatus(name) != kAbsent)
        throw PrayErrors::ChunkExists(name);
    PrayChunkAppender::Append(name, type, path, size, data, compress);
}

void PrayManager::FileAppend::Add(const std::string& name, const std::string& type, std::int32_t size, const void* data,
                                  bool compress) {
    // The name is tested before the session is touched, so a refused chunk writes nothing.
    if (m_manager.GetChunkStatus(name) != kAbsent)
        throw PrayErrors::ChunkExists(name);
    m_session.Append(name, type, size, data, compress);
}
