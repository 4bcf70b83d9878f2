#pragma once
// Small persistent classes for the archive tests. Every instance is tracked,
// so objects that a refused archive leaves behind are freed by the test.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common/OmbrelianArchive.h"
#include "common/PersistantObject.h"
#include "support/ArchiveTestNode.h"

namespace archive_test {

// A node with a number, a text and references to other objects (not owned).
class TestNode : public PersistantObject, public archive_test_node::NodeFields {
public:
    TestNode();
    ~TestNode() override;
    const char* GetClassName() const override { return "TestNode"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;
};

// The same data, answering true to the is-agent test.
class TestAgent : public TestNode {
public:
    const char* GetClassName() const override { return "TestAgent"; }
    bool IsAgent() const override { return true; }
};

// A class of another kind, for wrong-class reads.
class TestOther : public PersistantObject {
public:
    TestOther();
    ~TestOther() override;
    const char* GetClassName() const override { return "TestOther"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    int32_t value = 0;
};

// Deletes every test object still alive.
void DestroyAllTestObjects();
size_t LiveTestObjects();

// The 79 header bytes.
std::string Header();
// zlib's own compression of bytes at a level.
std::string Compress(const std::string& bytes, int level = 6);
// A whole archive around a plain body (which begins with the version).
std::string ArchiveOf(const std::string& body, int level = 6);
// The inflated body of a whole archive (header checked).
std::string BodyOf(const std::string& archive);
// Little-endian byte forms for building bodies.
std::string I32(int32_t value);
std::string Str(const std::string& text);

}  // namespace archive_test
