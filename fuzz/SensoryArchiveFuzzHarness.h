#pragma once
// Reads one untrusted input through the archive form of the sensory
// faculty: its category agents, its 99 stimulus records and its memory of
// other rudedevav. Shared by the fuzz target and the test that reads every
// kept input.
//
// Input: byte 0 chooses the form (bit 0 set: the rest is a whole archive
// stream; clear: the rest is the plain body, compressed behind the header
// here). The body holds object references, read until the archive ends. A
// faculty that reads is asked what it holds, updated and written back, so
// that what it accepted meets the code that trusts it.
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "creature/SensoryFaculty.h"
#include "fuzz/ArchiveFuzzSupport.h"
#include "fuzz/CatalogueTexts.h"

namespace sensory_archive_fuzz {

inline std::set<PersistantObject*>& Live() {
    static std::set<PersistantObject*> live;
    return live;
}

using TrackedSenses = archive_fuzz_support::Tracked<SensoryFaculty, Live>;

inline void Prepare() {
    static const int registered = [] {
        ClassRegistry::Register("SensoryFaculty", []() -> PersistantObject* { return new TrackedSenses; });
        return 0;
    }();
    (void)registered;
    // The catalogue entries a sensory faculty reads, unless the catalogue
    // has its own.
    fuzz_texts::ReadTagIfAbsent("drive_chemical_numbers", "\"148\"\n\"149\"\n\"300\"\n");
    fuzz_texts::ReadTagIfAbsent("Agent Categories", "\"a\"\n\"b\"\n\"c\"\n");
    fuzz_texts::ReadTagIfAbsent("Agent Classifiers", "\"2 1 0\"\n\"2 2 0\"\n\"0 0 0\"\n");
}

inline void Exercise(SensoryFaculty& senses) {
    for (int category = -1; category <= SensoryFaculty::GetCategoryCount(); ++category)
        senses.GetCategoryAgent(category);
    for (int entry = -1; entry <= senses.GetRememberedCount(); ++entry) {
        senses.GetRememberedAgent(entry);
        senses.GetRememberedMoniker(entry);
        senses.GetRememberedTime(entry);
    }
    for (int number = 0; number < Stimulus::kNumberCount; ++number)
        senses.GetStimulus(number);
    senses.Update();
    senses.RelinkRemembered();
    std::ostringstream out(std::ios::binary);
    OmbrelianArchive archive(out, OmbrelianArchive::Save);
    senses.Write(archive);
    archive.Finish();
}

inline void ReadObjects(OmbrelianArchive& archive) {
    for (int step = 0; step < 64 && !archive.AtEnd(); ++step) {
        PersistantObject* object = nullptr;
        archive.ReadObject(object);
        if (SensoryFaculty* senses = dynamic_cast<SensoryFaculty*>(object))
            Exercise(*senses);
    }
}

inline void FreeMadeSince(const std::set<PersistantObject*>& before) {
    std::vector<PersistantObject*> made;
    for (PersistantObject* object : Live())
        if (!before.count(object))
            made.push_back(object);
    for (PersistantObject* object : made)
        delete object;
}

// Answers the exception text of a refused input ("" when it was read).
inline std::string ReadInput(const unsigned char* data, size_t size) {
    Prepare();
    return archive_fuzz_support::ReadTrackedInput<Live>(data, size, ReadObjects, FreeMadeSince);
}

}  // namespace sensory_archive_fuzz
