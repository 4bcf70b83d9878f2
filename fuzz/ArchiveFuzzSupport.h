#pragma once
// What the archive fuzz harnesses share: objects that register themselves
// while they live, the input's bytes as an archive stream, and the reading
// of that stream down to the text of its refusal.
#include <zlib.h>

#include <cstddef>
#include <set>
#include <sstream>
#include <string>

#include "common/BasicException.h"
#include "common/OmbrelianArchive.h"
#include "common/PersistantObject.h"

namespace archive_fuzz_support {

// Base whose every object stands in the harness's set while it lives, so
// that what a refused read leaves behind can be found and freed.
template <class Base, std::set<PersistantObject*>& (*live)()>
class Tracked : public Base {
public:
    Tracked() { live().insert(this); }
    ~Tracked() override { live().erase(this); }
};

inline std::string ArchiveAround(const unsigned char* body, size_t size) {
    uLongf compressedSize = compressBound(size);
    std::string compressed(compressedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize, body, size, 6);
    compressed.resize(compressedSize);
    return std::string(OmbrelianArchive::HeaderText(), OmbrelianArchive::kHeaderSize) + compressed;
}

// The input after its form byte: as given when it is a whole archive stream,
// else a plain body compressed behind the header.
inline std::string StreamOf(const unsigned char* data, size_t size, bool whole) {
    return whole ? std::string(reinterpret_cast<const char*>(data + 1), size - 1) : ArchiveAround(data + 1, size - 1);
}

// Runs read over a loading archive on bytes; answers the exception text of
// a refusal ("" when it was read, "refused" for a refusal with no text).
template <class Read>
std::string RefusalOf(const std::string& bytes, Read read) {
    std::string refusal;
    std::istringstream stream(bytes, std::ios::in | std::ios::binary);
    try {
        OmbrelianArchive archive(stream, OmbrelianArchive::Load);
        read(archive);
    } catch (const BasicException& e) {
        refusal = e.what();
        if (refusal.empty())
            refusal = "refused";
    }
    return refusal;
}

// The whole reading of one input by a harness whose objects live() tracks:
// the input as a stream (byte 0 chooses the form), read by read, then
// freeMadeSince(objects alive before) frees what the reading made. Answers
// the refusal text ("" when it was read).
template <std::set<PersistantObject*>& (*live)(), class Read, class Free>
std::string ReadTrackedInput(const unsigned char* data, size_t size, Read read, Free freeMadeSince) {
    if (size == 0)
        return std::string();
    const std::string bytes = StreamOf(data, size, data[0] & 1);
    const std::set<PersistantObject*> before = live();
    const std::string refusal = RefusalOf(bytes, read);
    freeMadeSince(before);
    return refusal;
}

}  // namespace archive_fuzz_support
