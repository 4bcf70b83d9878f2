// The instruction budget, INST, blocking, the frozen-script question,
// stopping, copying state, enumerations over agents and the archive form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "HostInPlace.h"
#include "MachineTestSupport.h"
#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "common/OmbrelianArchive.h"
#include "support/ArchiveBytes.h"
#include "support/TestAppHost.h"

namespace {

using machine_test::RunResult;
using machine_test::ScriptRun;

class MachineBudget : public machine_test::ScriptTest {};

TEST_F(MachineBudget, BudgetCountsInstructionsUnlessInstIsOn) {
    ScriptRun run("outs \"a\" outs \"b\" outs \"c\" inst outs \"d\" outs \"e\" outs \"f\" slow outs \"g\" outs \"h\"");
    run.Start();
    RunResult result = run.Update(0);
    EXPECT_FALSE(result.finished);
    EXPECT_EQ(result.output, "");
    result = run.Update(2);
    EXPECT_EQ(result.output, "ab");
    // INST: the rest runs until SLOW, after which the budget counts again.
    // SLOW itself takes the last instruction of the budget.
    result = run.Update(2);
    EXPECT_EQ(result.output, "abcdef");
    EXPECT_FALSE(result.finished);
    result = run.Update(5);
    EXPECT_EQ(result.output, "abcdefgh");
    EXPECT_TRUE(result.finished);
}

// A second slice given to UpdateVM runs on in the same call exactly where a
// second call would have found the script running, with its own budget.
TEST_F(MachineBudget, NextSliceRunsOnOnlyWhereASecondCallWould) {
    struct Slice final : SKIVMachine::NextSlice {
        Slice(int budget, bool proceed) : NextSlice(budget), proceed(proceed) {}
        bool Proceed() override {
            ++asked;
            return proceed;
        }
        bool proceed;
        int asked = 0;
    };
    struct Case {
        const char* source;
        int nextBudget;
        bool proceed;
        const char* output;
        int asked;
        bool failed;
    };
    const Case cases[] = {
        {"outs \"a\" outs \"b\" outs \"c\" outs \"d\"", 2, true, "abc", 1, false},
        {"outs \"a\" outs \"b\" outs \"c\"", 2, false, "a", 1, false},
        {"outs \"a\" outs \"b\"", 0, true, "a", 1, false},
        {"stop outs \"x\"", 2, true, "", 0, false},
        {"wait 1 outs \"x\"", 2, true, "", 0, false},
        // INST holds the first slice's budget until SLOW, which uses it up.
        {"inst outs \"a\" outs \"b\" slow outs \"c\" outs \"d\" outs \"e\"", 2, true, "abcd", 1, false},
        // A failure in the second slice leaves the call as its own.
        {"outs \"a\" divv va00 0 outs \"b\"", 2, true, "a", 1, true},
    };
    for (const Case& c : cases) {
        ScriptRun run(c.source);
        run.Start();
        Slice slice(c.nextBudget, c.proceed);
        bool failed = false;
        try {
            run.machine.UpdateVM(1, &slice);
        } catch (const SKIVMachine::RunError&) {
            failed = true;
        }
        EXPECT_EQ(run.output.str(), c.output) << c.source;
        EXPECT_EQ(slice.asked, c.asked) << c.source;
        EXPECT_EQ(slice.Taken(), c.asked == 1 && c.proceed) << c.source;
        EXPECT_EQ(failed, c.failed) << c.source;
    }
}

TEST_F(MachineBudget, WaitBlocksForItsUpdatesAndResumesInTheSameUpdate) {
    ScriptRun run("inst outs \"a\" wait 2 outs \"b\" outs \"c\" outs \"d\"");
    run.Start();
    RunResult result = run.Update(5);
    EXPECT_EQ(result.output, "a");
    EXPECT_EQ(run.machine.GetRunState(), SKIVMachine::stateBlocked);
    EXPECT_FALSE(run.machine.GetInst()) << "blocking clears INST";
    EXPECT_EQ(run.Update(5).output, "a");
    // The second update after the wait ends it and goes on, without INST.
    result = run.Update(2);
    EXPECT_EQ(result.output, "ab");
    EXPECT_EQ(run.machine.GetIntegerStack().size(), 0u);

    for (const char* ticks : {"0", "-3", "1"}) {
        ScriptRun once(std::string("wait ") + ticks + " outs \"x\"");
        once.Start();
        EXPECT_EQ(once.Update(5).output, "") << ticks;
        EXPECT_EQ(once.Update(5).output, "x") << ticks;
    }
}

TEST_F(MachineBudget, FrozenScriptIsAskedAfterExactlyAMillionInstructions) {
    using Answer = ScriptHost::FrozenScriptAnswer;
    int questions = 0;
    Answer answer = Answer::Abort;
    int va00AtQuestion = 0;
    SKIVMachine* askedMachine = nullptr;
    const machine_test::QuestionHost host([&] {
        ++questions;
        va00AtQuestion = askedMachine->GetLocalVariable(0).GetInteger();
        return questions >= 3 ? Answer::Abort : answer;
    });
    const struct {
        Answer answer;
        int questions;
    } cases[] = {{Answer::Abort, 1}, {Answer::Retry, 3}, {Answer::Ignore, 1}};
    for (const auto& c : cases) {
        questions = 0;
        answer = c.answer;
        // LOOP, then ADDV and EVER in turn: after 1,000,000 instructions
        // VA00 has been added to 500,000 times.
        ScriptRun run(c.answer == Answer::Ignore ? "loop addv va00 1 untl va00 = 1500000" : "loop addv va00 1 ever");
        askedMachine = &run.machine;
        run.Start();
        RunResult result = run.Update(-1);
        EXPECT_EQ(questions, c.questions) << int(c.answer);
        if (c.answer == Answer::Ignore) {
            EXPECT_TRUE(result.finished);
            EXPECT_TRUE(run.machine.GetLocalVariable(0).IsStale()) << "stopped";
        } else {
            EXPECT_TRUE(result.failed);
            EXPECT_EQ(result.error, SkivText(101));
        }
        EXPECT_EQ(va00AtQuestion, c.answer == Answer::Retry ? 1500000 : 500000);
    }
    // With a budget the count starts afresh at every update.
    questions = 0;
    answer = Answer::Abort;
    ScriptRun sliced("inst loop addv va00 1 ever");
    askedMachine = &sliced.machine;
    sliced.Start();
    sliced.Update(999999);
    EXPECT_EQ(questions, 1) << "INST lets the loop run on in one update";
}

TEST_F(MachineBudget, StoppingResetsRegistersAndMarksLocalsStale) {
    Agent* agent = new Agent;
    AgentHandle owner(agent);
    ScriptRun run("sets va00 \"text\" seta va01 ownr setv va02 2.5 lock stop");
    run.Start(owner);
    EXPECT_TRUE(run.machine.GetTarg() == owner);
    EXPECT_EQ(agent->referenceCount, 4);  // its own, ours, OWNR and TARG
    RunResult result = run.Update(-1);
    EXPECT_TRUE(result.finished);
    EXPECT_FALSE(run.machine.GetLock());
    EXPECT_TRUE(run.machine.GetOwner().IsNull());
    EXPECT_TRUE(run.machine.GetTarg().IsNull());
    EXPECT_TRUE(std::as_const(run.machine).GetLocalVariable(0).IsStale());
    EXPECT_TRUE(std::as_const(run.machine).GetLocalVariable(2).IsStale());
    // The agent variable let go of its agent at once.
    EXPECT_FALSE(std::as_const(run.machine).GetLocalVariable(1).IsStale());
    EXPECT_EQ(std::as_const(run.machine).GetLocalVariable(1).GetType(), SKIVVar::typeInteger);
    EXPECT_EQ(agent->referenceCount, 2);
    EXPECT_FALSE(run.Script()->IsLocked());

    // The next stop marks it stale like the rest, even when the next script
    // leaves it alone; a stale variable read as a number is integer 0 again
    // and is marked stale again at the stop after.
    std::unique_ptr<MacroScript> next(Orderiser().Compile("outv va00"));
    run.machine.StartScriptExecuting(next.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
    result = run.Update(-1);
    EXPECT_EQ(result.output, "0");
    EXPECT_TRUE(std::as_const(run.machine).GetLocalVariable(1).IsStale());
    EXPECT_TRUE(std::as_const(run.machine).GetLocalVariable(0).IsStale());
    EXPECT_TRUE(std::as_const(run.machine).GetLocalVariable(2).IsStale());
    agent->Kill();
}

// OWNR and TARG take the owner and FROM the sender at every start, whatever
// the registers held before; a stop lets go of all three.
TEST_F(MachineBudget, StartAndStopCountTheirAgentsOncePerRegister) {
    struct Case {
        const char* name;
        bool fromIsOwner;
        bool fromGiven;
        bool ownerKilled;
        bool targSetBefore;  // TARG given an agent while the machine was stopped
    };
    const Case cases[] = {
        {"an agent's own script", true, true, false, false},  {"sent by another agent", false, true, false, false},
        {"from no agent", false, false, false, false},        {"a killed owner", true, true, true, false},
        {"TARG set while stopped", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Agent* owner = new Agent;
        Agent* sender = new Agent;
        Agent* earlier = new Agent;
        AgentHandle ownerHandle(owner), senderHandle(sender), earlierHandle(earlier);
        if (c.ownerKilled)
            owner->Kill();
        const AgentHandle from = c.fromIsOwner ? ownerHandle : c.fromGiven ? senderHandle : AgentHandle();
        const int ownerBefore = owner->referenceCount;
        ScriptRun run("outs \"a\" stop");
        if (c.targSetBefore)
            run.machine.SetTarg(earlierHandle);
        run.machine.StartScriptExecuting(run.Script(), ownerHandle, from, theZeroSKIVVar, theZeroSKIVVar);
        Agent* const live = c.ownerKilled ? nullptr : owner;
        EXPECT_EQ(run.machine.GetOwner().GetAgentPointer(), live);
        EXPECT_EQ(run.machine.GetTarg().GetAgentPointer(), live);
        EXPECT_EQ(run.machine.GetFrom().GetAgentPointer(), c.ownerKilled ? nullptr : from.GetAgentPointer());
        const int ownerRegisters = c.ownerKilled ? 0 : 2 + (c.fromIsOwner ? 1 : 0);
        EXPECT_EQ(owner->referenceCount, ownerBefore + ownerRegisters);
        EXPECT_EQ(sender->referenceCount, 2 + (c.fromGiven && !c.fromIsOwner ? 2 : 0));
        EXPECT_EQ(earlier->referenceCount, 2) << "the TARG set before is let go of";
        run.Update(-1);
        EXPECT_TRUE(run.machine.GetOwner().IsNull());
        EXPECT_TRUE(run.machine.GetFrom().IsNull());
        EXPECT_EQ(owner->referenceCount, ownerBefore);
        EXPECT_EQ(sender->referenceCount, 2 + (c.fromGiven && !c.fromIsOwner ? 1 : 0));
        if (!c.ownerKilled)
            owner->Kill();
        sender->Kill();
        earlier->Kill();
    }
}

// An agent killed while its own machine runs (here by the host, asked the
// frozen-script question), held by nothing but its own handle and the
// machine's registers, must live until the machine's call has ended (the
// machine is part of it), then be deleted once.
TEST_F(MachineBudget, AnAgentKilledWhileItsOwnMachineRunsOutlivesTheCall) {
    struct CountedAgent : Agent {
        explicit CountedAgent(int& deleted) : deleted(deleted) {}
        ~CountedAgent() override { ++deleted; }
        int& deleted;
    };
    std::unique_ptr<MacroScript> script(Orderiser().Compile("loop addv va00 1 ever"));
    ASSERT_TRUE(script);
    int deleted = 0;
    Agent* agent = new CountedAgent(deleted);
    {
        AgentHandle owner(agent);
        agent->machine.StartScriptExecuting(script.get(), owner, owner, theZeroSKIVVar, theZeroSKIVVar);
    }
    EXPECT_EQ(agent->referenceCount, 4);
    int deletedAtQuestion = -1;
    machine_test::QuestionHost host([&] {
        agent->Kill();
        deletedAtQuestion = deleted;
        return ScriptHost::FrozenScriptAnswer::Abort;
    });
    EXPECT_THROW(agent->machine.UpdateVM(-1), SKIVMachine::RunError);
    EXPECT_EQ(deletedAtQuestion, 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(script->IsLocked());
}

TEST_F(MachineBudget, KilledOwnerRunsNothing) {
    Agent* agent = new Agent;
    AgentHandle owner(agent);
    ScriptRun run("outs \"x\"");
    run.Start(owner);
    agent->toBeKilled = true;
    RunResult result = run.Update(-1);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(run.machine.GetRunState(), SKIVMachine::stateRunning);
    run.machine.StopScriptExecuting();
    agent->Kill();
}

TEST_F(MachineBudget, EnumerationVisitsTheLastListedAgentFirst) {
    const TestAppHost host;  // no agents before, and none left after
    Agent* agents[3];
    for (int i = 0; i < 3; ++i) {
        agents[i] = new Agent;
        agents[i]->classifier = Classifier(2, 3, 4, 0);
        AgentHandle handle(agents[i]);
        theAgentManager().RegisterAgent(handle);
    }
    Agent* other = new Agent;
    other->classifier = Classifier(9, 9, 9, 0);
    AgentHandle otherHandle(other);
    theAgentManager().RegisterAgent(otherHandle);
    Agent* owner = new Agent;
    AgentHandle ownerHandle(owner);
    // The list runs from the newest agent to the oldest: _P1_ holds the
    // first listed (newest) agent and _P2_ the last listed (oldest).
    ScriptRun run(
        "enum 2 0 4 doif targ = _p1_ outs \"3\" elif targ = _p2_ outs \"1\" else outs \"2\" endi next "
        "doif targ = ownr outs \"owner\" endi");
    SKIVVar third, first;
    third.SetAgent(AgentHandle(agents[2]));
    first.SetAgent(AgentHandle(agents[0]));
    run.machine.StartScriptExecuting(run.Script(), ownerHandle, AgentHandle(), third, first);
    RunResult result = run.Update(-1);
    ASSERT_FALSE(result.failed) << result.error;
    EXPECT_EQ(result.output, "123owner");
    owner->Kill();
}

TEST_F(MachineBudget, CopyBasicStateCopiesPartTargAndLocals) {
    ScriptRun source("stop");
    source.machine.SetPart(3);
    source.machine.GetLocalVariable(0).SetString("shared");
    source.machine.GetLocalVariable(1).SetFloat(1.5f);
    source.machine.GetLocalVariable(2).SetInteger(9);
    source.machine.GetLocalVariable(2).SetStale(true);
    SKIVMachine target;
    target.GetLocalVariable(2).SetInteger(4);
    source.machine.CopyBasicState(target);
    EXPECT_EQ(target.GetPart(), 3);
    EXPECT_EQ(target.GetLocalVariable(0).GetString(), "shared");
    EXPECT_FLOAT_EQ(target.GetLocalVariable(1).GetFloat(), 1.5f);
    EXPECT_EQ(target.GetLocalVariable(2).GetInteger(), 0) << "a stale variable copies as integer 0";
    EXPECT_FALSE(target.GetLocalVariable(2).IsStale());
}

TEST_F(MachineBudget, ArchivedBlockedMachineResumesWhereItWaited) {
    ScriptRun run("setv va00 5 sets va01 \"kept\" reps 2 outs \"r\" repe wait 3 outs va01 outv va00");
    run.Start();
    RunResult result = run.Update(50);
    ASSERT_EQ(run.machine.GetRunState(), SKIVMachine::stateBlocked) << result.error;

    const std::string bytes = archive_bytes::SavedObject(run.machine);
    run.machine.StopScriptExecuting();

    std::unique_ptr<SKIVMachine> machine = archive_bytes::LoadedObject<SKIVMachine>(bytes);
    ASSERT_TRUE(machine);
    ASSERT_EQ(machine->GetRunState(), SKIVMachine::stateBlocked);
    std::unique_ptr<MacroScript> script(machine->GetScript());
    std::ostringstream output;
    machine->SetOutputStream(&output, false);
    EXPECT_FALSE(machine->UpdateVM(5));
    EXPECT_FALSE(machine->UpdateVM(5));
    EXPECT_TRUE(machine->UpdateVM(5));
    EXPECT_EQ(output.str(), "kept5");
    machine.reset();
}

}  // namespace
