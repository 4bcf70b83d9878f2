// ombtool archive dump [--catalogue DIR] FILE: checks an archive's header and
// version and prints its inflated stream, version included, as lower-case
// hex. DIR gives the catalogue for the texts of archive errors.
#include <cstdio>
#include <sstream>

#include "common/Catalogue.h"
#include "common/OmbrelianArchive.h"
#include "tools/ombtool/InputFile.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

static int RunArchive(const std::vector<std::string>& args);
static const Subcommand kArchive{"archive", "archive dump [--catalogue DIR] FILE", RunArchive};
static SubcommandRegistrar archiveCommand(kArchive);

static int RunArchive(const std::vector<std::string>& args) {
    std::string catalogueDir, file;
    if (args.size() == 2 && args[0] == "dump") {
        file = args[1];
    } else if (args.size() == 4 && args[0] == "dump" && args[1] == "--catalogue") {
        catalogueDir = args[2];
        file = args[3];
    } else {
        return UsageError(kArchive);
    }
    std::string bytes;
    try {
        if (!catalogueDir.empty())
            theCatalogue().ReadDirectory(catalogueDir, "en");
        bytes = ReadInputFile(file, FileKind::Archive);
    } catch (const BasicException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return kReportedError;
    }
    try {
        std::istringstream stream(bytes);
        OmbrelianArchive archive(stream, OmbrelianArchive::Load);
        std::string hex;
        static const char kHex[] = "0123456789abcdef";
        const auto add = [&](unsigned char byte) {
            hex.push_back(kHex[byte >> 4]);
            hex.push_back(kHex[byte & 15]);
        };
        const uint32_t version = static_cast<uint32_t>(archive.GetFileVersion());
        for (int i = 0; i < 4; ++i)
            add(static_cast<unsigned char>(version >> (8 * i)));
        while (!archive.AtEnd()) {
            unsigned char byte;
            archive.ReadByte(byte);
            add(byte);
        }
        std::printf("%s\n", hex.c_str());
    } catch (const BasicException& e) {
        // The archive's own texts say what is wrong, not where.
        std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
        return kReportedError;
    }
    return kOk;
}

}  // namespace ombtool
