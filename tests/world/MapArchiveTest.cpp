// The map's archived form: a round trip keeps rooms, shared pieces, free
// slots, grid and rates; damaged archives are refused and leave nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "MapTestSupport.h"
#include "common/OmbrelianArchive.h"
#include "support/ArchiveBytes.h"

namespace {
using map_test::MapTest;

using archive_bytes::Saved;
bool Load(const std::string& bytes, Map& into) {
    return archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) { return into.Read(archive); });
}
// The text of the archive's exception the read raised; empty when it raised
// none.
std::string LoadError(const std::string& bytes, Map& into) {
    try {
        Load(bytes, into);
    } catch (const OmbrelianArchive::Exception& error) {
        return error.what();
    }
    return std::string();
}
// The map refused the bytes: it answered false or raised the archive's
// exception.
bool Refused(const std::string& bytes, Map& into) {
    try {
        return !Load(bytes, into);
    } catch (const OmbrelianArchive::Exception&) {
        return true;
    }
}

TEST_F(MapTest, RoundTripKeepsTheMapAndSharesItsPieces) {
    BuildDefault();
    const int extra = AddBox(0, 400, 600, 0, 200);
    ASSERT_TRUE(map.RemoveRoom(1));  // a free slot below the highest id
    ASSERT_TRUE(map.SetLinkPermiability(0, extra, 40));
    ASSERT_TRUE(map.SetCARates(3, 7, CARates(0.25f, 0.5f, 0.75f)));
    ASSERT_TRUE(map.SetRoomType(2, 3));
    ASSERT_TRUE(map.SetRoomProperty(2, 7, 0.5f));
    ASSERT_TRUE(map.SetRoomProperty(2, 19, 4.0f));  // navigable: reads back as 0
    ASSERT_TRUE(map.SetRoomMusic(2, "tune"));
    map.UpdateCA();

    Map loaded;
    ASSERT_TRUE(Load(Saved([this](OmbrelianArchive& a) { map.Write(a); }), loaded));
    std::vector<int> ids, loadedIds;
    map.GetRoomIDs(ids);
    loaded.GetRoomIDs(loadedIds);
    EXPECT_EQ(loadedIds, ids);
    Room* room = nullptr;
    EXPECT_FALSE(loaded.GetRoom(1, room));
    ASSERT_TRUE(loaded.GetRoom(2, room));
    EXPECT_EQ(room->roomType, 3);
    EXPECT_EQ(room->music, "tune");
    EXPECT_FLOAT_EQ(room->caValues[7], 0.5f);
    EXPECT_EQ(room->caValues[19], 0.0f);
    CARates rates;
    ASSERT_TRUE(loaded.GetCARates(3, 7, rates));
    EXPECT_FLOAT_EQ(rates.diffusion, 0.75f);
    EXPECT_EQ(loaded.GetCurrentCAIndex(), 1);
    EXPECT_EQ(loaded.GetDoorList().size(), map.GetDoorList().size());
    ASSERT_EQ(loaded.GetLinkList().size(), 1u);
    int permiability = 0;
    EXPECT_TRUE(loaded.GetLinkPermiability(extra, 0, permiability));
    EXPECT_EQ(permiability, 40);

    // The door between 0 and 2 is one object, in the door list and in both
    // rooms' piece lists.
    Room *upper = nullptr, *lower = nullptr;
    ASSERT_TRUE(loaded.GetRoom(0, upper));
    ASSERT_TRUE(loaded.GetRoom(2, lower));
    const Door* shared = nullptr;
    for (const Door* piece : upper->floorPieces)
        if (piece->room2 == 2)
            shared = piece;
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(std::find(lower->ceilingPieces.begin(), lower->ceilingPieces.end(), shared), lower->ceilingPieces.end());
    EXPECT_NE(std::find(loaded.GetDoorList().begin(), loaded.GetDoorList().end(), shared), loaded.GetDoorList().end());

    // The loaded map works on: look-ups through its grid, the freed id reused.
    int id = -1;
    EXPECT_TRUE(loaded.GetRoomIDAt(Vector2D(100, 200), id));
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(loaded.GetRoomIDAt(Vector2D(500, 100), id));
    EXPECT_EQ(id, extra);
    ASSERT_TRUE(loaded.AddRoom(0, 200, 400, 0, 0, 300, 200, id));
    EXPECT_EQ(id, 1);
    EXPECT_TRUE(loaded.GetDoorPermiability(0, 1, permiability));
    EXPECT_TRUE(loaded.RemoveRoom(0));
}

// A damaged live map, written as it stands, must be refused on reading.
TEST_F(MapTest, InconsistentMapsAreRefused) {
    const std::vector<std::pair<const char*, std::function<void(Map&)>>> faults = {
        {"room type beyond the rate table",
         [](Map& m) {
             Room* r;
             m.GetRoom(2, r);
             r->roomType = 16;
         }},
        {"room in another slot",
         [](Map& m) {
             Room* r;
             m.GetRoom(2, r);
             r->id = 3;
         }},
        {"room of no metaroom",
         [](Map& m) {
             Room* r;
             m.GetRoom(2, r);
             r->metaRoom = 5;
         }},
        {"neighbour beyond the table",
         [](Map& m) {
             Room* r;
             m.GetRoom(0, r);
             r->allNeighbours.push_back(4000);
         }},
        {"piece of another room",
         [](Map& m) {
             Room *a, *b;
             m.GetRoom(0, a);
             m.GetRoom(3, b);
             a->pieces.push_back(b->pieces.back());
         }},
        {"door without a second room", [](Map& m) { const_cast<Door*>(m.GetDoorList()[0])->kind = Door::door; }},
        {"piece of an unknown kind", [](Map& m) { const_cast<Door*>(m.GetDoorList()[0])->kind = 7; }},
        {"link to a missing room",
         [](Map& m) {
             m.SetLinkPermiability(0, 3, 5);
             const_cast<Link*>(m.GetLinkList()[0])->room2 = 1999;
         }},
        {"metaroom listing a room twice",
         [](Map& m) {
             MetaRoom* mr;
             m.GetMetaRoom(0, mr);
             mr->rooms.push_back(0);
         }},
    };
    for (const auto& [what, damage] : faults) {
        map.Reset();
        BuildDefault();
        damage(map);
        const std::string bytes = Saved([this](OmbrelianArchive& a) { map.Write(a); });
        Map loaded;
        EXPECT_TRUE(Refused(bytes, loaded)) << what;
        EXPECT_EQ(loaded.GetRoomCount(), 0) << what;
        EXPECT_TRUE(loaded.GetDoorList().empty()) << what;
        // Undo what would leave the live map unsafe to free.
        map.Reset();
    }
}

// The fields of an empty map's archive, written by hand so that each can be
// given a value no map writes.
struct EmptyMapFields {
    int32_t roomCount = 0, metaRoomCount = 0, highestRoomId = -1, highestMetaRoomId = -1, currentMetaRoom = -1;
    float width = 100.0f, height = 100.0f, cellSize = 100.0f;
    int32_t columns = 1, rows = 1, channel = 0, cellCount = 1;
    bool wrongClassInRoomSlot = false;
};

std::string WriteEmptyMap(const EmptyMapFields& f) {
    return Saved([&f](OmbrelianArchive& a) {
        for (int32_t v : {f.roomCount, f.metaRoomCount, f.highestRoomId, f.highestMetaRoomId, f.currentMetaRoom})
            a.WriteInt32(v);
        a.WriteInt32(f.width);
        a.WriteInt32(f.height);
        a.WriteInt32(f.cellSize);
        a.WriteVector2D(Vector2D(-1, -1));
        a.WriteInt32(f.columns);
        a.WriteInt32(f.rows);
        a.WriteInt32(f.channel);
        Door stray;
        for (int32_t id = 0; id <= f.highestRoomId; ++id)
            a.WriteObject(f.wrongClassInRoomSlot ? static_cast<PersistantObject*>(&stray) : nullptr);
        a.WriteInt32(0);  // room ids
        for (int32_t id = 0; id <= f.highestMetaRoomId; ++id)
            a.WriteObject(nullptr);
        a.WriteInt32(0);  // metaroom ids
        a.WriteInt32(0);  // doors
        a.WriteInt32(f.cellCount);
        for (int32_t cell = 0; cell < f.cellCount; ++cell)
            a.WriteInt32(0);
        CARates rates;
        for (int i = 0; i < Map::kRoomTypeCount * Map::kChannelCount; ++i)
            rates.Write(a);
        a.WriteInt32(0);  // links
        a.WriteInt32(0);  // floor-meeting doors
    });
}

TEST_F(MapTest, DamagedArchivesAreRefused) {
    Map loaded;
    ASSERT_TRUE(Load(WriteEmptyMap({}), loaded));
    const std::vector<std::pair<const char*, std::function<void(EmptyMapFields&)>>> faults = {
        {"highest room id beyond the table", [](EmptyMapFields& f) { f.highestRoomId = 2000; }},
        {"highest metaroom id beyond the table", [](EmptyMapFields& f) { f.highestMetaRoomId = 200; }},
        {"cell count other than columns x rows", [](EmptyMapFields& f) { f.cellCount = 2; }},
        {"no columns",
         [](EmptyMapFields& f) {
             f.columns = 0;
             f.cellCount = 0;
         }},
        {"current channel 20", [](EmptyMapFields& f) { f.channel = 20; }},
        {"room count without rooms", [](EmptyMapFields& f) { f.roomCount = 1; }},
        {"current metaroom missing", [](EmptyMapFields& f) { f.currentMetaRoom = 3; }},
        {"a size that is not a number", [](EmptyMapFields& f) { f.width = std::nanf(""); }},
        {"a door where a room belongs",
         [](EmptyMapFields& f) {
             f.highestRoomId = 0;
             f.roomCount = 1;
             f.wrongClassInRoomSlot = true;
         }},
    };
    for (const auto& [what, damage] : faults) {
        EmptyMapFields fields;
        damage(fields);
        Map target;
        EXPECT_TRUE(Refused(WriteEmptyMap(fields), target)) << what;
    }
    // Cut short anywhere, the archive is refused, not half taken, and the
    // archive's own error reaches the reader of the map.
    BuildDefault();
    const std::string whole = Saved([this](OmbrelianArchive& a) { map.Write(a); });
    for (size_t keep : {size_t{100}, whole.size() / 2, whole.size() - 8}) {
        Map target;
        EXPECT_EQ(LoadError(whole.substr(0, keep), target), "OBQ0004: Archive data ends early") << keep;
        EXPECT_EQ(target.GetRoomCount(), 0);
    }
}
}  // namespace
