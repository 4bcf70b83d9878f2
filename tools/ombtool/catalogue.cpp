// ombtool catalogue DIR LANGUAGE TAG INDEX: looks one text up in the
// catalogue files of DIR, as the engine would load them for LANGUAGE.
#include "common/Catalogue.h"
#include "tools/ombtool/Subcommand.h"

#include <charconv>
#include <cstdio>

namespace ombtool {

static int RunCatalogue(const std::vector<std::string>& args);
static const Subcommand kCatalogue{"catalogue", "catalogue DIR LANGUAGE TAG INDEX", RunCatalogue};
static SubcommandRegistrar catalogueCommand(kCatalogue);

static int RunCatalogue(const std::vector<std::string>& args) {
    if (args.size() != 4)
        return UsageError(kCatalogue);
    int index = 0;
    const std::string& text = args[3];
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error != std::errc() || end != text.data() + text.size())
        return UsageError(kCatalogue);
    try {
        Catalogue& catalogue = theCatalogue();
        catalogue.Clear();
        catalogue.ReadDirectory(args[0], args[1]);
        std::printf("%s\n", catalogue.Get(args[2], index));
    } catch (const Catalogue::Err& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return kReportedError;
    }
    return kOk;
}

}  // namespace ombtool
