#pragma once
// Archives in memory for the tests of what is saved: the bytes of a whole
// archive (header and compressed body) holding what a test writes, a read
// of such bytes back into objects, and the plain body of such bytes.
#include <zlib.h>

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

// The plain body of archive bytes: what follows the header, inflated, up
// to where the bytes end or stop inflating.
inline std::string PlainBody(const std::string& bytes) {
    std::string plain;
    if (bytes.size() <= OmbrelianArchive::kHeaderSize)
        return plain;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return plain;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + OmbrelianArchive::kHeaderSize));
    z.avail_in = static_cast<uInt>(bytes.size() - OmbrelianArchive::kHeaderSize);
    char buffer[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        plain.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return plain;
}

}  // namespace archive_bytes
