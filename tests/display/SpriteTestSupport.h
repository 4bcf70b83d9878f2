#pragma once
// A game of its own for each sprite test: game directories in a temporary
// folder, registry stores there, the demo catalogue, the display in 565
// (unless a test asks for 555), and the error dialogs caught instead of
// shown. The gallery cache is emptied afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/Registry.h"
#include "display/SharedGallery.h"
#include "support/SettingsForAWhile.h"
#include "support/SpriteWriter.h"
#include "support/TempDir.h"

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings.Set("OMB_REGISTRY_DIR", m_dir / "reg");
        m_settings.Set("OMB_DISPLAY_FORMAT", std::nullopt);
        theRegistry().SetGameName("OmbDisplayTest");
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
        theDirectoryTable().Clear();
        for (int index : {IMAGES_DIR, BACKGROUNDS_DIR, OVERLAY_DATA_DIR, CREATURE_DATABASE_DIR}) {
            std::filesystem::create_directories(m_dir.path() / DirectoryTable::GetFolderName(index));
            theDirectoryTable().SetDirectory(index, m_dir / DirectoryTable::GetFolderName(index));
        }
        theErrorMessageHandler().SetDialog([this](const std::string& source, const std::string& text) {
            m_shown.push_back(source + ": " + text);
            return static_cast<int>(ErrorMessageHandler::Continue);
        });
    }
    void TearDown() override {
        theSharedGallery().CleanUp();
        theErrorMessageHandler().SetDialog(nullptr);
        theDirectoryTable().Clear();
    }

    // Writes a file into a game directory; its full path.
    std::string Put(int directory, const std::string& name, const std::string& bytes) {
        const std::string relative = DirectoryTable::GetFolderName(directory) + "/" + name;
        m_dir.Write(relative, bytes);
        return m_dir / relative;
    }
    std::string Get(int directory, const std::string& name) const {
        return m_dir.Read(DirectoryTable::GetFolderName(directory) + "/" + name);
    }
    static void Use555(bool on) {
        if (on)
            setenv("OMB_DISPLAY_FORMAT", "555", 1);
        else
            unsetenv("OMB_DISPLAY_FORMAT");
    }

    TempDir m_dir;
    // The registry folder and display format as they were, put back after
    // the test (the engine writes its settings later on, and would make a
    // folder that is gone again).
    SettingsForAWhile m_settings;
    std::vector<std::string> m_shown;  // source and text of each error dialog
};
