// Appending chunks to resource files: the bytes written, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "PrayTestSupport.h"
#include "common/BasicException.h"

namespace fs = std::filesystem;

namespace {

std::string Hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text.push_back(kHex[c >> 4]);
        text.push_back(kHex[c & 15]);
    }
    return text;
}

}  // namespace

TEST(PrayAppend, NewFileGetsSignatureHeaderAndData) {
    TempDir dir;
    PrayManager manager("en");
    manager.AddChunkToFile("a", "TEST", dir / "plain", 2, "xy", false);
    const std::string header = "TEST" + std::string("a") + std::string(127, '\0') + std::string("\x02\0\0\0", 4) +
                               std::string("\x02\0\0\0", 4) + std::string(4, '\0');
    EXPECT_EQ(dir.Read("plain"), "PRAY" + header + "xy");
    EXPECT_EQ(dir.Read("plain").size(), 150u);

    manager.AddChunkToFile("a", "TEST", dir / "packed", 2, "xy", true);
    const std::string packed = dir.Read("packed");
    ASSERT_EQ(packed.size(), 4u + 144 + 10);
    EXPECT_EQ(Hex(packed.substr(4 + 132, 12)),
              "0a000000"
              "02000000"
              "01000000");
    EXPECT_EQ(Hex(packed.substr(4 + 144)), "789caba80400016b00f2");
}

TEST(PrayAppend, AppendsAfterExistingChunksAndReadsBack) {
    PrayFolders f;
    const std::string path = f.Write("Resource Files/a.agents", "PRAY");
    const std::string longName(200, 'n');
    const std::string name128(128, 'm');
    struct Case {
        std::string name, type, data;
        bool compress;
        std::string nameRead, typeRead;
    };
    const Case cases[] = {
        {"empty", "TEST", "", false, "empty", "TEST"},
        {"emptypacked", "TEST", "", true, "emptypacked", "TEST"},
        {name128, "TEST", "full name field", false, name128, "TEST"},
        {longName, "TEST", "cut name", true, longName.substr(0, 128), "TEST"},
        {"longtype", "TYPES", "t", false, "longtype", "TYPE"},
        {"shorttype", "AB", "s", false, "shorttype", std::string("AB\0\0", 4)},
    };
    for (const auto& c : cases)
        f.manager.AddChunkToFile(c.name, c.type, path, static_cast<std::int32_t>(c.data.size()), c.data.data(),
                                 c.compress);
    // The first chunk lies right after the signature.
    EXPECT_EQ(f.dir.Read("Resource Files/a.agents").substr(4, 9), std::string("TESTempty"));
    f.manager.RescanFolders();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameRead.substr(0, 20));
        EXPECT_EQ(f.manager.GetChunkStatus(c.nameRead), c.compress ? 3 : 2);
        std::vector<std::string> names;
        f.manager.GetChunksOfType(c.typeRead, names);
        EXPECT_NE(std::find(names.begin(), names.end(), c.nameRead), names.end());
        PrayChunkPtr chunk = f.manager.GetChunk(c.nameRead);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(chunk->GetData()), chunk->GetSize()), c.data);
    }
    // The empty compressed chunk stores the zlib stream of nothing.
    const std::string bytes = f.dir.Read("Resource Files/a.agents");
    EXPECT_EQ(bytes.substr(4 + 144 + 4, 11), "emptypacked");
    EXPECT_EQ(bytes.substr(4 + 144 + 4 + 128, 4), PrayFileWriter::Int32(8));
}

// Chunks compressed one after another (zlib's memory used again, by chunks
// of other sizes and kinds) store what zlib's compress makes of each.
TEST(PrayAppend, ChunksInARowStoreZlibsOwnCompression) {
    PrayFolders f;
    std::string noise(70000, '\0');
    std::mt19937 random(5);
    for (char& c : noise)
        c = static_cast<char>(random());
    std::string text;
    for (int k = 0; k < 4000; ++k)
        text += "gene " + std::to_string(k % 97) + ' ';
    const std::string chunks[] = {noise, text, "", text.substr(0, 300), noise.substr(0, 40000) + text};
    const std::string path = f.dir / "Resource Files/row.agents";
    for (size_t k = 0; k < std::size(chunks); ++k)
        f.manager.AddChunkToFile("c" + std::to_string(k), "TEST", path, static_cast<std::int32_t>(chunks[k].size()),
                                 chunks[k].data(), true);
    const std::string bytes = f.dir.Read("Resource Files/row.agents");
    std::size_t at = 4;
    for (const std::string& data : chunks) {
        SCOPED_TRACE(data.size());
        const std::string packed = PrayFileWriter::Deflate(data);
        ASSERT_EQ(bytes.substr(at + 132, 8), PrayFileWriter::Int32(static_cast<std::int32_t>(packed.size())) +
                                                 PrayFileWriter::Int32(static_cast<std::int32_t>(data.size())));
        EXPECT_EQ(bytes.substr(at + 144, packed.size()), packed);
        at += 144 + packed.size();
    }
    EXPECT_EQ(at, bytes.size());
}

TEST(PrayAppend, IncompressibleDataOfSixteenMebibytesAppends) {
    PrayFolders f;
    std::string data(16 << 20, '\0');
    std::mt19937 random(27);
    for (char& c : data)
        c = static_cast<char>(random());
    const std::string path = f.dir / "Resource Files/big.agents";
    f.manager.AddChunkToFile("big", "BIGS", path, static_cast<std::int32_t>(data.size()), data.data(), true);
    f.manager.RescanFolders();
    PrayChunkPtr chunk = f.manager.GetChunk("big");
    ASSERT_EQ(chunk->GetSize(), static_cast<std::int32_t>(data.size()));
    EXPECT_EQ(std::memcmp(chunk->GetData(), data.data(), data.size()), 0);
}

TEST(PrayAppend, OnlyRegularFilesAreAppendedTo) {
    TempDir dir;
    PrayManager manager("en");
    fs::create_directory(dir / "folder");
    EXPECT_EQ(CaughtPrayException([&] { manager.AddChunkToFile("n", "TEST", dir / "folder", 1, "x", false); }).eid, 11);
    EXPECT_EQ(CaughtPrayException([&] { manager.AddChunkToFile("n", "TEST", "/dev/null", 1, "x", false); }).eid, 11);
    EXPECT_TRUE(fs::is_empty(dir / "folder"));

    // Nor through a link: one leading nowhere, or to a resource file.
    dir.Write("elsewhere.agents", "PRAY");
    fs::create_symlink(dir / "made.agents", dir / "dangling.agents");
    fs::create_symlink(dir / "elsewhere.agents", dir / "linked.agents");
    for (const char* link : {"dangling.agents", "linked.agents"})
        EXPECT_EQ(CaughtPrayException([&] { manager.AddChunkToFile("n", "TEST", dir / link, 1, "x", false); }).eid, 11)
            << link;
    EXPECT_FALSE(dir.Exists("made.agents"));
    EXPECT_EQ(dir.Read("elsewhere.agents"), "PRAY");
}

// One file kept open across several appends writes the bytes that separate
// appends write, to a new file as to one that already holds chunks.
TEST(PrayAppend, AFileKeptOpenTakesChunksAsSeparateAppendsDo) {
    TempDir dir;
    PrayManager manager("en");
    struct Chunk {
        std::string name, type, data;
        bool compress;
    };
    const std::vector<Chunk> chunks = {
        {"first", "TEST", "plain bytes", false},
        {"second", "PACK", std::string(3000, 'z') + "tail", true},
        {"empty", "TEST", "", true},
        {std::string(200, 'n'), "LONGTYPE", "cut name and type", false},
    };
    for (const std::string existing : {"", "PRAY"}) {
        SCOPED_TRACE(existing.empty() ? "new file" : "existing file");
        const std::string apart = dir / ("apart" + existing);
        const std::string together = dir / ("together" + existing);
        if (!existing.empty()) {
            dir.Write("apart" + existing, existing + PrayFileWriter().Chunk("OLDS", "old", "o").bytes().substr(4));
            dir.Write("together" + existing, dir.Read("apart" + existing));
        }
        PrayManager::FileAppend file(manager, together);
        for (const Chunk& c : chunks) {
            manager.AddChunkToFile(c.name, c.type, apart, static_cast<std::int32_t>(c.data.size()), c.data.data(),
                                   c.compress);
            file.Add(c.name, c.type, static_cast<std::int32_t>(c.data.size()), c.data.data(), c.compress);
            // Each chunk is in the file once it is added, not when the file closes.
            EXPECT_EQ(dir.Read("together" + existing), dir.Read("apart" + existing));
        }
    }
}

// A refused chunk leaves those added before it, and the next one is
// appended after them.
TEST(PrayAppend, AFileKeptOpenGoesOnAfterARefusal) {
    PrayFolders f;
    f.Write("Exported Rudedevav/old.creature", PrayFileWriter().Chunk("CREA", "known", "k").bytes());
    f.manager.RescanFolders();
    const std::string target = f.dir / "Resource Files/new.agents";
    {
        PrayManager::FileAppend file(f.manager, target);
        file.Add("before", "AGNT", 1, "b", true);
        const auto size = fs::file_size(target);
        EXPECT_EQ(CaughtPrayException([&] { file.Add("known", "AGNT", 1, "x", false); }).eid, 7);
        EXPECT_THROW(file.Add("bad", "AGNT", -1, "x", false), BasicException);
        EXPECT_EQ(fs::file_size(target), size);
        file.Add("after", "AGNT", 1, "a", false);
    }
    f.manager.RescanFolders();
    for (const char* name : {"before", "after"}) {
        PrayChunkPtr chunk = f.manager.GetChunk(name);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(chunk->GetData()), chunk->GetSize()), std::string(name, 1));
    }
}

// A writer whose chunks only make sense together takes them all back: a file
// the appends made goes, one they found gets back exactly its old bytes,
// also after a refusal in between; a file never opened is not touched.
TEST(PrayAppend, DiscardingTakesBackEveryChunkAdded) {
    PrayFolders f;
    f.Write("Exported Rudedevav/old.creature", PrayFileWriter().Chunk("CREA", "known", "k").bytes());
    f.manager.RescanFolders();
    const std::string found = PrayFileWriter().Chunk("OLDS", "old", std::string(500, 'o'), true).bytes();
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing file" : "new file");
        const std::string name = existing ? "Resource Files/found.agents" : "Resource Files/made.agents";
        if (existing)
            f.Write(name, found);
        const std::string target = f.dir / name;
        PrayManager::FileAppend file(f.manager, target);
        file.Add("one", "AGNT", 3, "one", true);
        EXPECT_EQ(CaughtPrayException([&] { file.Add("known", "AGNT", 1, "x", false); }).eid, 7);
        file.Add("two", "AGNT", 3, "two", false);
        file.Discard();
        if (existing)
            EXPECT_EQ(f.dir.Read(name), found);
        else
            EXPECT_FALSE(fs::exists(target));
    }
    const std::string untouched = f.dir / "Resource Files/untouched.agents";
    f.Write("Resource Files/untouched.agents", "not a resource file");
    {
        PrayManager::FileAppend file(f.manager, untouched);
        EXPECT_EQ(CaughtPrayException([&] { file.Add("three", "AGNT", 1, "x", false); }).eid, 9);
        file.Discard();
    }
    EXPECT_EQ(f.dir.Read("Resource Files/untouched.agents"), "not a resource file");
}
