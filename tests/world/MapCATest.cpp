// The cellular automaton: the step's arithmetic, flow through doors and
// links, navigable channels, emission with spreading and navigation.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "MapTestSupport.h"
#include "world/CAStep.h"

namespace {
using map_test::MapTest;

TEST(CAStepTest, RoomMovesTowardsTheLevelItsInputAsks) {
    struct Case {
        float gain, loss, input, value, ownChange;
    } cases[] = {
        {0.5f, 0.25f, 0.0f, 0.8f, 0.6f},   // no input: a loss towards 0
        {0.5f, 0.25f, 1.0f, 0.2f, 0.35f},  // input 1 asks for 0.5: a gain
        {0.5f, 0.25f, -3.0f, 0.8f, 0.6f},  // a negative input counts as none
        {0.0f, 0.0f, 5.0f, 1.7f, 1.7f},    // above 1 (by PROP), no rates: kept
    };
    for (const Case& c : cases) {
        float value = c.value, own = -1.0f;
        RoomCAStep(CARates(c.gain, c.loss, 0.0f), c.input, value, own);
        EXPECT_FLOAT_EQ(own, c.ownChange);
        EXPECT_EQ(value, 0.0f);
    }
    float a = 0.0f, b = 0.0f;
    DiffuseCABetweenRooms(1.0f, CARates(0, 0, 1), 0.25f, 0.0f, CARates(0, 0, 0), 0.25f, a, b);
    EXPECT_FLOAT_EQ(a, 0.25f);  // diffusion 0 on one side: nothing moves
    EXPECT_FLOAT_EQ(b, 0.0f);
}

class CATest : public MapTest {
protected:
    // Three 100 x 100 rooms in a row, joined by open doors.
    void BuildRow() {
        const int meta = AddMetaRoom();
        for (int x = 0; x < 300; x += 100)
            AddBox(meta, x, x + 100, 0, 100);
    }
    float Prop(int room, int channel) {
        float value = -1.0f;
        EXPECT_TRUE(map.GetRoomProperty(room, channel, value));
        return value;
    }
    void RunCycle() {
        for (int i = 0; i < Map::kChannelCount; ++i)
            map.UpdateCA();
    }
};

TEST_F(CATest, ValuesFlowThroughDoorsOnTheirChannelsStep) {
    BuildRow();
    ASSERT_TRUE(map.SetCARates(0, 1, CARates(0.0f, 0.0f, 1.0f)));
    ASSERT_TRUE(map.SetRoomProperty(0, 1, 1.0f));
    ASSERT_TRUE(map.SetRoomProperty(0, 2, 0.7f));
    RunCycle();
    EXPECT_FLOAT_EQ(Prop(0, 1), 0.875f);
    EXPECT_FLOAT_EQ(Prop(1, 1), 0.125f);
    EXPECT_FLOAT_EQ(Prop(2, 1), 0.0f);
    EXPECT_FLOAT_EQ(Prop(0, 2), 0.7f);  // rates of 0 leave a channel alone
    EXPECT_EQ(map.GetCurrentCAIndex(), 0);
    EXPECT_FLOAT_EQ(RoomOf(0).previousCAValues[1], 1.0f);

    // A closed door passes nothing.
    ASSERT_TRUE(map.SetDoorPermiability(0, 1, 0));
    RunCycle();
    EXPECT_FLOAT_EQ(Prop(0, 1), 0.875f);
    EXPECT_FLOAT_EQ(Prop(1, 1), 0.109375f);  // it still shares with room 2
}

TEST_F(CATest, NavigableChannelsAreNeverSteppedAndReadMapped) {
    BuildRow();
    ASSERT_TRUE(map.SetCARates(0, 19, CARates(1.0f, 1.0f, 1.0f)));
    ASSERT_TRUE(map.SetRoomProperty(0, 19, 1.0f));
    ASSERT_TRUE(map.SetRoomProperty(1, 19, -4.0f));
    RunCycle();
    EXPECT_FLOAT_EQ(Prop(0, 19), 0.5f);
    EXPECT_FLOAT_EQ(Prop(1, 19), 0.0f);
    EXPECT_TRUE(Map::IsNavigableCA(18));
    EXPECT_FALSE(Map::IsNavigableCA(17));
}

TEST_F(CATest, ValuesRatesAndTypesRefuseWhatIsOutOfRange) {
    BuildRow();
    ASSERT_TRUE(map.SetRoomProperty(0, 3, 0.6f));
    ASSERT_TRUE(map.AlterRoomProperty(0, 3, 0.7f));
    EXPECT_FLOAT_EQ(Prop(0, 3), 1.0f);
    ASSERT_TRUE(map.AlterRoomProperty(0, 3, -2.0f));
    EXPECT_FLOAT_EQ(Prop(0, 3), 0.0f);
    float value = 0.0f;
    EXPECT_FALSE(map.GetRoomProperty(0, 20, value));
    EXPECT_FALSE(map.SetRoomProperty(0, -1, 1.0f));
    EXPECT_FALSE(map.SetRoomProperty(7, 0, 1.0f));
    EXPECT_FALSE(map.SetRoomType(0, 16));
    EXPECT_FALSE(map.SetRoomType(0, -1));
    EXPECT_TRUE(map.SetRoomType(0, 15));
    CARates rates;
    EXPECT_FALSE(map.SetCARates(16, 0, rates));
    EXPECT_FALSE(map.GetCARates(0, 20, rates));
    EXPECT_EQ(map.GetCARatesEntry(16, 3), map.GetCARatesEntry(0, 0));
    EXPECT_FALSE(map.EmitCA(0, 20, 1.0f));
    EXPECT_FALSE(map.EmitCA(0, -1, 1.0f));
}

TEST_F(CATest, LinksJoinRoomsAndLeaveWithTheirRooms) {
    BuildRow();
    const float perimeter = RoomOf(0).perimeter;
    EXPECT_FALSE(map.SetLinkPermiability(0, 0, 50));
    EXPECT_FALSE(map.SetLinkPermiability(0, 2, 101));
    EXPECT_TRUE(map.SetLinkPermiability(0, 2, 0));  // no link: nothing to do
    EXPECT_TRUE(map.GetLinkList().empty());
    ASSERT_TRUE(map.SetLinkPermiability(0, 2, 100));
    int permiability = 0;
    ASSERT_TRUE(map.GetLinkPermiability(2, 0, permiability));
    EXPECT_EQ(permiability, 100);
    EXPECT_FLOAT_EQ(RoomOf(0).perimeter, perimeter + 100.0f);
    EXPECT_FLOAT_EQ(RoomOf(2).transferSum, 2.0f * 100.0f / 500.0f);

    ASSERT_TRUE(map.SetLinkPermiability(2, 0, 0));
    EXPECT_TRUE(map.GetLinkList().empty());
    EXPECT_FLOAT_EQ(RoomOf(0).perimeter, perimeter);
    EXPECT_FLOAT_EQ(RoomOf(2).transferSum, 100.0f / 400.0f);

    // Removing a room closes its links: none names a freed room.
    ASSERT_TRUE(map.SetLinkPermiability(0, 2, 60));
    ASSERT_TRUE(map.RemoveRoom(2));
    EXPECT_TRUE(map.GetLinkList().empty());
    EXPECT_TRUE(RoomOf(0).links.empty());
    EXPECT_FLOAT_EQ(RoomOf(0).perimeter, perimeter);
}

TEST_F(CATest, EmissionSpreadsAlongFloorsToItsDepth) {
    const int meta = AddMetaRoom(0, 0, 2000, 1000);
    for (int i = 0; i < 41; ++i)
        AddBox(meta, i * 10, i * 10 + 10, 0, 100);
    ASSERT_TRUE(map.SetCARates(0, 5, CARates(1.0f, 0.0f, 1.0f)));
    ASSERT_TRUE(map.EmitCA(0, 5, 1.0f));
    EXPECT_FLOAT_EQ(Prop(0, 5), 10.0f);
    EXPECT_FLOAT_EQ(Prop(30, 5), 10.0f);
    EXPECT_FLOAT_EQ(Prop(31, 5), 0.0f);
    // A closed door stops the walk.
    ASSERT_TRUE(map.SetDoorPermiability(2, 3, 0));
    ASSERT_TRUE(map.EmitCA(1, 5, -1.0f));
    EXPECT_FLOAT_EQ(Prop(0, 5), 0.0f);
    EXPECT_FLOAT_EQ(Prop(2, 5), 0.0f);
    EXPECT_FLOAT_EQ(Prop(3, 5), 10.0f);
}

// The spreading exactly as a recursion would do it, for comparison with the
// map's gathered form on a small map with links.
void NaiveSpread(Map& map, Room& room, int channel, float amount, int depth, const Link* through) {
    const auto diff = [&](const Room& r) { return map.GetCARatesEntry(r.roomType, channel)->diffusion; };
    room.caValues[channel] += amount;
    if (depth == 0)
        return;
    Room* other = nullptr;
    for (const Link* link : room.links)
        if (link != through && map.GetRoom(link->GetOtherRoom(room.id), other))
            NaiveSpread(map, *other, channel, amount * diff(*other) * diff(room) * link->permiability * 0.01f,
                        depth - 1, link);
    for (bool left : {true, false}) {
        Room* current = &room;
        float z = amount;
        for (int n = depth - 1; n >= 0; --n) {
            const Door* door = left ? current->leftFloorDoor : current->rightFloorDoor;
            Room* next = nullptr;
            if (!door || door->permiability == 0 || !map.GetRoom(left ? door->room1 : door->room2, next))
                break;
            z = z * diff(*next) * door->permiability * diff(*current) * 0.01f;
            next->caValues[channel] += z;
            if (n > 0)
                for (const Link* link : next->links)
                    if (link != through && map.GetRoom(link->GetOtherRoom(next->id), other))
                        NaiveSpread(map, *other, channel,
                                    z * diff(*other) * diff(*current) * link->permiability * 0.01f, n, link);
            current = next;
        }
    }
}

TEST_F(CATest, GatheredSpreadingMatchesTheRecursion) {
    const int meta = AddMetaRoom(0, 0, 2000, 1000);
    // Four rows of four rooms, each room linked to the one below it.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            AddBox(meta, column * 100, column * 100 + 100, row * 200, row * 200 + 100);
    for (int id = 0; id < 12; ++id)
        ASSERT_TRUE(map.SetLinkPermiability(id, id + 4, 80 + id));
    ASSERT_TRUE(map.SetLinkPermiability(15, 0, 90));
    ASSERT_TRUE(map.SetCARates(0, 6, CARates(0.5f, 0.0f, 0.9f)));
    ASSERT_TRUE(map.SetRoomType(5, 0));
    // The same emission on two channels with the same rates: the map's
    // gathered form on channel 6, the recursion on channel 7. A depth of 8
    // keeps the recursion short.
    ASSERT_TRUE(map.SetCARates(0, 7, CARates(0.5f, 0.0f, 0.9f)));
    map.SpreadEmission(RoomOf(5), 6, 5.0f, 8, nullptr);
    NaiveSpread(map, RoomOf(5), 7, 5.0f, 8, nullptr);
    for (int id = 0; id < 16; ++id)
        EXPECT_NEAR(RoomOf(id).caValues[6], RoomOf(id).caValues[7], 1e-4f * std::max(1.0f, RoomOf(id).caValues[7]))
            << id;
}

TEST_F(CATest, NavigationPicksTheDirectionOfTheBestRoom) {
    struct Case {
        int dx, dy;
        bool otherMetaRoom;
        int direction;
    } cases[] = {
        {0, -300, false, 3},    {300, 300, false, 4}, {300, -300, false, 3},
        {-300, -300, false, 5}, {600, 0, false, 1},   {300, 0, true, 2},
    };
    for (const Case& c : cases) {
        map.Reset();
        const int meta = AddMetaRoom(0, 0, 3000, 3000);
        const int other = c.otherMetaRoom ? AddMetaRoom(3000, 0, 3000, 3000) : meta;
        const int room = AddBox(meta, 1000, 1100, 1000, 1100);
        const int offsetX = c.otherMetaRoom ? 2000 : 0;
        const int target = AddBox(other, 1000 + c.dx + offsetX, 1100 + c.dx + offsetX, 1000 + c.dy, 1100 + c.dy);
        ASSERT_TRUE(map.SetLinkPermiability(room, target, 100));
        ASSERT_TRUE(map.SetRoomProperty(target, 0, 1.0f));
        int direction = -1;
        ASSERT_TRUE(map.GetDirectionToCA(room, 0, direction, true));
        EXPECT_EQ(direction, c.direction) << c.dx << "," << c.dy;
        ASSERT_TRUE(map.GetDirectionToCA(room, 0, direction, false));
        EXPECT_EQ(direction, 0);
    }

    map.Reset();
    BuildRow();
    ASSERT_TRUE(map.SetRoomProperty(1, 0, 0.5f));
    int direction = -1, best = -1;
    ASSERT_TRUE(map.GetDirectionToCA(0, 0, direction, true));
    EXPECT_EQ(direction, 8);
    ASSERT_TRUE(map.GetDirectionToCA(2, 0, direction, true));
    EXPECT_EQ(direction, 7);
    ASSERT_TRUE(map.GetRoomWithHighestCA(0, 0, false, best));
    EXPECT_EQ(best, 1);
    ASSERT_TRUE(map.GetRoomWithLowestCA(1, 0, true, best));
    EXPECT_EQ(best, 0);  // equal lows: the first neighbour met
    ASSERT_TRUE(map.SetRoomProperty(1, 0, 0.0f));
    ASSERT_TRUE(map.GetRoomWithHighestCA(1, 0, true, best));
    EXPECT_EQ(best, 1);  // all equal: the room itself
    // Joined only by a closed door and a link: the neighbour is still best,
    // but there is no way through the door.
    ASSERT_TRUE(map.SetRoomProperty(1, 0, 0.5f));
    ASSERT_TRUE(map.SetDoorPermiability(0, 1, 0));
    ASSERT_TRUE(map.GetDirectionToCA(0, 0, direction, true));
    EXPECT_EQ(direction, 0);
    ASSERT_TRUE(map.SetLinkPermiability(0, 1, 100));
    ASSERT_TRUE(map.GetDirectionToCA(0, 0, direction, true));
    EXPECT_EQ(direction, 1);
    EXPECT_FALSE(map.GetDirectionToCA(9, 0, direction, true));
}
}  // namespace
