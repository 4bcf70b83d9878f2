#include "creature/body/BodyPart.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "creature/body/BodyPartFiles.h"

namespace {

// Frames of a view's block and where each view's block begins.
constexpr int kPosesPerView = 4;
constexpr int kRightBlock = 0;
constexpr int kLeftBlock = 4;
constexpr int kFrontBlock = 8;
constexpr int kBackBlock = 12;
// Pose digits 4 and 5 turn the part to the viewer and away.
constexpr int kTurnedToViewer = 4;
constexpr int kTurnedAway = 5;

// Parts that are never drawn mirrored: the arms and the head's two attached
// parts have drawings of their own for each side.
bool NeverMirrored(int part) { return (part >= 8 && part <= 11) || part == 14 || part == 15; }

PersistantObject* MakeBodyPart() { return new BodyPart; }
const int bodyPartRegistration = ClassRegistry::Register("BodyPart", MakeBodyPart);

}  // namespace

BodyPart::BodyPart() = default;

BodyPart::BodyPart(int plane, int x, int y, const FilePath& gallery, int imageCount, int firstImage, int filePart,
                   int genus, int sex, int age, int variant, int partNumber, bool mirror)
    : EntityImage(gallery, imageCount, plane, x, y, firstImage, firstImage),
      m_partNumber(partNumber),
      m_mirror(mirror),
      m_filePart(filePart),
      m_genus(genus),
      m_sex(sex),
      m_variant(variant),
      m_age(age) {
    m_fileName = body_files::TokenName(body_files::FindSpriteToken(filePart, genus, sex, age, variant));
    m_overlay = std::make_unique<BodyPartOverlay>(this, filePart, genus, sex, age, variant);
    Unlink();
}

BodyPart::~BodyPart() = default;

void BodyPart::ReloadOverlay() {
    ForgetShownFrame();
    if (m_overlay)
        m_overlay->Load(m_filePart, m_genus, m_sex, m_age, m_variant);
}

void BodyPart::ApplyOwnImageVisibility() {
    ++m_lookChanges;
    if (m_hideOwnImage)
        HideBaseLayer();
    else
        ShowBaseLayer();
}

void BodyPart::SetDrawnMirrored(bool on) {
    ++m_lookChanges;
    m_drawnMirrored = on;
    SetMirrored(on);
}

void BodyPart::ChooseFrame(int view, bool& mirrored) {
    mirrored = false;
    const int p = m_pose;
    switch (view) {
    case 1: m_frame = m_mirrorFrame = kFrontBlock + p; break;
    case 2: m_frame = m_mirrorFrame = kRightBlock + p; break;
    case 3:
        mirrored = true;
        m_mirrorFrame = kRightBlock + p;
        m_frame = kLeftBlock + p;
        break;
    default: m_frame = m_mirrorFrame = kBackBlock + p; break;
    }
    if (p >= kTurnedToViewer) {
        const bool away = view == 0 || ((view == 2 || view == 3) && p == kTurnedAway);
        m_frame = m_mirrorFrame = away ? kBackBlock : kFrontBlock;
    }
    static_assert(kBackBlock + kPosesPerView == kFrameCount);
}

void BodyPart::ShowFrameFor(int view) {
    ++m_lookChanges;
    ApplyOwnImageVisibility();
    bool mirrored = false;
    ChooseFrame(view, mirrored);
    bool drawnMirrored = false;
    if (NeverMirrored(m_partNumber) || !m_mirror) {
        SetPoseKeepingAnimation(m_frame, m_takenBitmaps[static_cast<std::size_t>(m_frame)]);
    } else {
        SetPoseKeepingAnimation(m_mirrorFrame, m_takenBitmaps[static_cast<std::size_t>(m_mirrorFrame)]);
        drawnMirrored = mirrored;
    }
    // Clothing is drawn for the frame as it stands, never mirrored. Nothing
    // above reads the mirroring, so it is set once, to where it ends.
    if (m_clothingWorn && m_overlay && m_overlay->Refresh(m_frame))
        drawnMirrored = false;
    SetDrawnMirrored(drawnMirrored);
    m_shownView = view;
    m_shownPose = m_pose;
    m_shownBase = GetBaseImage();
    m_shownGallery = GetGallery();
}

void BodyPart::Rebind(const FilePath& gallery, int firstImage, int age) {
    ForgetShownFrame();
    m_age = age;
    Unlink();
    ReloadOverlay();
    ChangeGallery(gallery, firstImage, 0);
    Link(true);
}

bool BodyPart::SetClothing(int set, int layer) {
    ForgetShownFrame();
    if (layer == BodyPartOverlay::kAllLayers || layer == 0) {
        if (set != BodyPartOverlay::kNoSet) {
            m_hideOwnImage = true;
            layer = 1;
        } else {
            m_hideOwnImage = false;
        }
    }
    return m_overlay && m_overlay->ApplyLayer(set, m_frame, layer);
}

bool BodyPart::Write(OmbrelianArchive& archive) const {
    if (!EntityImage::Write(archive))
        return false;
    for (int value : {m_pose, m_frame, m_filePart, m_genus, m_sex, m_variant, m_age})
        archive.WriteInt32(static_cast<std::int32_t>(value));
    archive.WriteInt32(static_cast<std::int32_t>(m_hideOwnImage ? 1 : 0));
    archive.WriteObject(m_overlay.get());
    archive.WriteString(m_fileName);
    archive.WriteInt32(static_cast<std::int32_t>(m_partNumber));
    archive.WriteInt32(static_cast<std::int32_t>(m_mirror ? 1 : 0));
    return true;
}

bool BodyPart::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    // The stored gallery names the creature's composite, which is no file:
    // it is built with the body, and the creature's read (or the reader
    // that rebuilds the body itself) gives every part its gallery then. The
    // composite of the stored name may not exist yet or may belong to
    // another creature (a copy of a living one), so it is never looked for.
    if (!EntityImage::ReadWithoutGallery(archive))
        return false;
    std::int32_t values[7] = {};
    for (std::int32_t& value : values)
        archive.ReadInt32(value);
    m_pose = values[0];
    m_frame = values[1];
    m_filePart = values[2];
    m_genus = values[3];
    m_sex = values[4];
    m_variant = values[5];
    m_age = values[6];
    archive.ReadInt32(m_hideOwnImage);
    BodyPartOverlay* overlay = nullptr;
    ReadObjectPointer(archive, overlay);
    // Only an overlay that names this part as its own is taken, and claimed
    // as it is: one shared with another part would be freed twice. One made
    // by this read belongs to no one else and goes.
    if (!overlay || overlay->GetPart() != this) {
        if (overlay && archive.IsNewlyMade(overlay))
            delete overlay;
        return false;
    }
    archive.ClaimOwned(*overlay);
    m_overlay.reset(overlay);
    // Worn or not, the overlay says when it is given this part.
    m_clothingWorn = true;
    archive.ReadString(m_fileName);
    std::int32_t partNumber = 0;
    archive.ReadInt32(partNumber);
    m_partNumber = partNumber;
    archive.ReadInt32(m_mirror);
    // The frame indexes the attachment tables: anything outside the layout
    // is a damaged archive.
    if (m_pose < 0 || m_pose > kMaxPoseDigit || m_frame < 0 || m_frame >= kFrameCount || m_filePart < 0 ||
        m_filePart >= kPartCount || m_partNumber < 0 || m_partNumber >= kPartCount || !m_overlay)
        return false;
    m_overlay->SetPart(this);
    ReloadOverlay();
    m_mirrorFrame = m_frame;
    ++m_lookChanges;
    return true;
}
