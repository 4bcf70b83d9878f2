// The CA step and the room look-up against plain versions of the same
// arithmetic and tests, over random maps and random edits: the map's flat
// step and its cell bounds must give the same bits and the same rooms, also
// after rooms, doors, links, types and rates change, and after a reset and a
// read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "MapTestSupport.h"
#include "common/OmbrelianArchive.h"
#include "support/ArchiveBytes.h"
#include "world/CAStep.h"

namespace {
using map_test::MapTest;

// The step as a loop over the rooms, doors and links themselves.
void PlainStep(Map& map, int channel) {
    if (!Map::IsNavigableCA(channel)) {
        std::vector<int> ids;
        map.GetRoomIDs(ids);
        const auto roomOf = [&map](int id) {
            Room* room = nullptr;
            EXPECT_TRUE(map.GetRoom(id, room));
            return room;
        };
        const auto ratesOf = [&map, channel](const Room& room) { return *map.GetCARatesEntry(room.roomType, channel); };
        for (int id : ids) {
            Room& room = *roomOf(id);
            room.olderCAValues[channel] = room.previousCAValues[channel];
            room.previousCAValues[channel] = room.caValues[channel];
            RoomCAStep(ratesOf(room), room.caInput, room.caValues[channel], room.ownChange);
            room.caInput = 0.0f;
        }
        const auto exchange = [&](int idA, float transferA, int idB, float transferB) {
            Room& a = *roomOf(idA);
            Room& b = *roomOf(idB);
            DiffuseCABetweenRooms(a.ownChange, ratesOf(a), transferA, b.ownChange, ratesOf(b), transferB,
                                  a.caValues[channel], b.caValues[channel]);
        };
        for (const Link* link : map.GetLinkList())
            exchange(link->room1, link->transferToRoom1, link->room2, link->transferToRoom2);
        for (const Door* door : map.GetDoorList())
            if (door->kind == Door::door)
                exchange(door->room1, door->transferToRoom1, door->room2, door->transferToRoom2);
        for (int id : ids) {
            Room& room = *roomOf(id);
            room.caValues[channel] += (1.0f - room.transferSum) * room.ownChange;
        }
    }
}

bool SameBits(const float* a, const float* b, int count) {
    return std::memcmp(a, b, sizeof(float) * static_cast<size_t>(count)) == 0;
}

// One random edit, drawn once and made on both maps.
struct Edit {
    int kind, a, b, c;
    float value;
};

constexpr int kColumns = 6, kRows = 4, kBox = 100, kTypes = 4;

void Make(Map& map, int meta, const Edit& edit) {
    int id = -1;
    std::vector<int> ids;
    map.GetRoomIDs(ids);
    const auto pick = [&ids](int n) { return ids.empty() ? -1 : ids[static_cast<size_t>(n) % ids.size()]; };
    switch (edit.kind) {
    case 0: {  // a box (sloped floor for odd a) in a free place of the grid
        const int left = (edit.a % kColumns) * kBox, top = (edit.b % kRows) * kBox;
        const int slope = edit.a % 2 ? 10 : 0;
        map.AddRoom(meta, left, left + kBox, top, top, top + kBox - slope, top + kBox, id);
        break;
    }
    case 1: map.RemoveRoom(pick(edit.a)); break;
    case 2: {
        const int room = pick(edit.a);
        std::vector<int> neighbours;
        map.GetRoomNeighbours(room, edit.b % 4, neighbours);
        if (!neighbours.empty())
            map.SetDoorPermiability(room, neighbours.front(), edit.c % 101);
        break;
    }
    case 3: map.SetLinkPermiability(pick(edit.a), pick(edit.b), edit.c % 3 == 0 ? 0 : edit.c % 101); break;
    case 4: map.SetRoomType(pick(edit.a), edit.b % kTypes); break;
    case 5:
        map.SetCARates(edit.a % kTypes, edit.b % Map::kChannelCount,
                       CARates(edit.value, 1.0f - edit.value, static_cast<float>(edit.c % 11) / 10.0f));
        break;
    case 6: map.SetRoomProperty(pick(edit.a), edit.b % Map::kChannelCount, edit.value); break;
    default: map.AddCAInput(pick(edit.a), edit.value * 3.0f - 0.5f); break;
    }
}

class MapFastPathTest : public MapTest {
protected:
    void BuildBoth() {
        for (Map* m : {&map, &plain}) {
            m->SetMapDimensions(2000, 2000);
            m->SetGridCellSize(150);
            ASSERT_TRUE(m->AddMetaRoom(0, 0, 2000, 2000, "bg", meta));
        }
    }
    // Every room's values, history and own change agree to the bit.
    void ExpectSameState(const char* when) {
        std::vector<int> ids, plainIds;
        map.GetRoomIDs(ids);
        plain.GetRoomIDs(plainIds);
        ASSERT_EQ(ids, plainIds) << when;
        for (int id : ids) {
            Room *a = nullptr, *b = nullptr;
            ASSERT_TRUE(map.GetRoom(id, a) && plain.GetRoom(id, b));
            EXPECT_TRUE(SameBits(a->caValues, b->caValues, Map::kChannelCount)) << when << " room " << id;
            EXPECT_TRUE(SameBits(a->previousCAValues, b->previousCAValues, Map::kChannelCount)) << when;
            EXPECT_TRUE(SameBits(a->olderCAValues, b->olderCAValues, Map::kChannelCount)) << when;
            EXPECT_TRUE(SameBits(&a->ownChange, &b->ownChange, 1)) << when;
            EXPECT_TRUE(SameBits(&a->caInput, &b->caInput, 1)) << when;
        }
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            map.UpdateCA();
            PlainStep(plain, channel);
            channel = (channel + 1) % Map::kChannelCount;
        }
        EXPECT_EQ(map.GetCurrentCAIndex(), channel);
    }

    Map plain;
    int meta = -1;
    int channel = 0;
};

TEST_F(MapFastPathTest, StepMatchesThePlainLoopThroughRandomEdits) {
    BuildBoth();
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> any(0, 1 << 20);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 400; ++round) {
        const int edits = any(random) % 4;
        for (int e = 0; e < edits; ++e) {
            // Rooms come more often than anything else, so the map fills.
            const int kind = any(random) % 10;
            const Edit edit{kind >= 8 ? 0 : kind, any(random), any(random), any(random), unit(random)};
            Make(map, meta, edit);
            Make(plain, meta, edit);
        }
        if (round % 97 == 96) {
            // A read gives new rooms and pieces; both maps read the same bytes.
            const std::string bytes = archive_bytes::Saved([this](OmbrelianArchive& a) { map.Write(a); });
            for (Map* m : {&map, &plain})
                ASSERT_TRUE(archive_bytes::ReadBack(bytes, [m](OmbrelianArchive& a) { return m->Read(a); }));
            channel = plain.GetCurrentCAIndex();
        }
        if (round == 250) {
            for (Map* m : {&map, &plain}) {
                m->Reset();
                m->SetMapDimensions(2000, 2000);
                m->SetGridCellSize(150);
                ASSERT_TRUE(m->AddMetaRoom(0, 0, 2000, 2000, "bg", meta));
            }
            channel = 0;
        }
        Steps(1 + any(random) % 25);
        ExpectSameState(("round " + std::to_string(round)).c_str());
        if (HasFailure())
            return;
    }
    EXPECT_GT(map.GetRoomCount(), 5);
    EXPECT_FALSE(map.GetLinkList().empty());
}

// The rooms FindRoomsAtPoint hands out, found by testing every room of the
// point's cell against its bounding x and its ceiling and floor pieces.
std::vector<int> PlainRoomsAt(const Map& map, const Vector2D& point) {
    std::vector<int> found;
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return found;
    int column = 0, row = 0;
    map.GetGridCell(point, column, row);
    for (int id : map.GetGridCellRooms(column, row)) {
        Room* room = nullptr;
        EXPECT_TRUE(map.GetRoom(id, room));
        if (room->boundingTopLeft.x <= point.x && point.x <= room->boundingBottomRight.x &&
            Map::IsBelowCeiling(point, *room) && Map::IsAboveFloor(point, *room) &&
            found.size() < static_cast<size_t>(Map::kMaxCandidates))
            found.push_back(id);
    }
    return found;
}

void ExpectSameRoomsAt(const Map& map, const Vector2D& point) {
    int ids[Map::kMaxCandidates];
    Room* rooms[Map::kMaxCandidates];
    int count = 0, chosen = 0;
    const bool any = map.FindRoomsAtPoint(point, ids, rooms, count, chosen);
    const std::vector<int> expected = PlainRoomsAt(map, point);
    EXPECT_EQ(any, !expected.empty()) << point.x << "," << point.y;
    EXPECT_EQ(std::vector<int>(ids, ids + (any ? count : 0)), expected) << point.x << "," << point.y;
}

// Points on and one unit in the last place either side of a room's ceiling
// and floor, at its walls and at random x.
void ProbeRoomEdges(const Map& map, const Room& room, std::mt19937& random) {
    std::uniform_real_distribution<float> along(room.boundingTopLeft.x, room.boundingBottomRight.x);
    float xs[] = {room.boundingTopLeft.x, room.boundingBottomRight.x, along(random), along(random)};
    for (float x : xs)
        for (float y : {room.CeilingYAt(x), room.FloorYAt(x)})
            for (float nudged : {std::nextafter(y, -1e9f), y, std::nextafter(y, 1e9f), y - 0.0001f, y + 0.0001f})
                for (float nx : {std::nextafter(x, -1e9f), x, std::nextafter(x, 1e9f)})
                    ExpectSameRoomsAt(map, Vector2D(nx, nudged));
}

// The map answers from its squares only after many look-ups without a
// change (at most 2^16); this does more than that.
void LookUpUntilSquaresAreMade(const Map& map, std::mt19937& random) {
    int width = 0, height = 0;
    map.GetMapDimensions(width, height);
    std::uniform_real_distribution<float> x(0.0f, static_cast<float>(width)), y(0.0f, static_cast<float>(height));
    int id = -1;
    for (int i = 0; i < (1 << 17); ++i)
        map.GetRoomIDAt(Vector2D(x(random), y(random)), id);
}

TEST_F(MapTest, LookUpFindsTheRoomsThePlainTestsFind) {
    // Large coordinates, where the inside slack is below the spacing of
    // floats, sloped and stacked rooms, and a cell size that is not a
    // multiple of the rooms'.
    map.SetMapDimensions(9000, 9000);
    map.SetGridCellSize(170);
    const int meta = AddMetaRoom(0, 0, 9000, 9000);
    std::mt19937 random(77);
    std::uniform_int_distribution<int> slope(-40, 40);
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 8; ++column) {
            const int left = 7000 + column * 230, top = 7600 + row * 230 - 7000 * (row % 2);
            int id = -1;
            map.AddRoom(meta, left, left + 230, top + slope(random) + 40, top + slope(random) + 40,
                        top + 190 + slope(random), top + 190 + slope(random), id);
        }
    for (int x = 0; x < 2000; x += 200)  // stacked rooms sharing floors and ceilings
        for (int y = 0; y < 1000; y += 100)
            AddBox(meta, x, x + 200, y, y + 100);
    for (int x = 0; x < 1800; x += 300)  // wider rooms below split the floors above into pieces
        AddBox(meta, x, x + 300, 1000, 1100);
    ASSERT_GT(map.GetRoomCount(), 100);

    const auto probeAll = [&] {
        std::vector<int> ids;
        map.GetRoomIDs(ids);
        for (int id : ids)
            ProbeRoomEdges(map, RoomOf(id), random);
        std::uniform_real_distribution<float> anywhere(-10.0f, 9010.0f);
        for (int i = 0; i < 20000; ++i)
            ExpectSameRoomsAt(map, Vector2D(anywhere(random), anywhere(random)));
        for (const Vector2D& odd : {Vector2D(NAN, 5.0f), Vector2D(5.0f, INFINITY), Vector2D(8999.5f, 8999.5f)})
            ExpectSameRoomsAt(map, odd);
    };
    // Each time before and after the look-up's squares are made.
    probeAll();
    LookUpUntilSquaresAreMade(map, random);
    probeAll();
    // Removals and a read change the cells' lists.
    for (int id = 3; id < 60; id += 7)
        ASSERT_TRUE(map.RemoveRoom(id));
    AddBox(meta, 3000, 3300, 3000, 3300);
    probeAll();
    LookUpUntilSquaresAreMade(map, random);
    probeAll();
    Map loaded;
    ASSERT_TRUE(archive_bytes::ReadBack(archive_bytes::Saved([this](OmbrelianArchive& a) { map.Write(a); }),
                                        [&loaded](OmbrelianArchive& a) { return loaded.Read(a); }));
    LookUpUntilSquaresAreMade(loaded, random);
    std::uniform_real_distribution<float> anywhere(0.0f, 9000.0f);
    for (int i = 0; i < 5000; ++i)
        ExpectSameRoomsAt(loaded, Vector2D(anywhere(random), anywhere(random)));
}

// Answers kept by askers that stay put follow every change of the rooms,
// metarooms and size, and a map never takes another map's answers for its
// own: after each change every asker, asking at its same point again, gets
// what a fresh look-up gives, false leaving the id as it was.
TEST_F(MapTest, KeptAnswersFollowEveryChangeOfTheRooms) {
    map.SetMapDimensions(1200, 1200);
    const int meta = AddMetaRoom(0, 0, 1000, 1000);
    const int box = AddBox(meta, 100, 300, 100, 300);
    struct Asker {
        Vector2D at;
        PlaceAnswer room, metaRoom;
    };
    std::vector<Asker> askers = {{Vector2D(200.0f, 200.0f), {}, {}},  {Vector2D(600.0f, 600.0f), {}, {}},
                                 {Vector2D(1100.0f, 900.0f), {}, {}}, {Vector2D(1500.0f, 1500.0f), {}, {}},
                                 {Vector2D(-0.0f, 0.0f), {}, {}},     {Vector2D(0.0f, 0.0f), {}, {}}};
    const auto askAll = [&askers](const Map& asked, const char* after) {
        for (Asker& asker : askers) {
            int plain = -7, kept = -7;
            EXPECT_EQ(asked.GetRoomIDAt(asker.at, kept, asker.room), asked.GetRoomIDAt(asker.at, plain))
                << after << " " << asker.at.x;
            EXPECT_EQ(kept, plain) << after << " " << asker.at.x;
            plain = -7, kept = -7;
            EXPECT_EQ(asked.GetMetaRoomIDAt(asker.at, kept, asker.metaRoom), asked.GetMetaRoomIDAt(asker.at, plain))
                << after << " " << asker.at.x;
            EXPECT_EQ(kept, plain) << after << " " << asker.at.x;
        }
    };
    askAll(map, "first");
    askAll(map, "asked again");
    int laterMeta = -1;
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a room added", [&] { AddBox(meta, 500, 700, 500, 700); }},
        {"a metaroom added", [&] { laterMeta = AddMetaRoom(1050, 800, 100, 150); }},
        {"a room in it", [&] { AddBox(laterMeta, 1060, 1140, 810, 940); }},
        {"a room removed", [&] { ASSERT_TRUE(map.RemoveRoom(box)); }},
        {"the map grown", [&] { ASSERT_TRUE(map.SetMapDimensions(2000, 2000)); }},
        {"a room where one was", [&] { AddBox(meta, 150, 250, 150, 250); }},
        {"reset", [&] { map.Reset(); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        askAll(map, what);
    }
    Map other;
    other.SetMapDimensions(2000, 2000);
    int otherMeta = -1, otherRoom = -1;
    ASSERT_TRUE(other.AddMetaRoom(0, 0, 1600, 1600, "bg", otherMeta));
    ASSERT_TRUE(other.AddRoom(otherMeta, 0, 1600, 0, 0, 1600, 1600, otherRoom));
    askAll(other, "another map");
}

TEST_F(MapTest, LookUpSquaresGiveTheCellsAnswersAtTheirEdges) {
    // A small map, so that the squares are 4 units wide and room walls,
    // cell edges (at 150k, halves going either way) and square edges meet:
    // sloped rooms, rooms touching at walls, ceilings and floors, a floor
    // split into pieces, overlapping rooms and empty space.
    map.SetMapDimensions(1000, 1000);
    map.SetGridCellSize(150);
    const int meta = AddMetaRoom(0, 0, 1000, 1000);
    for (int x = 0; x < 600; x += 100)
        for (int y = 0; y < 400; y += 100)
            AddBox(meta, x, x + 100, y, y + 100);
    for (int x = 0; x < 600; x += 300)
        AddBox(meta, x, x + 300, 400, 520);
    for (int x = 600; x < 900; x += 60)
        AddRoom(meta, x, x + 60, 30 + x / 10, 36 + x / 10, 300 - x / 7, 280 - x / 9);
    AddBox(meta, 620, 700, 600, 700);
    AddBox(meta, 650, 750, 650, 760);
    std::mt19937 random(31);
    LookUpUntilSquaresAreMade(map, random);
    // Square edges and the floats either side of them, in every mix.
    std::uniform_int_distribution<int> edge(-1, 251);
    std::uniform_int_distribution<int> side(-1, 1);
    const auto near = [&] {
        float at = 4.0f * static_cast<float>(edge(random));
        const int step = side(random);
        if (step != 0)
            at = std::nextafter(at, step * 1e9f);
        return at;
    };
    for (int i = 0; i < 200000; ++i)
        ExpectSameRoomsAt(map, Vector2D(near(), near()));
    std::vector<int> ids;
    map.GetRoomIDs(ids);
    for (int id : ids)
        ProbeRoomEdges(map, RoomOf(id), random);
}

TEST_F(MapTest, GridCellMatchesLibraryRoundingEverywhere) {
    // The cell of a coordinate c is c / size - 0.5 rounded, halves to even,
    // held to the grid; below one cell's size it is 0, from the map's extent
    // less 1 the last.
    map.SetMapDimensions(3000, 2000);
    map.SetGridCellSize(7);
    const auto expected = [this](float c, float extent, int count) {
        if (!(c >= 7.0f))
            return 0;
        if (c >= extent - 1.0f)
            return count - 1;
        const double rounded = std::nearbyint(static_cast<double>(c / 7.0f - 0.5f));
        return static_cast<int>(std::clamp(rounded, 0.0, static_cast<double>(count - 1)));
    };
    std::vector<float> xs = {0.0f, 6.999f, 7.0f, 10.5f, 17.5f, 24.5f, 2999.0f, 2998.99f, 1999.0f, 1e9f, -3.0f, NAN};
    for (int k = 1; k < 400; ++k)  // 7(k + 1) lies on the half k + 0.5
        xs.push_back(7.0f * static_cast<float>(k + 1));
    std::mt19937 random(5);
    std::uniform_real_distribution<float> anywhere(0.0f, 3000.0f);
    for (int i = 0; i < 20000; ++i)
        xs.push_back(anywhere(random));
    for (float x : xs) {
        int column = -1, row = -1;
        map.GetGridCell(Vector2D(x, x), column, row);
        EXPECT_EQ(column, expected(x, 3000.0f, map.GetGridColumns())) << x;
        EXPECT_EQ(row, expected(x, 2000.0f, map.GetGridRows())) << x;
    }
}

}  // namespace
