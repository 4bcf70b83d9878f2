#pragma once
// A fresh world for the tests of installed scripts, journals and the
// bootstrap installer: a host of the test's own holds a new world named
// "TestWorld" whose game directories (Journal, Worlds, Bootstrap) lie in a
// temporary folder of this process. The host puts the directory table back
// and ends the world and its agents after.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "MachineTestSupport.h"
#include "common/DirectoryTable.h"
#include "support/TestAppHost.h"
#include "world/World.h"

namespace scriptorium_test {

class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
        for (;;) {
            m_path = std::filesystem::temp_directory_path() / ("omb_scriptorium_" + std::to_string(gen()));
            if (std::filesystem::create_directory(m_path))
                break;
        }
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder as the engine holds directories: ending in "/".
    std::string Dir(const std::string& sub = std::string()) const {
        return (sub.empty() ? m_path.string() : (m_path / sub).string()) + "/";
    }
    void Write(const std::string& name, const std::string& content) const {
        const std::filesystem::path path = m_path / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(m_path / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_path / name); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A loaded world of its own, which reads its texts from the demo game's
// catalogue.
class WorldTest : public machine_test::ScriptTest {
protected:
    static void SetUpTestSuite() {
        ScriptTest::SetUpTestSuite();
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
    }

    void SetUp() override {
        theDirectoryTable().Clear();
        for (const char* folder : {"Journal", "Worlds/TestWorld", "Bootstrap"})
            std::filesystem::create_directories(temp.Path() / folder);
        theDirectoryTable().SetDirectory(JOURNAL_DIR, temp.Dir("Journal"));
        theDirectoryTable().SetDirectory(WORLDS_DIR, temp.Dir("Worlds"));
        theDirectoryTable().SetDirectory(BOOTSTRAP_DIR, temp.Dir("Bootstrap"));
        AdoptWorld(std::make_unique<World>());
        theDirectoryTable().SetWorldName("TestWorld");
    }

    // Gives the world to the host the test runs under, as the application
    // takes one: the old world goes first, and the directory table takes
    // the new one's name. A fixture that runs under an application of its
    // own gives it to that.
    virtual void AdoptWorld(std::unique_ptr<World> world) {
        host.world.reset();
        host.world = std::move(world);
        theDirectoryTable().SetWorldName(host.world ? host.world->GetWorldName() : "");
    }
    // The world of the host in place.
    static World& TheWorld() { return *theAppHost().GetWorld(); }
    static Scriptorium& Scripts() { return TheWorld().GetScriptorium(); }

    // Compiles source and installs it under the classifier.
    static void Install(int f, int g, int s, int e, const std::string& source) {
        Orderiser orderiser;
        MacroScript* script = orderiser.Compile(source.c_str()).release();
        ASSERT_TRUE(script) << orderiser.GetErrorText();
        script->SetClassifier(Classifier(f, g, s, e));
        ASSERT_TRUE(Scripts().InstallScript(script));
    }

    TempFolder temp;
    // After the folder: the world goes, writing its journal, before the
    // folder does.
    TestAppHost host;
};

}  // namespace scriptorium_test
