/*
 * Implements the torso: its joint table, its body shape and their archiving. The shape selects a
 * block of frames in the sprite file, and SetView adds that block's offset to the frame chosen by
 * the base class.
 */
#include "creature/body/Body.h"

#include <algorithm>
#include <cmath>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"

namespace {

constexpr float kShapeScale = 3.0f;

PersistantObject* MakeBody() { return new Body; }
const int bodyRegistration = ClassRegistry::Register("Body", MakeBody);

}  // namespace

Body::Body() = default;

Body::Body(const std::uint8_t* fileRows, const FilePath& gallery, int firstImage, int imageCount, int plane,
           int filePart, int genus, int sex, int age, int variant, int partNumber, bool mirror)
    : BodyPart(0, 0, 0, gallery, imageCount, firstImage, filePart, genus, sex, age, variant, partNumber, mirror) {
    SetJointsFromFileRows(fileRows);
    SetPlane(plane);
}

// The file runs frame by frame, the table joint by joint. The y of joint 3 in frame 2 is byte (2 *
// 6 + 3) * 2 + 1 = 31 and goes to m_joints[3][2][1].
void Body::SetJointsFromFileRows(const std::uint8_t* fileRows) {
    for (int frame = 0; frame < kFrameCount; ++frame)
        for (int joint = 0; joint < kJointCount; ++joint)
            for (int axis = 0; axis < 2; ++axis)
                m_joints[joint][frame][axis] = fileRows[(frame * kJointCount + joint) * 2 + axis];
    NoteTablesChanged();
}

void Body::SetView(int view) {
    if (IsFrameShownFor(view))
        return;
    BodyPart::SetView(view);
    // Shape 2 with frame 5 shows pose 16 * 2 + 5 = 37. Shape 0 has no offset, so the base class's
    // pose stands.
    if (m_shape != 0)
        SetPoseKeepingAnimation(kFrameCount * m_shape + (m_mirror ? m_mirrorFrame : m_frame));
}

void Body::SetBodyShape(float value) {
    // Rounds to the nearest shape, so 0.5 becomes 1.5 and then shape 2; values outside 0.0-1.0 are
    // clamped.
    m_shape = std::clamp(static_cast<int>(std::lround(value * kShapeScale)), 0, kShapeCount - 1);
    // Without this, SetView would return early for an unchanged view and the new shape would not
    // appear.
    ForgetShownFrame();
}

void Body::Rebind(const std::uint8_t* fileRows, const FilePath& gallery, int firstImage, int age) {
    SetJointsFromFileRows(fileRows);
    BodyPart::Rebind(gallery, firstImage, age);
}

bool Body::Write(OmbrelianArchive& archive) const {
    if (!BodyPart::Write(archive))
        return false;
    archive.WriteInt32(static_cast<std::int32_t>(m_shape));
    archive.WriteBytes(m_joints, sizeof m_joints);
    return true;
}

bool Body::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    if (!BodyPart::Read(archive))
        return false;
    std::int32_t shape = 0;
    archive.ReadInt32(shape);
    // The shape is checked before it is stored, as it is multiplied into a pose number.
    if (shape < 0 || shape >= kShapeCount)
        return false;
    m_shape = shape;
    archive.ReadBytes(m_joints, sizeof m_joints);
    NoteTablesChanged();
    return true;
}
