// Every kept input of the archive fuzz target (seeds and inputs that once
// crashed the reader) is read here by the same harness.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "fuzz/ArchiveFuzzHarness.h"
#include "skiv/DebugInfo.h"
#include "support/KeptFuzzInputs.h"

TEST(ArchiveFuzzInputs, EveryKeptInputIsReadOrRefusedWithoutHarm) {
    // The start of the refusal expected for named inputs ("" read in full).
    const std::map<std::string, std::string> expected = {
        {"graph", ""},
        {"whole", ""},
        {"floats", ""},
        {"clone", ""},
        {"clone2", ""},
        {"huge-string", "OBQ0004"},
        {"wrong-class", "OBQ0008"},
        {"camera-view-overflow", "Camera: the archive holds a view area out of range"},
    };
    ExpectKeptFuzzInputs("archive", expected, archive_fuzz::ReadInput);
    EXPECT_TRUE(archive_fuzz::Live().empty());
}

namespace {

// The harness's node as written: its fields, then a float target and a null
// reference to a float.
class WrittenNode : public PersistantObject, public archive_test_node::NodeFields {
public:
    const char* GetClassName() const override { return "FuzzNode"; }
    bool Write(OmbrelianArchive& archive) const override {
        archive_test_node::WriteNodeFields(archive, *this);
        archive.WriteFloatRefTarget(target);
        archive.WriteFloatRef(nullptr);
        return true;
    }
    float target = 0.0f;
};

}  // namespace

// Objects of the engine's classes that a read hands the harness, at the top
// or as a node's links, are the harness's to free: the leak checker of the
// sanitizer build finds any left. One freed at once reads back as freed.
TEST(ArchiveFuzzInputs, EngineObjectsAReadHandsOverAreFreed) {
    DebugInfo top("top"), linked("linked");
    top.AddMapping(0, 1);
    WrittenNode node;
    node.links = {&linked, nullptr};
    const auto input = [&](bool readTopAgain) {
        std::ostringstream out(std::ios::binary);
        {
            OmbrelianArchive archive(static_cast<std::ostream&>(out), OmbrelianArchive::Save);
            for (const PersistantObject* object :
                 {static_cast<const PersistantObject*>(&top), static_cast<const PersistantObject*>(&node)}) {
                archive.WriteByte(static_cast<unsigned char>(0));  // any object
                archive.WriteObject(object);
            }
            if (readTopAgain) {
                archive.WriteByte(static_cast<unsigned char>(0));
                archive.WriteObject(&top);
            }
            archive.Finish();
        }
        return "\x01" + out.str();  // a whole archive stream, clone mode 0
    };
    const auto read = [](const std::string& bytes) {
        return archive_fuzz::ReadInput(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    };
    EXPECT_EQ(read(input(false)), "");
    EXPECT_EQ(read(input(true)).substr(0, 7), "OBQ0015");
    EXPECT_TRUE(archive_fuzz::Live().empty());
}
