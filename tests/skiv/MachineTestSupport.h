#pragma once
// Runs script source on a fresh machine for the machine and handler tests:
// the dictionary registered, the dispatch tables built, and the tests' own
// catalogue texts in place of whatever the process held (put back afterwards).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "MachineTestTexts.h"
#include "common/Catalogue.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachine.h"

namespace machine_test {

inline void PrepareScriptEnvironment() {
    SKIVDescription::RegisterTables();
    SKIVMachine::InitialiseHandlerTables();
}

// A test suite whose tests read the script texts of MachineTestTexts.h.
class ScriptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PrepareScriptEnvironment();
        saved() = std::make_unique<Catalogue>(theCatalogue());
        ReadMachineTestTexts();
    }
    static void TearDownTestSuite() {
        theCatalogue() = *saved();
        saved().reset();
    }
    static std::unique_ptr<Catalogue>& saved() {
        static std::unique_ptr<Catalogue> catalogue;
        return catalogue;
    }

    static std::string SkivText(int index) { return theCatalogue().Get("skiv", index); }
};

struct RunResult {
    bool compiled = false;
    bool finished = false;  // no script running afterwards
    bool failed = false;    // a run error left UpdateVM
    bool invalidAgent = false;
    std::string output;
    std::string error;    // the run error's or the compiler's text
    std::string excerpt;  // WriteCurrentSourceExcerpt at the failure
};

// Owns a compiled script and the machine running it.
class ScriptRun {
public:
    explicit ScriptRun(const std::string& source) {
        Orderiser orderiser;
        m_script = orderiser.Compile(source.c_str());
        if (!m_script)
            m_compileError = orderiser.GetErrorText();
        machine.SetOutputStream(&output, false);
    }
    ~ScriptRun() { machine.StopScriptExecuting(); }

    bool Compiled() const { return m_script != nullptr; }
    const std::string& CompileError() const { return m_compileError; }
    MacroScript* Script() { return m_script.get(); }

    void Start(const AgentHandle& owner = AgentHandle()) {
        ASSERT_TRUE(m_script) << m_compileError;
        machine.StartScriptExecuting(m_script.get(), owner, AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
    }

    // One UpdateVM call; run errors are caught into the result.
    RunResult Update(int budget) {
        RunResult result;
        result.compiled = true;
        try {
            result.finished = machine.UpdateVM(budget);
        } catch (const SKIVMachine::InvalidAgentHandle& error) {
            result.failed = result.invalidAgent = true;
            result.error = error.message();
        } catch (const SKIVMachine::RunError& error) {
            result.failed = true;
            result.error = error.message();
        }
        if (result.failed) {
            std::ostringstream excerpt;
            machine.WriteCurrentSourceExcerpt(excerpt);
            result.excerpt = excerpt.str();
        }
        result.output = output.str();
        return result;
    }

    SKIVMachine machine;
    std::ostringstream output;

private:
    std::unique_ptr<MacroScript> m_script;
    std::string m_compileError;
};

// Compiles and runs source to its end with no budget.
inline RunResult RunScript(const std::string& source) {
    ScriptRun run(source);
    if (!run.Compiled()) {
        RunResult result;
        result.error = run.CompileError();
        return result;
    }
    run.Start();
    return run.Update(-1);
}

}  // namespace machine_test
