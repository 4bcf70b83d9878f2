#pragma once
// The objects of the map's classes made while a map is being read. A map
// read opens a pool; the factories enter what they make into the open pool,
// so that a refused read can free everything it made, including objects it
// never got a pointer to, and a good read can free strays nothing refers to.
#include <cstdint>
#include <vector>

#include "common/OmbrelianArchive.h"

class PersistantObject;

class MapReadPool {
public:
    MapReadPool();
    ~MapReadPool();
    MapReadPool(const MapReadPool&) = delete;
    MapReadPool& operator=(const MapReadPool&) = delete;

    // Enters the object into the innermost open pool; nothing when none is open.
    static void Track(PersistantObject* object);
    const std::vector<PersistantObject*>& GetObjects() const { return m_objects; }
    // Forgets the objects without freeing them.
    void Release() { m_objects.clear(); }

private:
    std::vector<PersistantObject*> m_objects;
    MapReadPool* m_outer = nullptr;
};

// The factory of a class of the map: made objects enter the open pool.
template <class T>
PersistantObject* MakeTrackedMapObject() {
    T* object = new T;
    MapReadPool::Track(object);
    return object;
}

namespace map_archive {
// Raised for a count or value that no map could hold.
[[noreturn]] void Refuse(const char* reader, const char* why);
// A count of at most limit entries.
int32_t ReadCount(OmbrelianArchive& archive, int32_t limit, const char* reader);
// An archive object that must be of class T (or null).
template <class T>
T* ReadTyped(OmbrelianArchive& archive) {
    T* object = nullptr;
    ReadObjectPointer(archive, object);
    return object;
}
template <class T>
void ReadObjectList(OmbrelianArchive& archive, std::vector<T*>& list, int32_t limit, const char* reader) {
    const int32_t count = ReadCount(archive, limit, reader);
    list.clear();
    for (int32_t i = 0; i < count; ++i)
        list.push_back(ReadTyped<T>(archive));
}
template <class T>
void WriteObjectList(OmbrelianArchive& archive, const std::vector<T*>& list) {
    archive.WriteInt32(static_cast<int32_t>(list.size()));
    for (const T* object : list)
        archive.WriteObject(object);
}
void ReadIntList(OmbrelianArchive& archive, std::vector<int>& list, int32_t limit, const char* reader);
void WriteIntList(OmbrelianArchive& archive, const std::vector<int>& list);
// No list of the map holds more entries than this.
constexpr int32_t kMaxListEntries = 1 << 20;
}  // namespace map_archive
