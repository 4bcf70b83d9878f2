/*
 * Adds to a compound part a second image that carries a remote camera, and keeps that image in
 * step with the part. Position and plane changes go to the base part first and then to the camera
 * image, which the part owns. A part made for the class registry has no camera image until it is
 * read, so the methods that use it allow for null.
 */
#include "agents/CameraPart.h"

#include <algorithm>

#include "agents/CompoundAgent.h"
#include "agents/PartArchive.h"
#include "common/ClassRegistry.h"
#include "common/FloatConversion.h"
#include "common/OmbrelianArchive.h"
#include "display/EntityImageWithEmbeddedCamera.h"

namespace {
PersistantObject* MakeCameraPart() { return new CameraPart; }
// Ties the class name in an archive to the function that makes an empty part for Read to fill.
const int cameraPartRegistration = ClassRegistry::Register("CameraPart", MakeCameraPart);

constexpr int kCameraKind = partKindPart | partKindCamera;

int RoundedInCamera(float value) { return float_conversion::Round(value); }
}  // namespace

CameraPart::CameraPart() { kind = kCameraKind; }

CameraPart::CameraPart(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
                       int relativePlane, int viewWidth, int viewHeight, int cameraWidth, int cameraHeight)
    : CompoundPart(gallery, firstImage, relativePosition, relativePlane, imageCount) {
    kind = kCameraKind;
    // The camera size is capped by the view: a camera 400 wide in a view 320 wide becomes 320.
    cameraImage = new EntityImageWithEmbeddedCamera(
        gallery, imageCount, relativePlane, RoundedInCamera(relativePosition.x), RoundedInCamera(relativePosition.y),
        firstImage, firstImage, viewWidth, viewHeight, std::min(cameraWidth, viewWidth),
        std::min(cameraHeight, viewHeight));
}

CameraPart::~CameraPart() { delete cameraImage; }

bool CameraPart::Write(OmbrelianArchive& archive) const {
    if (!CompoundPart::Write(archive))
        return false;
    archive.WriteObject(cameraImage);
    return true;
}

bool CameraPart::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !CompoundPart::Read(archive))
        return false;
    // The pointer is cleared before the read, so that a failed read cannot leave it on the deleted
    // image.
    delete cameraImage;
    cameraImage = nullptr;
    return ReadOwnedObject(archive, cameraImage);
}

void CameraPart::SetBasePosition(const Vector2D& ownerPosition) {
    CompoundPart::SetBasePosition(ownerPosition);
    if (cameraImage)
        cameraImage->SetPosition(RoundedInCamera(ownerPosition.x + relativePosition.x),
                                 RoundedInCamera(ownerPosition.y + relativePosition.y));
}

void CameraPart::ChangeBasePlane(int basePlane) {
    CompoundPart::ChangeBasePlane(basePlane);
    if (cameraImage)
        cameraImage->SetPlane(basePlane + relativePlane);
}

RemoteCamera* CameraPart::GetCamera() const { return cameraImage ? cameraImage->GetCamera() : nullptr; }

// The agent must be known to be compound before the cast, and the part known to exist before
// GetPart, which does no checking.
RemoteCamera* FindPartCamera(AgentHandle& agent, int part) {
    if (!agent.IsCompoundAgent())
        return nullptr;
    CompoundAgent& owner = static_cast<CompoundAgent&>(*agent.GetAgentPointer());
    if (!owner.ValidatePart(part))
        return nullptr;
    CompoundPart* found = owner.GetPart(part);
    // The kind bit justifies the cast: both CameraPart constructors set it.
    return (found->GetKind() & partKindCamera) ? static_cast<CameraPart*>(found)->GetCamera() : nullptr;
}
