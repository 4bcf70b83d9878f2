// The world's journal of files made gives back every path as it was
// recorded and writes the archive form of a list of paths: the Basement
// journal and the world archive are read back through FilePath::Read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/DirectoryTable.h"
#include "common/OmbrelianArchive.h"
#include "world/FileJournal.h"

namespace {

FilePath Path(const std::string& name, int directory, bool inWorld) {
    return FilePath(name, directory, false, inWorld);
}

std::string Bytes(const FileJournal& journal) {
    std::ostringstream out(std::ios::binary);
    OmbrelianArchive archive(out, OmbrelianArchive::Save);
    journal.Write(archive);
    archive.Finish();
    return out.str();
}

// The form the lists had as FilePaths written one by one.
std::string Bytes(const std::vector<FilePath>& paths) {
    std::ostringstream out(std::ios::binary);
    OmbrelianArchive archive(out, OmbrelianArchive::Save);
    archive.WriteInt32(static_cast<std::int32_t>(paths.size()));
    for (const FilePath& path : paths)
        path.Write(archive);
    archive.Finish();
    return out.str();
}

void ExpectRecorded(const FileJournal& journal, const std::vector<FilePath>& paths) {
    ASSERT_EQ(journal.Size(), paths.size());
    const std::vector<FilePath> given = journal.Paths();
    ASSERT_EQ(given.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (const FilePath& path : {journal.PathAt(i), given[i]}) {
            // Exactly as recorded: the letter case kept, the in-world mark
            // not looked up again.
            EXPECT_EQ(path.GetFileName(), paths[i].GetFileName()) << i;
            EXPECT_EQ(path.GetDirectory(), paths[i].GetDirectory()) << i;
            EXPECT_EQ(path.IsInWorld(), paths[i].IsInWorld()) << i;
        }
        EXPECT_EQ(journal.NameAt(i), paths[i].GetFileName()) << i;
    }
    EXPECT_EQ(Bytes(journal), Bytes(paths));
}

TEST(FileJournal, GivesBackAndWritesEachPathAsRecorded) {
    const std::vector<FilePath> paths = {
        Path("a.gen", GENETICS_DIR, false),
        Path("002-moss-mffuf-ajbjh-ce6zd-sevzt.gen", GENETICS_DIR, true),
        Path("", IMAGES_DIR, false),
        Path(std::string("a\0b.s16", 7), IMAGES_DIR, true),
        Path("Mixed-Case.S16", IMAGES_DIR, false),
        Path("/complete/path/to/a file.creature", -1, false),
        Path(std::string(300, 'n') + ".gen", GENETICS_DIR, true),
        Path("a.gen", GENETICS_DIR, false),  // recorded twice, kept twice
    };
    FileJournal journal;
    ExpectRecorded(journal, {});
    for (const FilePath& path : paths)
        journal.Add(path);
    ExpectRecorded(journal, paths);

    // Assigned over what it held, and cleared: only the new paths.
    const std::vector<FilePath> read = {paths[6], paths[1], paths[0]};
    journal.Assign(read);
    ExpectRecorded(journal, read);
    journal.Clear();
    ExpectRecorded(journal, {});
    journal.Add(paths[3]);
    ExpectRecorded(journal, {paths[3]});
}

}  // namespace
