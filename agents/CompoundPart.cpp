/*
 * Gives one part of a compound agent its picture and decides whether a world point falls on it.
 * The part owns its image and deletes it, while the pointer to the agent is only a reference back.
 * Methods that work on the image do nothing when there is none, which is how a part made for the
 * class registry starts until it is read from an archive. Position and plane are kept relative to
 * the agent, whose own values are passed in and added whenever the image is placed.
 */
#include "agents/CompoundPart.h"

#include "agents/CompoundAgent.h"
#include "agents/PartArchive.h"
#include "common/ClassRegistry.h"
#include "common/FilePath.h"
#include "common/FloatConversion.h"
#include "common/OmbrelianArchive.h"
#include "display/ClonedEntityImage.h"
#include "display/EntityImage.h"
#include "display/Gallery.h"

namespace {
PersistantObject* MakeCompoundPart() { return new CompoundPart; }
// Runs during static initialisation; the name must stay the same as the one GetClassName returns.
const int compoundPartRegistration = ClassRegistry::Register("CompoundPart", MakeCompoundPart);

int RoundedInCompound(float value) { return float_conversion::Round(value); }
}  // namespace

CompoundPart::CompoundPart() = default;

CompoundPart::CompoundPart(const FilePath& gallery, int firstImage, const Vector2D& relativePosition, int relativePlane,
                           int imageCount)
    : relativePosition(relativePosition), relativePlane(relativePlane) {
    // The image starts at the unplaced coordinates and on the bare relative plane. It stands
    // relative to the agent only after SetBasePosition and ChangeBasePlane have been called.
    image = new EntityImage(gallery, imageCount, relativePlane, kUnplaced, kUnplaced, firstImage, 0);
}

CompoundPart::~CompoundPart() { delete image; }

bool CompoundPart::Write(OmbrelianArchive& archive) const {
    // Read takes the fields back in exactly this order, so a change here needs the same change
    // there.
    archive.WriteVector2D(relativePosition);
    archive.WriteInt32(static_cast<int32_t>(relativePlane));
    archive.WriteObject(image);
    archive.WriteObject(owner);
    archive.WriteInt32(static_cast<int32_t>(pixelPerfect ? 1 : 0));
    return true;
}

bool CompoundPart::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    archive.ReadVector2D(relativePosition);
    int32_t plane = 0;
    archive.ReadInt32(plane);
    relativePlane = plane;
    // A part that already has an image may be read over. Clearing the pointer at once keeps the
    // destructor from deleting the old image again if the read below fails.
    delete image;
    image = nullptr;
    if (!ReadOwnedObject(archive, image))
        return false;
    // The owner: a reference back to the agent being read, not owned.
    ReadObjectPointer(archive, owner);
    int32_t perfect = 0;
    archive.ReadInt32(perfect);
    pixelPerfect = perfect != 0;
    return true;
}

void CompoundPart::SetBasePosition(const Vector2D& ownerPosition) {
    // Both terms are rounded before they are added, so the part keeps a fixed whole-pixel offset
    // from its agent. With rounding to nearest, 10.4 and 0.4 give 10 + 0 = 10, where rounding
    // their sum would give 11.
    if (image)
        image->SetPosition(RoundedInCompound(ownerPosition.x) + RoundedInCompound(relativePosition.x),
                           RoundedInCompound(ownerPosition.y) + RoundedInCompound(relativePosition.y));
}

void CompoundPart::ChangeBasePlane(int basePlane) {
    if (image)
        image->SetPlane(basePlane + relativePlane);
}

void CompoundPart::Tick() {
    if (image)
        image->Animate();
}

void CompoundPart::SetCameraShyness(bool shy) {
    if (image)
        image->SetCameraShyness(shy);
}

bool CompoundPart::SetAnimation(const uint8_t* frames, int count) {
    // The frames are validated first, so a refused animation leaves the running one as it was.
    if (!image || !image->ValidateAnimation(frames, count))
        return false;
    image->SetAnimation(frames, count);
    return true;
}

bool CompoundPart::SetFrameRate(int rate) {
    if (image)
        image->SetFrameRate(static_cast<uint8_t>(rate));
    return true;
}

void CompoundPart::DrawLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int stippleOn, int stippleOff,
                            int stipplePhase) {
    if (image)
        image->DrawLine(x1, y1, x2, y2, static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                        static_cast<uint8_t>(blue), static_cast<uint8_t>(stippleOn), static_cast<uint8_t>(stippleOff),
                        static_cast<unsigned>(stipplePhase));
}

void CompoundPart::ResetLines() {
    if (image)
        image->ResetLines();
}

void CompoundPart::Tint(const uint16_t* table) {
    if (!image || !image->GetGallery())
        return;
    // As a simple agent's tint: the copy runs from the first image to the
    // end of the file, so the pose keeps its number.
    const int pose = image->GetCurrentIndex() - image->GetBaseImage();
    // The copy takes its path, plane, position and first image from the old image, so that one may
    // be deleted only afterwards.
    auto* tinted = new ClonedEntityImage(image->GetGallery()->GetPath(), image->GetPlane(), image->GetX(),
                                         image->GetY(), image->GetFirstImage(), 0, 0);
    tinted->SetPose(pose);
    delete image;
    image = tinted;
    // The recolouring goes to the copy's gallery, not to the one the old image was using.
    image->GetGallery()->RemapColours(table);
    image->Link(true);
}

void CompoundPart::Show() {
    if (image)
        image->Link(false);
}

void CompoundPart::Hide() {
    if (image)
        image->Unlink();
}

bool CompoundPart::IsVisible(int scope) const { return image && image->IsVisible(scope); }

void CompoundPart::SetMirrored(bool on) {
    if (image)
        image->SetMirrored(on);
}

bool CompoundPart::IsOpaqueAt(int x, int y) const {
    if (!image)
        return false;
    // These offsets serve only the bounds test, which comes before the pixel is looked up; the
    // lookup itself takes the world coordinates. An image 10 wide accepts dx from 0 to 9.
    const int dx = x - image->GetX();
    const int dy = y - image->GetY();
    if (dx < 0 || dy < 0 || dx >= image->GetWidth() || dy >= image->GetHeight())
        return false;
    return !image->IsPixelTransparent(x, y, -1);
}

bool CompoundPart::RectangleContains(const Vector2D& agentPosition, const Vector2D& point) const {
    if (!image)
        return false;
    // Nothing is rounded here and both edges count. A part at 5 on an agent at 100 with an image
    // 20 wide claims x from 105 to 125, both included.
    const float left = relativePosition.x + agentPosition.x;
    const float top = relativePosition.y + agentPosition.y;
    return left <= point.x && point.x <= left + static_cast<float>(image->GetWidth()) && top <= point.y &&
           point.y <= top + static_cast<float>(image->GetHeight());
}

bool CompoundPart::ClaimsPoint(const Vector2D& agentPosition, const Vector2D& point) const {
    // The pixel test goes by where the image was last placed and ignores agentPosition; only the
    // rectangle test uses it.
    if (pixelPerfect)
        return IsOpaqueAt(RoundedInCompound(point.x), RoundedInCompound(point.y));
    return RectangleContains(agentPosition, point);
}
