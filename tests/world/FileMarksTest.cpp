// The world's lists of file marks answer from a hash of each path: every
// question must agree with FilePathsEqual, whatever the letter case,
// directory or in-world mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/DirectoryTable.h"
#include "world/FileMarks.h"

namespace {

// The defaults leave just the name to vary, so a case states a directory or the in-world mark
// where that is the point of it.
FilePath MarkPath(const std::string& name, int directory = GENETICS_DIR, bool inWorld = false) {
    FilePath path(name, directory, false, inWorld);
    return path;
}

TEST(FileMarks, FindsAndErasesExactlyThePathsFilePathsEqualCallsTheSame) {
    // The explicit length keeps the NUL and the byte after it. Built from the bare literal, both
    // names would end at "a" and the last two cases would compare equal names.
    const std::string withNul("a\0b", 3), otherAfterNul("a\0c", 3);
    const struct {
        FilePath marked, asked;
    } cases[] = {
        {MarkPath("a.gen"), MarkPath("a.gen")},
        {MarkPath("Mixed-Case.GEN"), MarkPath("mixed-case.gen")},
        {MarkPath("a.gen"), MarkPath("b.gen")},
        {MarkPath("a.gen"), MarkPath("a.gen.")},
        {MarkPath("a.gen", GENETICS_DIR), MarkPath("a.gen", IMAGES_DIR)},
        {MarkPath("a.gen", GENETICS_DIR, true), MarkPath("a.gen", GENETICS_DIR, false)},
        {MarkPath(withNul), MarkPath(otherAfterNul)},
        {MarkPath(withNul), MarkPath("a")},
    };
    for (const auto& [marked, asked] : cases) {
        // The expected answer comes from FilePathsEqual itself, so a change to what counts as
        // equal has to reach the hash too.
        const bool equal = FilePathsEqual(marked, asked);
        FileMarks marks;
        marks.Add(MarkPath("other.gen"));
        marks.Add(marked);
        // Added twice so that EraseAll has two copies to find. Of the three entries an equal path
        // leaves 1, and a different one leaves all 3.
        marks.Add(marked);
        EXPECT_EQ(marks.Contains(asked), equal) << asked.GetFileName();
        EXPECT_EQ(marks.EraseAll(asked), equal) << asked.GetFileName();
        // Every copy goes, and nothing else.
        EXPECT_EQ(marks.Paths().size(), equal ? 1u : 3u);
        EXPECT_FALSE(marks.Contains(asked));
        EXPECT_FALSE(marks.EraseAll(asked));
        EXPECT_TRUE(marks.Contains(MarkPath("OTHER.gen")));
    }
}

TEST(FileMarks, AssignedAndMovedListsAnswerForTheirOwnPaths) {
    FileMarks marks;
    marks.Assign({MarkPath("a.gen"), MarkPath("b.gen")});
    EXPECT_TRUE(marks.Contains(MarkPath("A.gen")));
    FileMarks carried = std::move(marks);
    // Clear gives the moved-from list a known state before it is asked and filled again.
    marks.Clear();
    EXPECT_FALSE(marks.Contains(MarkPath("a.gen")));
    marks.Add(MarkPath("c.gen"));
    // Erasing from one list and adding to the other would show up here if the two still shared
    // storage or hashes.
    EXPECT_TRUE(carried.EraseAll(MarkPath("b.gen")));
    EXPECT_EQ(carried.Paths().size(), 1u);
    EXPECT_FALSE(carried.Contains(MarkPath("c.gen")));
    EXPECT_TRUE(marks.Contains(MarkPath("c.gen")));
}

}  // namespace
