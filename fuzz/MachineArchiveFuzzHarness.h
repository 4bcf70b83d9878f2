#pragma once
// Reads one untrusted input through the archive forms of the script machine,
// script values and agent handles. Shared by the fuzz target and the test
// that reads every kept input.
//
// Input: byte 0 chooses the form. Bit 2 set: the rest is a whole archive
// stream; clear: the rest is the plain body, compressed behind the header
// here. Bits 0-1 choose what is read, over and over until the archive ends:
// 0 an object reference of any class, 1 a script value, 2 an agent handle,
// 3 a machine's own data (no object framing). A machine that reads is
// written back and asked for its source excerpt, so that damaged positions
// and stacks meet the writer too.
#include <cstddef>
#include <cstdint>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "agents/Agent.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "fuzz/ArchiveFuzzSupport.h"
#include "skiv/MacroScript.h"
#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachine.h"
#include "skiv/SKIVVar.h"

namespace machine_archive_fuzz {

// Every agent, machine and script the reader makes, so that what an input
// leaves behind is freed.
inline std::set<PersistantObject*>& Live() {
    static std::set<PersistantObject*> live;
    return live;
}

using TrackedAgent = archive_fuzz_support::Tracked<Agent, Live>;
using TrackedMachine = archive_fuzz_support::Tracked<SKIVMachine, Live>;
using TrackedScript = archive_fuzz_support::Tracked<MacroScript, Live>;

inline void Prepare() {
    // Registered on first use, after every static registration, so that the
    // tracked classes are the newest entries under their names.
    static const int prepared = [] {
        SKIVDescription::RegisterTables();
        SKIVMachine::InitialiseHandlerTables();
        ClassRegistry::Register("Agent", []() -> PersistantObject* { return new TrackedAgent; });
        ClassRegistry::Register("SKIVMachine", []() -> PersistantObject* { return new TrackedMachine; });
        ClassRegistry::Register("MacroScript", []() -> PersistantObject* { return new TrackedScript; });
        return 0;
    }();
    (void)prepared;
}

// A machine that has read: written back, and its excerpt taken.
inline void Exercise(const SKIVMachine& machine) {
    std::ostringstream excerpt;
    machine.WriteCurrentSourceExcerpt(excerpt);
    machine.WriteScriptClassifier(excerpt);
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    OmbrelianArchive archive(static_cast<std::ostream&>(out), OmbrelianArchive::Save);
    machine.Write(archive);
    archive.Finish();
}

inline void ReadItems(OmbrelianArchive& archive, int what) {
    for (int step = 0; step < 64 && !archive.AtEnd(); ++step) {
        switch (what) {
        case 0: {
            PersistantObject* object = nullptr;
            archive.ReadObject(object);
            if (const SKIVMachine* machine = dynamic_cast<const SKIVMachine*>(object))
                Exercise(*machine);
            break;
        }
        case 1: {
            SKIVVar variable;
            if (!variable.Read(archive))
                return;
            std::ostringstream text;
            variable.WriteText(text);
            break;
        }
        case 2: {
            AgentHandle agent;
            ReadAgentHandle(archive, agent);
            break;
        }
        default: {
            TrackedMachine machine;
            if (!machine.Read(archive))
                return;
            Exercise(machine);
            break;
        }
        }
    }
}

// Frees what the reader made for this input: machines first (they unlock
// their scripts), then the agents, whose variables may name each other,
// then the scripts.
inline void FreeMadeSince(const std::set<PersistantObject*>& before) {
    std::vector<SKIVMachine*> machines;
    std::vector<Agent*> agents;
    std::vector<MacroScript*> scripts;
    for (PersistantObject* object : Live()) {
        if (before.count(object))
            continue;
        if (auto* machine = dynamic_cast<SKIVMachine*>(object))
            machines.push_back(machine);
        else if (auto* agent = dynamic_cast<Agent*>(object))
            agents.push_back(agent);
        else if (auto* script = dynamic_cast<MacroScript*>(object))
            scripts.push_back(script);
    }
    // Held until every link between the agents is cut, so that none goes
    // while the loops still reach it: the archive may have let go of them
    // already, and a machine freed here may hold their last handles.
    std::vector<AgentHandle> held;
    for (Agent* agent : agents)
        held.emplace_back(agent);
    for (SKIVMachine* machine : machines)
        delete machine;
    // An agent's own machine, read as stopped, may hold handles (its owner
    // among them): a fresh machine holds none.
    for (Agent* agent : agents) {
        for (SKIVVar& variable : agent->objectVariables)
            variable.SetInteger(0);
        agent->machine.StopScriptExecuting();
        agent->machine.~SKIVMachine();
        new (&agent->machine) SKIVMachine();
        agent->carried = AgentHandle();
        agent->carrier = AgentHandle();
        agent->floatAnchor = AgentHandle();
        agent->floatingAgents.clear();
    }
    // Kill gives back the agent's own handle; the held ones go last.
    for (Agent* agent : agents)
        agent->Kill();
    held.clear();
    for (MacroScript* script : scripts)
        delete script;
}

// Answers the exception text of a refused input ("" when it was read).
inline std::string ReadInput(const unsigned char* data, size_t size) {
    Prepare();
    std::string refusal;
    if (size == 0)
        return refusal;
    const unsigned char form = data[0];
    const std::string bytes = archive_fuzz_support::StreamOf(data, size, form & 4);
    const std::set<PersistantObject*> before = Live();
    refusal =
        archive_fuzz_support::RefusalOf(bytes, [form](OmbrelianArchive& archive) { ReadItems(archive, form & 3); });
    FreeMadeSince(before);
    return refusal;
}

}  // namespace machine_archive_fuzz
