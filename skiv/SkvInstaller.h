#pragma once
// Installs script files (".skv") into the world: their event scripts go
// into the world's scriptorium as soon as each is read, and their install
// scripts run once the whole file has been read. An installer is made, does
// its work in its constructor and is dropped.
//
// A file holds, line by line (leading white space dropped):
//   scrp F G S E ... endm   an event script for that classifier
//   * ...                   a comment
//   iscr                    a marker, passed over
//   rscr                    the remove script: it and the rest are not read
//   anything else           install lines, up to a scrp or rscr line, or
//                           up to and including an endm line
#include <istream>
#include <string>
#include <vector>

#include "agentvalues/Classifier.h"

class SkvInstaller {
public:
    // The Bootstrap directory's "000 Switcher" folder, or the Bootstrap
    // directory itself when it has none.
    SkvInstaller();
    // The Bootstrap sub-folders of the list (sorted names), in name order,
    // with a progress indicator. An empty list does nothing.
    explicit SkvInstaller(const std::vector<std::string>& folders);
    // One file; an empty name reads nothing (for InstallFromStream).
    explicit SkvInstaller(const std::string& path);
    // Drops what was gathered without running it.
    ~SkvInstaller() = default;
    SkvInstaller(const SkvInstaller&) = delete;
    SkvInstaller& operator=(const SkvInstaller&) = delete;

    // Every ".skv" file of the folder (its path ends in "/"), in name order.
    void AddFolder(const std::string& folderPath);
    // False when the file cannot be opened or InstallFromStream fails.
    bool AddFile(const std::string& path, bool skipInstallScripts);
    // Reads one script file; false when an event script does not compile or
    // an install script does not compile.
    bool InstallFromStream(std::istream& stream, bool skipInstallScripts);
    // Compiles the gathered text as the event script of the classifier and
    // installs it (a refusal over a running script is not reported).
    bool AddScript(const Classifier& classifier);
    // Runs the gathered install scripts in order on one machine.
    bool ExecuteScripts();

private:
    void SetUpProgress(const std::string& bootstrapPath, const std::vector<std::string>& folders);

    std::string m_text;
    std::vector<std::string> m_installScripts;
    std::string m_fileName;
};

// Discards tabs, line feeds, carriage returns and blanks; the next
// character stays in the stream.
void SkipWhiteSpace(std::istream& stream);
