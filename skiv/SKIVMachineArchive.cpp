// The machine's archive form: registers, stacks, variables and the name of
// a blocked command.
#include "skiv/SKIVMachine.h"

#include <cstdint>
#include <string>

#include "common/OmbrelianArchive.h"
#include "skiv/MacroScript.h"

// Saves and restores a machine in the middle of a script. Write puts the fields out one after
// another and Read takes them back in the same order, so a change to one needs the matching change
// in the other. Stacks and variables go out as a count followed by their entries. A blocked
// command goes out by name, since its number is just an index into the command table. Read keeps
// the position, run state and script in locals and stores them last, after the rest has been read.
bool SKIVMachine::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<int32_t>(m_iP));
    archive.WriteInt32(static_cast<int32_t>(m_currentInstruction));
    archive.WriteInt32(static_cast<int32_t>(m_runState));
    archive.WriteInt32(static_cast<int32_t>(m_lock ? 1 : 0));
    WriteAgentHandle(archive, const_cast<AgentHandle&>(m_targ));
    WriteAgentHandle(archive, const_cast<AgentHandle&>(m_owner));
    WriteAgentHandle(archive, const_cast<AgentHandle&>(m_from));
    WriteAgentHandle(archive, const_cast<AgentHandle&>(m_it));
    // The chosen camera is not kept: a machine read back uses the main camera.
    archive.WriteObject(nullptr);
    archive.WriteInt32(static_cast<int32_t>(m_part));
    m_p1.Write(archive);
    m_p2.Write(archive);
    archive.WriteObject(m_script);
    archive.WriteInt32(static_cast<int32_t>(m_integerStack.size()));
    // Bottom entry first, so that the push_back calls in Read rebuild the stack with the same top.
    for (int32_t value : m_integerStack)
        archive.WriteInt32(value);
    archive.WriteInt32(static_cast<int32_t>(m_agentStack.size()));
    for (const AgentHandle& agent : m_agentStack)
        WriteAgentHandle(archive, const_cast<AgentHandle&>(agent));
    archive.WriteInt32(static_cast<int32_t>(kLocalVariableCount));
    for (const SKIVVar& variable : m_localVariables)
        variable.Write(archive);
    // The opcode matters to a blocked machine because its command is called again on resuming. In
    // other states the table's first name, or an empty string for an empty table, fills the place
    // that Read expects.
    if (m_runState == stateBlocked && m_opcode < ourCommandNames.size())
        archive.WriteString(ourCommandNames[m_opcode]);
    else
        archive.WriteString(ourCommandNames.empty() ? std::string() : ourCommandNames[0]);
    return true;
}

// False means the version, the run state, a count or a variable was refused. Handles and stacks
// may already hold archive values by then.
bool SKIVMachine::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    if (m_runState != stateStopped)
        StopScriptExecuting();

    int32_t ip = 0, current = 0, state = 0, lock = 0, part = 0;
    archive.ReadInt32(ip);
    archive.ReadInt32(current);
    archive.ReadInt32(state);
    archive.ReadInt32(lock);
    // Tested while the values are still in locals, before a member is overwritten.
    if (state < stateStopped || state > stateBlocked)
        return false;
    ReadAgentHandle(archive, m_targ);
    ReadAgentHandle(archive, m_owner);
    ReadAgentHandle(archive, m_from);
    ReadAgentHandle(archive, m_it);
    // The chosen camera is not kept: a machine read back uses the main camera.
    PersistantObject* camera = nullptr;
    // Read to move past the object that Write put here; the result is not used.
    archive.ReadObject(camera);
    ClearCamera();
    archive.ReadInt32(part);
    m_parametersSet = true;
    if (!m_p1.Read(archive) || !m_p2.Read(archive))
        return false;
    MacroScript* script = nullptr;
    ReadObjectPointer(archive, script);

    int32_t count = 0;
    archive.ReadInt32(count);
    if (count < 0)
        return false;
    m_integerStack.clear();
    // Entries arrive one by one, so a damaged count never sizes memory.
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        archive.ReadInt32(value);
        m_integerStack.push_back(value);
    }
    archive.ReadInt32(count);
    if (count < 0)
        return false;
    m_agentStack.clear();
    for (int32_t i = 0; i < count; ++i) {
        AgentHandle agent;
        ReadAgentHandle(archive, agent);
        m_agentStack.push_back(agent);
    }
    archive.ReadInt32(count);
    // A larger count would index past the end of m_localVariables.
    if (count < 0 || count > kLocalVariableCount)
        return false;
    MarkAllLocalsUsed();
    for (int32_t i = 0; i < count; ++i) {
        if (!m_localVariables[i].Read(archive))
            return false;
    }
    std::string blockedName;
    archive.ReadString(blockedName);
    // The first entry with the saved name gives the opcode: a command saved at index 5 and now
    // found at 7 resumes as 7.
    for (size_t i = 0; i < ourCommandNames.size(); ++i) {
        if (ourCommandNames[i] == blockedName) {
            m_opcode = static_cast<uint16_t>(i);
            break;
        }
    }

    m_iP = ip;
    m_currentInstruction = current;
    m_lock = lock != 0;
    m_part = part;
    // The script's lock count travels with the script itself.
    m_script = script;
    if (script) {
        // The code pointer and length come from the script object, as an address from the saving
        // run would mean nothing here.
        m_code = reinterpret_cast<const unsigned char*>(script->GetCode());
        m_codeLength = script->GetCodeLength();
        m_runState = state;
    } else {
        // Nothing to run: a machine without its script is stopped.
        m_code = nullptr;
        m_codeLength = 0;
        m_runState = stateStopped;
        m_iP = 0;
    }
    return true;
}
