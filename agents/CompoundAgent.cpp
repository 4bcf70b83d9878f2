/*
 * Runs an agent as a vector of owned parts in which the index is the part number and a null slot
 * is an unused number. Part 0 supplies the agent's size and the plane the other parts are placed
 * against. Calls on the whole agent are passed to the parts that exist, while calls naming a part
 * check the number first. Construction or reading fills the vector, and Kill or the destructor
 * empties it.
 */
#include "agents/CompoundAgent.h"

#include "agents/AgentMessage.h"
#include "agents/AttributeFlags.h"
#include "agents/CompoundPart.h"
#include "agents/PartArchive.h"
#include "agents/SightGrid.h"
#include "common/ClassRegistry.h"
#include "common/FilePath.h"
#include "common/OmbrelianArchive.h"
#include "display/EntityImage.h"
#include "display/Gallery.h"

namespace {
PersistantObject* MakeCompoundAgent() { return new CompoundAgent; }
const int compoundAgentRegistration = ClassRegistry::Register("CompoundAgent", MakeCompoundAgent);

constexpr int kCompoundTypeWord = agentTypeAgent | agentTypeCompound;
// More part entries than any script makes: a count past it is a damaged file.
constexpr int32_t kMostPartEntries = 65536;
}  // namespace

// The type word is set only if the base constructor recorded no error.
CompoundAgent::CompoundAgent() {
    if (constructionError.empty())
        typeWord = kCompoundTypeWord;
}

CompoundAgent::CompoundAgent(int family, int genus, int species, int uniqueIdentifier, const FilePath& gallery,
                             int imageCount, int firstImage, int plane) {
    Guarded(
        [&] {
            classifier = Classifier(static_cast<uint32_t>(family), static_cast<uint32_t>(genus),
                                    static_cast<uint32_t>(species), 0);
            uniqueId = uniqueIdentifier;
            normalPlane = 0;
            typeWord = kCompoundTypeWord;
            auto* principal = new CompoundPart(gallery, firstImage, Vector2D(0.0f, 0.0f), plane, imageCount);
            // Part 0 has to be in place before the calls below, because SetPlane and
            // TakeSizeFromPrincipal do nothing without it.
            AddPart(0, principal);
            SetPlane(plane, 0);
            InitialisePickupTables();
            TakeSizeFromPrincipal();
        },
        "NLE0010: Unknown exception caught in compound agent constructor");
}

CompoundAgent::~CompoundAgent() { DeleteAllParts(); }

// Each slot is nulled as its part goes, so no deleted pointer is left in the vector during the
// loop. A second call finds it empty and does nothing.
void CompoundAgent::DeleteAllParts() {
    for (CompoundPart*& part : parts) {
        delete part;
        part = nullptr;
    }
    parts.clear();
}

bool CompoundAgent::Write(OmbrelianArchive& archive) const {
    if (!Agent::Write(archive))
        return false;
    archive.WriteInt32(static_cast<int32_t>(parts.size()));
    // Null slots are written as well, which keeps every later part at its own number when read
    // back.
    for (const CompoundPart* part : parts)
        archive.WriteObject(part);
    archive.WriteInt32(static_cast<int32_t>(normalPlane));
    return true;
}

bool CompoundAgent::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Agent::Read(archive))
        return false;
    int32_t count = 0;
    archive.ReadInt32(count);
    // Tested before the vector is resized, so a damaged count cannot ask for a huge allocation. At
    // least one entry is needed because part 0 is required.
    if (count < 1 || count > kMostPartEntries)
        return false;
    DeleteAllParts();
    // The slots start as null, so if a part fails to read, those not yet reached can still be
    // passed to delete.
    parts.resize(static_cast<size_t>(count), nullptr);
    for (CompoundPart*& entry : parts) {
        if (!ReadOwnedObject(archive, entry))
            return false;
    }
    // Without part 0 there is no agent to show.
    if (!parts[0])
        return false;
    int32_t plane = 0;
    archive.ReadInt32(plane);
    normalPlane = plane;
    // The parts have just been replaced, so those above 0 are given the agent's mirrored state
    // again.
    SetPartsMirrored(mirrored);
    return true;
}

// --- Parts -----------------------------------------------------------------

bool CompoundAgent::AddPart(int number, CompoundPart* part) {
    if (number < 0 || !part)
        return false;
    const auto index = static_cast<size_t>(number);
    // Numbers may be skipped: adding part 3 to an agent with only part 0 leaves slots 1 and 2
    // null.
    if (parts.size() <= index)
        parts.resize(index + 1, nullptr);
    // Ownership passes to the agent only beyond this point; on a false return the caller still has
    // to delete the part.
    if (parts[index])
        return false;
    parts[index] = part;
    part->SetOwner(this);
    // A part added later takes the camera shyness the agent already has.
    const bool shy = (attributes & attributeCameraShy) != 0;
    if (number != 0) {
        part->SetBasePosition(position);
        part->ChangeBasePlane(GetPlane(0));
    } else if (EntityImage* principal = part->GetImage()) {
        // Part 0 has no other part to be placed against, so its relative plane is used as the
        // actual plane and recorded as the normal one.
        principal->SetPlane(part->GetRelativePlane());
        normalPlane = principal->GetPlane();
    }
    part->SetCameraShyness(shy);
    return true;
}

void CompoundAgent::DestroyPart(int number) {
    // Part 0 is refused here; it goes only with the whole set.
    if (number > 0 && static_cast<size_t>(number) < parts.size() && parts[static_cast<size_t>(number)]) {
        delete parts[static_cast<size_t>(number)];
        parts[static_cast<size_t>(number)] = nullptr;
    }
    // With parts 0, 1 and 3, destroying 3 also drops the empty slot 2 and leaves two slots.
    // GetPartSlotCount is therefore one more than the highest part number.
    while (!parts.empty() && !parts.back())
        parts.pop_back();
}

int CompoundAgent::GetPartNumber(const CompoundPart* part) const {
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i] == part)
            return static_cast<int>(i);
    return -1;
}

bool CompoundAgent::ValidatePart(int part) {
    return part >= 0 && static_cast<size_t>(part) < parts.size() && parts[static_cast<size_t>(part)];
}

// Without a principal image the old size stands. The change is announced after both fields are
// set, so that the new size is the one seen.
void CompoundAgent::TakeSizeFromPrincipal() {
    if (parts.empty() || !parts[0] || !parts[0]->GetImage())
        return;
    width = static_cast<float>(parts[0]->GetImage()->GetWidth());
    height = static_cast<float>(parts[0]->GetImage()->GetHeight());
    NotePlaceChanged(*this);
}

// --- Agent operations ------------------------------------------------------

void CompoundAgent::SetCameraShyness(bool shy) {
    for (CompoundPart* part : parts)
        if (part)
            part->SetCameraShyness(shy);
}

void CompoundAgent::DrawLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int stippleOn,
                             int stippleOff, int stipplePhase) {
    if (!ValidatePart(0))
        return;
    parts[0]->DrawLine(x1, y1, x2, y2, red, green, blue, stippleOn, stippleOff, stipplePhase);
    linesDrawn = true;
}

void CompoundAgent::ResetLines() {
    if (ValidatePart(0))
        parts[0]->ResetLines();
}

// An agent already garbaged goes straight to the base class. Otherwise the other parts are deleted
// first, part 0 stays while Agent::Kill runs, and only then is it deleted too.
void CompoundAgent::Kill() {
    if (garbaged)
        return Agent::Kill();
    for (size_t i = 1; i < parts.size(); ++i) {
        delete parts[i];
        // The slot is nulled because Agent::Kill runs with the vector still at its full length,
        // and the methods here skip null slots.
        parts[i] = nullptr;
    }
    Agent::Kill();
    DeleteAllParts();
}

void CompoundAgent::MoveTo(float x, float y) {
    Agent::MoveTo(x, y);
    // Parts get the agent's new position, not the distance moved, and work out their own places
    // from it.
    for (CompoundPart* part : parts)
        if (part)
            part->SetBasePosition(Vector2D(x, y));
}

// One visible part is enough, and an agent without parts is not visible. The sound methods of
// Agent ask this before they play anything.
bool CompoundAgent::IsVisible(int scope) {
    for (CompoundPart* part : parts)
        if (part && part->IsVisible(scope))
            return true;
    return false;
}

void CompoundAgent::Hide() {
    for (CompoundPart* part : parts)
        if (part)
            part->Hide();
}

void CompoundAgent::Show() {
    for (CompoundPart* part : parts)
        if (part)
            part->Show();
}

bool CompoundAgent::HitTest(const Vector2D& point) {
    for (CompoundPart* part : parts)
        if (part && part->ClaimsPoint(position, point))
            return true;
    return false;
}

EntityImage* CompoundAgent::GetPrincipalImage() { return ValidatePart(0) ? parts[0]->GetImage() : nullptr; }

// Part 0 answers its actual plane, another part its distance from part 0: images on planes 500 and
// 503 give 3 for the second. A missing part or image gives 0, which can also be a real answer.
int CompoundAgent::GetPlane(int part) {
    if (!ValidatePart(part) || !ValidatePart(0) || !parts[0]->GetImage())
        return 0;
    const int base = parts[0]->GetImage()->GetPlane();
    if (part == 0)
        return base;
    EntityImage* own = parts[static_cast<size_t>(part)]->GetImage();
    return own ? own->GetPlane() - base : 0;
}

void CompoundAgent::Tint(const uint16_t* table, int part) {
    if (part >= 0 && static_cast<size_t>(part) < parts.size() && parts[static_cast<size_t>(part)])
        parts[static_cast<size_t>(part)]->Tint(table);
}

void CompoundAgent::SetPlane(int plane, int part) {
    if (!ValidatePart(part))
        return;
    ChangePartPlane(plane, part);
    // Only a change to part 0 alters the normal plane.
    if (part == 0)
        normalPlane = plane;
}

// Moves the whole agent to another plane but leaves normalPlane alone, so GetNormalPlane still
// gives the plane last set through SetPlane.
void CompoundAgent::ChangePhysicalPlane(int plane) {
    if (parts.empty())
        return;
    if (parts[0] && parts[0]->GetImage())
        parts[0]->GetImage()->SetPlane(plane);
    for (size_t i = 1; i < parts.size(); ++i)
        if (parts[i])
            parts[i]->ChangeBasePlane(plane);
}

void CompoundAgent::ChangePartPlane(int plane, int part) {
    if (part < 0 || static_cast<size_t>(part) >= parts.size() || !parts[static_cast<size_t>(part)])
        return;
    CompoundPart* target = parts[static_cast<size_t>(part)];
    if (part == 0) {
        if (target->GetImage())
            target->GetImage()->SetPlane(plane);
        // The other parts are placed against part 0, so each must be told of its new plane.
        for (size_t i = 1; i < parts.size(); ++i)
            if (parts[i])
                parts[i]->ChangeBasePlane(plane);
        return;
    }
    if (target->GetImage())
        target->GetImage()->SetPlane(plane);
    if (parts[0] && parts[0]->GetImage())
        target->ChangeBasePlane(parts[0]->GetImage()->GetPlane());
}

void CompoundAgent::SetPartsMirrored(bool on) {
    for (size_t i = 1; i < parts.size(); ++i)
        if (parts[i])
            parts[i]->SetMirrored(on);
}

int CompoundAgent::ClickAction(int x, int y) {
    // The cycle advances before the tests below, so a click that ends in -1 still counts towards
    // it.
    AdvanceClickCycle();
    if (clickAction == -1)
        return -1;
    const Vector2D point(static_cast<float>(x), static_cast<float>(y));
    // A click within the rectangle of a button or text entry part belongs to that part, so the
    // agent's own action is withheld.
    for (CompoundPart* part : parts)
        if (part && (part->GetKind() & (partKindButton | partKindTextEntry)) &&
            part->RectangleContains(position, point))
            return -1;
    return clickAction;
}

bool CompoundAgent::SetAnimation(const uint8_t* frames, int count, int part) {
    return ValidatePart(part) && parts[static_cast<size_t>(part)]->SetAnimation(frames, count);
}

bool CompoundAgent::SetFrameRate(uint8_t rate, int part) {
    if (!ValidatePart(part))
        return false;
    parts[static_cast<size_t>(part)]->SetFrameRate(rate);
    return true;
}

// A missing part or image counts as finished, so a caller waiting for the end is not held up.
bool CompoundAgent::IsAnimationOver(int part) {
    if (!ValidatePart(part))
        return true;
    EntityImage* own = parts[static_cast<size_t>(part)]->GetImage();
    return !own || own->IsAnimationOver();
}

bool CompoundAgent::SetPose(int pose, int part) {
    if (!ValidatePart(part) || pose < 0)
        return false;
    EntityImage* own = parts[static_cast<size_t>(part)]->GetImage();
    if (!own)
        return false;
    // The pose counts from the base image and must stay within both the part's images and the
    // gallery. With first image 10, 8 images and base image 14, pose 3 shows image 17 and is
    // accepted, while pose 4 would need image 18 and is refused.
    const int shown = own->GetBaseImage() + pose;
    if (shown >= own->GetFirstImage() + own->GetImageCount() || shown >= own->GetGalleryImageCount())
        return false;
    own->SetPose(pose);
    // Frames may differ in size, so a new pose of part 0 means measuring the agent again.
    if (part == 0)
        TakeSizeFromPrincipal();
    return true;
}

// The pose is relative to the current base image, matching what SetPose takes; -1 means there is
// no such part or image.
int CompoundAgent::GetPose(int part) {
    if (!ValidatePart(part))
        return -1;
    EntityImage* own = parts[static_cast<size_t>(part)]->GetImage();
    return own ? own->GetCurrentIndex() - own->GetBaseImage() : -1;
}

bool CompoundAgent::SetBaseImage(int base, int part) {
    if (!ValidatePart(part))
        return false;
    EntityImage* own = parts[static_cast<size_t>(part)]->GetImage();
    return own && own->SetBaseImage(base);
}

int CompoundAgent::GetBaseImage(int part) {
    if (!ValidatePart(part))
        return -1;
    EntityImage* own = parts[static_cast<size_t>(part)]->GetImage();
    // Given relative to the part's first image: base image 14 with first image 10 gives 4.
    return own ? own->GetBaseImage() - own->GetFirstImage() : -1;
}

void CompoundAgent::Update() {
    Agent::Update();
    for (CompoundPart* part : parts)
        if (part)
            part->Tick();
    // Taken after the ticks, since they may have moved part 0 on to a frame of another size. If
    // the agent has lost its parts during the base update, this and the loop do nothing.
    TakeSizeFromPrincipal();
}

void CompoundAgent::ChangeGallery(const FilePath& file, int firstImage, int part) {
    if (part < 0 || static_cast<size_t>(part) >= parts.size())
        return;
    if (CompoundPart* target = parts[static_cast<size_t>(part)]) {
        EntityImage* own = target->GetImage();
        // An image already using this file is left alone, and firstImage then has no effect. An
        // image without a gallery goes on to the change.
        if (own && !(own->GetGallery() && FilePathsEqual(file, own->GetGallery()->GetPath()))) {
            // The image is unlinked while its gallery is exchanged and linked again once the new
            // one is set.
            own->Unlink();
            own->SetGallery(file, firstImage, 0, true);
            own->Link(false);
        }
    }
    // Reached for any number within the vector, even if no gallery was changed.
    ApplyCameraShyness();
}

void CompoundAgent::SetTransparencyAwareness(bool on, int part) {
    if (part >= 0 && static_cast<size_t>(part) < parts.size() && parts[static_cast<size_t>(part)])
        parts[static_cast<size_t>(part)]->SetPixelPerfect(on);
}

// The agent's own handling comes first; should it leave the agent without parts, the loop below
// has nothing to visit. Only parts whose kind includes partKindUI are given the message.
void CompoundAgent::HandleUI(const AgentMessage& message) {
    Agent::HandleUI(message);
    // A part's handling may post messages but never changes the vector.
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i] && (parts[i]->GetKind() & partKindUI))
            parts[i]->HandleUI(message);
}
