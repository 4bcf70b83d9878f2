// Genome file names taken in a genetics folder, in any letter case, from a
// listing kept across checks: files made by other means must still count.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "creature/GenomeFileNames.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class GenomeFileNamesTest : public ::testing::Test {
protected:
    // A change made later than the listing: the folder's time moves on (to
    // a new time at each call), as it does for a file made in a later tick
    // of the file system's clock.
    void TouchLater() {
        m_later += std::chrono::seconds(2);
        fs::last_write_time(dir.path(), m_later);
    }

    TempDir dir;
    fs::file_time_type m_later = fs::last_write_time(dir.path());
    GenomeFileNames names;
};

TEST_F(GenomeFileNamesTest, ANameIsTakenInAnyLetterCase) {
    dir.Write("001-Abcd-xy.gen", "g");
    fs::create_directory(dir.path() / "folder.gen");
    const struct {
        const char* name;
        bool taken;
    } cases[] = {
        {"001-Abcd-xy.gen", true}, {"001-abcd-xy.gen", true},  {"001-ABCD-XY.GEN", true},
        {"FOLDER.gen", true},      {"001-abcd-xz.gen", false}, {"001-abcd-xy", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names.IsTaken(dir.dir(), c.name), c.taken) << c.name;
}

TEST_F(GenomeFileNamesTest, FilesMadeByOtherMeansAfterTheListingCount) {
    ASSERT_FALSE(names.IsTaken(dir.dir(), "a.gen"));
    // The exact name is looked for on the disk: seen at once.
    dir.Write("a.gen", "g");
    EXPECT_TRUE(names.IsTaken(dir.dir(), "a.gen"));
    // Another case of a name made later is seen by the folder's new time.
    dir.Write("B.gen", "g");
    TouchLater();
    EXPECT_TRUE(names.IsTaken(dir.dir(), "b.gen"));
    // So is one removed.
    fs::remove(dir.path() / "B.gen");
    TouchLater();
    EXPECT_FALSE(names.IsTaken(dir.dir(), "b.gen"));
}

TEST_F(GenomeFileNamesTest, TheStoresOwnFilesAreTakenInAndLaterChangesStillCount) {
    ASSERT_FALSE(names.IsTaken(dir.dir(), "c.gen"));
    dir.Write("c.gen", "g");
    names.Written(dir.dir(), "c.gen");
    EXPECT_TRUE(names.IsTaken(dir.dir(), "C.GEN"));
    dir.Write("D.gen", "g");
    TouchLater();
    EXPECT_TRUE(names.IsTaken(dir.dir(), "d.gen"));
}

TEST_F(GenomeFileNamesTest, AFolderThatCannotBeReadHoldsNothing) {
    EXPECT_FALSE(names.IsTaken(dir.dir() + "missing/", "a.gen"));
}

}  // namespace
