// Reading the machine's input stream, and the journal files that FILE
// attaches as its output and input streams. Failures to open, read, write
// or delete a file never stop a script: they show in the stream's state.
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>

#include "common/AppHost.h"
#include "common/DirectoryScanner.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "platform/UnlinkedFiles.h"
#include "skiv/SKIVMachine.h"
#include "skiv/ScriptHost.h"
#include "skiv/handlers/GeneralHandlers.h"

namespace {

std::istream& InputStream(SKIVMachine& vm) {
    std::istream* in = vm.GetInputStream();
    if (!in)
        ThrowRunError(runErrorNoInputStream);
    return *in;
}

// The journal directory an operand selects: 0 the world's copy, anything
// else the main one. Empty when it is not known.
std::string JournalDirectory(int directory) {
    if (directory == 0) {
        std::string path;
        if (!theAppHost().GetWorldCopyOfDirectory(JOURNAL_DIR, path, true))
            return std::string();
        return path;
    }
    return theScriptHost().GetDirectory(JOURNAL_DIR);
}

// True when path, followed through any links, lies inside folder: a link in the journal directory that points elsewhere
// is treated like a file that cannot be opened.
bool ResolvesInside(const std::string& folder, const std::string& path) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return false;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error)
        return false;
    // Compared element by element: a folder named like the journal one with
    // more letters is not inside it.
    auto b = base.begin(), r = resolved.begin();
    for (; b != base.end() && !b->empty(); ++b, ++r) {
        if (r == resolved.end() || *r != *b)
            return false;
    }
    return r != resolved.end() && !r->empty();
}

// The path of a journal file, always inside its directory; empty when the
// name (after the file-name rule) names the directory itself or does not
// stay in it (StaysInFolder), or when the directory is not known.
std::string JournalFilePath(int directory, const std::string& name) {
    const std::string converted = ReplaceFileNameReservedCharacters(name);
    if (converted.empty() || converted == "." || !StaysInFolder(converted))
        return std::string();
    const std::string folder = JournalDirectory(directory);
    if (folder.empty())
        return std::string();
    const std::string path = folder + converted;
    if (!ResolvesInside(folder, path))
        return std::string();
    return path;
}

}  // namespace

int GeneralHandlers::IntegerRV_INNI(SKIVMachine& vm) {
    std::istream& in = InputStream(vm);
    int value = 0;
    if (!(in >> value))
        return 0;
    return value;
}

float GeneralHandlers::FloatRV_INNF(SKIVMachine& vm) {
    std::istream& in = InputStream(vm);
    float value = 0.0f;
    if (!(in >> value))
        return 0.0f;
    return value;
}

void GeneralHandlers::StringRV_INNL(SKIVMachine& vm, std::string& result) {
    std::istream& in = InputStream(vm);
    result.clear();
    std::getline(in, result);
}

int GeneralHandlers::IntegerRV_INOK(SKIVMachine& vm) { return InputStream(vm).good() ? 1 : 0; }

void GeneralHandlers::StringRV_FVWM(SKIVMachine& vm, std::string& result) {
    std::string name;
    vm.FetchStringRV(name);
    result = ReplaceFileNameReservedCharacters(std::move(name));
}

void GeneralHandlers::Command_OOPE(SKIVMachine& vm) {
    const int directory = vm.FetchIntegerRV();
    std::string name;
    vm.FetchStringRV(name);
    const int append = vm.FetchIntegerRV();
    const std::string path = JournalFilePath(directory, name);
    // A link at the name is not written through: the journal folder may be
    // shared with other programs.
    std::unique_ptr<std::ostream> file = path.empty() ? nullptr : platform::OpenOutputFile(path, append == 1);
    if (!file) {
        file = std::make_unique<std::ofstream>();
        file->setstate(std::ios::failbit);
    }
    vm.SetOutputStream(file.release(), true);
}

void GeneralHandlers::Command_OCLO(SKIVMachine& vm) { vm.SetOutputStream(nullptr, false); }

void GeneralHandlers::Command_OFLU(SKIVMachine& vm) {
    std::ostream* out = vm.GetOutputStream();
    if (!out)
        ThrowRunError(runErrorNoOutputStream);
    out->flush();
}

void GeneralHandlers::Command_IOPE(SKIVMachine& vm) {
    const int directory = vm.FetchIntegerRV();
    std::string name;
    vm.FetchStringRV(name);
    auto* file = new std::ifstream;
    const std::string path = JournalFilePath(directory, name);
    // The system opens a folder for reading too; it is no file to read.
    std::error_code error;
    if (path.empty() || std::filesystem::is_directory(path, error))
        file->setstate(std::ios::failbit);
    else
        file->open(path, std::ios::in | std::ios::binary);
    vm.SetInputStream(file);
}

void GeneralHandlers::Command_ICLO(SKIVMachine& vm) { vm.SetInputStream(nullptr); }

void GeneralHandlers::Command_JDEL(SKIVMachine& vm) {
    const int directory = vm.FetchIntegerRV();
    std::string name;
    vm.FetchStringRV(name);
    const std::string path = JournalFilePath(directory, name);
    if (path.empty())
        return;
    // Files only: a folder of that name is left alone.
    std::error_code error;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error)))
        return;
    std::filesystem::remove(path, error);
}

void GeneralHandlers::Command_GLOB(SKIVMachine& vm) {
    const int directory = vm.FetchIntegerRV();
    std::string filespec;
    vm.FetchStringRV(filespec);
    // The filespec keeps its wildcards and folders; only an unknown journal
    // directory lists nothing (rather than the current directory).
    const std::string folder = JournalDirectory(directory);
    std::string paths;
    int count = 0;
    if (!folder.empty()) {
        DirectoryScanner scanner(folder + filespec);
        while (const char* path = scanner.GetNextPath()) {
            paths += path;
            paths += '\n';
            ++count;
        }
    }
    vm.SetInputStream(new std::istringstream(std::to_string(count) + "\n" + paths));
}
