#pragma once
// Reads one untrusted input as one of the two archive chunks of an exported
// creature file, as creature import reads them. Shared by the fuzz target and
// the test that reads every kept input.
//
// Input: byte 0 chooses the form. Bit 0 set: the rest is a whole archive
// stream; clear: the rest is the plain body, compressed behind the header
// here. Bit 1 clear: a history list, read whole, its photographs listed;
// set: a creature chunk, read as a copy and checked against the monikers
// its genome slots name (so that a creature that reads is accepted and let
// go of again).
#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "agents/Agent.h"
#include "common/Catalogue.h"
#include "common/ClassRegistry.h"
#include "common/DataDirectory.h"
#include "creature/ExportedCreatureFile.h"
#include "creature/GenomeStore.h"
#include "creature/body/Body.h"
#include "creature/body/BodyPartOverlay.h"
#include "creature/body/CreatureHead.h"
#include "creature/body/Limb.h"
#include "fuzz/ArchiveFuzzSupport.h"
#include "fuzz/CatalogueTexts.h"
#include "fuzz/MachineArchiveFuzzHarness.h"
#include "fuzz/SkeletonArchiveFuzzHarness.h"

namespace exported_creature_fuzz {

namespace ec = exported_creature;

// Body parts and overlays the reader makes, so that any a refused read left
// to no one are found and freed, as the other archive harnesses free what
// their reads leave.
inline std::set<PersistantObject*>& LiveParts() {
    static std::set<PersistantObject*> live;
    return live;
}
template <class Part>
using TrackedPart = archive_fuzz_support::Tracked<Part, LiveParts>;

inline void TrackParts() {
    static const int registered = [] {
        ClassRegistry::Register("Limb", []() -> PersistantObject* { return new TrackedPart<Limb>; });
        ClassRegistry::Register("CreatureHead", []() -> PersistantObject* { return new TrackedPart<CreatureHead>; });
        ClassRegistry::Register("Body", []() -> PersistantObject* { return new TrackedPart<Body>; });
        ClassRegistry::Register("BodyPartOverlay",
                                []() -> PersistantObject* { return new TrackedPart<BodyPartOverlay>; });
        return 0;
    }();
    (void)registered;
}

// One at a time, parts before overlays: a part takes its own overlay (and a
// head its attached parts) with it.
inline void FreeLeftParts(const std::set<PersistantObject*>& before) {
    for (;;) {
        PersistantObject* left = nullptr;
        for (PersistantObject* object : LiveParts()) {
            if (before.count(object))
                continue;
            if (dynamic_cast<BodyPart*>(object)) {
                left = object;
                break;
            }
            left = left ? left : object;
        }
        if (!left)
            return;
        if (auto* limb = dynamic_cast<Limb*>(left))
            limb->SetNext(nullptr);
        delete left;
    }
}

// The catalogue that reading a creature's faculties takes: how much some of
// them read depends on it, so the demo game's, which the kept creature was
// written with; where that cannot be found, the entries reading stops on.
inline void Prepare() {
    constexpr int kDrives = 20;
    constexpr int kFirstDriveChemical = 148;
    static const bool demoRead = [] {
        if (theCatalogue().TagPresent("drive_chemical_numbers"))
            return false;
        try {
            theCatalogue().ReadDirectory(DataDirectory().DemoCatalogue(), "en");
            return true;
        } catch (const BasicException&) {
            return false;
        }
    }();
    (void)demoRead;
    skeleton_archive_fuzz::Prepare();
    TrackParts();
    std::string drives;
    for (int drive = 0; drive < kDrives; ++drive)
        drives += "\"" + std::to_string(kFirstDriveChemical + drive) + "\"\n";
    fuzz_texts::ReadTagIfAbsent("Brain Parameters", "\"3\"\n\"4\"\n");
    fuzz_texts::ReadTagIfAbsent("Migration Parameters", "\"4\"\n\"0\"\n");
    fuzz_texts::ReadTagIfAbsent("drive_chemical_numbers", drives);
}

inline std::string TextOf(const BasicException& error) {
    const std::string text = error.what();
    return text.empty() ? std::string("refused") : text;
}

inline std::string ReadHistoryList(const std::string& bytes) {
    try {
        ec::HistoryListReader reader(bytes.data(), bytes.size());
        reader.ReadAll();
        for (const CreatureHistory& history : reader.GetHistories())
            for (const std::string& photo : ec::PhotographsOf(history))
                ec::NamesPlainFile(photo);
    } catch (const BasicException& error) {
        return TextOf(error);
    }
    return std::string();
}

inline std::string ReadCreature(const std::string& bytes) {
    const std::set<PersistantObject*> before = machine_archive_fuzz::Live();
    const std::set<PersistantObject*> partsBefore = LiveParts();
    std::string refusal;
    try {
        AgentHandle made = ec::ReadCreatureChunk(bytes.data(), bytes.size());
        std::vector<std::string> carried;
        if (made.IsValid()) {
            const GenomeStore& genomes = made.GetAgent().GetGenomeStore();
            for (int slot = 0; slot < genomes.GetSlotCount(); ++slot)
                if (!genomes.GetMoniker(slot).empty())
                    carried.push_back(genomes.GetMoniker(slot));
        }
        ec::CheckCarriedGenomes(made, carried, true);
        // Accepted: let go of it as a refused one is, its slots untouched.
        made.GetAgent().GetGenomeStore() = GenomeStore();
        made.GetAgent().DiscardUnread();
    } catch (const BasicException& error) {
        refusal = TextOf(error);
    }
    machine_archive_fuzz::FreeMadeSince(before);
    FreeLeftParts(partsBefore);
    return refusal;
}

// Answers the exception text of a refused input ("" when it was read).
inline std::string ReadInput(const unsigned char* data, std::size_t size) {
    Prepare();
    if (size == 0)
        return std::string();
    const std::string bytes = archive_fuzz_support::StreamOf(data, size, data[0] & 1);
    return (data[0] & 2) ? ReadCreature(bytes) : ReadHistoryList(bytes);
}

}  // namespace exported_creature_fuzz
