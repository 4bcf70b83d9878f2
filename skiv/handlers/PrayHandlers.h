#pragma once
// Script handlers of the resource files: one table of fifteen sub-command handlers serves the PRAY command, integer
// function and string function. Every handler takes the running machine and fetches its own operands in the order of
// its row's parameter letters.
#include <string>

#include "agentvalues/AgentHandle.h"
#include "common/BasicException.h"
#include "pray/PrayException.h"
#include "skiv/OpDescription.h"

class SKIVMachine;
class SKIVVar;

class PrayHandlers {
public:
    // The dispatchers of the three PRAY rows
    static void Command_PRAY(SKIVMachine& vm);
    static int IntegerRV_PRAY(SKIVMachine& vm);
    static void StringRV_PRAY(SKIVMachine& vm, std::string& result);

    // PRAY commands
    static void Command_REFR(SKIVMachine& vm);
    static void Command_GARB(SKIVMachine& vm);

    // PRAY integer functions
    static int IntegerRV_COUN(SKIVMachine& vm);
    static int IntegerRV_AGTI(SKIVMachine& vm);
    static int IntegerRV_DEPS(SKIVMachine& vm);
    static int IntegerRV_FILE(SKIVMachine& vm);
    static int IntegerRV_TEST(SKIVMachine& vm);
    static int IntegerRV_INJT(SKIVMachine& vm);
    static int IntegerRV_SIZE(SKIVMachine& vm);
    static int IntegerRV_EXPO(SKIVMachine& vm);
    static int IntegerRV_IMPO(SKIVMachine& vm);
    static int IntegerRV_MAKE(SKIVMachine& vm);

    // PRAY string functions
    static void StringRV_PREV(SKIVMachine& vm, std::string& result);
    static void StringRV_NEXT(SKIVMachine& vm, std::string& result);
    static void StringRV_AGTS(SKIVMachine& vm, std::string& result);

    // The text a script's run error shows for a resource-file failure.
    static BasicException ConvertPrayException(const PrayException& error);

    // Installing agents and their files from chunks.
    // The game directory of an install category, or -1 when it has none.
    static int CategoryToDirectory(int category);
    // Checks (install false) or writes (install true) the chunk called name
    // as a file of that name in the directory; a file already there is kept.
    // The name is a plain file name: one naming a folder is refused.
    static bool InstallFile(const std::string& name, int directory, bool install);
    // Checks, then checks or installs, every dependency of an agent chunk;
    // 0, or the code of the first failure. An install whose files would come
    // to more than PrayLimits::kMostInstalledBytes is refused (eid 6) before
    // anything is written.
    static int ScanDependencies(SKIVMachine& vm, const std::string& name, int install);

    // Entries 0-1 the commands, 2-11 the integer functions, 12-14 the string
    // functions, each kind in the order of its sub-table.
    static const OpSpecHandlers SubCommandHandlers[15];
};
