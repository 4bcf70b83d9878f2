// Feeds arbitrary text to the script-file reader of the bootstrap
// installer, as a resource file's script or a content file reaches it:
// every input ends without a crash, a hang or unbounded growth, and every
// script it installs carries the classifier it was read under. Install
// sections are read and dropped, so no fuzzed script is run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "app/App.h"
#include "common/ErrorMessageHandler.h"
#include "fuzz/CompilerTexts.h"
#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachine.h"
#include "skiv/Scriptorium.h"
#include "skiv/SkvInstaller.h"
#include "world/World.h"

namespace {

void SetUp() {
    SKIVDescription::RegisterTables();
    SKIVMachine::InitialiseHandlerTables();
    fuzz_texts::ReadCompilerTexts(
        "TAG \"script_error\"\n"
        "\"s0\" \"s1\" \"s2\" \"s3\" \"Not compiled:\\n%s\" \"s5\" \"s6\"\n");
    theErrorMessageHandler().SetDialog([](const std::string&, const std::string&) {
        return int(ErrorMessageHandler::Continue);
    });
    theApp().AdoptWorld(std::make_unique<World>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (SetUp(), true);
    (void)ready;
    Scriptorium& scriptorium = theApp().GetWorldRef().GetScriptorium();
    scriptorium.Clear();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    SkvInstaller installer{std::string()};
    installer.InstallFromStream(in, true);
    std::set<int> families;
    scriptorium.CollectFamilies(families);
    for (int family : families) {
        std::set<int> genera;
        scriptorium.CollectGenera(genera, family);
        if (genera.empty())
            std::abort();
    }
    return 0;
}
