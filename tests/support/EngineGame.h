#pragma once
// The engine run headless on a copy of the demo game with a registry store
// of its own, for tests that send it requests: either the engine program,
// reached through ombtool request and shared memory, or the same engine
// started inside the test's process (support/InProcessGame.h), whose
// requests and ticks the test serves and steps itself.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/SharedMemoryNames.h"
#include "support/OmbtoolRun.h"
#include "support/TestGameName.h"

namespace engine_game {

inline const char* const kFolders[] = {
    "Main",      "Sounds",    "Images", "Genetics",           "Body Data",      "Overlay Data", "Backgrounds",
    "Catalogue", "Bootstrap", "Worlds", "Exported Rudedevav", "Resource Files", "Journal",      "Creature Database"};

struct ToolResult {
    int exitCode;
    std::string out;
    std::string err;  // the tool's standard error (empty in-process)
};

// An engine serving a demo game inside the test's process.
class EngineBackEnd {
public:
    virtual ~EngineBackEnd() = default;
    // The reply and result code of a request.
    virtual ToolResult Request(const std::string& request) = 0;
    // Runs one tick.
    virtual void Tick() = 0;
};

// The process named in the shared block of the engine running game; 0 when
// there is no block yet.
inline int BlockProcessId(const std::string& game) {
    std::ifstream mem("/dev/shm/" + game + "_mem", std::ios::binary);
    unsigned char header[24];
    if (!mem.read(reinterpret_cast<char*>(header), 24) || std::memcmp(header, "zq9@", 4) != 0)
        return 0;
    return platform::ReadBlockWord(header, platform::kProcessIdOffset);
}

class DemoGame {
public:
    explicit DemoGame(const std::string& game) : game(TestGameName(game)) {
        namespace fs = std::filesystem;
        root = fs::temp_directory_path() / ("omb_request_" + this->game);
        fs::remove_all(root);
        fs::create_directories(root / "reg");
        fs::copy(fs::path(OMB_SOURCE_DIR) / "content/demo", root / "demo", fs::copy_options::recursive);
        std::ofstream reg(root / "reg/machine.reg");
        reg << "[Software\\Quenlore Technology\\" << this->game << "]\n";
        for (const char* folder : kFolders) {
            fs::create_directories(root / "demo" / folder);
            reg << '"' << folder << " Directory\"=sz:" << (root / "demo" / folder).string() << "/\n";
        }
        std::ofstream(root / "reg/user.reg")
            << "[Software\\Quenlore Technology\\" << this->game << "]\n\"FullScreen\"=dword:00000000\n";
    }
    ~DemoGame() {
        // The engine goes before its files.
        inProcess.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    DemoGame(const DemoGame&) = delete;
    DemoGame& operator=(const DemoGame&) = delete;

    // The game's folder of that name ("Resource Files", ...).
    std::filesystem::path Folder(const std::string& name) const { return root / "demo" / name; }

    // Starts the engine; its process id, or 0 when it did not start.
    pid_t Start() {
        // The test's own variables come first: they win over the defaults.
        std::vector<std::string> env = environment;
        env.insert(env.end(),
                   {"OMB_REGISTRY_DIR=" + (root / "reg").string(), "XDG_RUNTIME_DIR=" + root.string(),
                    "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + root.string(), "PATH=/usr/bin:/bin"});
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

    int BlockProcessId() const;

    int ObjectsLeft() const {
        int n = 0;
        for (const std::string& name :
             {game + "_mem", game + "_mutex", "sem." + game + "_request", "sem." + game + "_result"})
            n += std::filesystem::exists("/dev/shm/" + name);
        return n;
    }

    std::string EngineOutput() const {
        std::ifstream in(root / "engine.out");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string game;
    std::filesystem::path root;
    // More NAME=value settings for the engine's environment; they win over
    // the defaults.
    std::vector<std::string> environment;
    // The engine in the test's process, once started there.
    std::unique_ptr<EngineBackEnd> inProcess;
};

// Runs ombtool request with the request in a file.
inline int DemoGame::BlockProcessId() const { return engine_game::BlockProcessId(game); }

// An engine in the test's process serves the request itself.
inline ToolResult RunRequestTool(const DemoGame& demo, const std::string& request, const std::string& options = "") {
    if (demo.inProcess)
        return demo.inProcess->Request(request);
    const std::filesystem::path file = demo.root / "request.txt";
    std::ofstream(file, std::ios::binary) << request;
    const ombtool_run::Result run =
        ombtool_run::Run("request " + options + " " + demo.game + " '" + file.string() + "'");
    return {run.status, run.out, run.err};
}

// Runs ticks of an engine paused with "dbg: paws" one at a time, each seen
// done through ETIK before the next. False when a request fails or a tick
// does not come within a second. An engine in the test's process runs them
// at once.
inline bool StepTicks(const DemoGame& demo, int ticks) {
    if (demo.inProcess) {
        for (int i = 0; i < ticks; ++i)
            demo.inProcess->Tick();
        return true;
    }
    const auto tickCount = [&demo](int& count) {
        const ToolResult result = RunRequestTool(demo, "execute\noutv etik");
        count = std::atoi(result.out.c_str());
        return result.exitCode == 0;
    };
    for (int i = 0; i < ticks; ++i) {
        int before = 0;
        if (!tickCount(before) || RunRequestTool(demo, "execute\ndbg: tock").exitCode != 0)
            return false;
        int now = before;
        for (int wait = 0; wait < 500 && now == before; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!tickCount(now))
                return false;
        }
        if (now <= before)
            return false;
    }
    return true;
}

}  // namespace engine_game
