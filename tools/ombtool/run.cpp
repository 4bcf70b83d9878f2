// ombtool run: serves request texts in-process, as the running engine serves
// them from its shared block, over a headless world with no window and no
// ticks. Each FILE (or standard input) is one request; the replies are
// written one after another and the exit status is the last result code.
// The world reads the demo game's directories; the ones it writes into
// (Main, Worlds, Journal) live in a temporary directory removed at exit.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "common/BasicException.h"
#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "skiv/RequestManager.h"
#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachine.h"
#include "skiv/SkvInstaller.h"
#include "tools/ombtool/Subcommand.h"
#include "world/World.h"

namespace ombtool {

namespace {

namespace fs = std::filesystem;

int Run(const std::vector<std::string>& args);

const Subcommand kRun{"run", "run [--catalogue DIR] [--bootstrap DIR] [FILE...]", Run};
const SubcommandRegistrar registrar(kRun);

// The engine's data area for replies.
constexpr std::size_t kDataSize = 1048576;

// The demo game beside the source tree the program was built in
// (build/bin/ombtool), else under the current directory.
fs::path DemoGameDirectory() {
    const fs::path relative = fs::path("content") / "demo";
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        fs::path candidate = program.parent_path().parent_path().parent_path() / relative;
        if (fs::is_directory(candidate, error))
            return candidate;
    }
    return relative;
}

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::random_device random;
        std::error_code error;
        for (int attempt = 0; attempt < 100 && myPath.empty(); ++attempt) {
            fs::path candidate = fs::temp_directory_path(error) /
                                 ("ombtool-run-" + std::to_string(random()) + "-" + std::to_string(random()));
            if (!error && fs::create_directory(candidate, error) && !error)
                myPath = candidate;
        }
    }
    ~TemporaryDirectory() {
        std::error_code error;
        if (!myPath.empty())
            fs::remove_all(myPath, error);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const fs::path& Path() const { return myPath; }

private:
    fs::path myPath;
};

bool ReadRequest(const std::string& file, std::string& request) {
    if (file.empty()) {
        std::ostringstream text;
        text << std::cin.rdbuf();
        request = text.str();
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    request.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// One request as the engine serves it from its block; writes the reply
// (without its final zero) and answers the result code.
int Serve(const std::string& requestText, RequestManager::ScriptRunner& runner) {
    std::vector<char> area(kDataSize, '\0');
    // The request ends at its first zero byte, as it would in the block.
    const std::string request(requestText.c_str());
    int code = 0;
    try {
        RequestManager::ReplyStream reply(area.data(), area.size());
        code = RequestManager::Answer(request, reply, runner) ? 1 : 0;
        std::size_t length = reply.Terminate();
        if (length > 0)
            std::fwrite(area.data(), 1, length - 1, stdout);
    } catch (const BasicException& error) {
        std::fprintf(stderr, "ombtool run: %s\n", error.what());
        return 1;
    }
    std::fflush(stdout);
    return code;
}

int Run(const std::vector<std::string>& args) {
    std::string catalogueDirectory;
    std::string bootstrapDirectory;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--catalogue") {
            if (i + 1 >= args.size() || !catalogueDirectory.empty())
                return UsageError(kRun);
            catalogueDirectory = args[++i];
        } else if (args[i] == "--bootstrap") {
            if (i + 1 >= args.size() || !bootstrapDirectory.empty())
                return UsageError(kRun);
            bootstrapDirectory = args[++i];
        } else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") {
            return UsageError(kRun);
        } else {
            files.push_back(args[i] == "-" ? std::string() : args[i]);
        }
    }
    if (files.empty())
        files.push_back(std::string());

    TemporaryDirectory scratch;
    if (scratch.Path().empty()) {
        std::fprintf(stderr, "ombtool run: cannot make a temporary directory\n");
        return kReportedError;
    }

    // The game's directories: the demo game's, except those written into.
    const fs::path game = DemoGameDirectory();
    DirectoryTable& directories = theDirectoryTable();
    for (int index = 0; index < NUMBER_OF_DIRECTORIES; ++index) {
        const std::string folder = DirectoryTable::GetFolderName(index);
        fs::path path = game / folder;
        if (index == MAIN_DIR || index == WORLDS_DIR || index == JOURNAL_DIR) {
            path = scratch.Path() / folder;
            std::error_code error;
            fs::create_directories(path, error);
        }
        directories.SetDirectory(index, path.string());
    }
    if (!bootstrapDirectory.empty())
        directories.SetDirectory(BOOTSTRAP_DIR, bootstrapDirectory);
    if (catalogueDirectory.empty())
        catalogueDirectory = (game / DirectoryTable::GetFolderName(CATALOGUE_DIR)).string();

    int code = 0;
    try {
        SKIVDescription::RegisterTables();
        SKIVMachine::InitialiseHandlerTables();
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(catalogueDirectory, "en");
        World* world = new World;
        world->Init();
        theApp().AdoptWorld(world);
        // As a new Startup world installs it: the "000 Switcher" folder, or
        // the directory itself when it has none.
        if (!bootstrapDirectory.empty())
            SkvInstaller installer;
    } catch (const BasicException& error) {
        std::fprintf(stderr, "ombtool run: %s\n", error.what());
        return kReportedError;
    }

    std::unique_ptr<RequestManager::ScriptRunner> runner = MakeRequestScriptRunner();
    for (const std::string& file : files) {
        std::string request;
        if (!ReadRequest(file, request)) {
            std::fprintf(stderr, "ombtool run: cannot read %s\n", file.c_str());
            code = kReportedError;
            continue;
        }
        code = Serve(request, *runner);
    }
    theApp().AdoptWorld(nullptr);
    return code;
}

}  // namespace

}  // namespace ombtool
