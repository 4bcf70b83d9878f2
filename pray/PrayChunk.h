#pragma once
// The loaded data of one resource chunk, shared by reference count between
// the manager's cache and every caller that holds it. The buffer belongs to
// the chunk and stays valid as long as one handle refers to it.
#include <cstdint>
#include <memory>

class PrayManager;

class PrayChunk {
public:
    // No buffer, size 0, no owner.
    PrayChunk() = default;
    // A buffer of size bytes (not cleared) for the manager that loads it.
    PrayChunk(std::int32_t size, PrayManager* owner);
    PrayChunk(const PrayChunk&) = delete;
    PrayChunk& operator=(const PrayChunk&) = delete;

    unsigned char* GetData() const { return m_data.get(); }
    std::int32_t GetSize() const { return m_size; }
    PrayManager* GetOwner() const { return m_owner; }
    // The handles that refer to this chunk.
    std::int32_t GetReferenceCount() const { return m_referenceCount; }

private:
    friend class PrayChunkPtr;

    std::int32_t m_referenceCount = 0;
    PrayManager* m_owner = nullptr;
    std::unique_ptr<unsigned char[]> m_data;
    std::int32_t m_size = 0;
};

// A counted reference to a chunk: copies share the chunk, and the last handle
// to go frees it.
class PrayChunkPtr {
public:
    // Refers to a new, empty chunk.
    PrayChunkPtr();
    // Takes a chunk made with new; the handle counts as its first reference.
    explicit PrayChunkPtr(PrayChunk* chunk);
    PrayChunkPtr(const PrayChunkPtr& other);
    PrayChunkPtr& operator=(const PrayChunkPtr& other);
    ~PrayChunkPtr();

    PrayChunk* operator->() const { return m_chunk; }
    PrayChunk& operator*() const { return *m_chunk; }
    PrayChunk* Get() const { return m_chunk; }

private:
    void Release();

    PrayChunk* m_chunk;
};
