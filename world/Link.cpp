/*
 * Registers the class under its name during static initialisation and carries a link's room ids,
 * permiability, length and two transfer values to and from an archive, with Read taking them in
 * exactly the order in which Write puts them out.
 */
#include "world/Link.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "world/MapReadPool.h"

namespace {
const int linkRegistration = ClassRegistry::Register("Link", MakeTrackedMapObject<Link>);
}

Link::~Link() = default;

bool Link::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<int32_t>(room1));
    archive.WriteInt32(static_cast<int32_t>(room2));
    archive.WriteInt32(static_cast<int32_t>(permiability));
    archive.WriteInt32(length);
    archive.WriteInt32(transferToRoom1);
    archive.WriteInt32(transferToRoom2);
    return true;
}

bool Link::Read(OmbrelianArchive& archive) {
    // The integers pass through int32_t, the width Write casts them to.
    int32_t values[3];
    for (int32_t& value : values)
        archive.ReadInt32(value);
    room1 = values[0];
    room2 = values[1];
    permiability = values[2];
    archive.ReadInt32(length);
    archive.ReadInt32(transferToRoom1);
    archive.ReadInt32(transferToRoom2);
    return true;
}
