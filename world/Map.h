#pragma once
// The world's room system: metarooms, rooms, their boundary pieces (walls and
// doors), cellular-automaton links, the spatial grid that finds the rooms at
// a point, and the 20-channel cellular automaton that flows between rooms.
// Operations taking ids answer false, changing nothing, when they refuse.
#include <array>
#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "common/PersistantObject.h"
#include "common/Vector2D.h"
#include "world/CARates.h"
#include "world/Door.h"
#include "world/KeptWalkingRooms.h"
#include "world/Link.h"
#include "world/MetaRoom.h"
#include "world/PlaceAnswer.h"
#include "world/Room.h"
#include "world/SweepContact.h"

class AgentHandle;

class Map : public PersistantObject {
public:
    static constexpr int kRoomSlots = 2000;
    static constexpr int kMetaRoomSlots = 200;
    static constexpr int kChannelCount = Room::kChannelCount;
    static constexpr int kRoomTypeCount = Room::kRoomTypeCount;
    static constexpr float kInsideSlack = 0.0001f;
    static constexpr float kWellInsideMargin = 0.5f;
    static constexpr float kDoorBuildingTolerance = 1.0f;
    static constexpr float kCrossingClearance = 0.1f;
    // Rooms that FindRoomsAtPoint hands out at most.
    static constexpr int kMaxCandidates = 16;
    // The most grid cells along a side and in all that a map holds; sizes
    // that need more are refused, from scripts and archives alike.
    static constexpr int kMaxGridSide = 1 << 16;
    static constexpr int kMaxGridCells = 1 << 22;

    Map();
    ~Map() override;
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    const char* GetClassName() const override { return "Map"; }
    bool Write(OmbrelianArchive& archive) const override;
    // Checks every id, count and index. An archive that ends early or is
    // damaged, or a count, id or size no map could hold, raises the
    // archive's exception; parts that do not fit together answer false.
    // Either way the map is left as it was.
    bool Read(OmbrelianArchive& archive) override;

    // Empties the map (the CA rates stay).
    void Reset();

    // Metarooms.
    bool AddMetaRoom(int x, int y, int width, int height, const std::string& background, int& id);
    bool RemoveMetaRoom(int id);
    bool GetMetaRoom(int id, MetaRoom*& metaRoom) const;
    bool SetCurrentMetaRoom(int id);
    int GetCurrentMetaRoom() const { return m_currentMetaRoom; }
    int GetMetaRoomCount() const { return m_metaRoomCount; }
    bool GetMetaRoomLocation(int id, int& x, int& y, int& width, int& height) const;
    bool GetMetaRoomCameraLocation(int id, int& x, int& y) const;
    bool SetMetaRoomCameraLocation(int id, const int position[2]);
    bool GetBackgroundNames(int id, std::set<std::string>& names) const;
    bool AddBackground(int id, const std::string& name);
    bool SetCurrentBackground(int id, const std::string& name);
    bool GetCurrentBackground(int id, std::string& name) const;
    bool GetMetaRoomMusic(int id, std::string& music) const;
    bool SetMetaRoomMusic(int id, const std::string& music);

    // Rooms.
    bool AddRoom(int metaRoom, int xLeft, int xRight, int yLeftCeiling, int yRightCeiling, int yLeftFloor,
                 int yRightFloor, int& id);
    bool RemoveRoom(int id);
    bool GetRoom(int id, Room*& room) const;
    int GetRoomCount() const { return m_roomCount; }
    bool GetRoomLocation(int id, int& xLeft, int& xRight, int& yLeftCeiling, int& yRightCeiling, int& yLeftFloor,
                         int& yRightFloor) const;
    bool GetRoomCentre(int id, Vector2D& centre) const;
    bool GetRoomMusic(int id, std::string& music) const;
    bool SetRoomMusic(int id, const std::string& music);
    bool GetRoomNeighbours(int id, int direction, std::vector<int>& ids) const;
    bool SetDoorPermiability(int room1, int room2, int permiability);
    bool GetDoorPermiability(int room1, int room2, int& permiability) const;
    const std::vector<Door*>& GetDoorList() const { return m_doors; }
    const std::vector<Link*>& GetLinkList() const { return m_links; }
    const std::vector<Door*>& GetFloorMeetingDoors() const { return m_floorMeetingDoors; }

    // Ids and size.
    int GetMetaRoomIDs(std::vector<int>& ids) const;
    int GetRoomIDs(std::vector<int>& ids) const;
    bool GetRoomIDsInMetaRoom(int id, std::vector<int>& ids, int& count) const;
    bool SetIndexBases(int metaRoomBase, int roomBase);
    bool SetMapDimensions(int width, int height);
    void GetMapDimensions(int& width, int& height) const;
    bool SetGridCellSize(int size);
    int GetGridColumns() const { return m_gridColumns; }
    int GetGridRows() const { return m_gridRows; }
    const std::vector<int>& GetGridCellRooms(int column, int row) const {
        return m_grid[static_cast<size_t>(column + row * m_gridColumns)];
    }

    // Look-ups.
    bool GetMetaRoomIDAt(const Vector2D& point, int& id) const;
    bool GetRoomIDAt(const Vector2D& point, int& id) const;
    // The same look-ups, answered from kept when it still holds and keeping
    // the answer otherwise. Inline: agents standing still ask them in every
    // tick, and the answer kept is the one they get.
    bool GetMetaRoomIDAt(const Vector2D& point, int& id, PlaceAnswer& kept) const {
        if (!KeptHolds(kept, point))
            KeepMetaRoomIDAt(point, kept);
        if (kept.found)
            id = kept.id;
        return kept.found;
    }
    bool GetRoomIDAt(const Vector2D& point, int& id, PlaceAnswer& kept) const {
        if (!KeptHolds(kept, point))
            KeepRoomIDAt(point, kept);
        if (kept.found)
            id = kept.id;
        return kept.found;
    }
    // Whether kept is still the answer at point, without looking anything up.
    bool KeptAnswerHolds(const PlaceAnswer& kept, const Vector2D& point) const { return KeptHolds(kept, point); }
    // Changes with every change of the rooms, metarooms or size, and is
    // never 0: what an asker keeping answers of its own checks against.
    std::uint64_t GetRoomsStamp() const { return m_roomsStamp; }
    bool GetRoomInDirection(const Vector2D& point, int direction, int& id) const;

    // Room-system primitives.
    void GetGridCell(const Vector2D& point, int& column, int& row) const;
    // Up to kMaxCandidates rooms holding the point, their number and the index
    // of the chosen one; more rooms than that (only where rooms overlap) are
    // not handed out.
    bool FindRoomsAtPoint(const Vector2D& point, int ids[kMaxCandidates], Room* rooms[kMaxCandidates], int& count,
                          int& chosen) const;
    static bool IsBelowCeiling(const Vector2D& point, const Room& room);
    static bool IsAboveFloor(const Vector2D& point, const Room& room);
    static bool IsWellInsideRoom(const Vector2D& point, const Room& room);
    void CollectRoomsInCells(int firstColumn, int firstRow, int lastColumn, int lastRow);
    const std::vector<Room*>& GetCollectedRooms() const { return m_scratchRooms; }
    bool IsBoxInsideOneRoom(const Vector2D& a, const Vector2D& b) const;
    static bool IsPointOnSegment(const Vector2D& point, const Vector2D& start, const Vector2D& end,
                                 const Vector2D& direction, float tolerance);
    static bool IntersectSegments(const Vector2D& start1, const Vector2D& direction1, const Vector2D& start2,
                                  const Vector2D& direction2, Vector2D& point);
    static bool FindBoundaryCrossing(const Vector2D& from, const Vector2D& motion, const Vector2D& pieceStart,
                                     const Vector2D& pieceDirection, Vector2D& stop, Vector2D& hit);
    static void ProjectOntoDirection(const Vector2D& first, const Vector2D& direction, const Vector2D& second,
                                     Vector2D& secondAlong, Vector2D& firstAlong);
    static void SolveConstantAcceleration(const Vector2D& velocity, const Vector2D& acceleration, const Vector2D& sense,
                                          const Vector2D& displacement, Vector2D& finalVelocity, float& time);

    // Room-system geometry. A piece blocks exactly when its permiability is
    // below the given one; 0 lets everything through.
    static constexpr int kMaxOutlineSegments = 4;
    bool TestLineInRoomSystem(const Vector2D& from, const Vector2D& to, int permiability, bool& clear);
    bool TestRectangleInRoomSystem(const Vector2D& topLeft, float width, float height, int permiability);
    bool TestBodyInRoomSystem(const Vector2D& foot1, const Vector2D& foot2, float top, int permiability);
    static bool TestRectangleInCabin(const Vector2D& topLeft, float width, float height, float left, float right,
                                     float top, float bottom);
    static bool TestBodyInCabin(const Vector2D& foot1, const Vector2D& foot2, float bodyTop, float left, float right,
                                float top, float bottom);
    bool FindSafeRectangleLocation(const Vector2D& start, float width, float height, int permiability, Vector2D& found);
    bool FindSafeBodyLocation(const Vector2D& foot1, const Vector2D& foot2, float top, bool reportSecondFoot,
                              int permiability, Vector2D& found);
    bool GetRectangleDistanceToObstacle(const Vector2D& topLeft, float width, float height, int direction, float range,
                                        int permiability, bool& hit, float& distance);
    bool GetBodyDistanceToObstacle(const Vector2D& foot1, const Vector2D& foot2, float top, int direction, float range,
                                   int permiability, bool& hit, float& distance);
    static bool GetRectangleDistanceToCabinWall(const Vector2D& topLeft, float width, float height, int direction,
                                                float range, float left, float right, float top, float bottom,
                                                bool& hit, float& distance);
    static bool GetBodyDistanceToCabinWall(const Vector2D& foot1, const Vector2D& foot2, float top, int direction,
                                           float range, float left, float right, float cabinTop, float bottom,
                                           bool& hit, float& distance);
    bool SweepRectangle(const Vector2D& topLeft, float width, float height, const Vector2D& motion, int permiability,
                        SweepContact& contact);
    bool SweepBody(const Vector2D& foot1, const Vector2D& foot2, float top, const Vector2D& motion, int permiability,
                   SweepContact& contact);
    static bool SweepRectangleInCabin(const Vector2D& topLeft, float width, float height, const Vector2D& motion,
                                      float left, float right, float top, float bottom, SweepContact& contact);
    static bool SweepBodyInCabin(const Vector2D& foot1, const Vector2D& foot2, float top, const Vector2D& motion,
                                 float left, float right, float cabinTop, float bottom, SweepContact& contact);
    // The wall number of a contact: 0 left, 1 right, 2 ceiling, 3 floor.
    static int ClassifyBoundary(const Door& piece, const Vector2D& motion);

    // Motion for one tick (physics parameters as factors: elasticity,
    // the retentions 1 - AERO/100 and 1 - FRIC/100, gravity).
    void MoveRectangle(float width, float height, bool physics, int permiability, float elasticity, float aeroRetention,
                       float frictionRetention, float gravity, Vector2D& position, Vector2D& velocity, bool& collided,
                       int& wall, bool& stopped, Vector2D& at);
    void MoveBody(const Vector2D& foot1, const Vector2D& foot2, float top, bool physics, int permiability,
                  float elasticity, float aeroRetention, float gravity, Vector2D& position, Vector2D& velocity,
                  bool& collided, int& wall, bool& landed, int& foot, Vector2D& at);
    static void MoveRectangleInCabin(float width, float height, bool physics, float elasticity, float aeroRetention,
                                     float frictionRetention, float gravity, float left, float right, float top,
                                     float bottom, Vector2D& position, Vector2D& velocity, bool& collided, int& wall,
                                     bool& stopped, Vector2D& at);
    static void MoveBodyInCabin(const Vector2D& foot1, const Vector2D& foot2, float top, bool physics, float elasticity,
                                float aeroRetention, float gravity, float left, float right, float cabinTop,
                                float bottom, Vector2D& position, Vector2D& velocity, bool& collided, int& wall,
                                bool& landed, int& foot, Vector2D& at);
    void ResolveCornerContact(const Vector2D& corner, const Vector2D& direction, bool mirrorAboutEdge,
                              const Vector2D& edge, int permiability, Vector2D& reflected, Door& surface,
                              bool& bounce) const;
    void StepBodyAlongFloor(const Vector2D& standingFoot, const Vector2D& steppingFootBefore,
                            const Vector2D& steppingFootAfter, float bodyLeft, float bodyRight, float top1, float top2,
                            int permiability, bool facingEast, Vector2D& position, float& firstSlope,
                            float& secondSlope, bool& wallHit, int& side, bool& secondFootDown, bool& falling) const;
    // The step above, the rooms from the standing foot taken from kept when
    // it still holds and kept otherwise.
    void StepBodyAlongFloor(const Vector2D& standingFoot, const Vector2D& steppingFootBefore,
                            const Vector2D& steppingFootAfter, float bodyLeft, float bodyRight, float top1, float top2,
                            int permiability, bool facingEast, Vector2D& position, float& firstSlope,
                            float& secondSlope, bool& wallHit, int& side, bool& secondFootDown, bool& falling,
                            KeptWalkingRooms& kept) const;
    static void StepBodyInCabin(const Vector2D& standingFoot, const Vector2D& steppingFoot, float bodyLeft,
                                float bodyRight, float left, float right, float top, float bottom, Vector2D& position,
                                bool& wallHit, int& side, bool& onCabinFloor);
    void MoveBodyAlongFloor(const Vector2D& foot1, const Vector2D& foot2, float bodyLeft, float bodyRight, float top,
                            int permiability, float dx, Vector2D& position, bool& wallHit, int& side,
                            bool& secondFootDown, bool& falling) const;

    // Cellular automaton.
    bool SetRoomType(int room, int type);
    bool GetRoomType(int room, int& type) const;
    bool SetRoomProperty(int room, int channel, float value);
    bool GetRoomProperty(int room, int channel, float& value) const;
    bool AlterRoomProperty(int room, int channel, float delta);
    bool AddCAInput(int room, float amount);
    bool GetAgentRoomCA(const AgentHandle& agent, float& value) const;
    bool SetCARates(int roomType, int channel, const CARates& rates);
    bool GetCARates(int roomType, int channel, CARates& rates) const;
    CARates* GetCARatesEntry(int roomType, int channel);
    bool FindLink(int room1, int room2, Link*& link) const;
    bool GetLinkPermiability(int room1, int room2, int& permiability) const;
    bool SetLinkPermiability(int room1, int room2, int permiability);
    void UpdateCA();
    int GetCurrentCAIndex() const { return m_currentCAChannel; }
    static bool IsNavigableCA(int channel);
    static const std::set<int>& GetNavigableCASet();
    bool EmitCA(int room, int channel, float amount);
    // EmitCA's spreading from a room to the given depth: along the floors to
    // either side and through links, arrivedThrough excepted.
    void SpreadEmission(Room& room, int channel, float amount, int depth, const Link* arrivedThrough);
    bool GetDirectionToCA(int room, int channel, int& direction, bool highest) const;
    bool GetRoomWithHighestCA(int room, int channel, bool anyDirection, int& best) const;
    bool GetRoomWithLowestCA(int room, int channel, bool anyDirection, int& best) const;

private:
    // A stretch of a wall split against a new side.
    struct Piece {
        Vector2D start;
        Vector2D end;
        bool shared = false;
    };

    void DeleteAll();
    void InitialiseEmpty();
    void BuildRoomSide(int side, const Vector2D& a, const Vector2D& b, Room& newRoom);
    static int OverlapBoundaries(const Door& wall, const Vector2D& start, const Vector2D& end,
                                 const Vector2D& direction, Piece pieces[3], int& sharedIndex);
    void MergeWallPieces(Room& other, Door& piece);
    void UpdateRoomTransferCoefficients(Room& room);
    void UpdateSideNeighbours(Room& room);
    static void CollectFloorPieces(Room& room);
    static void CollectCeilingPieces(Room& room);
    static void CollectLeftWallPieces(Room& room);
    static void CollectRightWallPieces(Room& room);
    void RefreshNeighbours(const Room& changed);
    static int GetOtherRoom(const Door& piece, int room);
    // Room-system geometry and motion (MapRoomSystem.cpp, MapSweep.cpp,
    // MapMotion.cpp, MapWalking.cpp).
    struct LineContact;
    struct WalkingRooms;
    struct FootFloor;
    bool TraceLineInRoom(const Room& room, const Vector2D& start, const Vector2D& direction, int permiability,
                         LineContact& contact) const;
    bool TraceLineFromPoint(const Vector2D& start, const Vector2D& direction, int permiability, LineContact& contact,
                            bool& inRoom) const;
    bool TraceLineFromRooms(Room* const rooms[], int count, const Vector2D& start, const Vector2D& direction,
                            int permiability, LineContact& contact) const;
    // The rooms at the start of the last line tested: a creature looking
    // round tests lines from one point to every agent in range. Kept while
    // the point is the same to the bit and the rooms unchanged.
    struct LineStart {
        std::uint32_t xBits = 0;
        std::uint32_t yBits = 0;
        std::uint64_t rooms = 0;  // 0: nothing kept
        int count = 0;            // 0: the point is in no room
        std::array<Room*, kMaxCandidates> found{};
    };
    const LineStart& RoomsAtLineStart(const Vector2D& start) const;
    bool TestOutlineInRoomSystem(int count, const Vector2D starts[], const Vector2D ends[], const Vector2D& lowest,
                                 const Vector2D& highest, int permiability);
    static void BuildBodyOutline(const Vector2D& foot1, const Vector2D& foot2, float top, Vector2D points[4],
                                 Vector2D starts[3], Vector2D ends[3], Vector2D& lowest, Vector2D& highest);
    static bool SweepRectangleInRoom(const Room& room, const Vector2D leading[3], const Vector2D& edge1,
                                     const Vector2D& edge2, const Vector2D& motion, const Vector2D& boxLowest,
                                     const Vector2D& boxHighest, int permiability, SweepContact& contact);
    static bool SweepBodyInRoom(const Room& room, const Vector2D points[4], const Vector2D starts[3],
                                const Vector2D ends[3], const Vector2D& motion, const Vector2D& boxLowest,
                                const Vector2D& boxHighest, int permiability, SweepContact& contact);
    void CollectWalkingRooms(const Vector2D& foot, WalkingRooms& rooms) const;
    void CollectWalkingRooms(const Vector2D& foot, WalkingRooms& rooms, KeptWalkingRooms& kept) const;
    static bool FindWallInStep(const WalkingRooms& rooms, int permiability, float fromX, float toX, float top,
                               float bottom, bool rightwards, float& correction);
    static void FindFloorsUnderFeet(const Vector2D& a, const Vector2D& b, const WalkingRooms& rooms, int permiability,
                                    bool rightwards, FootFloor floors[2]);
    static void PlaceFeetOnFloor(Vector2D a, Vector2D b, const WalkingRooms& rooms, int permiability, bool rightwards,
                                 Vector2D& position, const Door*& floor, bool& secondFootDown, bool& falling);
    static void GetFloorSlopeFactors(bool falling, bool facingEast, const Door* floor, float& first, float& second);
    Door* FindDoor(int room1, int room2) const;
    void AddRoomToGrid(const Room& room);
    void RemoveRoomFromGrid(const Room& room);
    void RebuildGrid();
    // A room listed in a grid cell with its bounds, so that look-ups pass over
    // the rooms that cannot hold a point without reaching the rooms' pieces.
    // top and bottom are widened enough that no point on the inner side of a
    // ceiling or floor piece is ever turned away by them. A ceiling or floor
    // of a single piece spanning the room is copied in, so that its test
    // needs nothing more.
    struct PieceLine {
        float x, y, slope;
    };
    // A room of a cell: its box (top and bottom widened), then what its test
    // needs beyond the box, in the same lines of memory.
    struct CellRoom {
        float left, right, top, bottom;
        int id;
        bool ceilingCopied, floorCopied;
        PieceLine ceiling, floor;
    };
    // The boxes are looked at in groups of this many; a cell's list is
    // filled up to a whole group with boxes that hold no point.
    static constexpr int kCellGroup = 4;
    static CellRoom MakeCellRoom(const Room& room);
    // The lists of every cell, one after another, in the order of m_grid's
    // lists. Made on the first look-up after rooms, pieces or the grid change.
    void RebuildCellRooms() const;
    void DropCellRooms() {
        m_cellRoomsStale = true;
        m_roomsStamp = NewRoomsStamp();
    }
    static std::uint64_t NewRoomsStamp();
    bool KeptHolds(const PlaceAnswer& kept, const Vector2D& point) const {
        return kept.rooms == m_roomsStamp && kept.xBits == std::bit_cast<std::uint32_t>(point.x) &&
               kept.yBits == std::bit_cast<std::uint32_t>(point.y);
    }
    // The look-up done and its answer kept.
    void KeepMetaRoomIDAt(const Vector2D& point, PlaceAnswer& kept) const;
    void KeepRoomIDAt(const Vector2D& point, PlaceAnswer& kept) const;

    // Squares over the rooms, a power of two wide, each holding the answer
    // that every point in it gets from its cell's list when that answer is
    // the same all over it: one room, or none. The other squares (those a
    // room's edge or another room's box crosses) send the look-up on to the
    // cell's list. They are made once enough look-ups have gone by since the
    // cells' lists were made to pay for making them, and dropped with those
    // lists.
    struct AnswerSquares {
        static constexpr std::uint16_t kAskTheCell = 0xFFFF;
        static constexpr std::uint16_t kNoRoom = 0xFFFE;
        float inverseSide = 0.0f;
        // The squares' range: from left and top up to, not including, right
        // and bottom; the first square's place counted in squares.
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
        int firstColumn = 0, firstRow = 0, columns = 0, rows = 0;
        std::vector<std::uint16_t> answers;
        long long lookUpsUntilMade = 0;
        bool made = false;
    };
    static_assert(kRoomSlots <= AnswerSquares::kNoRoom);
    // Works out the squares' size and range, and how many look-ups to wait.
    void PlanAnswerSquares() const;
    void MakeAnswerSquares() const;
    std::uint16_t AnswerAt(const Vector2D& point) const {
        const AnswerSquares& squares = m_answerSquares;
        if (!(point.x >= squares.left && point.x < squares.right && point.y >= squares.top && point.y < squares.bottom))
            return AnswerSquares::kAskTheCell;
        // Not negative here, and times a power of two: whole parts are exact.
        const int column = static_cast<int>(point.x * squares.inverseSide) - squares.firstColumn;
        const int row = static_cast<int>(point.y * squares.inverseSide) - squares.firstRow;
        return squares.answers[static_cast<size_t>(row * squares.columns + column)];
    }
    int GridIndexOf(float coordinate, float size, int count) const;
    float GetDisplayedReading(const Room& room, int channel) const;
    void RemoveLink(Link* link);
    void RefreshFloorMeetingDoors(Room& room);
    bool ChooseExtremeNeighbour(int room, int channel, bool anyDirection, bool highest, int& best) const;

    // The step's rooms and exchanges as flat arrays, in the order of the
    // step's sums, so that a step over many rooms reaches each room twice
    // and no room through a door or link. It holds rooms and transfer
    // amounts, so everything that changes those drops it, and the next step
    // builds it again.
    struct CAPlan {
        struct Exchange {
            int a, b;  // indexes into rooms
            float transferA, transferB;
        };
        std::vector<Room*> rooms;
        std::vector<Exchange> exchanges;
        std::vector<float> own, root, sum;
        bool valid = false;
    };
    void BuildCAPlan();
    void DropCAPlan() { m_caPlan.valid = false; }

    CAPlan m_caPlan;
    int m_roomCount = 0;
    int m_highestRoomId = -1;
    std::array<Room*, kRoomSlots> m_rooms{};
    std::vector<Room*> m_scratchRooms;
    std::vector<int> m_roomIds;
    int m_metaRoomCount = 0;
    int m_highestMetaRoomId = -1;
    int m_currentMetaRoom = -1;
    std::array<MetaRoom*, kMetaRoomSlots> m_metaRooms{};
    std::vector<int> m_metaRoomIds;
    std::vector<Link*> m_links;
    std::vector<Door*> m_pendingDoors;
    std::vector<Door*> m_doors;
    std::vector<Door*> m_floorMeetingDoors;
    std::vector<std::vector<int>> m_grid;
    mutable std::vector<int> m_cellStarts;
    mutable std::vector<CellRoom> m_cellRooms;
    mutable bool m_cellRoomsStale = true;
    // Changes with every change of the rooms, metarooms or size: what
    // answers kept by askers are checked against.
    std::uint64_t m_roomsStamp = NewRoomsStamp();
    mutable AnswerSquares m_answerSquares;
    mutable LineStart m_lineStart;
    float m_width = 100.0f;
    float m_height = 100.0f;
    float m_gridCellSize = 100.0f;
    Vector2D m_metaRoomExtents{-1.0f, -1.0f};
    int m_gridColumns = 1;
    int m_gridRows = 1;
    std::array<CARates, kRoomTypeCount * kChannelCount> m_caRates;
    int m_currentCAChannel = 0;
    int m_metaRoomIndexBase = 0;
    int m_roomIndexBase = 0;
    std::array<int, kRoomSlots> m_visitStamps{};
    int m_stampCounter = 0;
};

// Componentwise minimum and maximum of two points.
void GetSegmentBounds(const Vector2D& p, const Vector2D& q, Vector2D& lowest, Vector2D& highest);
