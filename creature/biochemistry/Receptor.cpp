/*
 * Registers receptors under their class name and archives them. Write and Read handle the same
 * fields in the same order, with the driven locus stored as a reference, not as a value.
 */
#include "creature/biochemistry/Receptor.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"

namespace {
constexpr std::int32_t kChemicalCount = 256;
}

static PersistantObject* MakeReceptor() { return new Receptor; }
static int receptorRegistration = ClassRegistry::Register("Receptor", MakeReceptor);

const char* Receptor::GetClassName() const { return "Receptor"; }

// The heldByOrgan flag is not written: a receptor made for reading starts without it, and the
// organ sets it on taking the receptor.
bool Receptor::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(organ);
    archive.WriteInt32(tissue);
    archive.WriteInt32(id);
    archive.WriteInt32(chemical);
    archive.WriteInt32(threshold);
    archive.WriteInt32(nominal);
    archive.WriteInt32(gain);
    archive.WriteInt32(flags);
    archive.WriteFloatRef(output);
    archive.WriteInt32(isClockRateReceptor);
    return true;
}

// False means too old an archive or a chemical outside 0-255.
bool Receptor::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    archive.ReadInt32(organ);
    archive.ReadInt32(tissue);
    archive.ReadInt32(id);
    archive.ReadInt32(chemical);
    archive.ReadInt32(threshold);
    archive.ReadInt32(nominal);
    archive.ReadInt32(gain);
    archive.ReadInt32(flags);
    archive.ReadFloatRef(output);
    archive.ReadInt32(isClockRateReceptor);
    // The chemical indexes the owner's concentrations.
    return chemical >= 0 && chemical < kChemicalCount;
}
