// The world's folders as the application answers them: none without a
// world, and with one the folders inside its own under the Worlds directory.
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "common/DirectoryTable.h"
#include "support/TestAppHost.h"
#include "world/World.h"

namespace {

TEST(AppWorldFolders, OnlyALoadedWorldHasFoldersAndTheyLieInItsOwn) {
    const std::filesystem::path dir = apptest::MakeTempDir("app_world_folders");
    const TestAppHost host;  // puts the directory table back
    const std::string worlds = (dir / "Worlds").string() + "/";
    std::filesystem::create_directories(dir / "Worlds");
    theDirectoryTable().SetDirectory(WORLDS_DIR, worlds);
    // Lies beside Worlds, not inside it, so answering with the main folder's own path would fail
    // the comparison below.
    theDirectoryTable().SetDirectory(JOURNAL_DIR, (dir / "Journal").string() + "/");

    App app;
    EXPECT_TRUE(app.CreateWorldDirectory("w"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Worlds" / "w"));
    EXPECT_FALSE(app.CreateWorldDirectory("w")) << "made once";

    // The name is set and the folder w is already on disk, yet both calls below must still refuse:
    // what counts is an adopted world.
    theDirectoryTable().SetWorldName("w");
    std::string path;
    EXPECT_FALSE(app.GetWorldSubdirectory("Journal", path, true)) << "no world loaded";
    EXPECT_FALSE(app.GetWorldCopyOfDirectory(JOURNAL_DIR, path, true)) << "no world loaded";

    app.AdoptWorld(std::make_unique<World>());
    theDirectoryTable().SetWorldName("w");
    // Nothing above made w/Journal, so this call has to create it; the later call with false finds
    // it there already.
    EXPECT_TRUE(app.GetWorldSubdirectory("Journal", path, true));
    EXPECT_EQ(path, worlds + "w/Journal/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Worlds" / "w" / "Journal"));
    // Emptied so that the next call has to fill it itself: the text left by the first call equals
    // the one expected.
    path.clear();
    EXPECT_TRUE(app.GetWorldCopyOfDirectory(JOURNAL_DIR, path, false));
    EXPECT_EQ(path, worlds + "w/Journal/");
}

}  // namespace
