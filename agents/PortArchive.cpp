// Archive forms of ports and bundles.
//
// A connection is stored twice: the input's record names its output, the
// output's record lists its inputs. Either record may be read first, and one
// is often read inside the other. The readers keep both records' claims
// (archivedOutput, archivedInputs) and connect a pair only when both records
// agree, at the end of whichever of the two is read last; until then the
// live links stay consistent, so ports of a refused archive can be freed
// in any order. Records that disagree, references of the wrong class and
// absurd counts make Read answer false.
#include <algorithm>
#include <cstdint>

#include "agents/Agent.h"
#include "agents/PortBundle.h"
#include "common/OmbrelianArchive.h"

namespace {
// Most inputs an archived output may list: every input of a full world.
constexpr int32_t kMaxArchivedInputs = 1 << 20;

// An object reference that must be null or of class T; another class is an
// archive error, and a port of the wrong kind just made is freed by the archive.
template <class T>
bool ReadPortReference(OmbrelianArchive& archive, T*& typed) {
    ReadObjectPointer(archive, typed);
    return true;
}

// Marks the port's Read under way; at the end, records the outcome.
class ReadingMark {
public:
    explicit ReadingMark(Port& port) : m_port(port) { port.reading = true; }
    ~ReadingMark() { m_port.reading = false; }
    bool Finish(bool ok) {
        m_port.reading = false;
        if (!ok)
            m_port.intact = false;
        return ok;
    }

private:
    Port& m_port;
};
}  // namespace

bool Port::Write(OmbrelianArchive& archive) const {
    archive.WriteString(m_name);
    archive.WriteString(m_description);
    AgentHandle owner = m_owner;
    WriteAgentHandle(archive, owner);
    archive.WriteVector2D(m_relativePosition);
    return true;
}

bool Port::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    archive.ReadString(m_name);
    archive.ReadString(m_description);
    Agent* owner = nullptr;
    if (!ReadPortReference(archive, owner))
        return false;
    m_owner = AgentHandle(owner);
    archive.ReadVector2D(m_relativePosition);
    return true;
}

bool InputPort::Write(OmbrelianArchive& archive) const {
    Port::Write(archive);
    archive.WriteInt32(static_cast<int32_t>(m_messageNumber));
    archive.WriteObject(m_connectedOutput);
    archive.WriteInt32(static_cast<int32_t>(m_activity));
    return true;
}

bool InputPort::Read(OmbrelianArchive& archive) {
    ReadingMark mark(*this);
    if (!Port::Read(archive))
        return mark.Finish(false);
    int32_t message = 0;
    archive.ReadInt32(message);
    m_messageNumber = message;
    OutputPort* output = nullptr;
    if (!ReadPortReference(archive, output))
        return mark.Finish(false);
    archivedOutput = output;
    int32_t activity = 0;
    archive.ReadInt32(activity);
    m_activity = activity;
    heldTest = HeldTest();
    mark.Finish(true);
    // An output still being read settles the pair when it ends.
    if (!output || output->reading)
        return true;
    const auto& listed = output->archivedInputs;
    if (!output->intact || std::find(listed.begin(), listed.end(), this) == listed.end())
        return mark.Finish(false);
    m_connectedOutput = output;
    output->RelinkFromRecord();
    return true;
}

bool OutputPort::Write(OmbrelianArchive& archive) const {
    Port::Write(archive);
    archive.WriteInt32(static_cast<int32_t>(m_inputs.size()));
    for (const InputPort* input : m_inputs)
        archive.WriteObject(input);
    return true;
}

bool OutputPort::Read(OmbrelianArchive& archive) {
    ReadingMark mark(*this);
    if (!Port::Read(archive))
        return mark.Finish(false);
    int32_t count = 0;
    archive.ReadInt32(count);
    if (count < 0 || count > kMaxArchivedInputs)
        return mark.Finish(false);
    DisconnectAll();
    archivedInputs.clear();
    for (int32_t i = 0; i < count; ++i) {
        InputPort* input = nullptr;
        if (!ReadPortReference(archive, input) || !input)
            return mark.Finish(false);
        if (std::find(archivedInputs.begin(), archivedInputs.end(), input) != archivedInputs.end())
            return mark.Finish(false);
        archivedInputs.push_back(input);
    }
    mark.Finish(true);
    // Inputs still being read settle the pair when they end.
    bool agreed = true;
    for (InputPort* input : archivedInputs) {
        if (input->reading)
            continue;
        if (input->archivedOutput != this || !input->intact) {
            agreed = false;
            continue;
        }
        input->m_connectedOutput = this;
    }
    RelinkFromRecord();
    return agreed || mark.Finish(false);
}

bool PortBundle::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<int32_t>(m_inputs.size()));
    for (const InputPort* input : m_inputs)
        archive.WriteObject(input);
    archive.WriteInt32(static_cast<int32_t>(m_outputs.size()));
    for (const OutputPort* output : m_outputs)
        archive.WriteObject(output);
    return true;
}

template <class P>
bool PortBundle::ReadEntries(OmbrelianArchive& archive, std::vector<P*>& entries) {
    int32_t count = 0;
    archive.ReadInt32(count);
    if (count < 0 || count > kMaxArchivedEntries)
        return false;
    const size_t size = static_cast<size_t>(count);
    for (size_t i = size; i < entries.size(); ++i)
        delete entries[i];
    if (entries.size() > size)
        entries.resize(size);
    for (size_t i = 0; i < size; ++i) {
        P* port = nullptr;
        if (!ReadPortReference(archive, port))
            return false;
        // A port already owned elsewhere (or twice here) would be freed twice.
        if (port && port->claimedByBundle)
            return false;
        if (i < entries.size()) {
            delete entries[i];
            entries[i] = nullptr;
        } else {
            entries.push_back(nullptr);
        }
        if (!port)
            continue;
        port->claimedByBundle = true;
        entries[i] = port;
        // It may still be being read: if that read is refused, this bundle
        // frees it.
        archive.MarkOwned(*port);
        if (!port->reading && !port->intact)
            return false;
    }
    return true;
}

bool PortBundle::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    return ReadEntries(archive, m_inputs) && ReadEntries(archive, m_outputs);
}
