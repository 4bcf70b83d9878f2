// The registry's archive form inside the world archive: every listed agent
// with its id, the CA categories, the creature list, the id counter and the
// broadcast calls still waiting.
#include <cstdint>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/PointerAgent.h"
#include "common/OmbrelianArchive.h"
#include "skiv/ScriptHost.h"

namespace {

// Stands in for an id where the list entry is empty. Read accepts only positive ids for agents, so
// the two cannot be confused.
constexpr int32_t kNoAgentRecord = -1;

// The value starts at 0, so a read that stores nothing gives 0 and not an undefined number.
int32_t ReadManagerInt(OmbrelianArchive& archive) {
    int32_t value = 0;
    archive.ReadInt32(value);
    return value;
}

}  // namespace

// Nothing in the stream names its parts, so the order here and in Read must stay the same.
bool AgentManager::Write(OmbrelianArchive& archive) {
    // Emptied entries are counted too, and each writes its own record below, so the count matches
    // the records.
    archive.WriteInt32(static_cast<int32_t>(m_agents.size()));
    theScriptHost().SetProgressSteps(static_cast<int>(m_agents.size()));
    for (AgentHandle& agent : m_agents) {
        if (agent.IsValid()) {
            archive.WriteInt32(static_cast<int32_t>(agent.GetAgentPointer()->uniqueId));
            WriteAgentHandle(archive, agent);
        } else {
            archive.WriteInt32(kNoAgentRecord);
        }
        theScriptHost().AdvanceProgress();
    }
    for (int category : m_cACategories)
        archive.WriteInt32(static_cast<int32_t>(category));
    archive.WriteInt32(static_cast<int32_t>(m_creatures.size()));
    for (AgentHandle& creature : m_creatures)
        WriteAgentHandle(archive, creature);
    archive.WriteInt32(static_cast<int32_t>(m_lastUniqueId));
    archive.WriteInt32(static_cast<int32_t>(m_pendingScriptCalls.size()));
    for (PendingScriptCall& call : m_pendingScriptCalls) {
        archive.WriteInt32(static_cast<int32_t>(call.event));
        WriteAgentHandle(archive, call.from);
        call.p1.Write(archive);
        call.p2.Write(archive);
    }
    return true;
}

// False may come after some agents are already indexed, and nothing is rolled back here.
bool AgentManager::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    const int32_t count = ReadManagerInt(archive);
    if (count < 0)
        return false;
    theScriptHost().SetProgressSteps(count);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = ReadManagerInt(archive);
        if (id != kNoAgentRecord) {
            AgentHandle agent;
            ReadAgentHandle(archive, agent);
            if (agent.IsValid()) {
                // One entry per id and per agent: a second one would leave
                // the indexes pointing at a list entry that is gone.
                if (id <= 0 || m_agentsById.count(id) != 0)
                    return false;
                // The agent's present id shows whether it was listed before. One read under id 7
                // has uniqueId 7, so if it comes again under 9, the lookup of 7 finds it and the
                // archive is refused. The check must therefore come before the id is overwritten.
                const auto listed = m_agentsById.find(agent.GetAgentPointer()->uniqueId);
                if (listed != m_agentsById.end() && *listed->second == agent)
                    return false;
                agent.GetAgentPointer()->uniqueId = id;
                IndexAgent(agent, id);
                if (agent.IsPointerAgent())
                    thePointer() = agent;
            }
        }
        theScriptHost().AdvanceProgress();
    }
    // No count is stored for the categories, so changing kCAChannelCount would shift everything
    // read after them.
    for (int& category : m_cACategories)
        category = ReadManagerInt(archive);
    const int32_t creatures = ReadManagerInt(archive);
    if (creatures < 0)
        return false;
    m_creatures.clear();
    for (int32_t i = 0; i < creatures; ++i) {
        AgentHandle creature;
        ReadAgentHandle(archive, creature);
        // An invalid handle is kept as an entry, while a valid agent that is no creature refuses
        // the archive.
        if (creature.IsValid() && !creature.IsCreature())
            return false;
        m_creatures.push_back(creature);
    }
    m_lastUniqueId = ReadManagerInt(archive);
    const int32_t calls = ReadManagerInt(archive);
    if (calls < 0)
        return false;
    for (int32_t i = 0; i < calls; ++i) {
        // The entry joins the queue before it is filled, so a failed read leaves it there until
        // DropQueuedScripts.
        PendingScriptCall& call = m_pendingScriptCalls.emplace_back();
        call.event = ReadManagerInt(archive);
        ReadAgentHandle(archive, call.from);
        if (!call.p1.Read(archive) || !call.p2.Read(archive))
            return false;
    }
    // Agents stored while marked for killing are killed now. This waits for the creature list, so
    // that KillAgent can take a creature out of it as well.
    for (AgentHandle& entry : m_agents) {
        AgentHandle agent = entry;
        if (agent.IsValid() && agent.GetAgentPointer()->toBeKilled)
            KillAgent(agent);
    }
    return true;
}
