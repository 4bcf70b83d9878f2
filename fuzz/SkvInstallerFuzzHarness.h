#pragma once
// Reads one untrusted input with the bootstrap installer's script-file
// reader, as a resource file's script or a content file reaches it, into an
// emptied scriptorium: every script it installs must carry the classifier
// it was read under. Install sections are read and dropped, so no input's
// script is run. Shared by the fuzz target and the test that reads every
// kept input.
#include <cstddef>
#include <memory>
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

namespace skv_installer_fuzz {

inline void Prepare() {
    static const bool ready = [] {
        SKIVDescription::RegisterTables();
        SKIVMachine::InitialiseHandlerTables();
        fuzz_texts::ReadCompilerTexts();
        fuzz_texts::ReadTagIfAbsent("script_error",
                                    "\"s0\" \"s1\" \"s2\" \"s3\" \"Not compiled:\\n%s\" \"s5\" \"s6\"\n");
        theErrorMessageHandler().SetDialog(
            [](const std::string&, const std::string&) { return int(ErrorMessageHandler::Continue); });
        theApp().AdoptWorld(std::make_unique<World>());
        return true;
    }();
    (void)ready;
}

// Answers "" when every family installed has a genus, else the fault.
inline std::string InstallInput(const unsigned char* data, std::size_t size) {
    Prepare();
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
            return "family " + std::to_string(family) + " has no genus";
    }
    return std::string();
}

}  // namespace skv_installer_fuzz
