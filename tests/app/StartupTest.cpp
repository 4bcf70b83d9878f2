// The engine program from the command line to an orderly shutdown: start-up
// errors, the log of a SIGTERM shutdown, the settings written back, and the
// single-instance lock of a game.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "support/EngineGame.h"
#include "support/OmbtoolRun.h"
#include "support/PrayFileWriter.h"
#include "tools/demo_content/FontSprite.h"
#include "support/TestGameName.h"

namespace fs = std::filesystem;

namespace {

const char* const kFolders[] = {
    "Main",      "Sounds",    "Images", "Genetics",           "Body Data",      "Overlay Data", "Backgrounds",
    "Catalogue", "Bootstrap", "Worlds", "Exported Rudedevav", "Resource Files", "Journal",      "Creature Database"};

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A copy of the demo game under a game name unique to this test process,
// with registry stores and a lock directory of its own.
class Game {
public:
    explicit Game(const std::string& label) {
        name = TestGameName("Omb" + label + std::to_string(getpid()));
        root = apptest::MakeTempDir("startup-" + label);
        fs::create_directories(root / "reg");
        fs::create_directories(root / "run");
        for (const char* folder : kFolders)
            fs::create_directories(root / "game" / folder);
        fs::copy(apptest::DemoCatalogueDir(), root / "game/Catalogue", fs::copy_options::recursive);
        // The pointer's sprite.
        fs::copy(fs::path(OMB_SOURCE_DIR) / "content/demo/Images", root / "game/Images", fs::copy_options::recursive);
        // The font: without it start-up shows a dialog, which would take the
        // first of a test's dialog answers.
        std::ofstream(root / "game/Images/Chars.s16", std::ios::binary) << demo_content::MakeFontSprite();
    }

    // The directory values of the game; skipped or replaced as asked.
    void WriteMachineStore(const std::string& skip = "", const std::string& missingFolder = "") {
        std::ofstream reg(root / "reg/machine.reg", std::ios::trunc);
        reg << "[Software\\Quenlore Technology\\" << name << "]\n";
        for (const char* folder : kFolders) {
            if (skip == folder)
                continue;
            const fs::path path = missingFolder == folder ? root / "nowhere" : root / "game" / folder;
            reg << '"' << folder << " Directory\"=sz:" << path.string() << "\n";
        }
    }
    void WriteUserValue(const std::string& line) {
        std::ofstream(root / "reg/user.reg", std::ios::app) << "[Software\\Quenlore Technology\\" << name << "]\n"
                                                            << line << "\n";
    }

    // Starts the engine with these arguments; output goes to a file. More
    // NAME=value settings win over the defaults.
    pid_t Start(const std::vector<std::string>& args, const std::string& answers = "",
                const std::vector<std::string>& settings = {}) {
        const fs::path out = root / ("out" + std::to_string(++runs));
        outputs.push_back(out);
        std::vector<std::string> env = {"OMB_REGISTRY_DIR=" + (root / "reg").string(),
                                        "XDG_RUNTIME_DIR=" + (root / "run").string(),
                                        "SDL_VIDEODRIVER=dummy",
                                        "SDL_AUDIODRIVER=dummy",
                                        "HOME=" + root.string(),
                                        "OMB_DIALOG_ANSWERS=" + answers};
        for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "PATH"})
            if (const char* value = std::getenv(keep))
                env.push_back(std::string(keep) + "=" + value);
        env.insert(env.begin(), settings.begin(), settings.end());
        const std::string program = std::string(OMB_BIN_DIR) + "/ombrelian";
        const std::string cwd = (root / "game/Main").string();
        pid_t child = fork();
        if (child == 0) {
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (std::string& e : env)
                envp.push_back(e.data());
            envp.push_back(nullptr);
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            if (chdir(cwd.c_str()) == 0)
                execve(program.c_str(), argv.data(), envp.data());
            _exit(126);
        }
        return child;
    }

    // The exit status, or -1 when the process did not end in time (it is
    // then killed).
    static int Wait(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(120)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int Run(const std::vector<std::string>& args, const std::string& answers = "",
            const std::vector<std::string>& settings = {}) {
        return Wait(Start(args, answers, settings));
    }

    // Waits until the engine has written its log, that is, it has started.
    bool WaitForLog(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Waits for a file of the game (the engine writes its syntax file once
    // its start-up is done) or a text in a run's output; a loaded machine
    // running sanitized code can take long over either.
    bool WaitForFile(const fs::path& relative, std::chrono::seconds limit = std::chrono::seconds(120)) const {
        return WaitUntil([&] { return fs::exists(root / relative); }, limit);
    }
    bool WaitForOutput(int run, const std::string& text, std::chrono::seconds limit = std::chrono::seconds(120)) const {
        return WaitUntil([&] { return Output(run).find(text) != std::string::npos; }, limit);
    }
    template <typename Condition>
    static bool WaitUntil(Condition done, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // Waits until the engine serves requests: its shared block names its
    // process once its start-up is done, just before its loop begins.
    bool WaitUntilServing(pid_t engine, std::chrono::seconds limit = std::chrono::seconds(120)) const {
        return WaitUntil([&] { return engine_game::BlockProcessId(name) == engine; }, limit);
    }
    // A request answered by the running engine: it plays on.
    bool Answers() const {
        const fs::path request = root / "request.txt";
        std::ofstream(request) << "execute\nouts \"on\"";
        const ombtool_run::Result result =
            ombtool_run::Run("request --timeout 60 '" + name + "' '" + request.string() + "'");
        return result.status == 0 && result.out == "on";
    }

    std::string Output(int run) const { return ReadFile(outputs.at(static_cast<std::size_t>(run))); }
    std::string Log() const { return ReadFile(root / "game/Main/ombrelian_engine_logfile.txt"); }
    std::string UserStore() const { return ReadFile(root / "reg/user.reg"); }

    std::string name;
    fs::path root;

private:
    int runs = 0;
    std::vector<fs::path> outputs;
};

// The positions of the lines in the text, in order; npos for a missing one.
std::vector<std::size_t> Positions(const std::string& text, const std::vector<std::string>& lines) {
    std::vector<std::size_t> at;
    std::size_t from = 0;
    for (const std::string& line : lines) {
        const std::size_t found = text.find(line, from);
        at.push_back(found);
        if (found != std::string::npos)
            from = found + line.size();
    }
    return at;
}

TEST(EngineStartUp, CommandLineAndDirectoryErrorsEndWithExitZero) {
    Game game("Errors");
    EXPECT_EQ(game.Run({}), 0);
    EXPECT_NE(game.Output(0).find("NLE0007: You must specify a game name in the command line.\n"), std::string::npos)
        << game.Output(0);
    // ...followed by where the demo game was looked for.
    EXPECT_NE(game.Output(0).find("is looked for in this order"), std::string::npos) << game.Output(0);
    EXPECT_NE(game.Output(0).find("  " OMB_SOURCE_DIR "/content (source tree): found\n"), std::string::npos)
        << game.Output(0);
    EXPECT_EQ(game.Run({"--autokill "}), 0);  // the prefix with nothing after it
    EXPECT_NE(game.Output(1).find("NLE0007"), std::string::npos);

    EXPECT_EQ(game.Run({game.name}), 0);
    EXPECT_NE(game.Output(2).find("NLE0001: There is no registry entry for the following:\nHKEY_LOCAL_MACHINE\\"
                                  "Software\\Quenlore Technology\\" +
                                  game.name + "\\Main Directory"),
              std::string::npos)
        << game.Output(2);

    game.WriteMachineStore("", "Journal");
    EXPECT_EQ(game.Run({game.name}), 0);
    EXPECT_NE(game.Output(3).find("NLE0002: The following directory doesn't exist:\n" +
                                  (game.root / "nowhere").string() + "/\nMake sure the registry entry is correct!"),
              std::string::npos)
        << game.Output(3);
    // Nothing got as far as the syntax file or the lock's file.
    EXPECT_FALSE(fs::exists(game.root / "game/Main/skiv.syntax"));
    EXPECT_TRUE(fs::is_empty(game.root / "run"));
}

TEST(EngineStartUp, SigtermShutsDownInOrderAndWritesTheSettingsBack) {
    Game game("Term");
    game.WriteMachineStore();
    game.WriteUserValue("\"FlightRecorderMask\"=dword:00000011");
    const pid_t engine = game.Start({game.name});
    ASSERT_TRUE(game.WaitUntilServing(engine)) << game.Output(0);
    ASSERT_EQ(kill(engine, SIGTERM), 0);
    EXPECT_EQ(Game::Wait(engine), 1) << game.Output(0);

    const std::string log = game.Log();
    const std::vector<std::string> order = {
        "LOG STARTED ",       "Quit has been signalled...",   "OurTerminate is happening...",
        "Doshutdown...",      "App Shutting down...",         "TheApp has shutdown...",
        "PostQuitMessage...", "Message Loop has terminated.", "LOG ENDED "};
    const std::vector<std::size_t> at = Positions(log, order);
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_NE(at[i], std::string::npos) << order[i] << "\n" << log;

    const std::string store = game.UserStore();
    for (const std::string& value : std::vector<std::string>{
             "\"Language\"=sz:en", "\"LanguageCLibrary\"=sz:english", "\"DiskSpaceCheck\"=dword:02000000",
             "\"DiskSpaceCheckSystem\"=dword:04b00000", "\"Default Background\"=sz:GreatOutdoors",
             "\"FullScreen\"=dword:", "\"WindowLeft\"=dword:", "\"Default Game\"=sz:" + game.name})
        EXPECT_NE(store.find(value), std::string::npos) << value << "\n" << store;
    EXPECT_TRUE(fs::exists(game.root / "game/Main/skiv.syntax"));
}

// A catalogue downloaded in an agent file that does not parse is refused
// while the engine runs, so the engine starts again; one put into the
// folder by hand ends every start, naming its file and line, with a status
// of its own until it is mended.
TEST(EngineStartUp, ACatalogueThatDoesNotParseIsRefusedOrEndsTheStartNamingItsLine) {
    Game game("Catalogue");
    game.WriteMachineStore();
    const std::string broken = "TAG \"Broken\n\"unterminated\n\xFF\n";
    std::ofstream(game.root / "game/Resource Files/broken.agents", std::ios::binary)
        << PrayFileWriter().Chunk("FILE", "Broken-en.catalogue", broken).bytes();
    const pid_t engine = game.Start({game.name});
    ASSERT_TRUE(game.WaitUntilServing(engine)) << game.Output(0);
    const fs::path request = game.root / "install.txt";
    std::ofstream(request) << "execute\npray refr outv pray file \"Broken-en.catalogue\" 7 1 outs read \"skiv\" 12";
    const ombtool_run::Result installed =
        ombtool_run::Run("request --timeout 60 '" + game.name + "' '" + request.string() + "'");
    EXPECT_EQ(installed.out, "1Division by zero.");
    ASSERT_EQ(kill(engine, SIGTERM), 0);
    EXPECT_EQ(Game::Wait(engine), 1) << game.Output(0);
    EXPECT_FALSE(fs::exists(game.root / "game/Catalogue/Broken-en.catalogue"));

    const pid_t again = game.Start({game.name});
    ASSERT_TRUE(game.WaitUntilServing(again)) << game.Output(1);
    EXPECT_TRUE(game.Answers());
    ASSERT_EQ(kill(again, SIGTERM), 0);
    EXPECT_EQ(Game::Wait(again), 1) << game.Output(1);

    std::ofstream(game.root / "game/Catalogue/Broken-en.catalogue", std::ios::binary) << broken;
    EXPECT_EQ(game.Run({game.name}), 2);
    const std::string output = game.Output(2);
    EXPECT_NE(output.find("Catalogue Error: CLE"), std::string::npos) << output;
    EXPECT_NE(output.find((game.root / "game/Catalogue/Broken-en.catalogue").string() + "\", line "), std::string::npos)
        << output;
}

TEST(EngineStartUp, AWindowKeepsItsStoredPlacementAcrossARun) {
    Game game("Place");
    game.WriteMachineStore();
    game.WriteUserValue(
        "\"FullScreen\"=dword:00000000\n\"WindowLeft\"=dword:00000064\n\"WindowTop\"=dword:00000064\n"
        "\"WindowRight\"=dword:0000038a\n\"WindowBottom\"=dword:000002d5");
    const pid_t engine = game.Start({game.name});
    ASSERT_TRUE(game.WaitUntilServing(engine)) << game.Output(0);
    ASSERT_EQ(kill(engine, SIGTERM), 0);
    EXPECT_EQ(Game::Wait(engine), 1) << game.Output(0);
    // (100, 100, 906, 725): an 800x600 client area inside the frame.
    const std::string store = game.UserStore();
    for (const std::string& value :
         {"\"WindowLeft\"=dword:00000064", "\"WindowTop\"=dword:00000064", "\"WindowRight\"=dword:0000038a",
          "\"WindowBottom\"=dword:000002d5", "\"FullScreen\"=dword:00000000"})
        EXPECT_NE(store.find(value), std::string::npos) << value << "\n" << store;
}

TEST(EngineStartUp, SecondEngineOfAGameGivesUpAndLeavesTheFirstRunningWithItsFiles) {
    Game game("Twice");
    game.WriteMachineStore();
    game.WriteUserValue("\"FlightRecorderMask\"=dword:00000011");
    Game other("Other");
    other.WriteMachineStore();

    const pid_t first = game.Start({game.name});
    ASSERT_TRUE(fs::exists(game.root / "game/Main"));
    ASSERT_TRUE(game.WaitForFile("game/Main/skiv.syntax"));
    // A creature-gallery file of the running engine.
    const fs::path gallery = game.root / "game/Creature Database/baby.creaturegallery";
    std::ofstream(gallery) << "pixels";

    ASSERT_TRUE(game.WaitUntilServing(first)) << game.Output(0);

    // One engine of a game on the machine: a second one with runtime and
    // temporary folders of its own, or with none, does not start either.
    fs::create_directories(game.root / "run2");
    fs::create_directories(game.root / "tmp2");
    const std::vector<std::string> places[] = {
        {},
        {"XDG_RUNTIME_DIR=" + (game.root / "run2").string(), "TMPDIR=" + (game.root / "tmp2").string()},
        {"XDG_RUNTIME_DIR=", "TMPDIR=" + (game.root / "tmp2").string()},
    };
    // The game's name in other letter case is the same game to the
    // registry, with the same folders: the same lock too.
    std::string otherCase = game.name;
    for (char& c : otherCase)
        c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
    const std::string names[] = {game.name, game.name, game.name, otherCase};
    for (std::size_t run = 1; run <= std::size(names); ++run) {
        EXPECT_EQ(game.Run({names[run - 1]}, "", places[std::min(run, std::size(places)) - 1]), 0);
        const std::string second = game.Output(static_cast<int>(run));
        const std::vector<std::size_t> at = Positions(second, {"This game is already running.", "Answer: cancel"});
        for (std::size_t position : at)
            EXPECT_NE(position, std::string::npos) << second;
        // Only the box that says why.
        EXPECT_EQ(second.find("The main window could not be created."), std::string::npos) << second;
        EXPECT_TRUE(fs::exists(gallery));
        // The first still owns its request objects and answers.
        EXPECT_EQ(engine_game::BlockProcessId(game.name), first);
        EXPECT_TRUE(game.Answers()) << "run " << run;
    }
    EXPECT_FALSE(fs::exists("/dev/shm/" + otherCase + "_mem"));
    EXPECT_EQ(kill(first, 0), 0);  // still running

    // Another game starts beside it.
    const pid_t beside = other.Start({other.name});
    ASSERT_TRUE(other.WaitUntilServing(beside)) << other.Output(0);
    EXPECT_EQ(kill(beside, 0), 0);
    kill(beside, SIGTERM);
    EXPECT_EQ(Game::Wait(beside), 1) << other.Output(0);

    kill(first, SIGTERM);
    EXPECT_EQ(Game::Wait(first), 1) << game.Output(0);
    // The first engine cleans its own files up at its end.
    EXPECT_FALSE(fs::exists(gallery));
    EXPECT_NE(game.Log().find("Message Loop has terminated."), std::string::npos);
}

// Something other than a lock at the lock's name, with no engine running,
// is named with what it is; no engine is said to run.
TEST(EngineStartUp, AFolderOrALinkAtTheLocksNameIsNamed) {
    Game game("Squat");
    game.WriteMachineStore();
    std::string lockName = game.name;
    for (char& c : lockName)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const fs::path squat = "/dev/shm/" + lockName + "_unique";
    struct Removed {
        ~Removed() { fs::remove(path); }
        fs::path path;
    } removed{squat};

    struct Case {
        const char* what;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"folder", [&] { fs::create_directory(squat); }, " is a folder"},
        {"link", [&] { fs::create_symlink(game.root / "nowhere", squat); }, " is a link"},
    };
    for (std::size_t run = 0; run < std::size(cases); ++run) {
        const Case& c = cases[run];
        c.make();
        EXPECT_EQ(game.Run({game.name}, "retry"), 0) << c.what;
        const std::string output = game.Output(static_cast<int>(run));
        EXPECT_NE(output.find(squat.string() + c.says), std::string::npos) << output;
        // Retry found it still there and asked again; the answers ran out.
        EXPECT_NE(output.find("Answer: retry"), std::string::npos) << output;
        EXPECT_NE(output.find("Answer: cancel"), std::string::npos) << output;
        EXPECT_EQ(output.find("This game is already running."), std::string::npos) << output;
        EXPECT_EQ(output.find("The main window could not be created."), std::string::npos) << output;
        fs::remove(squat);
    }
}

TEST(EngineStartUp, CtrlBreakAnsweredOkQuitsAndCancelPlaysOn) {
    Game game("Break");
    game.WriteMachineStore();
    game.WriteUserValue("\"FlightRecorderMask\"=dword:00000011");
    // A music file without tracks: a missing one would take the first answer.
    std::ofstream(game.root / "game/Sounds/music.mng", std::ios::binary)
        << std::string("\0\0\0\0\x0c\0\0\0\0\0\0\0", 12);
    const pid_t engine = game.Start({game.name}, "cancel,ok");
    ASSERT_TRUE(game.WaitForFile("game/Main/skiv.syntax"));
    // Signals of one kind do not queue: the second is sent only once the
    // first has been answered, however slowly a loaded machine runs it.
    kill(engine, SIGINT);
    ASSERT_TRUE(game.WaitForOutput(0, "Answer: cancel")) << game.Output(0);
    EXPECT_TRUE(game.Answers()) << game.Output(0);
    int status = 0;
    EXPECT_EQ(waitpid(engine, &status, WNOHANG), 0) << "Cancel plays on";
    kill(engine, SIGINT);
    EXPECT_EQ(Game::Wait(engine), 1) << game.Output(0);
    const std::string output = game.Output(0);
    EXPECT_NE(output.find("Dialog: MainWindowProc"), std::string::npos) << output;
    EXPECT_NE(output.find("Answer: ok"), std::string::npos) << output;
    EXPECT_NE(game.Log().find("Quit has been signalled..."), std::string::npos);
}

}  // namespace
