#include "creature/body/BodyPartOverlay.h"

#include <algorithm>
#include <climits>

#include "common/ClassRegistry.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "common/OmbrelianArchive.h"
#include "creature/body/BodyPart.h"

namespace {

// Overlay files are found for these whatever the part's own sex and variant.
constexpr int kOverlaySex = 1;
constexpr int kOverlayVariant = 0;

PersistantObject* MakeOverlay() { return new BodyPartOverlay; }

// The overlay image of the set at the frame. A set number from a script may
// be any integer: one whose images lie beyond int range names an image past
// the file's end, as any set past its last does.
int SetImage(int set, int frame) {
    const long long image = static_cast<long long>(BodyPartOverlay::kImagesPerSet) * set + frame;
    return static_cast<int>(std::clamp<long long>(image, INT_MIN, INT_MAX));
}
const int bodyPartOverlayRegistration = ClassRegistry::Register("BodyPartOverlay", MakeOverlay);

}  // namespace

BodyPartOverlay::BodyPartOverlay() = default;

BodyPartOverlay::BodyPartOverlay(BodyPart* part, int filePart, int genus, int sex, int age, int variant)
    : m_part(part) {
    Load(filePart, genus, sex, age, variant);
    TellPart();
}

void BodyPartOverlay::TellPart() const {
    if (!m_part)
        return;
    bool worn = false;
    for (int set : m_sets)
        worn = worn || set != kNoSet;
    m_part->SetClothingWorn(worn);
}

void BodyPartOverlay::SetPart(BodyPart* part) {
    m_part = part;
    TellPart();
}

void BodyPartOverlay::Load(int filePart, int genus, int, int age, int) {
    if (!m_part)
        return;
    const std::uint32_t token =
        FindBodyPartToken(filePart, genus, kOverlaySex, age, kOverlayVariant, "c16", OVERLAY_DATA_DIR, true);
    // No overlay file: the part simply has no clothing images.
    if (token == 0)
        return;
    m_part->SetOverlayGallery(FilePath(BuildTokenFilePath(token, "c16", -1, true), OVERLAY_DATA_DIR));
}

bool BodyPartOverlay::ApplyLayer(int set, int frame, int layer) {
    if (layer < kAllLayers || layer >= kLayerCount || !m_part)
        return false;
    m_part->NoteLookChange();
    if (set == kNoSet) {
        m_part->SetOverlayImage(-1, layer);
        if (layer == kAllLayers) {
            for (int& worn : m_sets)
                worn = kNoSet;
            m_part->SetOverlayImage(-1, layer);
        } else {
            m_sets[layer] = kNoSet;
        }
        TellPart();
        return false;
    }
    // A set worn on "every layer" has no single layer to go to.
    if (layer == kAllLayers)
        return false;
    m_sets[layer] = set;
    TellPart();
    if (layer == 0)
        m_part->ForgetShownImage();
    return m_part->SetOverlayImage(SetImage(set, frame), layer);
}

bool BodyPartOverlay::Refresh(int frame) {
    if (!m_part)
        return false;
    bool drawn = false;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (m_sets[layer] == kNoSet)
            continue;
        if (layer == 0)
            m_part->ForgetShownImage();
        if (m_part->SetOverlayImage(SetImage(m_sets[layer], frame), layer))
            drawn = true;
    }
    return drawn;
}

int BodyPartOverlay::GetClothing(int layer) const {
    if (layer == kAllLayers) {
        for (int worn : m_sets)
            if (worn != kNoSet)
                return worn;
        return kNoSet;
    }
    if (layer < 0 || layer >= kLayerCount)
        return kNoSet;
    return m_sets[layer];
}

bool BodyPartOverlay::Write(OmbrelianArchive& archive) const {
    archive.WriteObject(m_part);
    archive.WriteString(m_text);
    for (int worn : m_sets)
        archive.WriteInt32(static_cast<std::int32_t>(worn));
    return true;
}

bool BodyPartOverlay::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    PersistantObject* part = nullptr;
    archive.ReadObject(part);
    if (part && !dynamic_cast<BodyPart*>(part))
        archive.ThrowWrongClass(*part, "BodyPart");
    m_part = static_cast<BodyPart*>(part);
    archive.ReadString(m_text);
    for (int& worn : m_sets) {
        std::int32_t value = kNoSet;
        archive.ReadInt32(value);
        worn = value;
    }
    return true;
}
