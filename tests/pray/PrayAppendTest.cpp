// Appending chunks to resource files: the bytes written, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

#include "PrayTestSupport.h"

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
    EXPECT_EQ(Hex(packed.substr(4 + 132, 12)), "0a000000" "02000000" "01000000");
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
    for (const auto& c : cases) f.manager.AddChunkToFile(c.name, c.type, path, static_cast<std::int32_t>(c.data.size()),
                                                         c.data.data(), c.compress);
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

TEST(PrayAppend, IncompressibleDataOfSixteenMebibytesAppends) {
    PrayFolders f;
    std::string data(16 << 20, '\0');
    std::mt19937 random(27);
    for (char& c : data) c = static_cast<char>(random());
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
}
