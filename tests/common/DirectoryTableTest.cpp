#include "common/DirectoryTable.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(DirectoryTable, NamesAndStoredPaths) {
    EXPECT_STREQ(DirectoryTable::GetRegistryValueName(MAIN_DIR), "Main Directory");
    EXPECT_STREQ(DirectoryTable::GetRegistryValueName(EXPORTED_RUDEDEVAV_DIR), "Exported Rudedevav Directory");
    EXPECT_STREQ(DirectoryTable::GetRegistryValueName(CREATURE_DATABASE_DIR), "Creature Database Directory");
    EXPECT_EQ(DirectoryTable::GetRegistryValueName(-1), nullptr);
    EXPECT_EQ(DirectoryTable::GetRegistryValueName(NUMBER_OF_DIRECTORIES), nullptr);
    EXPECT_EQ(DirectoryTable::GetFolderName(BODY_DATA_DIR), "Body Data");

    DirectoryTable table;
    table.SetDirectory(IMAGES_DIR, "/g/Images");
    table.SetDirectory(SOUNDS_DIR, "/g/Sounds/");
    table.SetDirectory(99, "/ignored");
    EXPECT_EQ(table.GetDirectory(IMAGES_DIR), "/g/Images/");
    EXPECT_EQ(table.GetDirectory(SOUNDS_DIR), "/g/Sounds/");
    EXPECT_EQ(table.GetDirectory(MAIN_DIR), "");
    EXPECT_EQ(table.GetDirectory(-1), "");
}

TEST(DirectoryTable, WorldCopyOfADirectory) {
    TempDir tmp;
    DirectoryTable table;
    table.SetDirectory(WORLDS_DIR, tmp.dir() + "My Worlds");
    table.SetDirectory(CATALOGUE_DIR, tmp.dir() + "game/Catalogue/");
    table.SetDirectory(JOURNAL_DIR, tmp.dir() + "game/Journal/");
    std::string path = "untouched";

    // No world: no copy, and the path is left alone.
    EXPECT_FALSE(table.GetWorldCopyOfDirectory(CATALOGUE_DIR, path, true));
    EXPECT_EQ(path, "untouched");

    table.SetWorldName("Startup");
    const std::string worldDir = tmp.dir() + "My Worlds/Startup/";
    // The world's own folder does not exist yet: the copy cannot be made,
    // but the path stands.
    EXPECT_FALSE(table.GetWorldCopyOfDirectory(JOURNAL_DIR, path, true));
    EXPECT_EQ(path, worldDir + "Journal/");

    std::filesystem::create_directories(worldDir);
    EXPECT_FALSE(table.GetWorldCopyOfDirectory(CATALOGUE_DIR, path, false));
    EXPECT_EQ(path, worldDir + "Catalogue/");
    EXPECT_FALSE(std::filesystem::exists(worldDir + "Catalogue"));
    EXPECT_TRUE(table.GetWorldCopyOfDirectory(CATALOGUE_DIR, path, true));
    EXPECT_TRUE(std::filesystem::is_directory(worldDir + "Catalogue"));
    EXPECT_TRUE(table.GetWorldCopyOfDirectory(CATALOGUE_DIR, path, false));

    // A directory that is not set has no world copy.
    path = "untouched";
    EXPECT_FALSE(table.GetWorldCopyOfDirectory(SOUNDS_DIR, path, true));
    EXPECT_EQ(path, "untouched");

    // A file of the folder's name is no folder, and none can be made there.
    std::ofstream(worldDir + "Journal") << "x";
    EXPECT_FALSE(table.GetWorldCopyOfDirectory(JOURNAL_DIR, path, true));
    EXPECT_EQ(path, worldDir + "Journal/");

    // The folder's name may come in the very string that receives the path.
    std::string folder = "Catalogue";
    EXPECT_TRUE(table.GetWorldSubdirectory(folder, folder, false));
    EXPECT_EQ(folder, worldDir + "Catalogue/");

    table.SetWorldName("");
    EXPECT_FALSE(table.GetWorldCopyOfDirectory(CATALOGUE_DIR, path, false));
}

TEST(DirectoryTable, AFolderMemoAsksTheDiskOnceAndNotesWhatTheTableMakes) {
    TempDir tmp;
    DirectoryTable table;
    table.SetDirectory(WORLDS_DIR, tmp.dir() + "Worlds");
    table.SetDirectory(IMAGES_DIR, tmp.dir() + "game/Images/");
    table.SetWorldName("w");
    const std::string images = tmp.dir() + "Worlds/w/Images/";
    std::string path;
    {
        const DirectoryTable::FolderMemo memo(table);
        // The world's folder is missing: nothing can be made yet, and trying
        // again once it exists makes the copy.
        EXPECT_FALSE(table.GetWorldCopyOfDirectory(IMAGES_DIR, path, true));
        std::filesystem::create_directories(tmp.dir() + "Worlds/w");
        EXPECT_FALSE(table.GetWorldCopyOfDirectory(IMAGES_DIR, path, false));  // the memo's answer
        EXPECT_TRUE(table.GetWorldCopyOfDirectory(IMAGES_DIR, path, true));
        EXPECT_TRUE(std::filesystem::is_directory(images));
        EXPECT_TRUE(table.GetWorldCopyOfDirectory(IMAGES_DIR, path, false));
        // Removed behind the table's back: the memo still holds the folder.
        std::filesystem::remove(images);
        {
            const DirectoryTable::FolderMemo inner(table);
            EXPECT_TRUE(table.GetWorldCopyOfDirectory(IMAGES_DIR, path, false));
        }
        EXPECT_TRUE(table.GetWorldCopyOfDirectory(IMAGES_DIR, path, false));
    }
    // Without a memo every question goes to the disk.
    EXPECT_FALSE(table.GetWorldCopyOfDirectory(IMAGES_DIR, path, false));
    std::filesystem::create_directory(images);
    EXPECT_TRUE(table.GetWorldCopyOfDirectory(IMAGES_DIR, path, false));
    // A later memo knows nothing of the last one's answers.
    {
        const DirectoryTable::FolderMemo memo(table);
        EXPECT_TRUE(table.GetWorldCopyOfDirectory(IMAGES_DIR, path, false));
    }
    std::filesystem::remove(images);
    {
        const DirectoryTable::FolderMemo memo(table);
        EXPECT_FALSE(table.GetWorldCopyOfDirectory(IMAGES_DIR, path, false));
    }
}
