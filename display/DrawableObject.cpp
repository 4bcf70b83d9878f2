/*
 * Saves and restores the state common to all drawables as a fixed run of fields without tags, so
 * Write and Read must keep the same order.
 */
#include "display/DrawableObject.h"

#include "common/OmbrelianArchive.h"
#include "display/SharedDrawList.h"

DrawableObject::~DrawableObject() { theSharedDrawList().Remove(this); }

bool DrawableObject::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<std::int32_t>(m_screenPosition.x));
    archive.WriteInt32(static_cast<std::int32_t>(m_screenPosition.y));
    // Plane and camera shyness are not part of the record. EntityImage hands its own to each
    // drawable it makes.
    archive.WriteIntRect(m_bounds);
    archive.WriteInt32(m_camera);
    archive.WriteInt32(m_remoteShy);
    archive.WriteInt32(m_sprite);
    return true;
}

bool DrawableObject::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    std::int32_t x = 0, y = 0;
    archive.ReadInt32(x);
    archive.ReadInt32(y);
    m_screenPosition = IntPoint(x, y);
    archive.ReadIntRect(m_bounds);
    archive.ReadInt32(m_camera);
    archive.ReadInt32(m_remoteShy);
    archive.ReadInt32(m_sprite);
    return true;
}
