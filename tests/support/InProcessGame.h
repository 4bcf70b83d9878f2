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
#include "support/SettingsForAWhile.h"

namespace engine_game {

// Standard error copied into a file as well while this lives.
class StandardErrorCopy {
public:
    explicit StandardErrorCopy(const std::filesystem::path& file) {
        std::fflush(stderr);
        int ends[2];
        if (pipe(ends) != 0)
            return;
        m_original = dup(STDERR_FILENO);
        const int copy = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
        m_readEnd = ends[0];
        m_copier = std::thread([this, copy] {
            char buffer[4096];
            for (;;) {
                const ssize_t got = read(m_readEnd, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                WriteAll(m_original, buffer, static_cast<std::size_t>(got));
                if (copy >= 0)
                    WriteAll(copy, buffer, static_cast<std::size_t>(got));
            }
            if (copy >= 0)
                close(copy);
        });
    }
    ~StandardErrorCopy() {
        if (m_original < 0)
            return;
        std::fflush(stderr);
        // The pipe's last writer goes: the copier reads to its end.
        dup2(m_original, STDERR_FILENO);
        m_copier.join();
        close(m_readEnd);
        close(m_original);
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

    int m_original = -1;
    int m_readEnd = -1;
    std::thread m_copier;
};

class InProcessGame : public EngineBackEnd {
public:
    // Throws BasicException when the engine does not start.
    explicit InProcessGame(const DemoGame& demo)
        : m_errors(demo.root / "engine.out"), m_folder(std::filesystem::current_path()) {
        const std::string root = demo.root.string();
        // As the engine program is started: these and nothing of the test's
        // own dialog answers or display format, unless the game sets them.
        m_settings.Set("OMB_REGISTRY_DIR", (demo.root / "reg").string());
        m_settings.Set("XDG_RUNTIME_DIR", root);
        m_settings.Set("HOME", root);
        m_settings.Set("SDL_VIDEODRIVER", "dummy");
        m_settings.Set("SDL_AUDIODRIVER", "dummy");
        m_settings.Set("OMB_DIALOG_ANSWERS", std::nullopt);
        m_settings.Set("OMB_DISPLAY_FORMAT", std::nullopt);
        for (const std::string& setting : demo.environment) {
            const std::size_t equals = setting.find('=');
            if (equals != std::string::npos)
                m_settings.Set(setting.substr(0, equals), setting.substr(equals + 1));
        }
        std::filesystem::current_path(demo.root / "demo");
        try {
            m_engine = std::make_unique<InProcessEngine>(demo.game);
        } catch (...) {
            std::filesystem::current_path(m_folder);
            throw;
        }
    }
    ~InProcessGame() override {
        m_engine.reset();
        std::error_code error;
        std::filesystem::current_path(m_folder, error);
    }

    ToolResult Request(const std::string& request) override {
        ToolResult result{0, std::string(), std::string()};
        result.exitCode = m_engine->Serve(request, result.out);
        return result;
    }
    void Tick() override { m_engine->Tick(); }

private:
    StandardErrorCopy m_errors;
    SettingsForAWhile m_settings;
    std::filesystem::path m_folder;
    std::unique_ptr<InProcessEngine> m_engine;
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
