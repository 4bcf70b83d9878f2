#include "skiv/SkvInstaller.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/CatalogueMessageNumbers.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "skiv/MacroScript.h"
#include "skiv/NestedScriptRun.h"
#include "skiv/Orderiser.h"
#include "skiv/RequestManager.h"
#include "skiv/SKIVMachine.h"
#include "skiv/ScriptHost.h"
#include "skiv/Scriptorium.h"

namespace {

const char* const kSwitcherFolder = "000 Switcher";
// The progress indicator shown while bootstrap folders install.
constexpr int kInstallProgressIndicator = 2;

bool BeginsWith(const std::string& line, const char* word) {
    return line.compare(0, std::char_traits<char>::length(word), word) == 0;
}

// The next line after the white space before it, read whole whatever its
// length; false when no line is left. A CR before the line feed is dropped,
// so files with either line end read alike.
bool ReadLine(std::istream& stream, std::string& line) {
    SkipWhiteSpace(stream);
    if (stream.peek() == std::char_traits<char>::eof())
        return false;
    std::getline(stream, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

Scriptorium& WorldScriptorium() {
    Scriptorium* scriptorium = theScriptHost().GetScriptorium();
    if (!scriptorium)
        throw BasicException("SkvInstaller: there is no world to install scripts in");
    return *scriptorium;
}

std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

}  // namespace

void SkipWhiteSpace(std::istream& stream) {
    for (;;) {
        const int c = stream.peek();
        if (c != '\t' && c != '\n' && c != '\r' && c != ' ')
            return;
        stream.get();
    }
}

SkvInstaller::SkvInstaller() {
    const std::string bootstrap = theScriptHost().GetDirectory(BOOTSTRAP_DIR);
    // An unset directory would make the paths relative to wherever the
    // engine runs.
    if (bootstrap.empty())
        return;
    const std::string switcher = bootstrap + kSwitcherFolder + "/";
    AddFolder(FileExists(switcher) ? switcher : bootstrap);
}

SkvInstaller::SkvInstaller(const std::vector<std::string>& folders) {
    if (folders.empty())
        return;
    const std::string bootstrap = WithSlash(FilePath("", BOOTSTRAP_DIR).GetFullPath());
    if (bootstrap.empty())
        return;
    std::vector<std::string> sorted;
    GetSubdirectories(bootstrap, sorted);
    std::sort(sorted.begin(), sorted.end());
    // The switcher belongs to the Startup world; it goes by its name, not by
    // sorting first.
    sorted.erase(std::remove(sorted.begin(), sorted.end(), kSwitcherFolder), sorted.end());
    auto first = std::find(sorted.begin(), sorted.end(), folders.front());
    sorted.erase(sorted.begin(), first);

    SetUpProgress(bootstrap, folders);
    for (const std::string& folder : sorted) {
        // Only the folders asked for: the others the world has already run.
        if (std::find(folders.begin(), folders.end(), folder) != folders.end())
            AddFolder(bootstrap + folder + "/");
    }
    theScriptHost().EndProgress();
}

SkvInstaller::SkvInstaller(const std::string& path) {
    if (!path.empty())
        AddFile(path, false);
}

void SkvInstaller::SetUpProgress(const std::string& bootstrapPath, const std::vector<std::string>& folders) {
    theScriptHost().StartProgress(kInstallProgressIndicator);
    std::size_t steps = 0;
    for (const std::string& folder : folders) {
        std::vector<std::string> files;
        GetFilesInDirectory(bootstrapPath + folder + "/", files, "*");
        steps += files.size();
    }
    theScriptHost().SetProgressSteps(static_cast<int>(std::min<std::size_t>(steps, INT_MAX)));
}

void SkvInstaller::AddFolder(const std::string& folderPath) {
    std::vector<std::string> names;
    GetFilesInDirectory(folderPath, names, "*");
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        theScriptHost().AdvanceProgress();
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".skv") == 0)
            AddFile(folderPath + name, false);
    }
}

bool SkvInstaller::AddFile(const std::string& path, bool skipInstallScripts) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        return false;
    m_fileName = path;
    struct ClearName {
        std::string& name;
        ~ClearName() { name.clear(); }
    } clearName{m_fileName};
    return InstallFromStream(file, skipInstallScripts);
}

bool SkvInstaller::InstallFromStream(std::istream& stream, bool skipInstallScripts) {
    // Each file starts afresh: nothing left over from a file that failed
    // is compiled or run with this one.
    m_text.clear();
    m_installScripts.clear();

    std::string line;
    bool haveLine = ReadLine(stream, line);
    while (haveLine) {
        if (BeginsWith(line, "scrp")) {
            std::istringstream words(line);
            std::string word, numbers[4];
            words >> word >> numbers[0] >> numbers[1] >> numbers[2] >> numbers[3];
            // A missing or malformed number counts as 0, as in a request.
            const Classifier classifier(
                RequestManager::LeadingNumber(numbers[0]), RequestManager::LeadingNumber(numbers[1]),
                RequestManager::LeadingNumber(numbers[2]), RequestManager::LeadingNumber(numbers[3]));
            while (ReadLine(stream, line) && !BeginsWith(line, "endm")) {
                if (!BeginsWith(line, "*"))
                    m_text += line + " ";
            }
            if (!AddScript(classifier)) {
                m_text.clear();
                return false;
            }
            haveLine = ReadLine(stream, line);
        } else if (BeginsWith(line, "rscr")) {
            break;
        } else if (BeginsWith(line, "iscr") || BeginsWith(line, "*")) {
            haveLine = ReadLine(stream, line);
        } else {
            // An install section.
            if (!BeginsWith(line, "endm"))
                m_text += line + " ";
            bool atEnd = false;
            while (!BeginsWith(line, "endm") && !BeginsWith(line, "scrp") && !BeginsWith(line, "rscr")) {
                if (!ReadLine(stream, line)) {
                    atEnd = true;
                    break;
                }
                if (!BeginsWith(line, "endm") && !BeginsWith(line, "scrp") && !BeginsWith(line, "*") &&
                    !BeginsWith(line, "rscr"))
                    m_text += line + " ";
            }
            if (!skipInstallScripts)
                m_installScripts.push_back(m_text);
            m_text.clear();
            if (atEnd)
                haveLine = false;
            else if (!BeginsWith(line, "scrp") && !BeginsWith(line, "rscr"))
                haveLine = ReadLine(stream, line);
        }
    }
    return ExecuteScripts();
}

bool SkvInstaller::AddScript(const Classifier& classifier) {
    Orderiser orderiser;
    std::unique_ptr<MacroScript> script(orderiser.Compile(m_text.c_str()));
    if (script) {
        script->SetClassifier(classifier);
        if (WorldScriptorium().InstallScript(script.get()))
            script.release();
        m_text.clear();
        return true;
    }
    std::ostringstream message;
    if (!m_fileName.empty())
        message << m_fileName << "\n";
    classifier.Dump(message, true);
    // A classifier without a name in the catalogue still reports the
    // compiler's error.
    try {
        std::ostringstream name;
        classifier.DumpAgentName(name);
        message << name.str();
    } catch (const BasicException&) {
    }
    message << "\n" << orderiser.GetErrorText() << "\n";
    WriteSourceExcerpt(message, orderiser.GetErrorPosition(), m_text);
    ErrorMessageHandler::Show("script_error", scriptErrorNotCompiled, "SkvInstaller::AddScript", message.str());
    return false;
}

bool SkvInstaller::ExecuteScripts() {
    SKIVMachine machine;
    bool succeeded = true;
    for (const std::string& text : m_installScripts) {
        Orderiser orderiser;
        std::unique_ptr<MacroScript> script(orderiser.Compile(text.c_str()));
        if (!script) {
            std::ostringstream message;
            if (!m_fileName.empty())
                message << m_fileName << "\n";
            message << orderiser.GetErrorText() << "\n";
            WriteSourceExcerpt(message, orderiser.GetErrorPosition(), text);
            ErrorMessageHandler::Show("script_error", scriptErrorNotCompiled, "SkvInstaller::ExecuteScripts",
                                      message.str());
            succeeded = false;
            break;
        }
        try {
            // A file an earlier install script left open is closed: each one
            // starts without an output stream.
            machine.SetOutputStream(nullptr, false);
            machine.StartScriptExecuting(script.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
            // An agent's injection runs its install scripts inside the
            // instruction that injects it, and they may inject again.
            const NestedScriptRun nested;
            machine.UpdateVM(-1);
        } catch (const BasicException& error) {
            std::ostringstream message;
            if (!m_fileName.empty())
                message << m_fileName << "\n";
            message << error.message();
            machine.WriteCurrentSourceExcerpt(message);
            message << "\n";
            machine.StopScriptExecuting();
            ErrorMessageHandler::Show("script_error", scriptErrorNotCompiled, "SkvInstaller::ExecuteScripts",
                                      message.str());
        }
        machine.StopScriptExecuting();
    }
    // Emptied after every pass, also one cut short, so that no install
    // script runs twice.
    m_installScripts.clear();
    return succeeded;
}
