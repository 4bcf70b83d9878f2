#include "pray/PrayChunk.h"

PrayChunk::PrayChunk(std::int32_t size, PrayManager* owner)
    : m_owner(owner), m_data(new unsigned char[size > 0 ? size : 0]), m_size(size > 0 ? size : 0) {}

PrayChunkPtr::PrayChunkPtr() : PrayChunkPtr(new PrayChunk) {}

PrayChunkPtr::PrayChunkPtr(PrayChunk* chunk) : m_chunk(chunk) { ++m_chunk->m_referenceCount; }

PrayChunkPtr::PrayChunkPtr(const PrayChunkPtr& other) : m_chunk(other.m_chunk) { ++m_chunk->m_referenceCount; }

PrayChunkPtr& PrayChunkPtr::operator=(const PrayChunkPtr& other) {
    // Count the new reference first, so that assigning a handle to itself
    // never frees the chunk.
    ++other.m_chunk->m_referenceCount;
    Release();
    m_chunk = other.m_chunk;
    return *this;
}

PrayChunkPtr::~PrayChunkPtr() { Release(); }

void PrayChunkPtr::Release() {
    if (--m_chunk->m_referenceCount == 0)
        delete m_chunk;
}
