// ombtool compile [--catalogue DIR] FILE: compiles a script with the engine's
// dictionary and prints its byte code as lower-case hex on one line, then one
// line "OFFSET SOURCEPOS" per source-map entry. A compile error prints
// "error POS: TEXT" and exits 1. Error texts come from the demo game's
// catalogue (found as DataDirectory says) unless DIR names another catalogue
// directory.
// An install script (with scrp, iscr, rscr or endm lines) is compiled piece by
// piece as the installer compiles it: each piece prints a line "scrp F G S
// E" or "install" before its byte code, and every position (in the map and
// in an error) is a byte offset in FILE.
#include <cstdio>
#include <memory>
#include <sstream>

#include "common/Catalogue.h"
#include "common/DataDirectory.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVDescription.h"
#include "tools/ombtool/DemoData.h"
#include "tools/ombtool/InputFile.h"
#include "tools/ombtool/InstallScript.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

static int Compile(const std::vector<std::string>& args);

static const Subcommand theCompileCommand = {"compile", "compile [--catalogue DIR] FILE", Compile};
static SubcommandRegistrar compileCommand(theCompileCommand);

// Appends the byte code as hex and the source map, each source position told
// by where; on a compile error prints "error POS: TEXT" and answers false.
template <class Where>
static bool CompileOne(const std::string& source, std::string& out, Where where) {
    Orderiser orderiser;
    std::unique_ptr<MacroScript> script(orderiser.Compile(source.c_str()));
    if (!script) {
        std::printf("error %lld: %s\n", where(orderiser.GetErrorPosition()), orderiser.GetErrorText().c_str());
        return false;
    }
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < script->GetCodeLength(); ++i) {
        const unsigned char byte = script->GetCode()[i];
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    out += '\n';
    std::ostringstream map;
    for (const auto& [codeOffset, sourceOffset] : script->GetDebugInfo()->GetMap())
        map << codeOffset << ' ' << where(sourceOffset) << '\n';
    out += map.str();
    return true;
}

static int Compile(const std::vector<std::string>& args) {
    std::string catalogueDirectory;
    std::string file;
    if (args.size() == 1) {
        file = args[0];
    } else if (args.size() == 3 && args[0] == "--catalogue") {
        catalogueDirectory = args[1];
        file = args[2];
    } else {
        return UsageError(theCompileCommand);
    }
    try {
        if (catalogueDirectory.empty())
            catalogueDirectory = DemoCatalogueDirectory();
    } catch (const DataDirectory::Err& error) {
        std::fprintf(stderr, "ombtool compile: %s\n", error.what());
        return kReportedError;
    }

    std::string source;
    try {
        source = ReadInputFile(file, FileKind::Script);
    } catch (const InputFileError& error) {
        std::fprintf(stderr, "ombtool compile: %s\n", error.what());
        return kReportedError;
    }

    SKIVDescription::RegisterTables();
    theCatalogue().Clear();
    theCatalogue().ReadDirectory(catalogueDirectory, "en");

    if (!IsInstallScript(source)) {
        std::string out;
        if (!CompileOne(source, out, [](long long position) { return position; }))
            return kReportedError;
        std::fwrite(out.data(), 1, out.size(), stdout);
        return kOk;
    }
    // Nothing is printed unless every piece compiles.
    std::string out;
    for (const InstallPiece& piece : SplitInstallScript(source)) {
        if (piece.isEventScript) {
            out += "scrp";
            for (const int number : piece.classifier)
                out += " " + std::to_string(number);
            out += "\n";
        } else {
            out += "install\n";
        }
        if (!CompileOne(piece.text, out, [&piece](long long position) {
                return position < 0 ? position
                                    : static_cast<long long>(piece.FileOffset(static_cast<std::size_t>(position)));
            }))
            return kReportedError;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kOk;
}

}  // namespace ombtool
