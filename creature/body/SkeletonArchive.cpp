// The skeleton's archive form.
#include <cstring>

#include "agents/AgentManager.h"
#include "common/OmbrelianArchive.h"
#include "creature/body/Body.h"
#include "creature/body/CreatureHead.h"
#include "creature/body/Limb.h"
#include "creature/body/Skeleton.h"

namespace {

// Limbs in each chain, head first.

void WriteFlag(OmbrelianArchive& archive, bool flag) { archive.WriteInt32(static_cast<std::int32_t>(flag ? 1 : 0)); }

// A zero-terminated text of at most size - 1 characters.
bool IsTerminated(const char* text, int size) { return std::memchr(text, '\0', static_cast<std::size_t>(size)); }

// A pose text whose characters are digits, 'X', '?' or '!'.
bool IsPoseText(const char* text) {
    // The terminator is looked for first because the loop below stops only at a zero. Without one
    // within the 16 bytes it would run past the buffer.
    if (!IsTerminated(text, Skeleton::kPoseSize))
        return false;
    // An empty text passes, as does one shorter than the 15 characters of a full pose. Only the
    // characters are judged here, not the length.
    for (const char* c = text; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || *c == 'X' || *c == '?' || *c == '!'))
            return false;
    return true;
}

}  // namespace

// The fields go out in a fixed sequence that Read takes back one for one. A field added, dropped
// or moved here needs the same change at the same place in Read, or everything after it is
// misread.
bool Skeleton::Write(OmbrelianArchive& archive) const {
    if (!Agent::Write(archive))
        return false;
    WriteFlag(archive, updateEveryTick);
    WriteFlag(archive, holdingHands);
    archive.WriteString(m_parentMonikers[0]);
    archive.WriteString(m_parentMonikers[1]);
    // Three numbers per part, interleaved as variant, genus, first image, not three separate
    // arrays.
    for (int part = 0; part < kPartCount; ++part) {
        archive.WriteInt32(static_cast<std::int32_t>(m_variant[part]));
        archive.WriteInt32(static_cast<std::int32_t>(m_genus[part]));
        archive.WriteInt32(static_cast<std::int32_t>(m_firstImages[part]));
    }
    // Only the first limb of each chain is handed over here. Read follows GetNext from it and
    // refuses a chain whose later limbs did not come back with it.
    archive.WriteObject(m_body);
    for (Limb* chain : m_chains)
        archive.WriteObject(chain);
    archive.WriteByte(static_cast<unsigned char>(view));
    archive.WriteByte(static_cast<unsigned char>(downFoot));
    archive.WriteVector2D(downFootPosition);
    archive.WriteVector2D(upFootPosition);
    archive.WriteInt32(static_cast<std::int32_t>(m_plane));
    archive.WriteVector2D(m_previousUpFoot);
    // The texts go out as whole buffers, bytes after the terminator included, so their size in the
    // archive does not depend on their length.
    archive.WriteBytes(m_currentPose, kPoseSize);
    archive.WriteBytes(m_targetPose, kPoseSize);
    archive.WriteBytes(m_gaitText, kGaitSize);
    archive.WriteInt32(static_cast<std::int32_t>(m_gaitCursor));
    for (float edge : {boxLeft, boxTop, boxRight, boxBottom})
        archive.WriteInt32(edge);
    for (const Vector2D& point : extremities)
        archive.WriteVector2D(point);
    archive.WriteByte(static_cast<unsigned char>(expression));
    archive.WriteByte(static_cast<unsigned char>(earBlock));
    archive.WriteInt32(static_cast<std::int32_t>(eyesOpen));
    archive.WriteInt32(static_cast<std::int32_t>(m_alwaysZeroByte));
    WriteFlag(archive, m_cameraTracking);
    // The full tables, used entries or not: 256 poses of 16 bytes make 4096, and 16 gaits of 92
    // bytes make 1472.
    archive.WriteBytes(m_poses, sizeof m_poses);
    archive.WriteBytes(m_gaits, sizeof m_gaits);
    archive.WriteFloatRefTarget(muscles);
    archive.WriteFloatRefTarget(upslope);
    archive.WriteFloatRefTarget(downslope);
    for (const float& value : gaitValues)
        archive.WriteFloatRefTarget(value);
    // A copy, since in this const method attention itself could only be passed on as const.
    AgentHandle it = attention;
    WriteAgentHandle(archive, it);
    WriteFlag(archive, noAttention);
    archive.WriteVector2D(attentionPosition);
    archive.WriteInt32(static_cast<std::int32_t>(m_alwaysZeroInt));
    WriteFlag(archive, m_cameraShy);
    WriteFlag(archive, holdGait);
    // The same value as the one written after the plane. Read expects both, so leaving one out
    // would shift the two fields around it.
    archive.WriteVector2D(m_previousUpFoot);
    archive.WriteInt32(m_previousTop);
    return true;
}

bool Skeleton::Read(OmbrelianArchive& archive) {
    ReadCreatureReach();
    // The version is tested before the base class reads, so an archive that is too old is refused
    // with nothing consumed and the present parts still in place.
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Agent::Read(archive))
        return false;
    archive.ReadInt32(updateEveryTick);
    archive.ReadInt32(holdingHands);
    archive.ReadString(m_parentMonikers[0]);
    archive.ReadString(m_parentMonikers[1]);
    for (int part = 0; part < kPartCount; ++part) {
        std::int32_t variant = 0, genus = 0, first = 0;
        archive.ReadInt32(variant);
        archive.ReadInt32(genus);
        archive.ReadInt32(first);
        m_variant[part] = variant;
        m_genus[part] = genus;
        m_firstImages[part] = first;
    }
    // Parts read are this skeleton's as soon as they are read, so that a
    // refusal or an archive error on the way frees them with it, each once.
    // Each part is owned here alone: one an agent took as its image, or
    // another skeleton as its part, would be freed by both.
    DeleteParts();
    ReadOwnedObjectPointer(archive, m_body);
    for (int chain = 0; chain < kChainCount; ++chain) {
        if (chain == kHeadChain) {
            // Read through a CreatureHead pointer, not a Limb one, because the check of the
            // attached parts below needs a head in this chain.
            CreatureHead* head = nullptr;
            ReadOwnedObjectPointer(archive, head);
            m_chains[chain] = head;
        } else {
            ReadOwnedObjectPointer(archive, m_chains[chain]);
        }
    }
    unsigned char viewByte = 0, footByte = 0;
    archive.ReadByte(viewByte);
    archive.ReadByte(footByte);
    view = viewByte;
    downFoot = footByte;
    archive.ReadVector2D(downFootPosition);
    archive.ReadVector2D(upFootPosition);
    std::int32_t plane = 0;
    archive.ReadInt32(plane);
    m_plane = plane;
    // The stored plane had to be read to keep the sequence in step, but the agent manager's choice
    // replaces it, so a saved plane does not outlast loading.
    m_plane = theAgentManager().ChooseCreaturePlane(selfHandle);
    archive.ReadVector2D(m_previousUpFoot);
    archive.ReadBytes(m_currentPose, kPoseSize);
    archive.ReadBytes(m_targetPose, kPoseSize);
    archive.ReadBytes(m_gaitText, kGaitSize);
    std::int32_t cursor = 0;
    archive.ReadInt32(cursor);
    // Checked below against the gait text's length, which it may equal: that is the finished gait
    // IsGaitOver reports. For "013014015016R", 13 characters long, cursors 0 to 13 pass and 14 is
    // refused.
    m_gaitCursor = cursor;
    archive.ReadInt32(boxLeft);
    archive.ReadInt32(boxTop);
    archive.ReadInt32(boxRight);
    archive.ReadInt32(boxBottom);
    for (Vector2D& point : extremities)
        archive.ReadVector2D(point);
    unsigned char expressionByte = 0, earByte = 0;
    archive.ReadByte(expressionByte);
    archive.ReadByte(earByte);
    expression = expressionByte;
    earBlock = earByte;
    std::int32_t eyes = 1, zero = 0;
    archive.ReadInt32(eyes);
    eyesOpen = eyes;
    // Read only to move past the field. The value is dropped and the member keeps what it had.
    archive.ReadInt32(zero);
    archive.ReadInt32(m_cameraTracking);
    archive.ReadBytes(m_poses, sizeof m_poses);
    archive.ReadBytes(m_gaits, sizeof m_gaits);
    archive.ReadFloatRefTarget(muscles);
    archive.ReadFloatRefTarget(upslope);
    archive.ReadFloatRefTarget(downslope);
    for (float& value : gaitValues)
        archive.ReadFloatRefTarget(value);
    ReadAgentHandle(archive, attention);
    archive.ReadInt32(noAttention);
    archive.ReadVector2D(attentionPosition);
    archive.ReadInt32(zero);
    archive.ReadInt32(m_cameraShy);
    archive.ReadInt32(holdGait);
    // This second copy overwrites the one read after the plane, so it is the one that counts.
    archive.ReadVector2D(m_previousUpFoot);
    archive.ReadInt32(m_previousTop);

    // What the update and the pose code index by must lie in range.
    bool valid = view <= 3 && downFoot <= 1 && IsPoseText(m_currentPose) && IsPoseText(m_targetPose) &&
                 IsTerminated(m_gaitText, kGaitSize) && m_gaitCursor >= 0 &&
                 m_gaitCursor <= static_cast<int>(std::strlen(m_gaitText));
    for (int pose = 0; valid && pose < kPoseCount; ++pose)
        valid = IsPoseText(m_poses[pose]);
    // Gaits are tested for their terminator only, while poses must also hold nothing but the
    // permitted characters.
    for (int gait = 0; valid && gait < kGaitCount; ++gait)
        valid = IsTerminated(m_gaits[gait], kGaitSize);
    for (int part = 0; valid && part < kPartCount; ++part)
        valid = m_firstImages[part] >= 0 && m_genus[part] >= 0 && m_genus[part] <= 9 && m_variant[part] >= 0 &&
                m_variant[part] <= 25;
    // A body comes whole: the body, six chains of the right lengths and the
    // head's three parts, each part where its number says.
    if (valid && (m_body || m_chains[kHeadChain])) {
        // Either a body or a head makes the whole set compulsory. The body must be number 1, the
        // number the chain table skips between the head (0) and the first leg (2).
        valid = m_body && m_body->GetPartNumber() == 1;
        for (int chain = 0; valid && chain < kChainCount; ++chain) {
            int count = 0;
            // The count is tested before the part number, so an overlong or circular chain ends
            // the loop at once. The first leg must be parts 2, 3, 4: a fourth limb fails at count
            // 3, and a leg of two fails the length test below.
            for (Limb* limb = m_chains[chain]; valid && limb; limb = limb->GetNext(), ++count)
                valid = count < kChainLength[chain] && limb->GetPartNumber() == kChainFirstPart[chain] + count;
            valid = valid && count == kChainLength[chain];
        }
        // Thirteen chain limbs and the body leave three of the 17 parts, which hang from the head
        // singly and so may have no next limb.
        for (int k = 0; valid && k < CreatureHead::kAttachedCount; ++k) {
            const Limb* part = GetHead()->GetAttached(k);
            valid = part && !part->GetNext() && part->GetPartNumber() == CreatureHead::kFirstAttachedPart + k;
        }
    }
    if (!valid) {
        // A refusal frees the parts just read, but the plain fields keep the values read, so the
        // skeleton is not back in its earlier state.
        DeleteParts();
        return false;
    }
    // Left until the checks have passed, since the index is filled from chains that must be
    // complete.
    IndexParts();
    // The draw orders are not in the archive, so they are built again here once there is a body.
    if (m_body)
        BuildDrawOrders();
    return true;
}
