/*
 * Keeps the open pools as a chain, with g_openPool at the innermost and m_outer leading outwards,
 * so that objects tracked during a map read are freed with their pool unless released first. The
 * archive helpers throw on a count out of range before any entry is read.
 */
#include "world/MapReadPool.h"

namespace {
MapReadPool* g_openPool = nullptr;
}

MapReadPool::MapReadPool() : m_outer(g_openPool) { g_openPool = this; }

MapReadPool::~MapReadPool() {
    // Pools must close in the reverse order of their opening, or g_openPool would point at a
    // closed one.
    g_openPool = m_outer;
    for (PersistantObject* object : m_objects)
        delete object;
}

void MapReadPool::Track(PersistantObject* object) {
    if (g_openPool)
        g_openPool->m_objects.push_back(object);
}

namespace map_archive {

void Refuse(const char* reader, const char* why) {
    throw OmbrelianArchive::Exception(std::string(reader) + ": " + why);
}

// Zero and limit itself are both accepted.
int32_t ReadCount(OmbrelianArchive& archive, int32_t limit, const char* reader) {
    int32_t count = 0;
    archive.ReadInt32(count);
    if (count < 0 || count > limit)
        Refuse(reader, "a list count out of range");
    return count;
}

void ReadIntList(OmbrelianArchive& archive, std::vector<int>& list, int32_t limit, const char* reader) {
    const int32_t count = ReadCount(archive, limit, reader);
    list.clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        archive.ReadInt32(value);
        list.push_back(value);
    }
}

void WriteIntList(OmbrelianArchive& archive, const std::vector<int>& list) {
    archive.WriteInt32(static_cast<int32_t>(list.size()));
    for (int value : list)
        archive.WriteInt32(static_cast<int32_t>(value));
}

}  // namespace map_archive
