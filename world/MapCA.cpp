// The cellular automaton: room types, values, rates, links, the step of one
// channel, instant emission with spreading, and the navigation queries.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "agents/Agent.h"
#include "agentvalues/AgentHandle.h"
#include "common/Catalogue.h"
#include "world/CAStep.h"
#include "world/Map.h"
#include "world/MapGeometry.h"

namespace {
constexpr const char* kNavigableTag = "Navigable CA Indices";
constexpr int kEmissionSpreadDepth = 30;
// EmitCA multiplies by this on the way in, and GetAgentRoomCA takes the same multiple of an
// agent's emission off the stored value.
constexpr float kEmissionScale = 10.0f;
constexpr float kNavigationRange = 500.0f;
constexpr float kFloorMeetingDistance = 2.0f;

bool IsChannel(int channel) { return channel >= 0 && channel < Map::kChannelCount; }
bool IsRoomType(int type) { return type >= 0 && type < Map::kRoomTypeCount; }

// A navigable amount as it is read: at least 0 and below 1.
float NavigableReading(float stored) { return stored >= 0.0f ? 1.0f - 1.0f / (stored + 1.0f) : 0.0f; }

// The flag is kept apart from the set because a catalogue without entries also gives an empty set,
// which should not be read again on every call.
struct NavigableSet {
    std::set<int> channels;
    bool built = false;
};

// The room or candidate whose reading is strictly highest (lowest), the
// earliest on ties.
int BestByReading(const Map& map, int room, const std::vector<int>& candidates, int channel, bool highest) {
    // The room itself is the first best, so it is the answer when there are no candidates or none
    // is strictly better.
    int best = room;
    float bestReading = 0.0f;
    map.GetRoomProperty(room, channel, bestReading);
    for (int candidate : candidates) {
        float reading = 0.0f;
        // A candidate without a reading, such as an id with no room, is passed over and does not
        // count as 0, which could win a search for the lowest.
        if (!map.GetRoomProperty(candidate, channel, reading))
            continue;
        if (highest ? reading > bestReading : reading < bestReading) {
            best = candidate;
            bestReading = reading;
        }
    }
    return best;
}

// One set serves every map in the program and is made on first use.
NavigableSet& TheNavigableSet() {
    static NavigableSet set;
    return set;
}
}  // namespace

const std::set<int>& Map::GetNavigableCASet() {
    NavigableSet& set = TheNavigableSet();
    // The catalogue is read on the first call only, so entries changed later have no effect until
    // the program starts again.
    if (!set.built) {
        const Catalogue& catalogue = theCatalogue();
        const int count = catalogue.GetTagCount(kNavigableTag);
        for (int i = 0; i < count; ++i)
            set.channels.insert(std::atoi(catalogue.Get(kNavigableTag, i)));
        set.built = true;
    }
    return set.channels;
}

bool Map::IsNavigableCA(int channel) { return GetNavigableCASet().count(channel) != 0; }

bool Map::SetRoomType(int roomId, int type) {
    Room* room = nullptr;
    // Types outside the rate table are refused, so nothing indexes past it.
    if (!GetRoom(roomId, room) || !IsRoomType(type))
        return false;
    room->roomType = type;
    GetNavigableCASet();
    RefreshFloorMeetingDoors(*room);
    return true;
}

// Brings the list of meeting doors up to date for the room's left and right pieces. A piece meets
// when it is a door and the floor end of its room1 lies less than 2 from the floor start of its
// room2. Squares are compared: an offset of (1, 1) gives 2, below 4, and meets, while (0, 2) gives
// 4 and does not.
void Map::RefreshFloorMeetingDoors(Room& room) {
    for (const std::vector<Door*>* side : {&room.leftWallPieces, &room.rightWallPieces})
        for (Door* piece : *side) {
            bool meets = false;
            Room *first = nullptr, *second = nullptr;
            if (piece->kind == Door::door && GetRoom(piece->room1, first) && GetRoom(piece->room2, second))
                meets = map_geometry::SquaredLength(map_geometry::Subtract(first->floorEnd, second->floorStart)) <
                        kFloorMeetingDistance * kFloorMeetingDistance;
            // Taken out first in every case, so a door that still meets is not listed twice and
            // one that no longer meets disappears.
            m_floorMeetingDoors.erase(std::remove(m_floorMeetingDoors.begin(), m_floorMeetingDoors.end(), piece),
                                      m_floorMeetingDoors.end());
            if (meets)
                m_floorMeetingDoors.push_back(piece);
        }
}

bool Map::GetRoomType(int roomId, int& type) const {
    Room* room = nullptr;
    if (!GetRoom(roomId, room))
        return false;
    type = room->roomType;
    return true;
}

// Stores the value as given, without the clamp of AlterRoomProperty. For a navigable channel
// GetRoomProperty gives back the curved reading: set 1 and it reads 0.5.
bool Map::SetRoomProperty(int roomId, int channel, float value) {
    Room* room = nullptr;
    if (!GetRoom(roomId, room) || !IsChannel(channel))
        return false;
    room->caValues[channel] = value;
    return true;
}

// Navigable amounts may grow far above 1, so they are shown on a curve: a stored 1 reads 0.5 and 9
// reads 0.9. The curve keeps order, so for amounts from 0 up, comparing readings ranks rooms as
// comparing stored values would.
float Map::GetDisplayedReading(const Room& room, int channel) const {
    const float stored = room.caValues[channel];
    return IsNavigableCA(channel) ? NavigableReading(stored) : stored;
}

bool Map::GetRoomProperty(int roomId, int channel, float& value) const {
    Room* room = nullptr;
    if (!GetRoom(roomId, room) || !IsChannel(channel))
        return false;
    value = GetDisplayedReading(*room, channel);
    return true;
}

bool Map::AlterRoomProperty(int roomId, int channel, float delta) {
    Room* room = nullptr;
    if (!GetRoom(roomId, room) || !IsChannel(channel))
        return false;
    // The sum is held to 0 to 1, also on a channel where emission has gone higher: a stored 5
    // altered by 0.1 becomes 1.
    room->caValues[channel] = std::clamp(room->caValues[channel] + delta, 0.0f, 1.0f);
    return true;
}

// Inputs add up until UpdateCA next steps a channel that is not navigable; that one channel
// receives the whole sum, and it is then set to zero.
bool Map::AddCAInput(int roomId, float amount) {
    Room* room = nullptr;
    if (!GetRoom(roomId, room))
        return false;
    room->caInput += amount;
    return true;
}

bool Map::GetAgentRoomCA(const AgentHandle& handle, float& value) const {
    AgentHandle checked(handle);
    if (!checked.IsValid())
        return false;
    Agent& agent = *handle.GetAgentPointer();
    int roomId = -1;
    Room* room = nullptr;
    if (!agent.GetRoomID(roomId) || !GetRoom(roomId, room))
        return false;
    const int channel = agent.emissionIndex;
    if (!IsChannel(channel) || !IsNavigableCA(channel))
        return false;
    // The agent's share comes off the stored amount, before the curve, because shares do not
    // subtract evenly from curved readings. A stored 12 with an emission of 0.3 leaves 9, which
    // reads 0.9; a negative remainder reads 0.
    value = NavigableReading(room->caValues[channel] - kEmissionScale * agent.emissionAmount);
    return true;
}

bool Map::SetCARates(int roomType, int channel, const CARates& rates) {
    if (!IsRoomType(roomType) || !IsChannel(channel))
        return false;
    // The table is flat, one run of channels per room type: with 20 channels, type 2 and channel 3
    // land at 43. UpdateCA looks rates up afresh in each step, so its plan need not be rebuilt for
    // this.
    m_caRates[static_cast<size_t>(roomType * kChannelCount + channel)] = rates;
    return true;
}

bool Map::GetCARates(int roomType, int channel, CARates& rates) const {
    if (!IsRoomType(roomType) || !IsChannel(channel))
        return false;
    rates = m_caRates[static_cast<size_t>(roomType * kChannelCount + channel)];
    return true;
}

// The result is never null: a type or channel out of range gives the entry of type 0 and channel
// 0, which is a real entry in use.
CARates* Map::GetCARatesEntry(int roomType, int channel) {
    if (!IsRoomType(roomType) || !IsChannel(channel))
        return &m_caRates[0];
    return &m_caRates[static_cast<size_t>(roomType * kChannelCount + channel)];
}

// Links.

bool Map::FindLink(int room1, int room2, Link*& link) const {
    // Searching one room's list is enough, because a link is entered in the lists of both its
    // rooms. The link argument is set only when the result is true.
    Room *first = nullptr, *second = nullptr;
    if (room1 == room2 || !GetRoom(room1, first) || !GetRoom(room2, second))
        return false;
    for (Link* candidate : first->links)
        if (candidate->Joins(room1, room2)) {
            link = candidate;
            return true;
        }
    return false;
}

// Two rooms without a link between them give 0 and true; false means that one of the rooms does
// not exist.
bool Map::GetLinkPermiability(int room1, int room2, int& permiability) const {
    Room* room = nullptr;
    if (!GetRoom(room1, room) || !GetRoom(room2, room))
        return false;
    Link* link = nullptr;
    permiability = FindLink(room1, room2, link) ? link->permiability : 0;
    return true;
}

// Permeability 0 and no link are the same state: setting 0 removes an existing link, and setting
// more than 0 creates a missing one. The perimeters of both rooms grow and shrink along with their
// links.
bool Map::SetLinkPermiability(int room1, int room2, int permiability) {
    Room *a = nullptr, *b = nullptr;
    if (permiability < 0 || permiability > 100 || room1 == room2 || !GetRoom(room1, a) || !GetRoom(room2, b))
        return false;
    const auto sideHeights = [](const Room& room) {
        return (room.floorEnd.y - room.ceilingEnd.y) + (room.floorStart.y - room.ceilingStart.y);
    };
    // The mean height of the four sides: y grows downwards, so floor minus ceiling is a height.
    // Sides of 100 and 100 in one room and 60 and 100 in the other give 360 / 4 = 90.
    const float length = (sideHeights(*b) + sideHeights(*a)) / 4.0f;
    Link* link = nullptr;
    if (FindLink(room1, room2, link)) {
        link->permiability = permiability;
        if (permiability == 0) {
            a->perimeter -= length;
            b->perimeter -= length;
            // Deletes the link, so the pointer must not be used past this line.
            RemoveLink(link);
        }
    } else {
        if (permiability == 0)
            return true;
        // The map's list stands for ownership, and RemoveLink deletes from there; the two rooms
        // only point to the link.
        link = new Link;
        link->room1 = room1;
        link->room2 = room2;
        link->permiability = permiability;
        link->length = length;
        m_links.push_back(link);
        a->links.push_back(link);
        b->links.push_back(link);
        a->perimeter += length;
        b->perimeter += length;
    }
    // Comes last because the lists, permeability and perimeters must already have their new
    // values, and for both rooms because a link changes both.
    UpdateRoomTransferCoefficients(*a);
    UpdateRoomTransferCoefficients(*b);
    return true;
}

// The link leaves the map's list and both rooms' lists before it is deleted, so no list keeps a
// dangling pointer. The plan is dropped as well, since it holds an exchange made from this link.
void Map::RemoveLink(Link* link) {
    DropCAPlan();
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
    Room* room = nullptr;
    for (int id : {link->room1, link->room2})
        if (GetRoom(id, room))
            room->links.erase(std::remove(room->links.begin(), room->links.end(), link), room->links.end());
    delete link;
}

// The step.

void Map::BuildCAPlan() {
    CAPlan& plan = m_caPlan;
    // Maps a room id to its place in plan.rooms, -1 where there is none. With room ids {4, 9},
    // room 4 gets place 0 and room 9 place 1, and a link between them becomes an exchange between
    // 0 and 1.
    std::vector<int> index(kRoomSlots, -1);
    plan.rooms.clear();
    for (int id : m_roomIds) {
        index[static_cast<size_t>(id)] = static_cast<int>(plan.rooms.size());
        plan.rooms.push_back(m_rooms[static_cast<size_t>(id)]);
    }
    plan.exchanges.clear();
    const auto add = [&](int idA, float transferA, int idB, float transferB) {
        const int a = idA >= 0 && idA < kRoomSlots ? index[static_cast<size_t>(idA)] : -1;
        const int b = idB >= 0 && idB < kRoomSlots ? index[static_cast<size_t>(idB)] : -1;
        if (a >= 0 && b >= 0)
            plan.exchanges.push_back({a, b, transferA, transferB});
    };
    // The transfer values are copied into the plan, so whoever changes them, or the rooms, links
    // or doors, must see that the plan is dropped. Links go before doors, which fixes the order in
    // which the floats are summed.
    for (const Link* link : m_links)
        add(link->room1, link->transferToRoom1, link->room2, link->transferToRoom2);
    for (const Door* door : m_doors)
        if (door->kind == Door::door)
            add(door->room1, door->transferToRoom1, door->room2, door->transferToRoom2);
    // Working space for UpdateCA, which refills all three in every step; only their size matters
    // here.
    plan.own.assign(plan.rooms.size(), 0.0f);
    plan.root.assign(plan.rooms.size(), 0.0f);
    plan.sum.assign(plan.rooms.size(), 0.0f);
    plan.valid = true;
}

// Steps one channel per call. Navigable channels change through emission and not here, yet they
// still use up their turn, so a full round takes kChannelCount calls. The step has three passes:
// each room alone, then the exchanges, then the new values.
void Map::UpdateCA() {
    const int channel = m_currentCAChannel;
    if (!IsNavigableCA(channel)) {
        if (!m_caPlan.valid)
            BuildCAPlan();
        CAPlan& plan = m_caPlan;
        const size_t count = plan.rooms.size();
        // Each room's own change, its diffusion root, and a cleared sum for
        // the exchanges (the room's value, cleared by the step, is rebuilt
        // from it).
        // Rooms lie apart in memory and each step reaches a few lines of
        // each; asking for a room's lines some rooms ahead hides the waits.
        constexpr size_t kAhead = 6;
        const auto prefetchValues = [&plan, channel](size_t i) {
            const Room& room = *plan.rooms[i];
            // Prefetching is only a hint to the processor; the results are the same without it.
            __builtin_prefetch(&room.caValues[channel], 1);
            __builtin_prefetch(&room.ownChange, 1);
        };
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count) {
                prefetchValues(i + kAhead);
                const Room& ahead = *plan.rooms[i + kAhead];
                __builtin_prefetch(&ahead.previousCAValues[channel], 1);
                __builtin_prefetch(&ahead.olderCAValues[channel], 1);
                __builtin_prefetch(&ahead.roomType);
            }
            Room& room = *plan.rooms[i];
            const CARates& rates = m_caRates[static_cast<size_t>(room.roomType * kChannelCount + channel)];
            // The history moves oldest first. In any other order a value would be overwritten
            // before it was passed on, and it all has to happen before RoomCAStep changes the
            // current value.
            room.olderCAValues[channel] = room.previousCAValues[channel];
            room.previousCAValues[channel] = room.caValues[channel];
            RoomCAStep(rates, room.caInput, room.caValues[channel], room.ownChange);
            room.caInput = 0.0f;
            plan.own[i] = room.ownChange;
            plan.root[i] = rates.diffusionRoot;
            plan.sum[i] = room.caValues[channel];
        }
        // Needs the first pass finished for all rooms, as either side of an exchange may come late
        // in the list. Results gather in plan.sum, and the rooms themselves are not touched in
        // this pass.
        for (const CAPlan::Exchange& e : plan.exchanges) {
            const size_t a = static_cast<size_t>(e.a), b = static_cast<size_t>(e.b);
            DiffuseCAByRoots(plan.own[a], plan.root[a], e.transferA, plan.own[b], plan.root[b], e.transferB,
                             plan.sum[a], plan.sum[b]);
        }
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count)
                prefetchValues(i + kAhead);
            Room& room = *plan.rooms[i];
            // What came through the exchanges plus the part of its own change the room did not
            // pass on. With a sum of 0.1, a transferSum of 0.25 and an own change of 0.8 this
            // gives 0.1 + 0.75 * 0.8 = 0.7.
            room.caValues[channel] = plan.sum[i] + (1.0f - room.transferSum) * plan.own[i];
        }
    }
    m_currentCAChannel = (channel + 1) % kChannelCount;
}

// Emission.

bool Map::EmitCA(int roomId, int channel, float amount) {
    Room* room = nullptr;
    // Channels outside the 20 are refused, so nothing indexes past them.
    if (!GetRoom(roomId, room) || !IsChannel(channel))
        return false;
    // The gain belongs to the type of the emitting room: an amount of 0.5 with a gain of 0.8
    // spreads as 0.5 * 0.8 * 10 = 4. Nothing is clamped, so stored values can pass 1.
    const float gain = m_caRates[static_cast<size_t>(room->roomType * kChannelCount + channel)].gain;
    SpreadEmission(*room, channel, amount * gain * kEmissionScale, kEmissionSpreadDepth, nullptr);
    return true;
}

void Map::SpreadEmission(Room& origin, int channel, float amount, int depth, const Link* arrivedThrough) {
    if (!IsChannel(channel))
        return;
    const auto diffusion = [this, channel](const Room& room) {
        return m_caRates[static_cast<size_t>(room.roomType * kChannelCount + channel)].diffusion;
    };
    // Each spreading call adds an amount that is a fixed multiple of what it
    // was given, so calls that reach the same room at the same depth through
    // the same link are gathered and made once with the sum of their amounts.
    // With links on many rooms the calls would otherwise multiply with every
    // level of the 30.
    struct Call {
        Room* room;
        const Link* arrivedThrough;
        float amount;
    };
    // Keyed by ids, not addresses, so that the order of the sums is the same
    // in every run.
    using Key = std::tuple<int, int, int>;
    // One map of waiting calls per remaining depth, 0 to depth, so a depth of 30 needs 31.
    std::vector<std::map<Key, Call>> pending(static_cast<size_t>(std::max(depth, 0) + 1));
    // The entry is made with amount 0 if it is missing and added to in either case, so calls of
    // 0.3 and 0.2 with the same key become one of 0.5. The key names a link by its two rooms, or
    // by -1 and -1 when there was none.
    const auto schedule = [&pending](Room& room, float value, int level, const Link* through) {
        auto [entry, made] = pending[static_cast<size_t>(level)].try_emplace(
            Key(room.id, through ? through->room1 : -1, through ? through->room2 : -1), Call{&room, through, 0.0f});
        entry->second.amount += value;
    };
    schedule(origin, amount, std::max(depth, 0), arrivedThrough);

    // Calls are only ever scheduled for a lower level, so a level's sums are complete when its
    // turn comes, and its map does not change while it is being walked.
    for (int level = std::max(depth, 0); level >= 0; --level) {
        for (const auto& [key, call] : pending[static_cast<size_t>(level)]) {
            Room& room = *call.room;
            const float y = call.amount;
            room.caValues[channel] += y;
            // At depth 0 the amount is still added to the room but goes no further.
            if (level == 0)
                continue;
            Room* other = nullptr;
            // The link the amount came through is left out, so it does not run straight back. With
            // y = 4, both diffusions 0.5 and permeability 100, the next room gets 4 * 0.5 * 0.5 *
            // 100 * 0.01 = 1.
            for (const Link* link : room.links)
                if (link != call.arrivedThrough && GetRoom(link->GetOtherRoom(room.id), other))
                    schedule(*other, y * diffusion(*other) * diffusion(room) * link->permiability * 0.01f, level - 1,
                             link);
            // Besides the links, the amount runs along the floor from room to room, first left and
            // then right, until a door is missing or shut or the depth is used up.
            for (const bool leftwards : {true, false}) {
                Room* current = &room;
                float z = y;
                for (int n = level - 1; n >= 0; --n) {
                    const Door* door = leftwards ? current->leftFloorDoor : current->rightFloorDoor;
                    Room* next = nullptr;
                    if (!door || door->permiability == 0 || !GetRoom(leftwards ? door->room1 : door->room2, next))
                        break;
                    // Carried from room to room, so it fades at each door: with diffusions of 0.5
                    // and open doors, 4 becomes 1 and then 0.25.
                    z = z * diffusion(*next) * door->permiability * diffusion(*current) * 0.01f;
                    next->caValues[channel] += z;
                    // Rooms passed on the way also feed their links, with the depth left at that
                    // point: from level 30 the first room schedules at 29 and the second at 28. At
                    // 0 there is no depth left to schedule with.
                    if (n > 0)
                        for (const Link* link : next->links)
                            if (link != call.arrivedThrough && GetRoom(link->GetOtherRoom(next->id), other))
                                schedule(*other,
                                         z * diffusion(*other) * diffusion(*current) * link->permiability * 0.01f, n,
                                         link);
                    current = next;
                }
            }
        }
    }
}

// Navigation.

bool Map::GetDirectionToCA(int roomId, int channel, int& direction, bool highest) const {
    // Finds the best of the room and those reachable from it, then turns it into a code: 0 stay, 1
    // no direct way, 2 another metaroom, 3 up, 4 down, 5 left, 6 right by link, 7 and 8 through
    // the left and right door.
    Room* room = nullptr;
    if (!GetRoom(roomId, room) || !IsChannel(channel))
        return false;
    const auto doorOpen = [this](int a, int b) {
        int permiability = 0;
        return GetDoorPermiability(a, b, permiability) && permiability > 0;
    };
    std::vector<int> candidates;
    for (const Link* link : m_links) {
        if (link->room1 != roomId && link->room2 != roomId)
            continue;
        const int other = link->GetOtherRoom(roomId);
        // A side neighbour with an open door is added below, so its link is skipped here to avoid
        // listing it twice.
        if ((link->room1 == room->leftNeighbour || link->room2 == room->rightNeighbour) &&
            doorOpen(link->room1, link->room2))
            continue;
        candidates.push_back(other);
    }
    if (room->leftNeighbour != -1 && doorOpen(roomId, room->leftNeighbour))
        candidates.push_back(room->leftNeighbour);
    if (room->rightNeighbour != -1 && doorOpen(roomId, room->rightNeighbour))
        candidates.push_back(room->rightNeighbour);

    const int best = BestByReading(*this, roomId, candidates, channel, highest);
    Room* target = nullptr;
    if (!GetRoom(best, target))
        return false;
    if (best == roomId) {
        direction = 0;
    } else if (best == room->leftNeighbour || best == room->rightNeighbour) {
        // A side neighbour can also be a candidate through a link alone; with the door between
        // them shut the answer is 1, not 7 or 8.
        const bool open = doorOpen(roomId, best);
        direction = !open ? 1 : best == room->leftNeighbour ? 7 : 8;
    } else if (target->metaRoom != room->metaRoom) {
        direction = 2;
    } else {
        // The two diagonals through the centre split the plane into four quarters, with y growing
        // downwards. An offset of (30, -200) has the sum -170 and the difference 230, which gives
        // 3, upwards. A distance of exactly 500 is still in range.
        const Vector2D offset = map_geometry::Subtract(target->centre, room->centre);
        if (map_geometry::SquaredLength(offset) > kNavigationRange * kNavigationRange)
            direction = 1;
        else if (offset.x + offset.y > 0.0f)
            direction = offset.x - offset.y <= 0.0f ? 4 : 6;
        else
            direction = offset.x - offset.y <= 0.0f ? 5 : 3;
    }
    return true;
}

// Unlike GetDirectionToCA this does not ask whether doors are open. It answers with the room
// itself when no neighbour is strictly better.
bool Map::ChooseExtremeNeighbour(int roomId, int channel, bool anyDirection, bool highest, int& best) const {
    Room* room = nullptr;
    if (!GetRoom(roomId, room) || !IsChannel(channel))
        return false;
    std::vector<int> candidates;
    if (anyDirection) {
        candidates = room->allNeighbours;
    } else {
        if (room->leftNeighbour != -1)
            candidates.push_back(room->leftNeighbour);
        if (room->rightNeighbour != -1)
            candidates.push_back(room->rightNeighbour);
    }
    best = BestByReading(*this, roomId, candidates, channel, highest);
    return true;
}

// The highest among the room and its neighbours, not in the whole map; a caller reaches a distant
// peak by asking again from each room it is given.
bool Map::GetRoomWithHighestCA(int room, int channel, bool anyDirection, int& best) const {
    return ChooseExtremeNeighbour(room, channel, anyDirection, true, best);
}

bool Map::GetRoomWithLowestCA(int room, int channel, bool anyDirection, int& best) const {
    return ChooseExtremeNeighbour(room, channel, anyDirection, false, best);
}
