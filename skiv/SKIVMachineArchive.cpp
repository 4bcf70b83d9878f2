// The machine's archive form: registers, stacks, variables and the name of
// a blocked command.
#include "skiv/SKIVMachine.h"

#include <cstdint>
#include <string>

#include "common/OmbrelianArchive.h"
#include "skiv/MacroScript.h"

bool SKIVMachine::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<int32_t>(myIP));
    archive.WriteInt32(static_cast<int32_t>(myCurrentInstruction));
    archive.WriteInt32(static_cast<int32_t>(myRunState));
    archive.WriteInt32(static_cast<int32_t>(myLock ? 1 : 0));
    WriteAgentHandle(archive, const_cast<AgentHandle&>(myTarg));
    WriteAgentHandle(archive, const_cast<AgentHandle&>(myOwner));
    WriteAgentHandle(archive, const_cast<AgentHandle&>(myFrom));
    WriteAgentHandle(archive, const_cast<AgentHandle&>(myIt));
    // The chosen camera is not kept: a machine read back uses the main camera.
    archive.WriteObject(nullptr);
    archive.WriteInt32(static_cast<int32_t>(myPart));
    myP1.Write(archive);
    myP2.Write(archive);
    archive.WriteObject(myScript);
    archive.WriteInt32(static_cast<int32_t>(myIntegerStack.size()));
    for (int32_t value : myIntegerStack)
        archive.WriteInt32(value);
    archive.WriteInt32(static_cast<int32_t>(myAgentStack.size()));
    for (const AgentHandle& agent : myAgentStack)
        WriteAgentHandle(archive, const_cast<AgentHandle&>(agent));
    archive.WriteInt32(static_cast<int32_t>(kLocalVariableCount));
    for (const SKIVVar& variable : myLocalVariables)
        variable.Write(archive);
    if (myRunState == stateBlocked && myOpcode < ourCommandNames.size())
        archive.WriteString(ourCommandNames[myOpcode]);
    else
        archive.WriteString(ourCommandNames.empty() ? std::string() : ourCommandNames[0]);
    return true;
}

bool SKIVMachine::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    if (myRunState != stateStopped)
        StopScriptExecuting();

    int32_t ip = 0, current = 0, state = 0, lock = 0, part = 0;
    archive.ReadInt32(ip);
    archive.ReadInt32(current);
    archive.ReadInt32(state);
    archive.ReadInt32(lock);
    if (state < stateStopped || state > stateBlocked)
        return false;
    ReadAgentHandle(archive, myTarg);
    ReadAgentHandle(archive, myOwner);
    ReadAgentHandle(archive, myFrom);
    ReadAgentHandle(archive, myIt);
    // The chosen camera is not kept: a machine read back uses the main camera.
    PersistantObject* camera = nullptr;
    archive.ReadObject(camera);
    ClearCamera();
    archive.ReadInt32(part);
    myParametersSet = true;
    if (!myP1.Read(archive) || !myP2.Read(archive))
        return false;
    MacroScript* script = nullptr;
    ReadObjectPointer(archive, script);

    int32_t count = 0;
    archive.ReadInt32(count);
    if (count < 0)
        return false;
    myIntegerStack.clear();
    // Entries arrive one by one, so a damaged count never sizes memory.
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        archive.ReadInt32(value);
        myIntegerStack.push_back(value);
    }
    archive.ReadInt32(count);
    if (count < 0)
        return false;
    myAgentStack.clear();
    for (int32_t i = 0; i < count; ++i) {
        AgentHandle agent;
        ReadAgentHandle(archive, agent);
        myAgentStack.push_back(agent);
    }
    archive.ReadInt32(count);
    if (count < 0 || count > kLocalVariableCount)
        return false;
    MarkAllLocalsUsed();
    for (int32_t i = 0; i < count; ++i) {
        if (!myLocalVariables[i].Read(archive))
            return false;
    }
    std::string blockedName;
    archive.ReadString(blockedName);
    for (size_t i = 0; i < ourCommandNames.size(); ++i) {
        if (ourCommandNames[i] == blockedName) {
            myOpcode = static_cast<uint16_t>(i);
            break;
        }
    }

    myIP = ip;
    myCurrentInstruction = current;
    myLock = lock != 0;
    myPart = part;
    // The script's lock count travels with the script itself.
    myScript = script;
    if (script) {
        myCode = reinterpret_cast<const unsigned char*>(script->GetCode());
        myCodeLength = script->GetCodeLength();
        myRunState = state;
    } else {
        // Nothing to run: a machine without its script is stopped.
        myCode = nullptr;
        myCodeLength = 0;
        myRunState = stateStopped;
        myIP = 0;
    }
    return true;
}
