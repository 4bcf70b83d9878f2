#include "creature/body/Limb.h"

#include <cstring>
#include <utility>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "creature/body/BodyPartFiles.h"

namespace {

constexpr int kStartingPose = 1;
constexpr int kStartingView = 2;

PersistantObject* MakeLimb() { return new Limb; }
const int limbRegistration = ClassRegistry::Register("Limb", MakeLimb);

}  // namespace

void ReadLimbTable(int part, int genus, int sex, int age, int variant, std::uint8_t* table) {
    body_files::ReadAttachments(part, genus, sex, age, variant, table, body_files::kLimbTableSize);
}

Limb::Limb() = default;

Limb::Limb(Limb* next, const std::uint8_t* table, const FilePath& gallery, int firstImage, int imageCount, int filePart,
           int genus, int sex, int age, int variant, int partNumber, bool mirror)
    : BodyPart(0, 0, 0, gallery, imageCount, firstImage, filePart, genus, sex, age, variant, partNumber, mirror),
      m_next(next) {
    if (table)
        SetPoints(table);
    m_pose = kStartingPose;
    SetView(kStartingView);
}

Limb::~Limb() {
    // A chain still linked when its first limb goes (a read given up after
    // the limb took in the next) goes with it. The skeleton unlinks its
    // chains before it frees their limbs.
    Limb* next = std::exchange(m_next, nullptr);
    while (next) {
        Limb* after = std::exchange(next->m_next, nullptr);
        delete next;
        next = after;
    }
}

void Limb::SetPoints(const std::uint8_t* table) {
    std::memcpy(m_points, table, sizeof m_points);
    NoteTablesChanged();
}

void Limb::DetachChainGalleries() {
    for (Limb* limb = this; limb; limb = limb->m_next)
        limb->DetachGallery();
}

void Limb::RebindChain(int& part, TableReader reader, const FilePath& gallery, const int* firstImages, int age) {
    for (Limb* limb = this; limb; limb = limb->m_next) {
        std::uint8_t table[sizeof(Table)];
        reader(part, limb->m_genus, limb->m_sex, age, limb->m_variant, table);
        limb->SetPoints(table);
        limb->Rebind(gallery, firstImages[part], age);
        ++part;
    }
}

bool Limb::Write(OmbrelianArchive& archive) const {
    if (!BodyPart::Write(archive))
        return false;
    archive.WriteBytes(m_points, sizeof m_points);
    archive.WriteObject(m_next);
    return true;
}

bool Limb::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    if (!BodyPart::Read(archive))
        return false;
    archive.ReadBytes(m_points, sizeof m_points);
    NoteTablesChanged();
    // Each limb is written once, by the limb before it: a reference back to
    // one read earlier would make two holders of it, or a chain that leads
    // back into itself.
    // Claimed only once it is kept.
    Limb* next = nullptr;
    ReadObjectPointer(archive, next);
    if (next && !archive.IsNewlyMade(next))
        return false;
    if (next)
        archive.ClaimOwned(*next);
    m_next = next;
    return true;
}
