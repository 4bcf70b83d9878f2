// The agents' calls of their image, gathered in one place.
#include <bit>
#include <cmath>
#include <cstdint>

#include "agents/Agent.h"
#include "agents/AttributeFlags.h"
#include "agents/SightGrid.h"
#include "agents/SimpleAgent.h"
#include "common/FloatConversion.h"
#include "common/FilePath.h"
#include "display/ClonedEntityImage.h"
#include "display/EntityImage.h"
#include "display/Gallery.h"
#include "display/MainCamera.h"

namespace {

// Image positions stay defined for any float position.
int Rounded(float value) { return float_conversion::Round(value); }
}  // namespace

// --- Agent -----------------------------------------------------------------

int Agent::ImageCountOf(EntityImage* image) { return image ? image->GetImageCount() : 0; }

void Agent::DeleteImage() {
    if (image)
        theMainCamera().ForgetPointerImage(image);
    delete image;
    image = nullptr;
}

void Agent::SetCameraShyness(bool shy) {
    if (image)
        image->SetCameraShyness(shy);
}

void Agent::ApplyCameraShyness() { SetCameraShyness((attributes & attributeCameraShy) != 0); }

bool Agent::IsVisible(int scope) { return image && image->IsVisible(scope); }

void Agent::Hide() {
    if (image)
        image->Unlink();
}

void Agent::Show() {
    if (image)
        image->Link(true);
}

void Agent::SetMirrored(bool on) {
    if (!image)
        return;
    image->SetMirrored(on);
    mirrored = on;
}

void Agent::ChangeGallery(const FilePath& file, int firstImage, int part) {
    if (!image || (image->GetGallery() && FilePathsEqual(file, image->GetGallery()->GetPath())))
        return;
    image->Unlink();
    image->SetGallery(file, firstImage, 0, true);
    image->Link(false);
    ApplyCameraShyness();
}

// --- SimpleAgent -------------------------------------------------------------

void SimpleAgent::CreateImage(const FilePath& spriteFile, int imageCount, int firstImage, int plane, bool cloned) {
    if (cloned)
        image = new ClonedEntityImage(spriteFile, plane, Rounded(position.x), Rounded(position.y), firstImage,
                                      imageCount, firstImage);
    else
        image = new EntityImage(spriteFile, imageCount, plane, Rounded(position.x), Rounded(position.y), firstImage, 0);
}

void SimpleAgent::TakeSizeFromImage() {
    if (!image)
        return;
    width = static_cast<float>(image->GetWidth());
    height = static_cast<float>(image->GetHeight());
    NotePlaceChanged(*this);
}

// It runs for every simple agent in every tick: the two image steps it ends
// with are written out here, as calls of the two would not be inlined, and
// an image that is not animating is not called at all.
void SimpleAgent::Update() {
    Agent::Update();
    if (EntityImage* shown = image) {
        if (shown->GetAnimationLength() != 0)
            shown->Animate();
        width = static_cast<float>(shown->GetWidth());
        height = static_cast<float>(shown->GetHeight());
        NotePlaceChanged(*this);
    }
}

void SimpleAgent::DrawLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int stippleOn, int stippleOff,
                           int stipplePhase) {
    if (image)
        image->DrawLine(x1, y1, x2, y2, static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                        static_cast<uint8_t>(blue), static_cast<uint8_t>(stippleOn), static_cast<uint8_t>(stippleOff),
                        static_cast<unsigned>(stipplePhase));
}

void SimpleAgent::ResetLines() {
    if (image)
        image->ResetLines();
}

void SimpleAgent::Tint(const uint16_t* table, int) {
    if (!image || !image->GetGallery())
        return;
    // The copy runs from the image's first sprite to the end of the file (a
    // count of the whole file would reach past the end for any first sprite
    // but 0), so the pose keeps its number counted from the first image.
    const int pose = image->GetCurrentIndex() - image->GetBaseImage();
    auto* tinted = new ClonedEntityImage(image->GetGallery()->GetPath(), image->GetPlane(), Rounded(position.x),
                                         Rounded(position.y), image->GetFirstImage(), 0, 0);
    tinted->SetPose(pose);
    theMainCamera().ForgetPointerImage(image);
    delete image;
    image = tinted;
    image->GetGallery()->RemapColours(table);
    image->Link(true);
}

void SimpleAgent::MoveTo(float x, float y) {
    // Agent::MoveTo's steps, without the call.
    position = Vector2D(x, y);
    NotePlaceChanged(*this);
    if (!image)
        return;
    // Floating agents are moved to where they stand in every tick.
    const uint32_t xBits = std::bit_cast<uint32_t>(x);
    const uint32_t yBits = std::bit_cast<uint32_t>(y);
    const IntPoint& at = image->GetPosition();
    if (xBits == m_placedXBits && yBits == m_placedYBits && at.x == m_placedX && at.y == m_placedY)
        return;
    m_placedXBits = xBits;
    m_placedYBits = yBits;
    m_placedX = Rounded(x);
    m_placedY = Rounded(y);
    image->SetPosition(m_placedX, m_placedY);
}

int SimpleAgent::GetPlane(int part) { return image ? image->GetPlane() : 0; }

void SimpleAgent::ChangePhysicalPlane(int plane) {
    if (image)
        image->SetPlane(plane);
    AgentHandle held = carried;
    if (held.IsValid())
        held.GetAgentPointer()->ChangePhysicalPlane(GetPlaneForCarriedAgent());
}

bool SimpleAgent::SetAnimation(const uint8_t* frames, int count, int part) {
    if (!image || !image->ValidateAnimation(frames, count))
        return false;
    image->SetAnimation(frames, count);
    return true;
}

bool SimpleAgent::SetFrameRate(uint8_t rate, int part) {
    if (image)
        image->SetFrameRate(rate);
    return true;
}

bool SimpleAgent::IsAnimationOver(int part) { return !image || image->IsAnimationOver(); }

bool SimpleAgent::SetPose(int pose, int part) {
    if (!image)
        return false;
    const int shown = image->GetBaseImage() + pose;
    if (pose < 0 || shown >= image->GetFirstImage() + image->GetImageCount() || shown >= image->GetGalleryImageCount())
        return false;
    image->SetPose(pose);
    TakeSizeFromImage();
    return true;
}

int SimpleAgent::GetPose(int part) { return image ? image->GetCurrentIndex() - image->GetBaseImage() : 0; }

bool SimpleAgent::SetBaseImage(int base, int part) { return image && image->SetBaseImage(base); }

int SimpleAgent::GetBaseImage(int part) { return image ? image->GetBaseImage() - image->GetFirstImage() : -1; }
