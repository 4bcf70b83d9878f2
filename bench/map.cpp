// The map on generated grids of rooms (columns x rows boxes of 100 pixels,
// doors between all neighbours, optionally one link per room):
// - 20 CA steps (one cycle) beside the same arithmetic over flat arrays of
//   the same values, reported per room + door + link;
// - GetRoomIDAt at random points beside a scan of every room's bounding box;
// - EmitCA into the grid with links on every room.
// Each reports the heap allocations it made per iteration (counted by this
// program's operator new).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "common/Catalogue.h"
#include "tests/support/CountedAllocations.h"
#include "world/CAStep.h"
#include "world/Map.h"

namespace {

constexpr int kRoomSize = 100;
// Channels 0 to 17 get rates and starting values in Grid. This must agree with the catalogue text
// in EnsureNavigableChannels.
constexpr int kSteppedChannels = 18;  // 18 and 19 are navigable

// Adds the tag only if the catalogue lacks it, so repeated calls from Grid do not read it in
// twice.
void EnsureNavigableChannels() {
    if (!theCatalogue().TagPresent("Navigable CA Indices")) {
        std::istringstream text("TAG \"Navigable CA Indices\"\n\"18\"\n\"19\"\n");
        theCatalogue().ReadStream(text, "navigable.catalogue");
    }
}

struct GridShape {
    int columns, rows;
};
// 100, 1,000 and 2,000 rooms. Benchmarks choose a shape by its index here, and the widest, 5,000 x
// 4,000 pixels, still fits the 8,000 x 8,000 metaroom that Grid makes.
constexpr GridShape kShapes[] = {{10, 10}, {40, 25}, {50, 40}};

// The grids are built once per shape and link choice and kept.
Map& Grid(int shape, bool links) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Map>> grids;
    // The first use of a key inserts a null pointer, which is filled in below. Later callers get
    // the same Map with whatever values earlier benchmarks left in it.
    std::unique_ptr<Map>& map = grids[{shape, links}];
    if (map)
        return *map;
    EnsureNavigableChannels();
    map = std::make_unique<Map>();
    const GridShape& s = kShapes[shape];
    map->SetMapDimensions(8000, 8000);
    map->SetGridCellSize(200);
    int meta = 0, id = 0;
    map->AddMetaRoom(0, 0, 8000, 8000, "bg", meta);
    for (int row = 0; row < s.rows; ++row)
        for (int column = 0; column < s.columns; ++column) {
            // Neighbours share an edge: column 0 ends at x = 100, where column 1 starts. Ceilings
            // and floors are level, so each room equals its bounding box.
            const int left = column * kRoomSize, top = row * kRoomSize;
            map->AddRoom(meta, left, left + kRoomSize, top, top, top + kRoomSize, top + kRoomSize, id);
        }
    // The loops below use 0 to rooms - 1 as room ids, so they count on a new map numbering its
    // rooms from 0 in the order they were added.
    const int rooms = s.columns * s.rows;
    if (links)
        for (int room = 0; room < rooms; ++room)
            map->SetLinkPermiability(room, (room * 7 + 3) % rooms, 50);
    // No loss: the values spread and level out but never decay towards the
    // subnormal numbers, whose arithmetic would swamp what is measured.
    for (int channel = 0; channel < kSteppedChannels; ++channel)
        map->SetCARates(0, channel, CARates(0.3f, 0.0f, 0.5f));
    // Each room starts with 1.0 in a single channel, room 20 in channel 2 for example. Even the
    // smallest grid has more rooms than stepped channels, so none of those starts empty.
    for (int room = 0; room < rooms; ++room)
        map->SetRoomProperty(room, room % kSteppedChannels, 1.0f);
    return *map;
}

// The door list also holds pieces of other kinds, so its size would not do as the count.
int DoorCount(const Map& map) {
    int doors = 0;
    for (const Door* piece : map.GetDoorList())
        doors += piece->kind == Door::door;
    return doors;
}

// Turns the time into nanoseconds per element and step. A grid of 10 x 10 with 180 doors and no
// links has 280 elements, so one iteration of 20 steps counts as 5,600. Call it after the loop,
// when the iteration count is final.
void ReportPerElement(benchmark::State& state, int elements, long long allocations) {
    const double steps = static_cast<double>(state.iterations()) * Map::kChannelCount;
    state.counters["elements"] = elements;
    state.counters["ns_per_element"] =
        benchmark::Counter(steps * elements, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_iteration"] = static_cast<double>(allocations) / state.iterations();
}

void BM_UpdateCA(benchmark::State& state) {
    Map& map = Grid(static_cast<int>(state.range(0)), state.range(1) != 0);
    // Counted from the map's own lists, since the number of links need not equal the number of
    // rooms.
    const int elements = map.GetRoomCount() + DoorCount(map) + static_cast<int>(map.GetLinkList().size());
    // Read after Grid has returned, so building the map does not count.
    const long long before = ProgramAllocations();
    for (auto _ : state)
        for (int step = 0; step < Map::kChannelCount; ++step)
            map.UpdateCA();
    ReportPerElement(state, elements, ProgramAllocations() - before);
}

// The same step over flat arrays: per room its rates, values and transfer
// sum; per door and link the two rooms' indexes and transfers.
struct FlatCA {
    // a and b are positions in the flat arrays, not room ids.
    struct Connection {
        int a, b;
        float transferA, transferB;
    };
    // Borrowed from the map, which must outlive this; Grid keeps its maps until the program ends.
    // Each pointer is to channel 0 and is indexed by channel.
    std::vector<const CARates*> rates;
    // Room by room: with 20 channels, channel 5 of room 3 is at 3 * 20 + 5 = 65.
    std::vector<float> values;  // room x channel
    std::vector<float> own, input, transferSum;
    std::vector<Connection> connections;
};

FlatCA Flatten(Map& map) {
    FlatCA flat;
    std::vector<int> ids;
    map.GetRoomIDs(ids);
    // Translates a room id into its position in the flat arrays; -1 marks slots without a room. It
    // must be complete before the links and doors are translated.
    std::vector<int> index(Map::kRoomSlots, -1);
    for (int id : ids) {
        Room* room = nullptr;
        map.GetRoom(id, room);
        index[static_cast<size_t>(id)] = static_cast<int>(flat.rates.size());
        flat.rates.push_back(map.GetCARatesEntry(room->roomType, 0));
        flat.values.insert(flat.values.end(), room->caValues, room->caValues + Map::kChannelCount);
        flat.transferSum.push_back(room->transferSum);
    }
    flat.own.assign(ids.size(), 0.0f);
    flat.input.assign(ids.size(), 0.0f);
    for (const Link* link : map.GetLinkList())
        flat.connections.push_back({index[static_cast<size_t>(link->room1)], index[static_cast<size_t>(link->room2)],
                                    link->transferToRoom1, link->transferToRoom2});
    for (const Door* door : map.GetDoorList())
        if (door->kind == Door::door)
            flat.connections.push_back({index[static_cast<size_t>(door->room1)],
                                        index[static_cast<size_t>(door->room2)], door->transferToRoom1,
                                        door->transferToRoom2});
    return flat;
}

// Works on a copy, so the map itself is unchanged. The copy starts from the values the map holds
// at that moment, which BM_UpdateCA may already have moved on.
void BM_UpdateCAFlat(benchmark::State& state) {
    Map& map = Grid(static_cast<int>(state.range(0)), state.range(1) != 0);
    FlatCA flat = Flatten(map);
    const size_t rooms = flat.own.size();
    const int elements = static_cast<int>(rooms + flat.connections.size());
    const long long before = ProgramAllocations();
    for (auto _ : state)
        for (int channel = 0; channel < Map::kChannelCount; ++channel) {
            // Passes over the navigable channels, though ReportPerElement divides by every channel
            // for both versions alike.
            if (channel >= kSteppedChannels)
                continue;
            // This pass must finish for all rooms before the next, because a connection reads the
            // own values of both its ends.
            for (size_t r = 0; r < rooms; ++r) {
                RoomCAStep(flat.rates[r][channel], flat.input[r], flat.values[r * Map::kChannelCount + channel],
                           flat.own[r]);
                flat.input[r] = 0.0f;
            }
            for (const FlatCA::Connection& c : flat.connections)
                DiffuseCABetweenRooms(flat.own[static_cast<size_t>(c.a)], flat.rates[static_cast<size_t>(c.a)][channel],
                                      c.transferA, flat.own[static_cast<size_t>(c.b)],
                                      flat.rates[static_cast<size_t>(c.b)][channel], c.transferB,
                                      flat.values[static_cast<size_t>(c.a) * Map::kChannelCount + channel],
                                      flat.values[static_cast<size_t>(c.b) * Map::kChannelCount + channel]);
            // Adds the part of a room's own value that its connections do not carry: with a
            // transfer sum of 0.4 and an own value of 2.0, that is 1.2.
            for (size_t r = 0; r < rooms; ++r)
                flat.values[r * Map::kChannelCount + channel] += (1.0f - flat.transferSum[r]) * flat.own[r];
        }
    benchmark::DoNotOptimize(flat.values.data());
    ReportPerElement(state, elements, ProgramAllocations() - before);
}

// The fixed seed gives both lookup benchmarks the same points, all drawn from the area the rooms
// cover. Drawing them beforehand keeps the generator out of the timing.
std::vector<Vector2D> RandomPoints(const GridShape& s) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> x(0.0f, static_cast<float>(s.columns * kRoomSize));
    std::uniform_real_distribution<float> y(0.0f, static_cast<float>(s.rows * kRoomSize));
    std::vector<Vector2D> points(4096);
    for (Vector2D& p : points)
        p = Vector2D(x(random), y(random));
    return points;
}

void BM_GetRoomIDAt(benchmark::State& state) {
    Map& map = Grid(2, false);
    const std::vector<Vector2D> points = RandomPoints(kShapes[2]);
    size_t next = 0;
    long long found = 0;
    const long long before = ProgramAllocations();
    for (auto _ : state) {
        int id = -1;
        // Summing the results gives the lookups a visible use, so the compiler cannot discard
        // them.
        found += map.GetRoomIDAt(points[next], id);
        next = (next + 1) % points.size();
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
    state.counters["allocations_per_iteration"] =
        static_cast<double>(ProgramAllocations() - before) / state.iterations();
}

void BM_BoundingBoxScan(benchmark::State& state) {
    Map& map = Grid(2, false);
    const std::vector<Vector2D> points = RandomPoints(kShapes[2]);
    std::vector<Room*> rooms;
    std::vector<int> ids;
    map.GetRoomIDs(ids);
    // Room pointers are fetched once here, so the timed scan reads only the boxes.
    for (int id : ids) {
        Room* room = nullptr;
        map.GetRoom(id, room);
        rooms.push_back(room);
    }
    size_t next = 0;
    long long found = 0;
    for (auto _ : state) {
        const Vector2D& p = points[next];
        // Stops at the first box that holds the point, so the cost depends on the room's place in
        // the list: from one test up to 2,000. Edges count as inside, so a point on a shared wall
        // goes to the earlier room.
        for (const Room* room : rooms)
            if (room->boundingTopLeft.x <= p.x && p.x <= room->boundingBottomRight.x &&
                room->boundingTopLeft.y <= p.y && p.y <= room->boundingBottomRight.y) {
                found += room->id;
                break;
            }
        next = (next + 1) % points.size();
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}

void BM_EmitCA(benchmark::State& state) {
    Map& map = Grid(static_cast<int>(state.range(0)), true);
    const int rooms = map.GetRoomCount();
    int room = 0;
    for (auto _ : state) {
        map.EmitCA(room, 5, 0.01f);
        // 37 shares no factor with 100, 1,000 or 2,000, so every room is used before one repeats:
        // 0, 37, 74, then 111 % 100 = 11.
        room = (room + 37) % rooms;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Three shapes, each without and with links, make six runs. The flat version takes the same
// arguments so that its rows can be compared one to one.
BENCHMARK(BM_UpdateCA)->ArgsProduct({{0, 1, 2}, {0, 1}});
BENCHMARK(BM_UpdateCAFlat)->ArgsProduct({{0, 1, 2}, {0, 1}});
BENCHMARK(BM_GetRoomIDAt);
BENCHMARK(BM_BoundingBoxScan);
BENCHMARK(BM_EmitCA)->Arg(0)->Arg(1)->Arg(2);

BENCHMARK_MAIN();
