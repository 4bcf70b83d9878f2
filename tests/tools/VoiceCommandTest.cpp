// ombtool voice, run as the separate program it is, over catalogue voices
// the tests write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "support/TempDir.h"
#include "support/VoiceCatalogue.h"

namespace {

// Runs ombtool voice through the shell on a catalogue written to a temporary folder and compares
// exit status and standard output with a table of cases. Each run sends its two streams to files
// in that folder, which are read back before the next run overwrites them.
struct VoiceResult {
    int status;
    std::string out, err;
};

class VoiceCommand : public ::testing::Test {
protected:
    VoiceResult Run(const std::string& args) {
        // The cd comes first so that the relative catalogue folder and both output files resolve
        // inside m_dir.
        const std::string command =
            "cd '" + m_dir.path().string() + "' && '" + OMB_BIN_DIR + "/ombtool' voice " + args + " >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        // The raw value is a wait status, not an exit code; -1 matches no expected status.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, m_dir.Read("out.txt"), m_dir.Read("err.txt")};
    }
    TempDir m_dir;
};

TEST_F(VoiceCommand, PrintsEachSoundingSyllableWithItsStart) {
    VoiceSpec plain("Plain");
    plain.delays[10] = 4;
    // A syllable with an empty sound is not printed but still takes its time: s17 starts at 12,
    // not 0.
    VoiceSpec quiet("Quiet");
    quiet.sounds[10] = "";
    m_dir.Write("Catalogue/Voices-en.catalogue",
                VoiceCatalogueText(plain) + VoiceCatalogueText(quiet) + "TAG \"Broken\"\n\"Plain masks\"\n\"s00\"\n");
    struct Case {
        std::string args;
        int status;
        std::string out;
    } cases[] = {
        // All masks 0: ".hi." gives syllable 10, then syllable 17 after 10's delay.
        {"--catalogue Catalogue Plain 'Hi!'", 0, "s10 0\ns17 4\n"},
        {"--catalogue Catalogue Quiet 'Hi!'", 0, "s17 12\n"},
        {"--catalogue Catalogue Plain '!!!'", 0, ""},
        {"--catalogue Catalogue Plain abcd", 0, "s10 0\ns24 4\ns14 30\n"},
        {"--catalogue Catalogue Missing hi", 1, ""},
        {"--catalogue Catalogue Broken hi", 1, ""},
        {"--catalogue Catalogue Plain", 2, ""},
        {"Plain hi there", 2, ""},
    };
    for (const Case& c : cases) {
        const VoiceResult result = Run(c.args);
        EXPECT_EQ(result.status, c.status) << c.args << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.args;
        if (c.status == 1) {
            EXPECT_EQ(result.err.rfind("error: ", 0), 0u) << c.args << ": " << result.err;
        }
    }
}

}  // namespace
