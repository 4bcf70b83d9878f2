/*
 * Runs a creature's head: a limb that owns three chains of further limbs, two whose images follow
 * the expression and one that shows the hair. SetPartViews gives the attached parts their frames,
 * then SetHeadImage picks the images for expression, eyes and hair, and a remembered face lets an
 * unchanged refresh end early. PositionAttachedParts places the chains from the head's own
 * position and frame, so both must be current before it runs. The attachment points come from a
 * file and are read again on construction, on rebinding and after an archive read.
 */
#include "creature/body/CreatureHead.h"

#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/OmbrelianArchive.h"
#include "creature/body/BodyPartFiles.h"

namespace {

constexpr int kHeadPart = 0;
constexpr int kHairIndex = 2;
constexpr int kEyesClosedOffset = 16;
constexpr int kImagesPerBlock = 16;
constexpr const char* kOutOfRangeTag = "creature_head_sprite_out_of_range";
// Attachment file: five (x, y) pairs per frame in this order.
constexpr int kPairsPerRow = 5;
constexpr int kNeckPair = 0;
constexpr int kMouthPair = 1;
constexpr int kFirstPartPair = 2;
// Pair 4 is read twice: as the head's second limb point and, as pair 2 + 2, for the hair.
constexpr int kLimbNextPair = 4;

// The block of images parts 14 and 15 show for an expression.
int EarBlockFor(int expression) {
    switch (expression) {
    case 2:
    case 5: return 1;
    case 4: return 3;
    // Any other number, even one out of range, gets block 2. Block 0 is never answered.
    default: return 2;
    }
}

PersistantObject* MakeHead() { return new CreatureHead; }
const int creatureHeadRegistration = ClassRegistry::Register("CreatureHead", MakeHead);

}  // namespace

CreatureHead::CreatureHead() = default;

// firstImages is indexed by part number, so it needs entries for part 0 and for the attached
// parts. Limb gets no table for the head, whose rows hold five pairs; ReadAttachments fills the
// points instead.
CreatureHead::CreatureHead(const FilePath& gallery, const int* firstImages, int imageCount, int genus, int sex, int age,
                           int variant, TableReader reader, int headImageLimit, bool mirror)
    : Limb(nullptr, nullptr, gallery, firstImages[kHeadPart], imageCount, kHeadPart, genus, sex, age, variant,
           kHeadPart, mirror),
      m_imageLimit(headImageLimit) {
    ReadAttachments();
    for (int k = 0; k < kAttachedCount; ++k) {
        const int part = kFirstAttachedPart + k;
        std::uint8_t table[sizeof(Table)];
        reader(part, genus, sex, age, variant, table);
        m_attached[static_cast<std::size_t>(k)] = new Limb(nullptr, table, gallery, firstImages[part], imageCount, part,
                                                           genus, sex, age, variant, part, mirror);
    }
}

CreatureHead::~CreatureHead() {
    // One limb each; an archive that made two of them one part frees it once.
    std::array<Limb*, kAttachedCount> attached = TakeAttached();
    // With slots A, B, A the third finds A at an earlier index and is passed over.
    for (std::size_t k = 0; k < attached.size(); ++k) {
        bool earlier = false;
        for (std::size_t j = 0; j < k; ++j)
            earlier = earlier || attached[j] == attached[k];
        if (!earlier && attached[k] != this)
            delete attached[k];
    }
}

// Hands the limbs over to the caller: the slots are emptied, so the destructor no longer frees
// them.
std::array<Limb*, CreatureHead::kAttachedCount> CreatureHead::TakeAttached() {
    std::array<Limb*, kAttachedCount> taken = m_attached;
    m_attached.fill(nullptr);
    return taken;
}

void CreatureHead::ReadAttachments() {
    std::uint8_t rows[body_files::kHeadTableSize];
    body_files::ReadAttachments(kHeadPart, m_genus, m_sex, m_age, m_variant, rows, body_files::kHeadTableSize);
    for (int frame = 0; frame < kFrameCount; ++frame) {
        // A row is 10 bytes: frame 3 starts at byte 30 and its mouth pair lies at 32 and 33.
        const std::uint8_t* row = rows + frame * kPairsPerRow * 2;
        m_points[frame][0] = row[kNeckPair * 2];
        m_points[frame][1] = row[kNeckPair * 2 + 1];
        m_points[frame][2] = row[kLimbNextPair * 2];
        m_points[frame][3] = row[kLimbNextPair * 2 + 1];
        for (int k = 0; k < kAttachedCount; ++k)
            for (int axis = 0; axis < 2; ++axis)
                m_points2[k][frame][axis] = row[(kFirstPartPair + k) * 2 + axis];
        m_points2[kMouthRow][frame][0] = row[kMouthPair * 2];
        m_points2[kMouthRow][frame][1] = row[kMouthPair * 2 + 1];
    }
    // Copies of the points kept elsewhere are checked against this generation count, so it must
    // rise after each refill.
    NoteTablesChanged();
}

void CreatureHead::Rebind(int age, const FilePath& gallery, TableReader reader, const int* firstImages) {
    BodyPart::Rebind(gallery, firstImages[kHeadPart], age);
    // The file is chosen by age among others, so this has to follow the base Rebind, which stores
    // the new age.
    ReadAttachments();
    int part = kFirstAttachedPart;
    for (Limb* chain : m_attached)
        if (chain)
            chain->RebindChain(part, reader, gallery, firstImages, age);
}

void CreatureHead::DetachChainGalleries() {
    DetachGallery();
    for (Limb* chain : m_attached)
        if (chain)
            chain->DetachChainGalleries();
}

void CreatureHead::SetPartViews(int view, int expression, int eyesOpen, int& earBlock) {
    for (Limb* chain : m_attached) {
        if (!chain)
            continue;
        // The digit must be set before SetView, which derives the frame from it; SetHeadImage
        // below then reads those frames.
        chain->SetPoseDigit(m_pose);
        chain->SetView(view);
    }
    SetHeadImage(expression, eyesOpen, earBlock);
}

// Compares the inputs of the last completed SetHeadImage and the look counts of the head and its
// attached parts. A part replaced by another is caught by its pointer, even if the counts agree.
bool CreatureHead::IsFaceShown(int expression, int eyesOpen) const {
    const ShownFace& shown = m_shownFace;
    if (!shown.valid || shown.frame != m_frame || shown.expression != expression || shown.eyesOpen != eyesOpen ||
        shown.hair != m_hair || shown.gallery != GetGallery() || shown.lookChanges[0] != m_lookChanges)
        return false;
    for (int k = 0; k < kAttachedCount; ++k) {
        const Limb* part = m_attached[static_cast<std::size_t>(k)];
        if (part != shown.attached[k] || (part ? part->GetLookChanges() : 0) != shown.lookChanges[k + 1])
            return false;
    }
    return true;
}

// Must run after all drawing of a refresh: drawing raises the look counts, and counts taken
// earlier would never match on the next call.
void CreatureHead::NoteFaceShown(int expression, int eyesOpen) {
    ShownFace& shown = m_shownFace;
    shown.valid = true;
    shown.frame = m_frame;
    shown.expression = expression;
    shown.eyesOpen = eyesOpen;
    shown.hair = m_hair;
    shown.gallery = GetGallery();
    shown.lookChanges[0] = m_lookChanges;
    for (int k = 0; k < kAttachedCount; ++k) {
        const Limb* part = m_attached[static_cast<std::size_t>(k)];
        shown.attached[k] = part;
        shown.lookChanges[k + 1] = part ? part->GetLookChanges() : 0;
    }
}

void CreatureHead::SetHeadImage(int expression, int eyesOpen, int& earBlock) {
    if (IsFaceShown(expression, eyesOpen)) {
        earBlock = EarBlockFor(expression);
        return;
    }
    // Cleared first, so that a call ending in an exception below is not taken for a shown face
    // next time.
    m_shownFace.valid = false;
    ApplyOwnImageVisibility();
    earBlock = 0;
    const int frame = m_frame;
    int image = frame;
    // Neutral face with open eyes: both offsets would be 0, so the image is the frame itself. The
    // branch differs in its error message.
    if (expression == 0 && eyesOpen == 1) {
        if (image < 0 || image >= m_imageLimit)
            throw BasicException(ErrorMessageHandler::Format(kOutOfRangeTag, creatureHeadFrameOutOfRange,
                                                             "CreatureHead::SetHeadImage", frame, m_imageLimit));
    } else {
        const int expressionOffset = kImagesPerExpression * expression;
        // Open eyes (1) add 0 and closed eyes (0) add 16: frame 5 with expression 0 and closed
        // eyes gives image 21.
        const int eyesOffset = kEyesClosedOffset - kEyesClosedOffset * eyesOpen;
        image = frame + expressionOffset + eyesOffset;
        if (image < 0 || image >= m_imageLimit)
            throw BasicException(ErrorMessageHandler::Format(
                kOutOfRangeTag, creatureHeadImageOutOfRange, "CreatureHead::SetHeadImage", image, m_imageLimit,
                expressionOffset, expression, kImagesPerExpression, eyesOpen, eyesOffset, frame));
    }
    // The limit was checked on the number within the head's own images; the gallery offset is
    // added only here.
    ShowImage(GetFirstImage() + image);
    const int block = EarBlockFor(expression);
    earBlock = block;
    for (int k = 0; k < 2; ++k) {
        Limb* part = m_attached[static_cast<std::size_t>(k)];
        if (!part)
            continue;
        part->SetDrawnMirrored(false);
        // With frame 9 and expression 4 the block is 3, so the image is base + 9 + 48.
        part->ShowImage(part->GetBaseImage() + part->GetFrame() + kImagesPerBlock * block);
    }
    // Hair uses the mirror frame, unlike the two parts above: for view 3 and pose digit 1 that is
    // frame 1, not 5. The hair number selects the block of 16.
    if (Limb* hair = m_attached[kHairIndex])
        hair->ShowImage(hair->GetBaseImage() + hair->GetMirrorFrame() + kImagesPerBlock * m_hair);
    // Clothing comes after ShowImage, which would otherwise draw the head's image over clothing on
    // layer 0.
    if (m_clothingWorn && m_overlay && m_overlay->Refresh(frame))
        SetDrawnMirrored(false);
    NoteFaceShown(expression, eyesOpen);
}

void CreatureHead::PositionAttachedParts(int view) {
    SetFacingFor(view);
    for (int k = 0; k < kAttachedCount; ++k) {
        Limb* chain = m_attached[static_cast<std::size_t>(k)];
        if (!chain)
            continue;
        int x = GetX() + m_points2[k][m_frame][0];
        int y = GetY() + m_points2[k][m_frame][1];
        for (Limb* limb = chain; limb; limb = limb->GetNext()) {
            // Puts the limb's first point on the joint; its second point becomes the next joint.
            // With the joint at x 100, X0 10 and X1 30, the limb goes to 90 and the next joint to
            // 120.
            limb->SetPosition(x - limb->X0(), y - limb->Y0());
            x += limb->X1() - limb->X0();
            y += limb->Y1() - limb->Y0();
        }
    }
}

// Changes only the number; the next SetHeadImage sees that it differs from the remembered face and
// redraws.
void CreatureHead::MessierHair() {
    if (m_hair < kMessiestHair)
        ++m_hair;
}

void CreatureHead::TidierHair() {
    if (m_hair > 0)
        --m_hair;
}

int CreatureHead::GetAttachedPartImage(int index) const {
    const Limb* part = GetAttached(index);
    return part ? part->GetCurrentIndex() : -1;
}

int CreatureHead::GetAttachedPartClothing(int index, int layer) const {
    const Limb* part = GetAttached(index);
    return part ? part->GetClothing(layer) : -1;
}

// False does not always mean failure: taking clothing off with set -1 answers false too.
bool CreatureHead::SetAttachedPartClothing(int index, int set, int layer) {
    Limb* part = GetAttached(index);
    return part && part->SetClothing(set, layer);
}

// Leaves out unchanged when there is no such part.
void CreatureHead::GetAttachedPartFileName(int index, std::string& out) const {
    if (const Limb* part = GetAttached(index))
        part->GetFileName(out);
}

bool CreatureHead::IsAnyAttachedPartVisible(int scope) const {
    for (Limb* chain : m_attached)
        for (Limb* limb = chain; limb; limb = limb->GetNext())
            if (limb->IsVisible(scope))
                return true;
    return false;
}

// Read takes the values in this same order. The attachment points are not stored.
bool CreatureHead::Write(OmbrelianArchive& archive) const {
    if (!Limb::Write(archive))
        return false;
    for (Limb* part : m_attached)
        archive.WriteObject(part);
    archive.WriteByte(static_cast<unsigned char>(m_facing));
    archive.WriteInt32(static_cast<std::int32_t>(m_hair));
    archive.WriteInt32(static_cast<std::int32_t>(m_imageLimit));
    return true;
}

bool CreatureHead::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    if (!Limb::Read(archive))
        return false;
    for (Limb*& part : m_attached) {
        Limb* limb = nullptr;
        ReadObjectPointer(archive, limb);
        // Written once each, as the chains' limbs are; claimed once kept.
        if (limb && !archive.IsNewlyMade(limb))
            return false;
        if (limb)
            archive.ClaimOwned(*limb);
        // Limbs kept before a later failure stay in their slots, and the destructor frees them.
        part = limb;
    }
    unsigned char facing = 0;
    archive.ReadByte(facing);
    std::int32_t hair = 0, limit = 0;
    archive.ReadInt32(hair);
    archive.ReadInt32(limit);
    // Hair selects a block of images, so a number beyond the messiest would point past the hair's
    // blocks.
    if (facing > 3 || hair < 0 || hair > kMessiestHair)
        return false;
    m_facing = facing;
    m_hair = hair;
    m_imageLimit = limit;
    // Needs the genus, sex, age and variant restored by Limb::Read.
    ReadAttachments();
    return true;
}
