// A scriptorium saved together with a machine that waits inside one of its
// scripts: after loading, the machine runs the loaded scriptorium's script,
// keeps its lock on it and resumes where it waited.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "MachineTestSupport.h"
#include "common/OmbrelianArchive.h"
#include "support/ArchiveBytes.h"
#include "skiv/DebugInfo.h"
#include "skiv/Scriptorium.h"

namespace {

// Takes one scriptorium and one machine through a save and a load in memory. A script runs until
// it blocks at its wait, both objects are written, and the originals are destroyed before the
// bytes are read back, so nothing can lean on an old pointer. The loaded pair must then share one
// script, which stays locked until the machine has run it to its end.
class ScriptoriumArchive : public machine_test::ScriptTest {};

TEST_F(ScriptoriumArchive, AWaitingMachineResumesAfterSaveAndLoad) {
    std::string bytes;
    {
        Scriptorium scriptorium;
        Orderiser orderiser;
        MacroScript* script = orderiser.Compile("setv va07 5 outs \"a\" wait 2 addv va07 1 outv va07").release();
        ASSERT_TRUE(script) << orderiser.GetErrorText();
        script->SetClassifier(Classifier(1, 2, 3, 4));
        ASSERT_TRUE(scriptorium.InstallScript(script));
        MacroScript* other = orderiser.Compile("outs \"other\"").release();
        other->SetClassifier(Classifier(1, 2, 3, 5));
        ASSERT_TRUE(scriptorium.InstallScript(other));

        SKIVMachine machine;
        std::ostringstream output;
        machine.SetOutputStream(&output, false);
        machine.StartScriptExecuting(script, AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
        EXPECT_FALSE(machine.UpdateVM(5));
        EXPECT_EQ(output.str(), "a");
        ASSERT_EQ(machine.GetRunState(), SKIVMachine::stateBlocked);

        // Both objects go into one archive, so that the machine's script can come back as the very
        // object the loaded scriptorium holds. The reading below has to keep this order.
        bytes = archive_bytes::Saved([&](OmbrelianArchive& archive) {
            archive.WriteObject(&scriptorium);
            archive.WriteObject(&machine);
        });
        machine.StopScriptExecuting();
    }

    Scriptorium* read = nullptr;
    SKIVMachine* readMachine = nullptr;
    archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) {
        ReadObjectPointer(archive, read);
        ReadObjectPointer(archive, readMachine);
        return true;
    });
    std::unique_ptr<Scriptorium> scriptorium(read);
    // Declared after the scriptorium and so destroyed before it, while the script it may still
    // hold exists.
    std::unique_ptr<SKIVMachine> machine(readMachine);
    ASSERT_TRUE(scriptorium && machine);

    MacroScript* script = scriptorium->FindScriptExact(Classifier(1, 2, 3, 4));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(machine->GetScript(), script);
    EXPECT_EQ(machine->GetRunState(), SKIVMachine::stateBlocked);
    EXPECT_TRUE(script->IsLocked());
    EXPECT_FALSE(scriptorium->ZapScript(Classifier(1, 2, 3, 4)));
    EXPECT_NE(scriptorium->FindScriptExact(Classifier(1, 2, 3, 5)), nullptr);

    // The first stream went with the block above. This one shows only what is written after
    // loading: nothing at the first update, then 6, the 5 kept in va07 plus 1.
    std::ostringstream output;
    machine->SetOutputStream(&output, false);
    EXPECT_FALSE(machine->UpdateVM(5));  // the second of the two waits
    EXPECT_EQ(output.str(), "");
    EXPECT_TRUE(machine->UpdateVM(5));
    EXPECT_EQ(output.str(), "6");
    EXPECT_FALSE(script->IsLocked());
    EXPECT_TRUE(scriptorium->ZapScript(Classifier(1, 2, 3, 4)));
}

}  // namespace
