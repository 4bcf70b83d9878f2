// Which scripts exist: removing and asking about installed scripts, listing
// their classifiers, and the instant-script value that compiles and runs
// script text at once, installing the event scripts in it.
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/AppHost.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/NestedScriptRun.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVMachine.h"
#include "skiv/Scriptorium.h"
#include "skiv/handlers/GeneralHandlers.h"
#include "world/World.h"

namespace {

// Gives callers a reference they need not test, since a missing world ends in a run error here.
// The scriptorium belongs to the world, so it is looked up anew for each use.
Scriptorium& WorldScriptorium() {
    World* world = theAppHost().GetWorld();
    if (!world)
        throw SKIVMachine::RunError("There is no world, so there are no installed scripts.");
    return world->GetScriptorium();
}

// Each number is fetched in a statement of its own, because C++ leaves the order of function
// arguments unspecified and the operands must be read as family, genus, species, event.
Classifier FetchClassifier(SKIVMachine& vm) {
    const int family = vm.FetchIntegerRV();
    const int genus = vm.FetchIntegerRV();
    const int species = vm.FetchIntegerRV();
    const int event = vm.FetchIntegerRV();
    return Classifier(family, genus, species, event);
}

// The set puts the numbers in ascending order without duplicates. A space follows each one, the
// last included: 1, 2 and 4 give "1 2 4 ", and an empty set writes nothing.
void WriteNumbers(std::ostream& out, const std::set<int>& numbers) {
    for (int n : numbers)
        out << n << ' ';
}

// GIDS writes to the output stream and checks for one before fetching.
std::ostream& GidsStream(SKIVMachine& vm) {
    std::ostream* out = vm.GetOutputStream();
    if (!out)
        ThrowRunError(runErrorNoOutputStream);
    return *out;
}

// Splits instant-script text at every "endm" outside a string literal; the
// "endm" is dropped and the spaces after it skipped.
std::vector<std::string> SplitPieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        // Each piece starts outside a literal, as an "endm" is only recognised there.
        bool inLiteral = false;
        std::size_t end = std::string::npos;
        for (std::size_t i = start; i < text.size(); ++i) {
            if (text[i] == '"') {
                // A quote counts unless an odd number of backslashes stands before it. One
                // backslash escapes the quote, while two are an escaped backslash and leave the
                // quote to open or close the literal.
                std::size_t backslashes = 0;
                while (i - backslashes > start && text[i - backslashes - 1] == '\\')
                    ++backslashes;
                if (backslashes % 2 == 0)
                    inLiteral = !inLiteral;
            } else if (!inLiteral && text.compare(i, 4, "endm") == 0) {
                end = i;
                break;
            }
        }
        // Text without a further "endm", or with a literal that is never closed, becomes the last
        // piece whole.
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        // For "outv 1 endm  outv 2" the pieces are "outv 1 " and "outv 2". Text that ends in
        // "endm" brings the start to the text's size, so no empty piece is added after it.
        start = end + 4;
        while (start < text.size() && text[start] == ' ')
            ++start;
    }
    return pieces;
}

// The report variable of the instant-script value, fetched before the
// pieces run. A game variable is found again by its name when the report is
// written, as a piece may have deleted it meanwhile.
class ReportVariable {
public:
    explicit ReportVariable(SKIVVar* variable) : m_variable(variable) {
        if (World* world = theAppHost().GetWorld()) {
            for (const auto& [name, value] : world->GetGameVariables()) {
                // Compared by address, as two game variables may well hold equal values.
                if (&value == variable) {
                    m_gameName = name;
                    m_isGameVariable = true;
                    break;
                }
            }
        }
    }
    SKIVVar& Get() {
        // The world is asked for again at each call, because the pieces run between the
        // constructor and the report.
        World* world = theAppHost().GetWorld();
        if (m_isGameVariable && world)
            return world->GetGameVariable(m_gameName);
        return *m_variable;
    }

private:
    // Not owned; used directly when the variable is not one of the world's game variables.
    SKIVVar* m_variable;
    std::string m_gameName;
    bool m_isGameVariable = false;
};

// A failure of the instant-script value: a run error of its number, or
// with throws zero the number in the report and "***" as the result.
struct InstantFailure {
    // Serves as the run error's number or as the integer put in the report.
    RunErrorNumber number;
};

}  // namespace

void GeneralHandlers::Command_SCRX(SKIVMachine& vm) {
    const Classifier key = FetchClassifier(vm);
    Scriptorium& scriptorium = WorldScriptorium();
    MacroScript* script = scriptorium.FindScriptExact(key);
    // Removing a script that is not installed does nothing and raises no error.
    if (!script)
        return;
    // A locked script is still in use, so it is refused before ZapScript can remove it.
    if (script->IsLocked())
        ThrowRunError(runErrorScriptRunning, static_cast<int>(key.Family()), static_cast<int>(key.Genus()),
                      static_cast<int>(key.Species()), static_cast<int>(key.Event()));
    scriptorium.ZapScript(key);
}

void GeneralHandlers::StringRV_SORC(SKIVMachine& vm, std::string& result) {
    const Classifier key = FetchClassifier(vm);
    MacroScript* script = WorldScriptorium().FindScriptExact(key);
    if (!script)
        ThrowRunError(runErrorNoSuchScript, static_cast<int>(key.Family()), static_cast<int>(key.Genus()),
                      static_cast<int>(key.Species()), static_cast<int>(key.Event()));
    result.clear();
    // An installed script without debug information gives the empty text, while a classifier with
    // no script raises a run error.
    if (DebugInfo* debug = script->GetDebugInfo())
        debug->GetSourceCode(result);
}

int GeneralHandlers::IntegerRV_SORQ(SKIVMachine& vm) {
    const Classifier key = FetchClassifier(vm);
    // Asks through FindScript, where SCRX and SORC use FindScriptExact, so a 1 here need not mean
    // that those two find a script under the same numbers.
    return WorldScriptorium().FindScript(key) ? 1 : 0;
}

void GeneralHandlers::Command_ROOT(SKIVMachine& vm) {
    std::ostream& out = GidsStream(vm);
    std::set<int> numbers;
    WorldScriptorium().CollectFamilies(numbers);
    WriteNumbers(out, numbers);
}

// ROOT, FMLY, GNUS and SPCS go down the classifier one level at a time, each fetching one number
// more than the last and listing the numbers of the next level.
void GeneralHandlers::Command_FMLY(SKIVMachine& vm) {
    std::ostream& out = GidsStream(vm);
    const int family = vm.FetchIntegerRV();
    std::set<int> numbers;
    WorldScriptorium().CollectGenera(numbers, family);
    WriteNumbers(out, numbers);
}

void GeneralHandlers::Command_GNUS(SKIVMachine& vm) {
    std::ostream& out = GidsStream(vm);
    const int family = vm.FetchIntegerRV();
    const int genus = vm.FetchIntegerRV();
    std::set<int> numbers;
    WorldScriptorium().CollectSpecies(numbers, family, genus);
    WriteNumbers(out, numbers);
}

void GeneralHandlers::Command_SPCS(SKIVMachine& vm) {
    std::ostream& out = GidsStream(vm);
    const int family = vm.FetchIntegerRV();
    const int genus = vm.FetchIntegerRV();
    const int species = vm.FetchIntegerRV();
    std::set<int> numbers;
    WorldScriptorium().CollectEvents(numbers, family, genus, species);
    WriteNumbers(out, numbers);
}

// Works through the pieces in order: one that starts with "scrp" is installed as an event script,
// any other is run at once on a machine of its own. The result is the text the run pieces wrote,
// "###" when a piece does not compile or its error is caught, or "***" for an InstantFailure that
// is not thrown. Earlier pieces are not undone when a later one fails.
void GeneralHandlers::StringRV_SKIV(SKIVMachine& vm, std::string& result) {
    const int inlineState = vm.FetchIntegerRV();
    const int stateTrans = vm.FetchIntegerRV();
    const SKIVVar p1 = vm.FetchGenericRV();
    const SKIVVar p2 = vm.FetchGenericRV();
    std::string commands;
    vm.FetchStringRV(commands);
    const int throws = vm.FetchIntegerRV();
    const int catches = vm.FetchIntegerRV();
    ReportVariable report(vm.FetchVariable());

    // Machine, compiler and capture stream are shared by the pieces and declared outside the loop,
    // so they outlive each RunningPiece that refers to them.
    SKIVMachine machine;
    Orderiser orderiser;
    std::ostringstream capture;
    result.clear();

    // A piece's script is stopped on its machine before it is freed, on
    // every way out.
    struct RunningPiece {
        SKIVMachine& machine;
        std::unique_ptr<MacroScript> script;
        // A destructor's body runs before the members are destroyed, so the script is still alive
        // while the machine is stopped.
        ~RunningPiece() {
            machine.StopScriptExecuting();
            machine.SetOutputStream(nullptr, false);
        }
    };

    // A compiled piece, or null with "###" and the compiler's text reported.
    auto compile = [&](const std::string& source) -> std::unique_ptr<MacroScript> {
        std::unique_ptr<MacroScript> script;
        try {
            script = orderiser.Compile(source.c_str());
        } catch (...) {
            // An exception out of the compiler becomes an InstantFailure; ordinary errors in the
            // source come back as a null script instead.
            throw InstantFailure{runErrorInstantCompile};
        }
        if (!script) {
            result = "###";
            report.Get().SetString(orderiser.GetErrorText());
        }
        return script;
    };

    try {
        std::vector<std::string> pieces;
        try {
            pieces = SplitPieces(commands);
        } catch (...) {
            throw InstantFailure{runErrorInstantSplit};
        }
        for (const std::string& piece : pieces) {
            // A piece shorter than four characters, even an empty one, just fails to match. The
            // spaces after an "endm" were skipped so that the next piece's first word stands at
            // position 0.
            if (piece.compare(0, 4, "scrp") == 0) {
                std::istringstream header(piece);
                std::string word;
                int family = 0, genus = 0, species = 0, event = 0;
                if (!(header >> word >> family >> genus >> species >> event))
                    throw InstantFailure{runErrorInstantHeader};
                // Reading the last number may reach the end of the text and set the end flag, with
                // which tellg would return -1. For "scrp 1 2 3 4 outv 5" the position is 12 and
                // the body " outv 5".
                header.clear();
                const std::streamoff bodyStart = header.tellg();
                const std::string body =
                    bodyStart < 0 ? std::string() : piece.substr(static_cast<std::size_t>(bodyStart));
                std::unique_ptr<MacroScript> script = compile(body);
                if (!script)
                    return;
                // The header is cut off before compiling, so the classifier has to be set by hand
                // before the script is installed.
                script->SetClassifier(Classifier(family, genus, species, event));
                if (!WorldScriptorium().InstallScript(script.get()))
                    throw InstantFailure{runErrorInstantInstall};
                // The scriptorium owns the script once it has accepted it. Until then the
                // unique_ptr does, and frees it if the installation is refused.
                script.release();
                continue;
            }

            // Compiled outside the inner try, so that an InstantFailure reaches the outer handler
            // and is not caught as an unknown exception.
            RunningPiece running{machine, compile(piece)};
            if (!running.script)
                return;
            try {
                // With stateTrans zero the piece runs with empty handles for both owner and from.
                const AgentHandle owner = stateTrans ? vm.GetOwner() : AgentHandle();
                const AgentHandle from = stateTrans ? vm.GetFrom() : AgentHandle();
                machine.StartScriptExecuting(running.script.get(), owner, from, p1, p2);
                // Copies from the caller into the nested machine; the call after the run copies
                // the other way. A later piece thus sees what an earlier one changed.
                if (inlineState)
                    vm.CopyBasicState(machine);
                machine.SetOutputStream(&capture, false);
                const NestedScriptRun nested;
                // The piece runs to its end within this call, which the copying back below depends
                // on.
                machine.UpdateVM(-1);
                if (inlineState) {
                    // The piece has ended, and its end marked the variables
                    // stale; every one was set from the caller's at the start,
                    // so the marks are the end's alone and the values are the
                    // ones the piece left.
                    for (int i = 0; i < SKIVMachine::kLocalVariableCount; ++i)
                        machine.GetLocalVariable(i).SetStale(false);
                    machine.CopyBasicState(vm);
                }
            } catch (const SKIVMachine::RunError& error) {
                // A rethrown run error passes the outer handler, which takes InstantFailure alone,
                // and reaches the calling script.
                if (!catches)
                    throw;
                result = "###";
                report.Get().SetString(error.message());
                // Leaves before the capture is read, so text written so far is dropped, and the
                // caller's state keeps what it had before this piece.
                return;
            } catch (...) {
                if (!catches)
                    throw;
                result = "###";
                report.Get().SetString("Unknown Exception");
                return;
            }
        }
    } catch (const InstantFailure& failure) {
        // The throws operand governs these failures and catches governs errors raised while a
        // piece runs; neither stands in for the other.
        if (throws)
            ThrowRunError(failure.number);
        report.Get().SetInteger(failure.number);
        result = "***";
        return;
    }
    // Reached when no piece failed. Text made up of event scripts alone gives an empty result.
    result = capture.str();
}
