#pragma once
// A demo game's engine started inside the test's process: the settings the
// engine program would get (its registry store, runtime and home folders,
// the dummy drivers, the game's own variables) and its working folder are
// set while it runs and put back after, and what it writes to standard error
// is also kept in the game's engine.out, as the program's would be.
//
//   DemoGame demo("OmbBoxes");
//   ...write demo.Folder("Images")...
//   ASSERT_TRUE(engine_game::StartInProcess(demo)) << demo.EngineOutput();
//   RunRequestTool(demo, "execute\noutv 1"), StepTicks(demo, 3) ...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/InProcessEngine.h"
#include "common/BasicException.h"
#include "support/EngineGame.h"

namespace engine_game {

// Standard error copied into a file as well while this lives.
class StandardErrorCopy {
public:
    explicit StandardErrorCopy(const std::filesystem::path& file) {
        std::fflush(stderr);
        int ends[2];
        if (pipe(ends) != 0)
            return;
        myOriginal = dup(STDERR_FILENO);
        const int copy = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
        myReadEnd = ends[0];
        myCopier = std::thread([this, copy] {
            char buffer[4096];
            for (;;) {
                const ssize_t got = read(myReadEnd, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                WriteAll(myOriginal, buffer, static_cast<std::size_t>(got));
                if (copy >= 0)
                    WriteAll(copy, buffer, static_cast<std::size_t>(got));
            }
            if (copy >= 0)
                close(copy);
        });
    }
    ~StandardErrorCopy() {
        if (myOriginal < 0)
            return;
        std::fflush(stderr);
        // The pipe's last writer goes: the copier reads to its end.
        dup2(myOriginal, STDERR_FILENO);
        myCopier.join();
        close(myReadEnd);
        close(myOriginal);
    }
    StandardErrorCopy(const StandardErrorCopy&) = delete;
    StandardErrorCopy& operator=(const StandardErrorCopy&) = delete;

private:
    static void WriteAll(int fd, const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t put = write(fd, data, size);
            if (put <= 0)
                return;
            data += put;
            size -= static_cast<std::size_t>(put);
        }
    }

    int myOriginal = -1;
    int myReadEnd = -1;
    std::thread myCopier;
};

// Environment variables set for a while and put back after.
class SettingsForAWhile {
public:
    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* before = std::getenv(name.c_str());
        mySaved.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        Apply(name, value);
    }
    ~SettingsForAWhile() {
        for (auto it = mySaved.rbegin(); it != mySaved.rend(); ++it)
            Apply(it->first, it->second);
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> mySaved;
};

class InProcessGame : public EngineBackEnd {
public:
    // Throws BasicException when the engine does not start.
    explicit InProcessGame(const DemoGame& demo)
        : myErrors(demo.root / "engine.out"), myFolder(std::filesystem::current_path()) {
        const std::string root = demo.root.string();
        // As the engine program is started: these and nothing of the test's
        // own dialog answers or display format, unless the game sets them.
        mySettings.Set("OMB_REGISTRY_DIR", (demo.root / "reg").string());
        mySettings.Set("XDG_RUNTIME_DIR", root);
        mySettings.Set("HOME", root);
        mySettings.Set("SDL_VIDEODRIVER", "dummy");
        mySettings.Set("SDL_AUDIODRIVER", "dummy");
        mySettings.Set("OMB_DIALOG_ANSWERS", std::nullopt);
        mySettings.Set("OMB_DISPLAY_FORMAT", std::nullopt);
        for (const std::string& setting : demo.environment) {
            const std::size_t equals = setting.find('=');
            if (equals != std::string::npos)
                mySettings.Set(setting.substr(0, equals), setting.substr(equals + 1));
        }
        std::filesystem::current_path(demo.root / "demo");
        try {
            myEngine = std::make_unique<InProcessEngine>(demo.game);
        } catch (...) {
            std::filesystem::current_path(myFolder);
            throw;
        }
    }
    ~InProcessGame() override {
        myEngine.reset();
        std::error_code error;
        std::filesystem::current_path(myFolder, error);
    }

    ToolResult Request(const std::string& request) override {
        ToolResult result{0, std::string()};
        result.exitCode = myEngine->Serve(request, result.out);
        return result;
    }
    void Tick() override { myEngine->Tick(); }

private:
    StandardErrorCopy myErrors;
    SettingsForAWhile mySettings;
    std::filesystem::path myFolder;
    std::unique_ptr<InProcessEngine> myEngine;
};

// Starts the demo game's engine in this process; false when it did not
// start (the reason is in demo.EngineOutput()).
inline bool StartInProcess(DemoGame& demo) {
    try {
        demo.inProcess = std::make_unique<InProcessGame>(demo);
        return true;
    } catch (const BasicException& error) {
        std::ofstream(demo.root / "engine.out", std::ios::app) << error.what() << "\n";
        return false;
    }
}

}  // namespace engine_game
