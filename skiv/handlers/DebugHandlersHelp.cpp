// The help commands and DBG: HTML: the dictionary read back to outside
// tools and script authors through the machine's output stream.
#include <ostream>
#include <string>

#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/DebugHandlers.h"
#include "skiv/handlers/DebugHandlersSupport.h"

using debug_handlers::OutputStream;

void DebugHandlers::Command_HELP(SKIVMachine& vm) {
    std::ostream& out = OutputStream(vm);
    out << "SKIV commands are: " << SKIVDescription::GetAllNames() << "\n"
        << "Use MANN \"command\" and APRO \"search string\" for more information.";
}

void DebugHandlers::Command_MANN(SKIVMachine& vm) {
    std::string command;
    vm.FetchStringRV(command);
    const std::string help = SKIVDescription::GetHelp(command);
    OutputStream(vm) << help;
}

void DebugHandlers::Command_APRO(SKIVMachine& vm) {
    std::string searchString;
    vm.FetchStringRV(searchString);
    const std::string names = SKIVDescription::Apropos(searchString);
    OutputStream(vm) << names;
}

// 0 writes the page alphabetically, any other value by category.
void DebugHandlers::Command_HTML(SKIVMachine& vm) {
    const int sortOrder = vm.FetchIntegerRV();
    SKIVDescription::WriteHTMLDocumentation(OutputStream(vm), sortOrder == 0);
}
