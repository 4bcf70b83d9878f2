// Outside requests against the real engine: the engine program runs headless
// on a copy of the demo game, and requests go through ombtool request and the
// client the tool uses.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/Catalogue.h"
#include "platform/RequestClient.h"
#include "platform/SharedMemoryNames.h"

namespace fs = std::filesystem;
using Status = platform::RequestOutcome::Status;

namespace {

const char* const kFolders[] = {"Main", "Sounds", "Images", "Genetics", "Body Data", "Overlay Data", "Backgrounds",
                                "Catalogue", "Bootstrap", "Worlds", "Exported Rudedevav", "Resource Files",
                                "Journal", "Creature Database"};

// A copy of the demo game with a registry store of its own, for one game name.
class DemoGame {
public:
    explicit DemoGame(const std::string& game) : game(game) {
        root = fs::temp_directory_path() / ("omb_request_" + game);
        fs::remove_all(root);
        fs::create_directories(root / "reg");
        fs::copy(fs::path(OMB_SOURCE_DIR) / "content/demo", root / "demo", fs::copy_options::recursive);
        std::ofstream reg(root / "reg/machine.reg");
        reg << "[Software\\Quenlore Technology\\" << game << "]\n";
        for (const char* folder : kFolders) {
            fs::create_directories(root / "demo" / folder);
            reg << '"' << folder << " Directory\"=sz:" << (root / "demo" / folder).string() << "/\n";
        }
        std::ofstream(root / "reg/user.reg") << "[Software\\Quenlore Technology\\" << game
                                             << "]\n\"FullScreen\"=dword:00000000\n";
    }
    ~DemoGame() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Starts the engine; its process id, or 0 when it did not start.
    pid_t Start() {
        std::vector<std::string> env = {"OMB_REGISTRY_DIR=" + (root / "reg").string(),
                                        "XDG_RUNTIME_DIR=" + root.string(), "SDL_VIDEODRIVER=dummy",
                                        "SDL_AUDIODRIVER=dummy", "HOME=" + root.string(),
                                        "PATH=/usr/bin:/bin"};
        for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(keep))
                env.push_back(std::string(keep) + "=" + value);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string program = std::string(OMB_BIN_DIR) + "/ombrelian";
        const std::string dir = (root / "demo").string();
        const std::string output = (root / "engine.out").string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(game.c_str()), nullptr};
        pid_t child = fork();
        if (child == 0) {
            int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            if (chdir(dir.c_str()) == 0)
                execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        // Ready once the block names this process.
        for (int i = 0; i < 600; ++i) {
            if (waitpid(child, nullptr, WNOHANG) == child)
                return 0;
            if (BlockProcessId() == child)
                return child;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return 0;
    }

    // The engine's exit status after an orderly stop, or -1.
    static int Stop(pid_t engine) {
        kill(engine, SIGTERM);
        int status = 0;
        for (int i = 0; i < 600; ++i) {
            if (waitpid(engine, &status, WNOHANG) == engine)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(engine, SIGKILL);
        waitpid(engine, nullptr, 0);
        return -1;
    }

    int BlockProcessId() const {
        std::ifstream mem("/dev/shm/" + game + "_mem", std::ios::binary);
        unsigned char header[24];
        if (!mem.read(reinterpret_cast<char*>(header), 24) || std::memcmp(header, "zq9@", 4) != 0)
            return 0;
        return platform::ReadBlockWord(header, platform::kProcessIdOffset);
    }

    int ObjectsLeft() const {
        int n = 0;
        for (const std::string& name : {game + "_mem", game + "_mutex", "sem." + game + "_request",
                                        "sem." + game + "_result"})
            n += fs::exists("/dev/shm/" + name);
        return n;
    }

    std::string EngineOutput() const {
        std::ifstream in(root / "engine.out");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string game;
    fs::path root;
};

struct ToolResult {
    int exitCode;
    std::string out;
};

// Runs ombtool request with the request in a file.
ToolResult RunRequestTool(const DemoGame& demo, const std::string& request, const std::string& options = "") {
    const fs::path file = demo.root / "request.txt";
    std::ofstream(file, std::ios::binary) << request;
    const std::string command = "'" + std::string(OMB_BIN_DIR) + "/ombtool' request " + options + " " + demo.game +
                                " '" + file.string() + "' 2>/dev/null";
    ToolResult result {-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, n);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string DemoText(const char* tag, int index) {
    static Catalogue catalogue = [] {
        Catalogue c;
        c.ReadFile(std::string(OMB_SOURCE_DIR) + "/content/demo/Catalogue/Script-en.catalogue");
        return c;
    }();
    return catalogue.Get(tag, index);
}

std::string UniqueGame(const char* what) {
    return std::string("OmbRequest") + what + std::to_string(getpid());
}

}  // namespace

class RequestEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo = new DemoGame(UniqueGame("Suite"));
        engine = demo->Start();
    }
    static void TearDownTestSuite() {
        if (engine) {
            EXPECT_EQ(DemoGame::Stop(engine), 1);
            // An orderly shutdown leaves no object of the game behind.
            EXPECT_EQ(demo->ObjectsLeft(), 0);
        }
        delete demo;
    }
    void SetUp() override { ASSERT_NE(engine, 0) << demo->EngineOutput(); }

    static DemoGame* demo;
    static pid_t engine;
};
DemoGame* RequestEngine::demo = nullptr;
pid_t RequestEngine::engine = 0;

TEST_F(RequestEngine, BlockHeaderSizeAndMode) {
    const fs::path mem = "/dev/shm/" + demo->game + "_mem";
    EXPECT_EQ(fs::file_size(mem), 1048600u);
    EXPECT_EQ(fs::status(mem).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream in(mem, std::ios::binary);
    unsigned char header[24];
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(header), 24));
    EXPECT_EQ(std::memcmp(header, "zq9@", 4), 0);
    EXPECT_EQ(platform::ReadBlockWord(header, 4), engine);
    EXPECT_EQ(platform::ReadBlockWord(header, 16), 1048576);
    EXPECT_EQ(platform::ReadBlockWord(header, 20), 0);
    EXPECT_EQ(demo->ObjectsLeft(), 4);
}

TEST_F(RequestEngine, ToolRepliesAndExitCodes) {
    struct Case {
        std::string request;
        int exitCode;
        std::string out;
    } cases[] = {
        {"execute\n", 0, ""},
        {"execute", 0, ""},
        {"iscr\r\n", 0, ""},
        {"EXECUTE\n", 0, ""},
        {" execute\n", 0, ""},
        {"", 0, ""},
        {"scrp 1 2 3\n", 1, DemoText("script_error", 5)},
        // The largest request that fits the data area with its final zero.
        {"EXECUTE\n" + std::string(1048575 - 8, 'x'), 0, ""},
        // One byte more is refused by the tool without asking the engine.
        {std::string(1048576, 'x'), 1, ""},
    };
    for (const auto& c : cases) {
        ToolResult result = RunRequestTool(*demo, c.request);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.request.substr(0, 20);
        EXPECT_EQ(result.out, c.out) << c.request.substr(0, 20);
    }
}

TEST_F(RequestEngine, ManyRequestsInARowAndFromFourClientsAtOnce) {
    int answered = 0;
    for (int i = 0; i < 1000; ++i) {
        const bool scrp = i % 2 == 0;
        platform::RequestOutcome outcome = platform::SendRequest(demo->game, scrp ? "scrp 1\n" : "execute\n", 30000);
        if (outcome.status == Status::Answered && outcome.resultCode == (scrp ? 1 : 0))
            ++answered;
    }
    EXPECT_EQ(answered, 1000);

    std::atomic<int> right {0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c)
        clients.emplace_back([&, c] {
            for (int i = 0; i < 250; ++i) {
                const bool scrp = (i + c) % 2 == 0;
                platform::RequestOutcome outcome = platform::SendRequest(demo->game, scrp ? "scrp\n" : "execute\n", 30000);
                if (outcome.status == Status::Answered && outcome.resultCode == (scrp ? 1 : 0) &&
                    outcome.reply == (scrp ? DemoText("script_error", 5) : ""))
                    right++;
            }
        });
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(right, 1000);
}

// The Startup world ran the demo's switcher folder at start-up; scrp
// requests install event scripts that later requests find again.
TEST_F(RequestEngine, BootstrapAndInstalledScripts) {
    ToolResult result = RunRequestTool(*demo, "execute\noutv game \"demo_switcher_runs\" outs sorc 1 1 0 1000");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "1outs \"The demo's switcher is installed.\" ");

    result = RunRequestTool(*demo, "scrp 2 3 0 9\nouts \"hello\"");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, DemoText("script_error", 0));
    result = RunRequestTool(*demo, "execute\nouts sorc 2 3 0 9 outv sorq 2 3 7 9 outv sorq 2 4 0 9");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "outs \"hello\"10");
}

TEST(RequestEngineRestart, AKilledEngineIsReplacedAndAStoppedOneLeavesNothing) {
    DemoGame demo(UniqueGame("Restart"));
    pid_t first = demo.Start();
    ASSERT_NE(first, 0) << demo.EngineOutput();
    EXPECT_EQ(RunRequestTool(demo, "execute\n").exitCode, 0);

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    EXPECT_EQ(demo.ObjectsLeft(), 4);  // a killed engine cannot clean up
    // The tool sees at once that nobody serves the block.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunRequestTool(demo, "execute\n", "--timeout 20").exitCode, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    pid_t second = demo.Start();
    ASSERT_NE(second, 0) << demo.EngineOutput();
    EXPECT_EQ(demo.BlockProcessId(), second);
    ToolResult result = RunRequestTool(demo, "scrp 1 2 3\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, DemoText("script_error", 5));

    EXPECT_EQ(DemoGame::Stop(second), 1);
    EXPECT_EQ(demo.ObjectsLeft(), 0);
    EXPECT_EQ(RunRequestTool(demo, "execute\n").exitCode, 2);
}
