// Scripts building resource files from PRAY source kept in a journal folder.
#include <string>

#include "common/AppHost.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "pray/Chunksmith.h"
#include "skiv/SKIVMachine.h"
#include "skiv/ScriptHost.h"
#include "skiv/handlers/PrayHandlers.h"

// Both names stay inside their folders: each passes through the file-name
// rule of the journal files, so one holding a separator names a file of the
// folder itself, and "", "." or ".." name the folder or its parent, which
// the builder cannot open as a file. The working directory is left alone:
// the journal folder is the base of the relative names inside the source.
int PrayHandlers::IntegerRV_MAKE(SKIVMachine& vm) {
    const int journalSpot = vm.FetchIntegerRV();
    std::string journalName;
    vm.FetchStringRV(journalName);
    const int praySpot = vm.FetchIntegerRV();
    std::string prayName;
    vm.FetchStringRV(prayName);
    SKIVVar* report = vm.FetchVariable();

    AppHost& app = theAppHost();
    std::string journalFolder;
    if (journalSpot != 0)
        journalFolder = theScriptHost().GetDirectory(JOURNAL_DIR);
    else
        app.GetWorldCopyOfDirectory(JOURNAL_DIR, journalFolder, false);  // the path stands even when missing
    if (journalFolder.empty())
        ThrowRunError(runErrorFolderNotFound, "Journal Folder not found");

    const std::string outputFolder =
        theScriptHost().GetDirectory(praySpot == 0 ? RESOURCE_FILES_DIR : EXPORTED_RUDEDEVAV_DIR);
    if (outputFolder.empty())
        ThrowRunError(runErrorFolderNotFound, "Specified Pray Folder not found");

    // The source comes from the game's own folders, perhaps from a download:
    // the files it names are read from the journal folder only.
    const Chunksmith builder(journalFolder + ReplaceFileNameReservedCharacters(journalName),
                             outputFolder + ReplaceFileNameReservedCharacters(prayName), journalFolder,
                             Chunksmith::DataFiles::InsideBaseFolder);
    report->SetString(builder.logText);
    return builder.success ? 0 : 1;
}
