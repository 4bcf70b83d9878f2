#pragma once
// Reads one untrusted input through the linguistic faculty's archive form: a
// vocabulary of any array sizes, each entry's words and strength, and the
// countdown. Shared by the fuzz target and the test that reads every kept
// input.
//
// Input: byte 0 chooses the form (bit 0 set: the rest is a whole archive
// stream; clear: the rest is the plain body, compressed behind the header
// here). The body holds object references, read until the archive ends. A
// faculty that reads answers every accessor in and around its arrays, learns,
// queues, and is written back.
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "creature/LinguisticFaculty.h"
#include "fuzz/ArchiveFuzzSupport.h"

namespace linguistic_archive_fuzz {

inline std::set<PersistantObject*>& Live() {
    static std::set<PersistantObject*> live;
    return live;
}

using TrackedFaculty = archive_fuzz_support::Tracked<LinguisticFaculty, Live>;

inline void Prepare() {
    static const int registered = [] {
        ClassRegistry::Register("LinguisticFaculty", []() -> PersistantObject* { return new TrackedFaculty; });
        return 0;
    }();
    (void)registered;
}

inline void Exercise(LinguisticFaculty& faculty) {
    for (int k = -1; k <= LinguisticFaculty::kCategoryCount; ++k) {
        const int count = faculty.GetEntryCount(k);
        for (int i = -1; i <= count && i < 64; ++i) {
            faculty.GetWord(k, i);
            faculty.GetSpokenWord(k, i);
            faculty.IsWordKnown(k, i);
            faculty.SetWord(k, i, "word", false);
            faculty.ResetWordStrength(k, i);
        }
    }
    for (int i = 0; i < 6; ++i)
        faculty.QueueSpeech("said", false, i, -1, -1);
    faculty.HandleLearningCommand("learn verb 0 word ");
    faculty.HandleLearningCommand("perfect nice_drive 19 word ");
    std::ostringstream out(std::ios::binary);
    OmbrelianArchive archive(out, OmbrelianArchive::Save);
    faculty.Write(archive);
    archive.Finish();
}

inline void ReadObjects(OmbrelianArchive& archive) {
    for (int step = 0; step < 64 && !archive.AtEnd(); ++step) {
        PersistantObject* object = nullptr;
        archive.ReadObject(object);
        if (auto* faculty = dynamic_cast<LinguisticFaculty*>(object))
            Exercise(*faculty);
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

}  // namespace linguistic_archive_fuzz
