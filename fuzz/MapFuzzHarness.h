#pragma once
// Reads one untrusted input as the archive form of the world's map, then
// uses what it read: look-ups, a cycle of the cellular automaton, emission,
// and the removal of every room. Shared by the fuzz target and the test that
// reads every kept input.
//
// Input: byte 0 chooses the form (bit 0 set: the rest is a whole archive
// stream; clear: the rest is the plain body, compressed behind the header
// here).
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common/OmbrelianArchive.h"
#include "fuzz/ArchiveFuzzSupport.h"
#include "fuzz/CatalogueTexts.h"
#include "world/DefaultMap.h"
#include "world/Map.h"

namespace map_fuzz {

inline void Prepare() { fuzz_texts::ReadTagIfAbsent("Navigable CA Indices", "\"18\"\n\"19\"\n"); }

inline std::string ReadInput(const unsigned char* data, std::size_t size) {
    Prepare();
    if (size == 0)
        return std::string();
    const std::string bytes = archive_fuzz_support::StreamOf(data, size, data[0] & 1);
    Map map;
    bool read = false;
    std::string refusal =
        archive_fuzz_support::RefusalOf(bytes, [&](OmbrelianArchive& archive) { read = map.Read(archive); });
    if (refusal.empty() && !read)
        refusal = "refused";
    if (!read)
        return refusal;
    std::vector<int> ids;
    map.GetRoomIDs(ids);
    for (int id : ids) {
        Vector2D centre;
        int found = -1;
        map.GetRoomCentre(id, centre);
        map.GetRoomIDAt(centre, found);
        map.TestRectangleInRoomSystem(centre, 10.0f, 10.0f, 50);
        map.EmitCA(id, 3, 1.0f);
    }
    for (int step = 0; step < Map::kChannelCount; ++step)
        map.UpdateCA();
    for (int id : ids)
        map.RemoveRoom(id);
    return refusal;
}

// A well-formed input: the default map with a link, a removed room and rates.
inline std::string Seed() {
    Prepare();
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        OmbrelianArchive archive(stream, OmbrelianArchive::Save);
        Map map;
        BuildDefaultMap(map, "seed");
        int id = 0;
        map.AddRoom(0, 400, 600, 0, 0, 200, 200, id);
        map.SetLinkPermiability(0, id, 50);
        map.RemoveRoom(1);
        map.SetCARates(0, 3, CARates(0.5f, 0.25f, 0.5f));
        map.Write(archive);
        archive.Finish();
    }
    return std::string(1, '\x01') + stream.str();
}

}  // namespace map_fuzz
