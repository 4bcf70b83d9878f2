#pragma once
// Knows every chunk of every resource file in its directories and hands out
// their data. A rescan rebuilds the index (chunk name to file, header offset,
// flags and type) from the files on disk; loaded chunks stay in a cache,
// shared with callers by reference count, until garbage collection drops
// those that only the cache holds, or until the cache's bytes pass their
// bound and the least recently used go. Chunks are appended to files here
// too; the index sees them after the next rescan.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pray/PrayChunk.h"
#include "pray/PrayChunkAppender.h"
#include "pray/PrayException.h"

class PrayManager {
public:
    // What GetChunkStatus answers.
    enum ChunkStatus : int { kAbsent = 0, kCached = 1, kOnDisk = 2, kOnDiskCompressed = 3 };

    explicit PrayManager(const std::string& language);
    ~PrayManager();
    PrayManager(const PrayManager&) = delete;
    PrayManager& operator=(const PrayManager&) = delete;

    void AddDir(const std::string& directory) { m_directories.push_back(directory); }
    const std::vector<std::string>& GetDirs() const { return m_directories; }
    // The resource files' extensions, without the dot, which the catalogue sets.
    std::vector<std::string>& GetExtensions() { return m_extensions; }
    const std::string& GetLanguage() const { return m_language; }

    // Rebuilds the index from every extension (in order) in every directory
    // (in order): of two files holding one name, the later one scanned wins.
    void RescanFolders();
    // Merges the chunks of one resource file into the index, its chunks
    // winning over those already known. A file that cannot be opened, lacks
    // the signature or holds a negative stored size adds nothing.
    void ScanFile(const std::string& path);
    // force: empties the cache (callers' handles stay valid). Otherwise drops
    // only the chunks that nobody but the cache holds.
    void GarbageCollect(bool force);

    int GetChunkStatus(const std::string& name) const;
    std::string GetChunkParentFile(const std::string& name) const;
    // The uncompressed size, from the cache or the chunk's header.
    std::int32_t GetChunkSize(const std::string& name) const;
    // The chunk's data, loaded once and then shared from the cache. A
    // compressed chunk of a file whose compressed chunks would inflate to
    // more than PrayLimits::kMostInflatedBytesPerFile together is refused
    // (eid 6) before anything is inflated.
    PrayChunkPtr GetChunk(const std::string& name);
    // The cache forgets the chunk; handles that callers hold stay valid.
    void DropFromCache(const std::string& name);
    // The bytes the cache may keep (PrayLimits::kMostCachedBytes at first),
    // and the bytes of the chunks it keeps now.
    void SetCacheLimit(std::int64_t bytes);
    std::int64_t GetCachedBytes() const { return m_cachedBytes; }
    // The names of the indexed chunks of exactly this type, in name order.
    void GetChunksOfType(const std::string& type, std::vector<std::string>& names) const;
    // The same names without copying them: valid until the index changes.
    const std::vector<const std::string*>& NamesOfType(const std::string& type) const;
    // Appends a new chunk to the file at path (see PrayChunkAppender); a name
    // that is cached or indexed anywhere is refused.
    void AddChunkToFile(const std::string& name, const std::string& type, const std::string& path, std::int32_t size,
                        const void* data, bool compress);

    // AddChunkToFile for several chunks in turn into one file, which stays
    // open from one to the next; each is checked and written as
    // AddChunkToFile would, when it is added.
    class FileAppend {
    public:
        FileAppend(const PrayManager& manager, const std::string& path) : m_manager(manager), m_session(path) {}
        void Add(const std::string& name, const std::string& type, std::int32_t size, const void* data, bool compress);
        // Takes back every chunk added (Session::Discard).
        void Discard() { m_session.Discard(); }

    private:
        const PrayManager& m_manager;
        PrayChunkAppender::Session m_session;
    };

private:
    struct IndexEntry {
        std::int32_t file;    // into m_files
        std::int32_t offset;  // of the chunk's header
        std::int32_t flags;
        char type[4];
    };
    // Byte order of names, as std::string compares them.
    using Index = std::map<std::string, IndexEntry, std::less<>>;

    struct Cached {
        PrayChunkPtr chunk;
        std::uint64_t lastUse;  // m_uses when it was last handed out
    };

    const IndexEntry* FindIndexed(std::string_view name) const;
    void ForgetIndex();
    // Keeps a chunk just loaded, dropping the least recently used ones
    // until it fits the limit; one larger than the limit is not kept.
    void Keep(const std::string& name, const PrayChunkPtr& chunk);
    // Drops least recently used chunks until the cache holds no more than
    // bytes.
    void ShrinkCacheTo(std::int64_t bytes);

    std::string m_language;
    std::vector<std::string> m_directories;
    std::map<std::string, Cached, std::less<>> m_cache;
    std::int64_t m_cachedBytes = 0;
    std::int64_t m_cacheLimit;
    std::uint64_t m_uses = 0;
    Index m_index;
    std::vector<std::string> m_files;  // the paths the index refers to
    // For each of m_files, what its compressed chunks' headers say they
    // inflate to, all together.
    std::vector<std::int64_t> m_inflatedBytes;
    std::vector<std::string> m_extensions;

    // The index's names by type, in name order; built on the first
    // GetChunksOfType after the index changed.
    mutable std::unordered_map<std::uint32_t, std::vector<const std::string*>> m_namesByType;
    mutable bool m_namesByTypeReady = false;
};
