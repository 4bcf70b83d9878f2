/*
 * Stores a metaroom in an archive and restores it. Values are told apart only by their position,
 * so Read must take them in the order in which Write puts them, and a change to one needs the same
 * change in the other.
 */
#include "world/MetaRoom.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "world/MapReadPool.h"

namespace {
// Initialised for its side effect: the class name and its factory are registered when the program
// starts.
const int metaRoomRegistration = ClassRegistry::Register("MetaRoom", MakeTrackedMapObject<MetaRoom>);
constexpr int32_t kMaxRooms = 2000;
constexpr int32_t kMaxBackgrounds = 1 << 16;
}  // namespace

MetaRoom::~MetaRoom() = default;

bool MetaRoom::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<int32_t>(id));
    archive.WriteVector2D(Vector2D(left, top));
    archive.WriteVector2D(Vector2D(right, bottom));
    archive.WriteInt32(width);
    archive.WriteInt32(height);
    map_archive::WriteIntList(archive, rooms);
    archive.WriteInt32(static_cast<int32_t>(backgrounds.size()));
    for (const std::string& name : backgrounds)
        archive.WriteString(name);
    archive.WriteString(currentBackground);
    archive.WriteString(music);
    return true;
}

bool MetaRoom::Read(OmbrelianArchive& archive) {
    // Refused before anything is read, so the object keeps its values.
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    int32_t readId = 0;
    archive.ReadInt32(readId);
    id = readId;
    Vector2D corner;
    archive.ReadVector2D(corner);
    left = corner.x;
    top = corner.y;
    archive.ReadVector2D(corner);
    right = corner.x;
    bottom = corner.y;
    cameraX = left;
    cameraY = top;
    archive.ReadInt32(width);
    archive.ReadInt32(height);
    map_archive::ReadIntList(archive, rooms, kMaxRooms, "MetaRoom::Read");
    const int32_t count = map_archive::ReadCount(archive, kMaxBackgrounds, "MetaRoom::Read");
    // An object read a second time must not keep its old names. The set also merges repeated
    // names, so it may end up smaller than count.
    backgrounds.clear();
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        archive.ReadString(name);
        backgrounds.insert(std::move(name));
    }
    archive.ReadString(currentBackground);
    archive.ReadString(music);
    return true;
}
