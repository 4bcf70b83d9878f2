#pragma once
// Archives in memory for the tests of what is saved: the bytes of a whole
// archive (header and compressed body) holding what a test writes, and a
// read of such bytes back into objects.
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "common/OmbrelianArchive.h"
#include "common/PersistantObject.h"

namespace archive_bytes {

// The bytes of an archive holding what write writes.
inline std::string Saved(const std::function<void(OmbrelianArchive&)>& write) {
    std::ostringstream out(std::ios::binary);
    {
        OmbrelianArchive archive(out, OmbrelianArchive::Save);
        write(archive);
        archive.Finish();
    }
    return out.str();
}

// The bytes of an archive holding the object and the objects it refers to.
inline std::string SavedObject(const PersistantObject& object) {
    return Saved([&](OmbrelianArchive& archive) { archive.WriteObject(&object); });
}

// Reads bytes with read and answers what read answers; the archive's errors
// are thrown on.
inline bool ReadBack(const std::string& bytes, const std::function<bool(OmbrelianArchive&)>& read) {
    std::istringstream in(bytes, std::ios::binary);
    OmbrelianArchive archive(in, OmbrelianArchive::Load);
    return read(archive);
}

// The first object of bytes as a T (null when the archive holds none); an
// object of another class is the archive's error.
template <class T>
std::unique_ptr<T> LoadedObject(const std::string& bytes) {
    T* object = nullptr;
    ReadBack(bytes, [&](OmbrelianArchive& archive) {
        ReadObjectPointer(archive, object);
        return true;
    });
    return std::unique_ptr<T>(object);
}

}  // namespace archive_bytes
