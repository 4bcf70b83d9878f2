// Compiled scripts: the code readers and the archive forms, including stored
// scripts that differ from, or no longer pass, the current compiler.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/Catalogue.h"
#include "common/FlightRecorder.h"
#include "common/OmbrelianArchive.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVDescription.h"
#include "support/ArchiveBytes.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer by defining a macro of its own, while Clang answers through
// __has_feature, so both routes lead to the one OMB_LSAN switch.
#define OMB_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test is nested instead of being joined to the #elif with &&, because a preprocessor
// without __has_feature cannot parse the call even where the defined() before it is false.
#define OMB_LSAN 1
#endif
#endif
#ifdef OMB_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Allocations made while one of these lives are left out of LeakSanitizer's report, so it has to
// be constructed before the read that is expected to fail. Without the sanitizer it is an empty
// struct, which is why its uses are marked [[maybe_unused]].
struct LeakCheckOff {
#ifdef OMB_LSAN
    // Disable and enable calls must come in pairs; tying them to construction and destruction
    // keeps the pair intact when an assertion returns early or an exception passes through.
    LeakCheckOff() { __lsan_disable(); }
    ~LeakCheckOff() { __lsan_enable(); }
#endif
};

// Most tests here build a script or its stored form, pass it through Save and Load, and compare
// what comes back. The comparisons of code go through CodeOf, so length and contents are checked
// together.
class MacroScriptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SKIVDescription::RegisterTables();
        // Another suite in the same process may already have read the catalogue, and then the
        // texts are kept. The log test below compares the compiler's wording, so the tag must be
        // there before it runs.
        if (!theCatalogue().TagPresent("orderiser"))
            theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
    }

    // The check is an EXPECT because gtest's fatal assertions return from the function and need it
    // to be void. A failed compilation therefore still returns null, and a caller has to test the
    // pointer before using it.
    static std::unique_ptr<MacroScript> Compile(const char* source) {
        Orderiser orderiser;
        std::unique_ptr<MacroScript> script(orderiser.Compile(source));
        EXPECT_TRUE(script) << orderiser.GetErrorText();
        return script;
    }

    static std::string Save(const PersistantObject& object) { return archive_bytes::SavedObject(object); }
    // The caller owns the script that was read; dropping the result, as the test of refused fields
    // does, frees it at once.
    static std::unique_ptr<MacroScript> Load(const std::string& bytes) {
        return archive_bytes::LoadedObject<MacroScript>(bytes);
    }

    // Copies the bytes out, so the vector stays valid after the script is gone and can be compared
    // with == against a literal array.
    static std::vector<unsigned char> CodeOf(const MacroScript& script) {
        return std::vector<unsigned char>(script.GetCode(), script.GetCode() + script.GetCodeLength());
    }
};

// Writes whatever the test wants under the class name "MacroScript", so that
// reading makes a real MacroScript from hand-made fields.
class StoredScript : public PersistantObject {
public:
    // The callable is stored and runs later, when the object is saved. The lambdas passed in
    // capture locals by reference, so those locals have to live until Save or WriteObject has
    // returned.
    explicit StoredScript(std::function<void(OmbrelianArchive&)> write) : m_write(std::move(write)) {}
    const char* GetClassName() const override { return "MacroScript"; }
    bool Write(OmbrelianArchive& archive) const override {
        m_write(archive);
        return true;
    }

private:
    std::function<void(OmbrelianArchive&)> m_write;
};

// Offsets in this script: the first SETV fills 0 to 9, OUTS "abc" 10 to 17, OUTS "ab" 18 to 25,
// the second SETV 26 to 35, and STOP the last two bytes, for a length of 38. The readers advance
// ip past what they read, so the order of the calls has to follow this layout.
TEST_F(MacroScriptTest, ReadersWalkTheCodeAndStopAtItsEnd) {
    auto script = Compile("setv va01 -5 outs \"abc\" outs \"ab\" setv va00 2.5");
    ASSERT_TRUE(script);
    const MacroScript& s = *script;
    int ip = 0;
    EXPECT_EQ(s.ReadOp(ip), SKIVDescription::FindCommand("SETV")->GetId());
    EXPECT_EQ(s.ReadOp(ip), SKIVDescription::FindVariable("VA01")->GetId());
    EXPECT_EQ(s.ReadOp(ip), 0);
    EXPECT_EQ(ip, 6);  // two past a multiple of four
    // A four-byte value at offset 6 is not aligned, so the reader may not assume that operands
    // start at a multiple of four.
    EXPECT_EQ(s.ReadInteger(ip), -5);
    std::string text;
    EXPECT_EQ(s.ReadOp(ip), SKIVDescription::FindCommand("OUTS")->GetId());
    EXPECT_EQ(s.ReadOp(ip), 2);
    s.ReadString(ip, text);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(ip, 18);
    // Skips the OUTS opcode and its string tag, two bytes each, to stand on the text at 22.
    ip += 4;
    s.ReadString(ip, text);
    EXPECT_EQ(text, "ab");
    // "ab" takes four bytes, two letters and two zeros, which moves ip from 22 to 26 and keeps the
    // next opcode on an even offset.
    EXPECT_EQ(ip, 26);
    // Passes SETV, the variable and the float tag, 26 to 31, leaving ip on the value at 32.
    ip += 6;
    EXPECT_EQ(s.ReadFloat(ip), 2.5f);
    EXPECT_EQ(s.ReadOp(ip), 17);
    EXPECT_EQ(ip, s.GetCodeLength());

    // A refused read must leave ip where it was, which the next line checks.
    EXPECT_THROW(s.ReadOp(ip), MacroScript::CodeOverrun);
    EXPECT_EQ(ip, s.GetCodeLength());
    // Offset 36 has two bytes left, enough for an opcode but not for a four-byte operand, so the
    // readers have to check the whole width and not just the start.
    int nearEnd = s.GetCodeLength() - 2;
    EXPECT_THROW(s.ReadInteger(nearEnd), MacroScript::CodeOverrun);
    EXPECT_THROW(s.ReadFloat(nearEnd), MacroScript::CodeOverrun);
    int negative = -2;
    EXPECT_THROW(s.ReadOp(negative), MacroScript::CodeOverrun);

    // A string whose zero byte lies beyond the code is refused.
    const unsigned char unterminated[] = {'a', 'b'};
    MacroScript raw(unterminated, 2, std::make_unique<DebugInfo>());
    int at = 0;
    EXPECT_THROW(raw.ReadString(at, text), MacroScript::CodeOverrun);
    EXPECT_EQ(at, 0);
}

TEST_F(MacroScriptTest, ArchiveRoundTripKeepsClassifierLocksAndSourceMap) {
    auto script = Compile("doif va00 eq 1\n else\nendi");
    ASSERT_TRUE(script);
    // Four different numbers, so that fields stored or read in the wrong order would show.
    script->SetClassifier(Classifier(2, 15, 1000, 9));
    // Three locks and one unlock leave a count of 2. An archive that stored just a locked flag
    // would pass the IsLocked check but fail the count.
    script->Lock();
    script->Lock();
    script->Unlock();
    script->Lock();
    auto read = Load(Save(*script));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetClassifier(), Classifier(2, 15, 1000, 9));
    EXPECT_EQ(read->GetLockCount(), 2);
    EXPECT_TRUE(read->IsLocked());
    EXPECT_EQ(CodeOf(*read), CodeOf(*script));
    EXPECT_EQ(read->GetDebugInfo()->GetSource(), script->GetDebugInfo()->GetSource());
    EXPECT_EQ(read->GetDebugInfo()->GetMap(), script->GetDebugInfo()->GetMap());
}

TEST_F(MacroScriptTest, ReadingRecompilesTheStoredSource) {
    // Stored code of another dictionary: the current compilation replaces it.
    const unsigned char oldCode[] = {9, 9, 9, 9};
    // The stored map has an entry at offset 2 that the compiler would not make, since it maps
    // whole commands. The fresh map is {0: 0} and the fresh code 12 bytes against the stored 4, so
    // leftovers of either would be noticed.
    auto info = std::make_unique<DebugInfo>("setv va00 1");
    info->AddMapping(0, 0);
    info->AddMapping(2, 5);
    MacroScript stored(oldCode, 4, std::move(info));
    stored.SetClassifier(Classifier(1, 2, 3, 4));
    auto read = Load(Save(stored));
    ASSERT_TRUE(read);
    auto fresh = Compile("setv va00 1");
    EXPECT_EQ(CodeOf(*read), CodeOf(*fresh));
    EXPECT_EQ(read->GetDebugInfo()->GetMap(), fresh->GetDebugInfo()->GetMap());
    EXPECT_EQ(read->GetClassifier(), Classifier(1, 2, 3, 4));
}

TEST_F(MacroScriptTest, SourceThatNoLongerCompilesKeepsTheStoredCodeAndIsLogged) {
    const unsigned char oldCode[] = {1, 2, 3, 4, 5, 6};
    auto info = std::make_unique<DebugInfo>("frob 5");
    info->AddMapping(0, 0);
    MacroScript stored(oldCode, 6, std::move(info));
    stored.SetClassifier(Classifier(7, 7, 7, 1));

    const char* logName = "ombrelian_engine_logfile.txt";
    std::ifstream before(logName, std::ios::binary | std::ios::ate);
    // Opened at its end, the stream's position is the log's present size. Searching from there
    // keeps messages of earlier tests from satisfying the checks; a log that does not exist yet
    // counts as size 0.
    std::streamoff start = before ? static_cast<std::streamoff>(before.tellg()) : 0;

    auto read = Load(Save(stored));
    ASSERT_TRUE(read);
    EXPECT_EQ(CodeOf(*read), std::vector<unsigned char>(oldCode, oldCode + 6));
    EXPECT_EQ(read->GetDebugInfo()->GetSource(), "frob 5");
    // Offset 4 has no entry of its own and falls back to the nearest one before it, offset 0.
    EXPECT_EQ(read->GetDebugInfo()->GetSourcePos(4), 0);
    EXPECT_EQ(read->GetClassifier(), Classifier(7, 7, 7, 1));

    // With the Errors category switched off nothing need be written, so the log is inspected just
    // when it is on.
    if (theFlightRecorder().GetCategories() & FlightRecorder::Errors) {
        std::ifstream log(logName, std::ios::binary);
        ASSERT_TRUE(log);
        log.seekg(start);
        std::string appended((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_NE(appended.find("7 7 7 1"), std::string::npos) << appended;
        EXPECT_NE(appended.find("Unknown command. (at \"frob\")"), std::string::npos) << appended;
    }
}

TEST_F(MacroScriptTest, HostileStoredFieldsAreRefusedBeforeAllocating) {
    // Writes the fields that precede the code, ending with its length; each case then supplies
    // what follows, or nothing.
    auto header = [](OmbrelianArchive& a, std::int32_t length) {
        a.WriteInt32(std::int32_t{0});
        Classifier().Write(a);
        a.WriteInt32(std::int32_t{0});
        a.WriteInt32(length);
    };
    struct Case {
        const char* name;
        std::function<void(OmbrelianArchive&)> write;
        const char* error;
    };
    const Case cases[] = {
        {"negative code length", [&](OmbrelianArchive& a) { header(a, -1); }, "OBQ0007"},
        {"code length beyond the data",
         [&](OmbrelianArchive& a) {
             // Announces 2147483647 bytes of code while four follow.
             header(a, 0x7FFFFFFF);
             a.WriteInt32(std::int32_t{17});
         },
         "OBQ0004"},
        {"negative map count",
         [&](OmbrelianArchive& a) {
             // With a code length of 0 the source object comes next, so these cases reach the map
             // count inside it.
             header(a, 0);
             struct BadInfo : PersistantObject {
                 const char* GetClassName() const override { return "DebugInfo"; }
                 bool Write(OmbrelianArchive& b) const override {
                     b.WriteString("stop");
                     b.WriteInt32(std::int32_t{-3});
                     return true;
                 }
             } bad;
             a.WriteObject(&bad);
         },
         "OBQ0007"},
        {"map count beyond the data",
         [&](OmbrelianArchive& a) {
             header(a, 0);
             struct LongInfo : PersistantObject {
                 const char* GetClassName() const override { return "DebugInfo"; }
                 bool Write(OmbrelianArchive& b) const override {
                     b.WriteString("stop");
                     b.WriteInt32(std::int32_t{0x7FFFFFFF});
                     b.WriteInt32(std::int32_t{0});
                     return true;
                 }
             } longInfo;
             a.WriteObject(&longInfo);
         },
         "OBQ0004"},
    };
    for (const Case& c : cases) {
        // Saving happens before the guard exists, so leaks on the writing side are still reported.
        std::string bytes = Save(StoredScript(c.write));
        // The archive keeps no owner for the objects it made before a read
        // failed; they are not this test's to free.
        [[maybe_unused]] LeakCheckOff noLeakCheck;
        try {
            Load(bytes);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const OmbrelianArchive::Exception& e) {
            // rfind with position 0 can match at the start alone, which makes this a test that the
            // message begins with the code.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << c.name << ": " << e.what();
        }
    }
}

// A damaged archive in which a second script names the first one's source
// object: neither script may end up sharing (and later freeing twice) one
// DebugInfo, whether the first script's source still compiles or not.
TEST_F(MacroScriptTest, SecondScriptNamingTheFirstOnesSourceIsRefused) {
    for (const char* source : {"frob 5", "setv va00 1"}) {
        SCOPED_TRACE(source);
        const unsigned char code[] = {17, 0};
        MacroScript first(code, 2, std::make_unique<DebugInfo>(source));
        // The lambda runs when the second script is written, after the first. By then the archive
        // has already stored the first one's DebugInfo, which is what turns the pointer into a
        // reference.
        StoredScript second([&](OmbrelianArchive& a) {
            a.WriteInt32(std::int32_t{0});
            Classifier().Write(a);
            a.WriteInt32(std::int32_t{0});
            a.WriteInt32(std::int32_t{2});
            a.WriteBytes(code, 2);
            a.WriteObject(first.GetDebugInfo());  // a reference back to the first script's
        });
        std::ostringstream out(std::ios::binary);
        {
            OmbrelianArchive archive(out, OmbrelianArchive::Save);
            archive.WriteObject(&first);
            archive.WriteObject(&second);
            archive.Finish();
        }
        std::istringstream in(out.str(), std::ios::binary);
        // Both scripts are read from one archive, because a reference resolves against objects
        // that the same archive has already made.
        OmbrelianArchive archive(in, OmbrelianArchive::Load);
        MacroScript* one = nullptr;
        ReadObjectPointer(archive, one);
        std::unique_ptr<MacroScript> keepOne(one);
        ASSERT_TRUE(one);
        [[maybe_unused]] LeakCheckOff noLeakCheck;  // the half-read second script has no owner
        MacroScript* two = nullptr;
        try {
            ReadObjectPointer(archive, two);
            ADD_FAILURE() << "the second script was read";
            delete two;
        } catch (const OmbrelianArchive::Exception& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, 7), "OBQ0015") << e.what();
        }
        // The refused second read must leave the first script and its source usable.
        EXPECT_EQ(one->GetDebugInfo()->GetSource(), source);
    }
}

TEST_F(MacroScriptTest, ScriptStoredWithoutSourceKeepsItsCode) {
    const unsigned char code[] = {17, 0};
    StoredScript stored([&](OmbrelianArchive& a) {
        a.WriteInt32(std::int32_t{0});
        Classifier(1, 1, 1, 1).Write(a);
        a.WriteInt32(std::int32_t{0});
        a.WriteInt32(std::int32_t{2});
        a.WriteBytes(code, 2);
        // A null stands where the source object would be. The script read back is still expected
        // to have a DebugInfo, so users of GetDebugInfo need no null check here.
        a.WriteObject(nullptr);
    });
    auto read = Load(Save(stored));
    ASSERT_TRUE(read);
    EXPECT_EQ(CodeOf(*read), std::vector<unsigned char>(code, code + 2));
    ASSERT_NE(read->GetDebugInfo(), nullptr);
    EXPECT_EQ(read->GetDebugInfo()->GetSource(), "");
}

}  // namespace
