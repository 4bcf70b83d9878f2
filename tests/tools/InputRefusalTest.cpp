// Every subcommand that reads a file refuses a missing, empty, random or
// other-kind file with exit status 1 and a message naming the file and the
// problem; and the failures that used to pass as success now say so.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/OmbtoolRun.h"
#include "support/TempDir.h"
#include "tools/demo_content/DemoGenome.h"
#include "tools/demo_content/DemoMusic.h"

namespace {

using ombtool_run::Result;

// Feeds ombtool's file-reading subcommands inputs they must refuse and checks that the exit status
// and the message on standard error both say so. The fixture writes one set of good and bad files
// for each test, and tables of cases turn them into command lines. Status 1 means that a file or
// the work failed, 2 that the command line itself was wrong.
constexpr std::size_t kRandomBytes = 3000;

// The seed is fixed and the engine's numbers are used directly, without a distribution. The C++
// standard fixes the output of mt19937, so the bytes are the same on each run and with each
// library, and a failure can be repeated.
std::string RandomBytes() {
    std::mt19937 generator(60);
    std::string bytes(kRandomBytes, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

class InputRefusal : public ::testing::Test {
protected:
    // The music and the genome are real files from the demo generators, so each is refused for its
    // kind and not for being damaged. The file in Sounds is there to make the folder exist:
    // without it sound render would complain about the folder and never reach its script.
    void SetUp() override {
        m_dir.Write("empty", "");
        m_dir.Write("random.bin", RandomBytes());
        m_dir.Write("music.mng", demo_content::MakeMusicFile());
        const auto genomes = demo_content::genome::GenomeFiles();
        m_dir.Write("genome.gen", demo_content::genome::MakeGenome(genomes.front().tint).File());
        m_dir.Write("Sounds/keep", "");
    }
    // Gives the path with the folder in front. The tests pass this form to the tool and look for
    // the same text in the message.
    std::string Path(const std::string& name) const { return m_dir / name; }
    Result Run(const std::string& arguments) const {
        return ombtool_run::Run(arguments, ombtool_run::Options().In(m_dir.dir()));
    }
    TempDir m_dir;
};

TEST_F(InputRefusal, EverySubcommandNamesTheFileAndWhatIsWrongWithIt) {
    struct Command {
        const char* before;  // the words before FILE
        const char* after;   // the words after it
        const char* wanted;  // what the subcommand reads
        const char* other;   // a file of another kind
        const char* otherKind;
        const char* randomProblem = nullptr;  // for random bytes, when not " is not " + wanted
    };
    // The sprite readers take the kind from the name ("bin": tiles) and
    // refuse the bytes with the engine's own text.
    const char* const spriteRefusal = " could not be loaded.";
    // Each row gives four command lines. From the mng render row the first is: mng render
    // '<folder>/missing' a 1 out.wav. A new subcommand that reads a file needs a row here, with an
    // other file of a kind it does not take.
    const Command commands[] = {
        {"compile", "", "a script file", "music.mng", "a music file"},
        {"archive dump", "", "an archive file", "genome.gen", "a genome file"},
        {"pray dump", "", "a PRAY file", "genome.gen", "a genome file"},
        {"pray build", "out.pray", "a script file", "music.mng", "a music file"},
        {"genome dump", "", "a genome file", "music.mng", "a music file"},
        {"brain", "--updates 1", "a genome file", "music.mng", "a music file"},
        {"chem", "--updates 1", "a genome file", "music.mng", "a music file"},
        {"sprite png", "0 out.png", "a sprite file", "genome.gen", "a genome file", spriteRefusal},
        {"sprite dump", "", "a sprite file", "genome.gen", "a genome file", spriteRefusal},
        {"mng tokens", "", "a script file", "music.mng", "a music file"},
        {"mng eval", "2", "a script file", "music.mng", "a music file"},
        {"mng pack", "out.mng", "a script file", "music.mng", "a music file"},
        {"mng dump", "", "a music file", "genome.gen", "a genome file"},
        {"mng render", "a 1 out.wav", "a music file", "genome.gen", "a genome file"},
        {"run", "", "a request file", "genome.gen", "a genome file"},
        {"sound render Sounds 2 out.wav", "", "a script file", "music.mng", "a music file"},
    };
    for (const Command& command : commands) {
        struct Input {
            std::string name;
            std::string problem;
        };
        // The problem is the text that must directly follow the path in the message. For the last
        // input of the first row it is " is a music file, not a script file".
        const std::vector<Input> inputs = {
            {"missing", " is missing"},
            {"empty", " is empty"},
            {"random.bin", command.randomProblem ? command.randomProblem : std::string(" is not ") + command.wanted},
            {command.other, std::string(" is ") + command.otherKind + ", not " + command.wanted},
        };
        for (const Input& input : inputs) {
            const std::string line = std::string(command.before) + " '" + Path(input.name) + "' " + command.after;
            const Result result = Run(line);
            EXPECT_EQ(result.status, 1) << line << "\n" << result.err;
            // Path and problem are searched for as one string, so a message that has both but
            // apart, or names another file, does not pass.
            EXPECT_NE(result.err.find(Path(input.name) + input.problem), std::string::npos) << line << "\n"
                                                                                            << result.err;
            // The exit status is not enough in a sanitized build: AddressSanitizer by default also
            // ends the program with 1, and UndefinedBehaviorSanitizer can print its "runtime
            // error" and let the program go on to a normal refusal.
            EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << line << "\n" << result.err;
            EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << line << "\n" << result.err;
        }
    }
}

TEST_F(InputRefusal, WorkNotDoneIsNotReportedAsSuccess) {
    // A file whose first line lacks the word execute, and an event that plays a sound the Sounds
    // folder does not hold. The second must give status 1 although the rendering itself can run to
    // its end.
    m_dir.Write("text.req", "outv 1\n");
    m_dir.Write("events.txt", "0 effect nope 0 0 0\n");
    struct Case {
        std::string arguments;
        int status;
        std::string message;  // in standard error
    };
    // In the second row the missing track is the one that --at asks for later, not the one the
    // rendering starts with. The last two rows name a good genome but leave the command line
    // incomplete, so they expect the usage text and status 2.
    const Case cases[] = {
        {"mng render music.mng Nope 1 out.wav", 1, "music.mng has no track Nope (its tracks: "},
        {"mng render --at 3 Other music.mng calm 1 out.wav", 1, "music.mng has no track Other"},
        {"sound render '" + Path("nowhere") + "' 10 out.wav", 1, Path("nowhere") + " is missing"},
        {"sound render Sounds 2 out.wav events.txt", 1, "1 of 1 events failed"},
        {"run text.req", 1, "text.req is not a request file: its first line does not begin with execute"},
        {"brain genome.gen", 2, "usage: ombtool brain"},
        {"chem genome.gen --show 3", 2, "usage: ombtool chem"},
    };
    for (const Case& c : cases) {
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
        // Only part of the message is compared, which leaves its tail free, such as the list of
        // tracks after "(its tracks: ".
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << "\n" << result.err;
    }
}

TEST_F(InputRefusal, HelpListsTheActionsOfBrainAndChem) {
    const Result result = Run("help");
    ASSERT_EQ(result.status, 0);
    // Looks for each option as it is spelled in the help, with its placeholder, but not for its
    // place or description, so the help can be laid out anew without changing this test.
    for (const char* action : {"--input TOKEN:V", "--dream on|off", "--dump-dendrite T:D", "--set ITEM=V", "--organs"})
        EXPECT_NE(result.out.find(action), std::string::npos) << action;
}

}  // namespace
