/*
 * Supplies archive tests with persistent object types and with helpers that build or unpack raw
 * archive bytes. Constructors and destructors keep a shared set of live objects, which lets tests
 * count or delete whatever a read created. On the byte side, I32 and Str encode values into a
 * body, ArchiveOf puts the header before the compressed body, and BodyOf reverses that.
 */
#include "ArchiveTestClasses.h"

#include <zlib.h>

#include <set>
#include <stdexcept>

#include "common/ClassRegistry.h"

namespace archive_test {

// Built on first call, so the set exists even if an object is created during static
// initialization.
static std::set<PersistantObject*>& Live() {
    static std::set<PersistantObject*> live;
    return live;
}

TestNode::TestNode() { Live().insert(this); }
TestNode::~TestNode() { Live().erase(this); }

bool TestNode::Write(OmbrelianArchive& archive) const {
    archive_test_node::WriteNodeFields(archive, *this);
    return true;
}

bool TestNode::Read(OmbrelianArchive& archive) { return archive_test_node::ReadNodeFields(archive, *this); }

TestOther::TestOther() { Live().insert(this); }
TestOther::~TestOther() { Live().erase(this); }

bool TestOther::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(value);
    return true;
}

bool TestOther::Read(OmbrelianArchive& archive) {
    archive.ReadInt32(value);
    return true;
}

static int nodeRegistration = ClassRegistry::Register("TestNode", []() -> PersistantObject* { return new TestNode; });
static int agentRegistration =
    ClassRegistry::Register("TestAgent", []() -> PersistantObject* { return new TestAgent; });
static int otherRegistration =
    ClassRegistry::Register("TestOther", []() -> PersistantObject* { return new TestOther; });

void DestroyAllTestObjects() {
    // Each destructor erases its own entry, so begin() is fetched afresh every pass. Objects on
    // the stack or with another owner must be gone before this runs.
    while (!Live().empty())
        delete *Live().begin();
}

size_t LiveTestObjects() { return Live().size(); }

std::string Header() { return std::string(OmbrelianArchive::HeaderText(), OmbrelianArchive::kHeaderSize); }

std::string Compress(const std::string& bytes, int level) {
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  bytes.size(), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    // compress2 has replaced the worst-case bound in size with the real length.
    out.resize(size);
    return out;
}

std::string ArchiveOf(const std::string& body, int level) { return Header() + Compress(body, level); }

std::string BodyOf(const std::string& archive) {
    if (archive.compare(0, OmbrelianArchive::kHeaderSize, Header()) != 0)
        throw std::runtime_error("no archive header");
    z_stream z{};
    inflateInit(&z);
    std::string compressed = archive.substr(OmbrelianArchive::kHeaderSize);
    z.next_in = reinterpret_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    char buffer[4096];
    int result;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        // avail_out is the unused space: a 5000-byte body arrives as 4096 and then 904 bytes.
        // Truncated input ends the loop with a code other than Z_STREAM_END.
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (result == Z_OK);
    inflateEnd(&z);
    if (result != Z_STREAM_END)
        throw std::runtime_error("archive body is not one whole zlib stream");
    return out;
}

std::string I32(int32_t value) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    return s;
}

// The prefix counts bytes, with no terminator: "ab" gives 02 00 00 00 61 62.
std::string Str(const std::string& text) { return I32(static_cast<int32_t>(text.size())) + text; }

}  // namespace archive_test
