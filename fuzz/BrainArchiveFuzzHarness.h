#pragma once
// Reads one untrusted input through the archive form of the brain: a brain,
// its lobes, tracts and instincts. Shared by the fuzz target and the test
// that reads every kept input.
//
// Input: byte 0 chooses the form (bit 0 set: the rest is a whole archive
// stream; clear: the rest is the plain body, compressed behind the header
// here). The body holds object references, read until the archive ends. A
// brain that reads is run for a few updates, dreams, is dumped and written
// back, so that what it accepted meets the code that trusts it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "creature/brain/Brain.h"
#include "creature/brain/Instinct.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/Tract.h"
#include "fuzz/ArchiveFuzzSupport.h"
#include "fuzz/CatalogueTexts.h"

namespace brain_archive_fuzz {

inline std::set<PersistantObject*>& Live() {
    static std::set<PersistantObject*> live;
    return live;
}

using TrackedBrain = archive_fuzz_support::Tracked<Brain, Live>;
using TrackedLobe = archive_fuzz_support::Tracked<Lobe, Live>;
using TrackedTract = archive_fuzz_support::Tracked<Tract, Live>;
using TrackedInstinct = archive_fuzz_support::Tracked<Instinct, Live>;

inline void Prepare() {
    static const int registered = [] {
        ClassRegistry::Register("Brain", []() -> PersistantObject* { return new TrackedBrain; });
        ClassRegistry::Register("Lobe", []() -> PersistantObject* { return new TrackedLobe; });
        ClassRegistry::Register("Tract", []() -> PersistantObject* { return new TrackedTract; });
        ClassRegistry::Register("Instinct", []() -> PersistantObject* { return new TrackedInstinct; });
        return 0;
    }();
    (void)registered;
    // The catalogue entries that building brains and tracts reads, unless
    // the catalogue has its own.
    fuzz_texts::ReadTagIfAbsent("Brain Parameters", "\"3\"\n\"4\"\n");
    fuzz_texts::ReadTagIfAbsent("Migration Parameters", "\"4\"\n\"0\"\n");
}

inline void Exercise(Brain& brain) {
    std::array<float, 256> chemicals{};
    chemicals.fill(0.5f);
    brain.SetChemicalArray(chemicals.data());
    for (int i = 0; i < 3; ++i)
        brain.Update();
    brain.SetDreaming(true);
    for (int i = 0; i < 4; ++i)
        brain.Update();
    brain.SetDreaming(false);
    std::ostringstream dump(std::ios::binary);
    brain.DumpSizes(dump);
    for (int i = 0; i < brain.GetLobeCount(); ++i)
        brain.DumpLobe(i, dump);
    for (int i = 0; i < brain.GetTractCount(); ++i)
        brain.DumpTract(i, dump);
    brain.GetLocusAddress(0, 0, 0, 5);
    std::ostringstream out(std::ios::binary);
    OmbrelianArchive archive(out, OmbrelianArchive::Save);
    brain.Write(archive);
    archive.Finish();
    brain.SetChemicalArray(nullptr);
}

inline void ReadObjects(OmbrelianArchive& archive) {
    for (int step = 0; step < 64 && !archive.AtEnd(); ++step) {
        PersistantObject* object = nullptr;
        archive.ReadObject(object);
        if (Brain* brain = dynamic_cast<Brain*>(object))
            Exercise(*brain);
    }
}

// Brains first: each frees what it owns. What is left was owned by none.
inline void FreeMadeSince(const std::set<PersistantObject*>& before) {
    std::vector<PersistantObject*> brains;
    for (PersistantObject* object : Live())
        if (!before.count(object) && dynamic_cast<Brain*>(object))
            brains.push_back(object);
    for (PersistantObject* brain : brains)
        delete brain;
    std::vector<PersistantObject*> rest;
    for (PersistantObject* object : Live())
        if (!before.count(object))
            rest.push_back(object);
    for (PersistantObject* object : rest)
        delete object;
}

// Answers the exception text of a refused input ("" when it was read).
inline std::string ReadInput(const unsigned char* data, size_t size) {
    Prepare();
    return archive_fuzz_support::ReadTrackedInput<Live>(data, size, ReadObjects, FreeMadeSince);
}

}  // namespace brain_archive_fuzz
