// ombtool mng dump FILE: the script block's place, the table entry of each
// wave the script names, then the unscrambled script text. A part of the
// file that reaches past its end is an error.
#include <cstdio>

#include "common/File.h"
#include "sound/MngFile.h"
#include "tools/ombtool/MngSubcommand.h"
#include "tools/ombtool/MngWaveNames.h"

namespace ombtool {

static int DumpMng(const std::vector<std::string>& args);
static const Subcommand kDump{"dump", "mng dump FILE", DumpMng};
static MngSubcommandRegistrar dumpCommand(kDump);

static int DumpMng(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return UsageError(kDump);
    const std::string& path = args[0];
    // Everything is read and checked before anything is printed.
    std::string listing;
    std::string script;
    if (std::string bytes, why; !ReadFileBytes(path, FileKind::Music, bytes, why))
        return MngError(why);
    try {
        MngFile file(path);
        script = file.ReadScript();
        listing =
            "script " + std::to_string(file.GetScriptOffset()) + " " + std::to_string(file.GetScriptLength()) + "\n";
        const std::vector<std::string> names = FindWaveNames(script);
        for (std::uint32_t index = 0; index < names.size(); ++index) {
            const MngFile::WaveEntry entry = file.ReadWaveEntry(index);
            listing += "wave " + std::to_string(index) + " " + names[index] + " " + std::to_string(entry.offset) + " " +
                       std::to_string(entry.size) + "\n";
        }
    } catch (const File::FileException&) {
        // Its text needs the game's catalogue, which this tool does not load.
        return MngError(path + ": cannot be opened, or is empty");
    } catch (const MngFile::MngException& e) {
        return MngError(path + " is not a music file: " + e.what());
    } catch (const BasicException& e) {
        return MngError(path + ": " + e.what());
    }
    listing += "text\n";
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    std::fwrite(script.data(), 1, script.size(), stdout);
    return kOk;
}

}  // namespace ombtool
