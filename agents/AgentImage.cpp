// Stand-in: the display's entity images are not built yet, so no agent can
// get an image and every agent answers as one without. All the agents' calls
// of their image are gathered in this file.
#include "agents/Agent.h"
#include "agents/SimpleAgent.h"
#include "common/BasicException.h"
#include "common/FilePath.h"

namespace {
// The text a new image fails with until sprite images exist.
const char* const kNoImages = "Sprite images are not available in this build";
}  // namespace

// --- Agent -----------------------------------------------------------------

int Agent::ImageCountOf(EntityImage* image) { return 0; }

void Agent::DeleteImage() { image = nullptr; }

void Agent::SetCameraShyness(bool shy) {}

void Agent::ApplyCameraShyness() { SetCameraShyness((attributes & 256) != 0); }

bool Agent::IsVisible(int scope) { return false; }

void Agent::Hide() {}

void Agent::Show() {}

void Agent::SetMirrored(bool on) {}

void Agent::ChangeGallery(const FilePath& file, int firstImage, int part) {}

// --- SimpleAgent -------------------------------------------------------------

void SimpleAgent::CreateImage(const FilePath& spriteFile, int imageCount, int firstImage, int plane, bool cloned) {
    throw BasicException(kNoImages);
}

void SimpleAgent::TakeSizeFromImage() {}

void SimpleAgent::AnimateImage() {}

void SimpleAgent::DrawLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int stippleOn,
                           int stippleOff, int stipplePhase) {}

void SimpleAgent::ResetLines() {}

void SimpleAgent::MoveTo(float x, float y) { Agent::MoveTo(x, y); }

int SimpleAgent::GetPlane(int part) { return 0; }

void SimpleAgent::ChangePhysicalPlane(int plane) {
    AgentHandle held = carried;
    if (held.IsValid())
        held.GetAgentPointer()->ChangePhysicalPlane(GetPlaneForCarriedAgent());
}

bool SimpleAgent::SetAnimation(const uint8_t* frames, int count, int part) { return false; }

bool SimpleAgent::SetFrameRate(uint8_t rate, int part) { return true; }

bool SimpleAgent::IsAnimationOver(int part) { return true; }

bool SimpleAgent::SetPose(int pose, int part) { return false; }

int SimpleAgent::GetPose(int part) { return 0; }

bool SimpleAgent::SetBaseImage(int base, int part) { return false; }

int SimpleAgent::GetBaseImage(int part) { return 0; }
