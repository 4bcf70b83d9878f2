// Damaged world archives are refused whole, without a crash, and the world
// is then read from its backup; names read from archives and journals that
// are not plain file names move nothing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "WorldTestSupport.h"
#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "common/DirectoryTable.h"
#include "common/OmbrelianArchive.h"
#include "platform/MessageBox.h"
#include "support/SpriteWriter.h"
#include "support/TestApp.h"
#include "support/TempDir.h"

using namespace world_test;
using machine_test::RunResult;
using machine_test::RunScript;
namespace fs = std::filesystem;

namespace {

// The test-only writer of damaged archives: the saved archive's plain body
// is taken out, changed and put back behind the header.
std::string Inflate(const std::string& file) {
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data() + OmbrelianArchive::kHeaderSize));
    z.avail_in = static_cast<uInt>(file.size() - OmbrelianArchive::kHeaderSize);
    std::string plain;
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

std::string Deflate(const std::string& plain) {
    uLongf size = compressBound(plain.size());
    std::string compressed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
              plain.size(), 6);
    compressed.resize(size);
    return std::string(OmbrelianArchive::HeaderText(), OmbrelianArchive::kHeaderSize) + compressed;
}

std::string Int(int32_t value) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}
std::string Text(const std::string& text) { return Int(static_cast<int32_t>(text.size())) + text; }

// The first line of the load error dialog, as shown headless.
constexpr const char* kLoadDialog = "Dialog: World::Load\n";

// How many load error dialogs the captured standard error shows.
int CountLoadDialogs(const std::string& captured) {
    int count = 0;
    for (std::size_t at = captured.find(kLoadDialog); at != std::string::npos; at = captured.find(kLoadDialog, at + 1))
        ++count;
    return count;
}

// Replaces the int at the offset from the first occurrence of the pattern.
void PatchInt(std::string& plain, const std::string& pattern, std::ptrdiff_t offset, int32_t value) {
    const std::size_t at = plain.find(pattern);
    ASSERT_NE(at, std::string::npos);
    std::memcpy(plain.data() + static_cast<std::ptrdiff_t>(at) + offset, &value, 4);
}

class WorldArchiveDamage : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        for (const char* folder : {"Images", "Genetics"})
            fs::create_directories(temp.Path() / folder);
        theDirectoryTable().SetDirectory(IMAGES_DIR, temp.Dir("Images"));
        theDirectoryTable().SetDirectory(GENETICS_DIR, temp.Dir("Genetics"));
        theDirectoryTable().SetDirectory(CATALOGUE_DIR, OMB_SOURCE_DIR "/content/demo/Catalogue/");
        temp.Write("Images/box.s16", sprite_writer::MakeS16(1, {sprite_writer::Filled(8, 6, 0x1234)}));
    }
    fs::path Archive() { return temp.Path() / "Worlds" / "t1" / World::kArchiveName; }
    fs::path Backup() { return Archive().string() + World::kBackupSuffix; }
    static std::string Saved(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::string Saved() { return Saved(Archive()); }
    void Replace(const std::string& bytes) {
        std::ofstream out(Archive(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // A saved world with one simple agent whose OV00 marks its variables.
    void SaveWorld() {
        ASSERT_TRUE(world->Load("t1", false));
        const RunResult r = RunScript("new: simp 2 3 4 \"box\" 1 0 500 sets ov00 \"OVMARK\" setv game \"g\" 1");
        ASSERT_TRUE(r.finished && !r.failed) << r.error;
        ASSERT_TRUE(world->Save());
    }
    // Loads t1 into a fresh world: whether it was taken. The dialogs it
    // showed are kept.
    bool LoadFresh() {
        platform::ResetDialogAnswers();
        testing::internal::CaptureStderr();
        World* fresh = new World;
        fresh->Init();
        AdoptWorld(std::unique_ptr<World>(fresh));
        world = nullptr;
        const bool loaded = fresh->Load("t1", false);
        dialogs = testing::internal::GetCapturedStderr();
        return loaded;
    }
    // The application's own switch to t1, in place of the test's host (the
    // world before goes first, as the switch does with its own); check runs
    // while the application's world is in place. The dialogs it showed are
    // kept.
    void SwitchAsTheApplication(const std::function<void()>& check) {
        platform::ResetDialogAnswers();
        testing::internal::CaptureStderr();
        host.world.reset();
        world = nullptr;
        TestApp application;
        application.app.SwitchWorld("t1");
        dialogs = testing::internal::GetCapturedStderr();
        check();
    }
    std::string dialogs;
};

TEST_F(WorldArchiveDamage, DamagedArchivesAreRefusedWhole) {
    SaveWorld();
    const std::string good = Saved();
    const std::string plain = Inflate(good);
    ASSERT_TRUE(LoadFresh());
    EXPECT_EQ(theAgentManager().GetListedCount(), 1u);

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated", good.substr(0, good.size() / 2)});
    cases.push_back({"cut to 100 bytes", good.substr(0, 100)});
    std::string garbled = good;
    for (std::size_t i = garbled.size() / 3; i < garbled.size() / 3 + 64; ++i)
        garbled[i] = static_cast<char>(garbled[i] ^ 0x5a);
    cases.push_back({"garbled", garbled});
    cases.push_back({"bytes after the world", Deflate(plain + Int(0))});
    std::string wrongCheck = good;
    wrongCheck[wrongCheck.size() - 2] = static_cast<char>(wrongCheck[wrongCheck.size() - 2] ^ 1);
    cases.push_back({"wrong check value", wrongCheck});
    auto patched = [&](const char* what, const std::string& pattern, std::ptrdiff_t offset, int32_t value) {
        std::string body = plain;
        PatchInt(body, pattern, offset, value);
        cases.push_back({what, Deflate(body)});
    };
    // The agent's record starts right after its class name and "OBST".
    const std::string agentStart = Text("SimpleAgent") + Text("OBST");
    patched("agent record whose first int is 1", agentStart, static_cast<std::ptrdiff_t>(agentStart.size()), 1);
    // Item 51: the count of 100, the type of OV00 (string) and its text.
    patched("OV count 1000", Int(100) + Int(2) + Text("OVMARK"), 0, 1000);
    // The default map: 4 rooms, 1 metaroom, highest ids 3 and 0.
    patched("highest room id 5000", Int(4) + Int(1) + Int(3) + Int(0) + Int(0), 8, 5000);
    // The calendar: seasons, days a season, minutes a day, days a year.
    const std::string calendar = Int(4) + Int(3) + Int(20) + Int(12);
    patched("no minutes in a day", calendar, 8, 0);
    patched("a day of 2^32 x 75 ticks", calendar, 8, 268435456);
    patched("a year too long for the clock", calendar, 12, 178957);
    for (const Case& c : cases) {
        Replace(c.bytes);
        EXPECT_FALSE(LoadFresh()) << c.what;
        EXPECT_EQ(theAgentManager().GetListedCount(), 0u) << c.what;
        // Whichever part refused it, the user is told.
        EXPECT_EQ(CountLoadDialogs(dialogs), 1) << c.what << "\n" << dialogs;
        EXPECT_NE(dialogs.find(kLoadDialog), std::string::npos) << c.what << "\n" << dialogs;
    }
    Replace(good);
    EXPECT_TRUE(LoadFresh());
}

// Fields no agent of the kind can hold, written by a live agent changed just
// for the save and put back before the world is read.
TEST_F(WorldArchiveDamage, AgentRecordsWithFieldsTheirKindCannotHoldAreRefused) {
    struct Case {
        const char* what;
        int Agent::*field;
        int value;
    };
    const Case cases[] = {
        {"type word of another kind", &Agent::typeWord, 97},
        {"emission channel 20", &Agent::emissionIndex, 20},
        {"emission channel -2", &Agent::emissionIndex, -2},
        {"applied emission channel 20", &Agent::appliedEmissionIndex, 20},
    };
    for (const Case& c : cases) {
        // A new world each time.
        fs::remove(Archive());
        ASSERT_TRUE(LoadFresh()) << c.what;
        const RunResult r = RunScript("new: simp 2 3 4 \"box\" 1 0 500");
        ASSERT_TRUE(r.finished && !r.failed) << r.error;
        std::vector<AgentHandle> agents;
        theAgentManager().FindAgentsByClassifier(agents, Classifier(2, 3, 4, 0));
        ASSERT_EQ(agents.size(), 1u);
        Agent& agent = agents[0].GetAgent();
        const int kept = agent.*c.field;
        agent.*c.field = c.value;
        ASSERT_TRUE(TheWorld().Save()) << c.what;
        agent.*c.field = kept;
        EXPECT_FALSE(LoadFresh()) << c.what;
        EXPECT_EQ(theAgentManager().GetListedCount(), 0u) << c.what;
        EXPECT_NE(dialogs.find(kLoadDialog), std::string::npos) << c.what << "\n" << dialogs;
    }
}

TEST_F(WorldArchiveDamage, TheApplicationFallsBackToTheBackup) {
    SaveWorld();
    ASSERT_TRUE(LoadFresh());
    const RunResult r = RunScript("setv game \"g\" 2");
    ASSERT_TRUE(r.finished && !r.failed);
    ASSERT_TRUE(TheWorld().Save());
    Replace(Saved().substr(0, 100));
    SwitchAsTheApplication([] {
        const RunResult g = RunScript("outv game \"g\" outv totl 2 3 4");
        EXPECT_EQ(g.output, "11");
    });
}

// A world cut short, in its map or later, is refused with the archive's own
// error in the load dialog, with or without a backup beside it; the
// backup's agents then come back, and without one the world is new.
TEST_F(WorldArchiveDamage, AWorldCutShortSaysWhyWithOrWithoutABackup) {
    ASSERT_TRUE(world->Load("t1", false));
    const RunResult made = RunScript(
        "new: simp 2 3 4 \"box\" 1 0 500 setv ov00 1 new: simp 2 3 5 \"box\" 1 0 500 setv ov00 2 "
        "new: simp 2 3 6 \"box\" 1 0 500 setv ov00 3");
    ASSERT_TRUE(made.finished && !made.failed) << made.error;
    ASSERT_TRUE(world->Save());
    // Loaded from the main file, the next save keeps that file as the backup.
    ASSERT_TRUE(LoadFresh());
    ASSERT_TRUE(TheWorld().Save());
    const std::string good = Saved();
    const std::string backup = Saved(Backup());
    ASSERT_FALSE(backup.empty());

    // Where the map lies in the plain body: it starts with the default
    // map's counts and highest ids and is followed by the calendar.
    const std::string plain = Inflate(good);
    const std::size_t mapStart = plain.find(Int(4) + Int(1) + Int(3) + Int(0) + Int(0));
    const std::size_t mapEnd = plain.find(Int(4) + Int(3) + Int(20) + Int(12), mapStart);
    ASSERT_NE(mapEnd, std::string::npos);

    struct Case {
        std::size_t cut;
        bool inTheMap;
    };
    const Case cases[] = {{200, true}, {300, true}, {400, true}, {1000, false}};
    for (const Case& c : cases) {
        ASSERT_LT(c.cut, good.size());
        const std::string cut = good.substr(0, c.cut);
        // The cut ends where the case says it does.
        const std::size_t readable = Inflate(cut).size();
        EXPECT_EQ(readable > mapStart && readable < mapEnd, c.inTheMap) << c.cut << ": " << readable;
        for (const bool withBackup : {false, true}) {
            const std::string what = std::to_string(c.cut) + (withBackup ? " bytes, backup" : " bytes, no backup");
            Replace(cut);
            if (withBackup) {
                std::ofstream(Backup(), std::ios::binary | std::ios::trunc) << backup;
            } else {
                fs::remove(Backup());
            }
            SwitchAsTheApplication([&] {
                EXPECT_EQ(CountLoadDialogs(dialogs), 1) << what << "\n" << dialogs;
                EXPECT_NE(dialogs.find(std::string(kLoadDialog) + "OBQ0004: Archive data ends early\n"),
                          std::string::npos)
                    << what << "\n"
                    << dialogs;
                EXPECT_EQ(TheWorld().GetWorldName(), "t1") << what;
                const RunResult agents = RunScript(
                    "outv totl 2 3 0 enum 2 3 4 outv ov00 next enum 2 3 5 outv ov00 next "
                    "enum 2 3 6 outv ov00 next");
                EXPECT_EQ(agents.output, withBackup ? "3123" : "0") << what;
            });
        }
    }
}

TEST_F(WorldArchiveDamage, PathsThatLeaveTheirDirectoryAreNeverMoved) {
    temp.Write("outside", "keep");
    temp.Write("Worlds/t1/Genetics/inside.gen", "in");
    // Paths with no game directory, or one past the table, would name a file
    // of the working folder.
    TempDir working(true);
    working.Write("loose.gen", "loose");
    ASSERT_TRUE(world->Load("t1", false));
    world->MarkFileForAttic(FilePath("../outside", GENETICS_DIR, false));
    world->MarkFileForAttic(FilePath("inside.gen", GENETICS_DIR));
    world->MarkFileForAttic(FilePath("loose.gen", -1, false));
    world->MarkFileForAttic(FilePath("loose.gen", NUMBER_OF_DIRECTORIES, false));
    ASSERT_TRUE(world->Save());
    world->MarkFileForBasement(FilePath("../outside", GENETICS_DIR, false));
    ASSERT_TRUE(LoadFresh());
    ASSERT_TRUE(TheWorld().Save());
    ASSERT_TRUE(LoadFresh());
    EXPECT_TRUE(fs::exists(temp.Path() / "outside"));
    EXPECT_TRUE(fs::exists(temp.Path() / "Worlds" / "t1" / World::kAttic / "inside.gen"));
    EXPECT_FALSE(fs::exists(temp.Path() / "Worlds" / "t1" / World::kAttic / "outside"));
    EXPECT_FALSE(fs::exists(temp.Path() / "Worlds" / "t1" / World::kBasement / "outside"));
    EXPECT_TRUE(fs::exists(working.path() / "loose.gen"));
    EXPECT_FALSE(fs::exists(temp.Path() / "Worlds" / "t1" / World::kAttic / "loose.gen"));
}

}  // namespace
