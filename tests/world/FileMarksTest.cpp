// The world's lists of file marks answer from a hash of each path: every
// question must agree with FilePathsEqual, whatever the letter case,
// directory or in-world mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/DirectoryTable.h"
#include "world/FileMarks.h"

namespace {

FilePath Path(const std::string& name, int directory = GENETICS_DIR, bool inWorld = false) {
    FilePath path(name, directory, false, inWorld);
    return path;
}

TEST(FileMarks, FindsAndErasesExactlyThePathsFilePathsEqualCallsTheSame) {
    const std::string withNul("a\0b", 3), otherAfterNul("a\0c", 3);
    const struct {
        FilePath marked, asked;
    } cases[] = {
        {Path("a.gen"), Path("a.gen")},
        {Path("Mixed-Case.GEN"), Path("mixed-case.gen")},
        {Path("a.gen"), Path("b.gen")},
        {Path("a.gen"), Path("a.gen.")},
        {Path("a.gen", GENETICS_DIR), Path("a.gen", IMAGES_DIR)},
        {Path("a.gen", GENETICS_DIR, true), Path("a.gen", GENETICS_DIR, false)},
        {Path(withNul), Path(otherAfterNul)},
        {Path(withNul), Path("a")},
    };
    for (const auto& [marked, asked] : cases) {
        const bool equal = FilePathsEqual(marked, asked);
        FileMarks marks;
        marks.Add(Path("other.gen"));
        marks.Add(marked);
        marks.Add(marked);
        EXPECT_EQ(marks.Contains(asked), equal) << asked.GetFileName();
        EXPECT_EQ(marks.EraseAll(asked), equal) << asked.GetFileName();
        // Every copy goes, and nothing else.
        EXPECT_EQ(marks.Paths().size(), equal ? 1u : 3u);
        EXPECT_FALSE(marks.Contains(asked));
        EXPECT_FALSE(marks.EraseAll(asked));
        EXPECT_TRUE(marks.Contains(Path("OTHER.gen")));
    }
}

TEST(FileMarks, AssignedAndMovedListsAnswerForTheirOwnPaths) {
    FileMarks marks;
    marks.Assign({Path("a.gen"), Path("b.gen")});
    EXPECT_TRUE(marks.Contains(Path("A.gen")));
    FileMarks carried = std::move(marks);
    marks.Clear();
    EXPECT_FALSE(marks.Contains(Path("a.gen")));
    marks.Add(Path("c.gen"));
    EXPECT_TRUE(carried.EraseAll(Path("b.gen")));
    EXPECT_EQ(carried.Paths().size(), 1u);
    EXPECT_FALSE(carried.Contains(Path("c.gen")));
    EXPECT_TRUE(marks.Contains(Path("c.gen")));
}

}  // namespace
