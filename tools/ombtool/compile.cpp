// ombtool compile [--catalogue DIR] FILE: compiles a script with the engine's
// dictionary and prints its byte code as lower-case hex on one line, then one
// line "OFFSET SOURCEPOS" per source-map entry. A compile error prints
// "error POS: TEXT" and exits 1. Error texts come from the demo game's
// catalogue (found as DataDirectory says) unless DIR names another catalogue
// directory.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "common/Catalogue.h"
#include "common/DataDirectory.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVDescription.h"
#include "tools/ombtool/DemoData.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

static int Compile(const std::vector<std::string>& args);

static const Subcommand theCompileCommand = {"compile", "compile [--catalogue DIR] FILE", Compile};
static SubcommandRegistrar compileCommand(theCompileCommand);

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

    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ombtool compile: cannot read %s\n", file.c_str());
        return kReportedError;
    }
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    SKIVDescription::RegisterTables();
    theCatalogue().Clear();
    theCatalogue().ReadDirectory(catalogueDirectory, "en");

    Orderiser orderiser;
    std::unique_ptr<MacroScript> script(orderiser.Compile(source.c_str()));
    if (!script) {
        std::printf("error %d: %s\n", orderiser.GetErrorPosition(), orderiser.GetErrorText().c_str());
        return kReportedError;
    }

    std::string hex;
    hex.reserve(static_cast<std::size_t>(script->GetCodeLength()) * 2);
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < script->GetCodeLength(); ++i) {
        unsigned char byte = script->GetCode()[i];
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    std::ostringstream out;
    out << hex << '\n';
    for (const auto& [codeOffset, sourceOffset] : script->GetDebugInfo()->GetMap())
        out << codeOffset << ' ' << sourceOffset << '\n';
    const std::string text = out.str();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kOk;
}

}  // namespace ombtool
