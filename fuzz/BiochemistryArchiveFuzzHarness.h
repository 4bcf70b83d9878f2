#pragma once
// Reads one untrusted input through the archive form of the biochemistry: a
// biochemistry, its organs and their receptors. Shared by the fuzz target
// and the test that reads every kept input.
//
// Input: byte 0 chooses the form (bit 0 set: the rest is a whole archive
// stream; clear: the rest is the plain body, compressed behind the header
// here). The body holds object references, read until the archive ends. A
// biochemistry that reads is updated a few times and written back, so that
// what it accepted meets the code that trusts it.
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/biochemistry/Organ.h"
#include "creature/biochemistry/Receptor.h"
#include "fuzz/ArchiveFuzzSupport.h"

namespace biochemistry_archive_fuzz {

inline std::set<PersistantObject*>& Live() {
    static std::set<PersistantObject*> live;
    return live;
}

using TrackedBiochemistry = archive_fuzz_support::Tracked<Biochemistry, Live>;
using TrackedOrgan = archive_fuzz_support::Tracked<Organ, Live>;
using TrackedReceptor = archive_fuzz_support::Tracked<Receptor, Live>;

inline void Prepare() {
    static const int registered = [] {
        ClassRegistry::Register("Biochemistry", []() -> PersistantObject* { return new TrackedBiochemistry; });
        ClassRegistry::Register("Organ", []() -> PersistantObject* { return new TrackedOrgan; });
        ClassRegistry::Register("Receptor", []() -> PersistantObject* { return new TrackedReceptor; });
        return 0;
    }();
    (void)registered;
}

inline void Exercise(Biochemistry& chemistry) {
    for (int i = 0; i < 4; ++i)
        chemistry.Update();
    std::ostringstream out(std::ios::binary);
    OmbrelianArchive archive(out, OmbrelianArchive::Save);
    chemistry.Write(archive);
    archive.Finish();
}

inline void ReadObjects(OmbrelianArchive& archive) {
    for (int step = 0; step < 64 && !archive.AtEnd(); ++step) {
        PersistantObject* object = nullptr;
        archive.ReadObject(object);
        if (Biochemistry* chemistry = dynamic_cast<Biochemistry*>(object))
            Exercise(*chemistry);
    }
}

// Owners first (each frees what it holds): biochemistries, then organs, then
// whatever was held by none.
inline void FreeMadeSince(const std::set<PersistantObject*>& before) {
    auto freeKind = [&](auto isKind) {
        std::vector<PersistantObject*> doomed;
        for (PersistantObject* object : Live())
            if (!before.count(object) && isKind(object))
                doomed.push_back(object);
        for (PersistantObject* object : doomed)
            delete object;
    };
    freeKind([](PersistantObject* o) { return dynamic_cast<Biochemistry*>(o) != nullptr; });
    freeKind([](PersistantObject* o) { return dynamic_cast<Organ*>(o) != nullptr; });
    freeKind([](PersistantObject*) { return true; });
}

// Answers the exception text of a refused input ("" when it was read).
inline std::string ReadInput(const unsigned char* data, size_t size) {
    Prepare();
    return archive_fuzz_support::ReadTrackedInput<Live>(data, size, ReadObjects, FreeMadeSince);
}

}  // namespace biochemistry_archive_fuzz
