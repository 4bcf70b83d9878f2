// ombtool pray build SRC OUT: builds chunks from PRAY source SRC and appends
// them to OUT; file names in the source are taken against SRC's folder. The
// builder's log goes to standard output as it is; exit 1 when it failed.
// ombtool pray dump FILE: one line per chunk header walked, in file order:
// OFFSET, TYPE, NAME, STORED, SIZE and FLAGS separated by tabs.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pray/Chunksmith.h"
#include "pray/PrayFileScanner.h"
#include "tools/ombtool/InputFile.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

static int RunPray(const std::vector<std::string>& args);
static const Subcommand kPray{"pray", "pray build SRC OUT | pray dump FILE", RunPray};
static SubcommandRegistrar prayCommand(kPray);

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;

// Printable ASCII as it is; every other byte, and the backslash, as \xhh.
std::string Escaped(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= kFirstPrintable && byte <= kLastPrintable && byte != '\\') {
            text.push_back(c);
        } else {
            text += "\\x";
            text.push_back(kHex[byte >> 4]);
            text.push_back(kHex[byte & 15]);
        }
    }
    return text;
}

int Build(const std::string& source, const std::string& output) {
    try {
        ReadInputFile(source, FileKind::Script);
    } catch (const InputFileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return kReportedError;
    }
    const std::string folder = std::filesystem::path(source).parent_path().string();
    const Chunksmith smith(source, output, folder.empty() ? "." : folder);
    std::fwrite(smith.logText.data(), 1, smith.logText.size(), stdout);
    if (!smith.appendError.empty())
        std::fprintf(stderr, "%s\n", smith.appendError.c_str());
    return smith.success ? kOk : kReportedError;
}

int DumpPray(const std::string& file) {
    try {
        ReadInputFile(file, FileKind::Pray);
    } catch (const InputFileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return kReportedError;
    }
    std::string lines;
    const PrayScanResult result = WalkPrayFile(file, [&lines](std::int32_t offset, const PrayFormat::ChunkHeader& h) {
        lines += std::to_string(offset) + '\t' + Escaped(h.Type()) + '\t' + Escaped(h.Name()) + '\t' +
                 std::to_string(h.StoredSize()) + '\t' + std::to_string(h.Size()) + '\t' + std::to_string(h.Flags()) +
                 '\n';
    });
    switch (result) {
    case PrayScanResult::Walked: std::fwrite(lines.data(), 1, lines.size(), stdout); return kOk;
    case PrayScanResult::CannotOpen: std::fprintf(stderr, "cannot open %s\n", file.c_str()); break;
    case PrayScanResult::NotPrayFile:
        std::fprintf(stderr, "%s is not a PRAY file: it does not begin with PRAY\n", file.c_str());
        break;
    case PrayScanResult::BadStoredSize: std::fprintf(stderr, "%s holds a bad stored size\n", file.c_str()); break;
    }
    return kReportedError;
}

}  // namespace

static int RunPray(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "build")
        return Build(args[1], args[2]);
    if (args.size() == 2 && args[0] == "dump")
        return DumpPray(args[1]);
    return UsageError(kPray);
}

}  // namespace ombtool
