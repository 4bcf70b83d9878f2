// Memory-mapped files: mapping whole files, the cursor's Seek, windows onto
// an existing mapping, and read-only files that are never written.
#include <gtest/gtest.h>

#include <sstream>

#include "common/Catalogue.h"
#include "display/MemoryMappedFile.h"
#include "support/TempDir.h"

namespace {

// GoogleTest builds a new fixture for each test, so the tests can reuse the name "a" without
// meeting each other's files. Mappings are locals of the test bodies and are gone before m_dir is
// destroyed.
class MemoryMappedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::istringstream texts(
            "TAG \"file_error\"\n\"open %s\"\n\"read\"\n\"cannot open %s: %s\"\n\"empty %s\"\n"
            "\"cannot create %s: %s\"\n\"cannot map: %s\"\n");
        // The catalogue is reached through a global accessor, so it is emptied first and each test
        // starts from the same texts.
        theCatalogue().Clear();
        theCatalogue().ReadStream(texts, "mapping-test.catalogue");
    }
    // Writes a file whose byte i is i * 7 modulo 256 and returns its path. Since 7 is odd, the
    // values repeat only every 256 bytes, so a small error in an offset shows up; byte 999 is 6993
    // mod 256 = 81.
    std::string Make(const std::string& name, std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7);
        m_dir.Write(name, bytes);
        return m_dir / name;
    }
    TempDir m_dir;
};

}  // namespace

TEST_F(MemoryMappedFileTest, OpenWithLengthZeroMapsTheWholeFile) {
    MemoryMappedFile file(Make("a", 1000), GENERIC_READ, FILE_SHARE_READ);
    EXPECT_EQ(file.GetSize(), 1000u);
    EXPECT_EQ(file.GetCursor(), 0u);
    EXPECT_EQ(file.GetData()[999], static_cast<std::uint8_t>(999 * 7));
}

TEST_F(MemoryMappedFileTest, SeekTakesOnlyTargetsWithinTheMapping) {
    MemoryMappedFile file(Make("a", 100), GENERIC_READ, FILE_SHARE_READ);
    struct Case {
        std::uint32_t start;
        std::int32_t distance;
        int origin;
        std::uint32_t expected;
    };
    // FromEnd counts backwards: distance 10 gives 100 - 10 = 90, while 101 gives -1 and -1 gives
    // 101, both refused.
    const Case cases[] = {
        {5, 100, MemoryMappedFile::FromStart, 100},  // the end itself
        {5, 101, MemoryMappedFile::FromStart, 5},    // past the end: stays
        {5, -1, MemoryMappedFile::FromStart, 5},
        {2, -4, MemoryMappedFile::FromCursor, 2},  // before the start: stays
        {2, 4, MemoryMappedFile::FromCursor, 6},
        {2, 10, MemoryMappedFile::FromEnd, 90},
        {2, 100, MemoryMappedFile::FromEnd, 0},
        {2, 101, MemoryMappedFile::FromEnd, 2},
        {2, -1, MemoryMappedFile::FromEnd, 2},
    };
    for (const Case& c : cases) {
        // One mapping serves all cases, and a refused Seek keeps the old cursor, so each case
        // first sets a known start.
        file.Seek(static_cast<std::int32_t>(c.start), MemoryMappedFile::FromStart);
        file.Seek(c.distance, c.origin);
        EXPECT_EQ(file.GetCursor(), c.expected) << c.start << " " << c.distance << " " << c.origin;
    }
}

TEST_F(MemoryMappedFileTest, WindowsStartAtTheGranularityBelowTheirOffset) {
    MemoryMappedFile whole(Make("big", 200000), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);

    // Offset 8 rounds down to 0 at granularity 65536, so the data begins 8 bytes into the view.
    // The length counts from the rounded base, which leaves 992 bytes.
    MemoryMappedFile near(whole.GetMapping(), 0, 8, 1000, GENERIC_READ, 65536);
    EXPECT_EQ(near.GetData(), static_cast<const std::uint8_t*>(near.GetViewBase()) + 8);
    EXPECT_EQ(near.GetSize(), 1000u - 8);
    EXPECT_EQ(near.GetData()[0], static_cast<std::uint8_t>(8 * 7));

    // 131072 is exactly 2 * 65536, so nothing is skipped and all 1000 bytes remain.
    MemoryMappedFile far(whole.GetMapping(), 0, 131072, 1000, GENERIC_READ, 65536);
    EXPECT_EQ(far.GetData(), far.GetViewBase());
    EXPECT_EQ(far.GetSize(), 1000u);
    EXPECT_EQ(far.GetData()[1], static_cast<std::uint8_t>(131073 * 7));

    EXPECT_THROW(MemoryMappedFile(whole.GetMapping(), 0, 0, 300000, GENERIC_READ),
                 MemoryMappedFile::MemoryMappedFileException);
}

TEST_F(MemoryMappedFileTest, AReadOnlyMappingMayChangeInMemoryButNeverWritesTheFile) {
    const std::string path = Make("a", 16);
    const std::string before = m_dir.Read("a");
    {
        MemoryMappedFile file(path, GENERIC_READ, FILE_SHARE_READ);
        file.WriteU32(0xDEADBEEF);
        // The low byte comes first in memory, so 0xDEADBEEF starts with 0xEF.
        EXPECT_EQ(file.GetData()[0], 0xEF);
    }
    // Read only after the inner block has closed the mapping.
    EXPECT_EQ(m_dir.Read("a"), before);
    {
        MemoryMappedFile file(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
        file.WriteU32(0xDEADBEEF);
    }
    EXPECT_EQ(m_dir.Read("a").substr(0, 4), "\xEF\xBE\xAD\xDE");
}

TEST_F(MemoryMappedFileTest, CheckedAccessStopsAtTheEndAndOpenFailuresThrow) {
    MemoryMappedFile file(Make("a", 6), GENERIC_READ, FILE_SHARE_READ);
    file.ReadU32();
    EXPECT_THROW(file.ReadU32(), MemoryMappedFile::MemoryMappedFileException);
    EXPECT_EQ(file.GetCursor(), 4u);
    // Succeeds only because the failed ReadU32 left the cursor at 4; this takes the last two
    // bytes.
    file.ReadU16();
    EXPECT_THROW(file.ReadU16(), MemoryMappedFile::MemoryMappedFileException);

    EXPECT_THROW(MemoryMappedFile(m_dir / "missing", GENERIC_READ, FILE_SHARE_READ), File::FileException);
    // A writable open with a length larger than the file extends it.
    MemoryMappedFile grown;
    grown.Open(m_dir / "grown", GENERIC_READ | GENERIC_WRITE, 0, 4096);
    EXPECT_EQ(grown.GetSize(), 4096u);
    grown.Close();
    EXPECT_EQ(m_dir.Read("grown").size(), 4096u);
    EXPECT_FALSE(grown.IsOpen());
}
