/*
 * Keeps a script value as a type number beside a 32-bit field, with strings on the heap and agents
 * in a separate handle. Set is the central store: assignment, the setters and both readers pass
 * through it, and it lets go of the old string or agent when the type changes. It leaves the stale
 * flag alone, so callers that give the variable a fresh value clear or copy that flag themselves.
 * Write and Read form a binary pair and must keep the same field order: type, value, stale flag.
 */
#include "skiv/SKIVVar.h"

#include <istream>
#include <ostream>

#include "common/OmbrelianArchive.h"

// The header's extern declaration gives this const object external linkage; without it the
// definition would be local to this source file.
const SKIVVar theZeroSKIVVar;

// A string is duplicated, so each variable owns and deletes its own. The value field is zeroed
// first because the agent branch does not fill it.
SKIVVar::SKIVVar(const SKIVVar& other) : m_stale(other.m_stale), m_type(other.m_type) {
    m_value.integer = 0;
    if (other.m_type == typeString) {
        m_value.string = new std::string(*other.m_value.string);
    } else if (other.m_type == typeAgent) {
        m_agent = other.m_agent;
    } else {
        m_value = other.m_value;
    }
}

SKIVVar& SKIVVar::operator=(const SKIVVar& other) {
    // Without this check, assigning an agent variable to itself would empty the handle in Set
    // before it was copied.
    if (this == &other)
        return *this;
    switch (other.m_type) {
    case typeInteger:
    case typeFloat: Set(other.m_type, &other.m_value); break;
    case typeString: Set(typeString, other.m_value.string); break;
    case typeAgent:
        Set(typeAgent, nullptr);
        m_agent = other.m_agent;
        break;
    default: break;
    }
    m_stale = other.m_stale;
    return *this;
}

SKIVVar::~SKIVVar() {
    if (m_type == typeString)
        delete m_value.string;
}

void SKIVVar::Set(int type, const void* value) {
    switch (type) {
    case typeInteger:
    case typeFloat:
        if (m_type == typeString)
            delete m_value.string;
        else if (m_type == typeAgent)
            m_agent = AgentHandle();
        // Copies the 32 bits unconverted, so a float keeps its pattern: 1.0f is stored as
        // 0x3F800000.
        m_value.integer = *static_cast<const int32_t*>(value);
        m_type = type;
        break;
    case typeString:
        // Reuses the existing string object, so a pointer handed out by Get survives a
        // string-to-string store.
        if (m_type == typeString) {
            *m_value.string = *static_cast<const std::string*>(value);
        } else {
            if (m_type == typeAgent)
                m_agent = AgentHandle();
            m_value.string = new std::string(*static_cast<const std::string*>(value));
            m_type = typeString;
        }
        break;
    // The value pointer is not read here; the caller assigns m_agent afterwards.
    case typeAgent:
        if (m_type == typeString)
            delete m_value.string;
        m_value.integer = 0;
        m_agent = AgentHandle();
        m_type = typeAgent;
        break;
    default: break;
    }
}

void SKIVVar::ReleaseValue() {
    if (m_type == typeString)
        delete m_value.string;
    else if (m_type == typeAgent)
        m_agent = AgentHandle();
    m_value.integer = 0;
    m_type = typeInteger;
}

// The type argument is ignored. For a string, the variable still owns the object behind the
// returned pointer.
void SKIVVar::Get(int, void* out) const {
    if (m_type == typeString)
        *static_cast<std::string**>(out) = m_value.string;
    else
        *static_cast<int32_t*>(out) = m_value.integer;
}

AgentHandle SKIVVar::GetAgent() {
    // A stale agent variable becomes integer 0 here, which empties the handle before it is
    // returned.
    ClearIfStale();
    return m_agent;
}

void SKIVVar::SetString(const std::string& text) {
    Set(typeString, &text);
    m_stale = false;
}

void SKIVVar::SetAgent(const AgentHandle& agent) {
    Set(typeAgent, nullptr);
    m_agent = agent;
    m_stale = false;
}

void SKIVVar::WriteText(std::ostream& stream) const {
    stream << m_type;
    switch (m_type) {
    case typeInteger: stream << m_value.integer; break;
    case typeFloat: stream << m_value.floating; break;
    case typeString: stream << *m_value.string; break;
    default: break;
    }
}

bool SKIVVar::ReadText(std::istream& stream) {
    // Stays -1 if the stream is already exhausted, so the variable is left unchanged.
    int type = -1;
    stream >> type;
    switch (type) {
    case typeInteger: {
        int32_t value = 0;
        stream >> value;
        Set(typeInteger, &value);
        break;
    }
    case typeFloat: {
        float value = 0.0f;
        stream >> value;
        Set(typeFloat, &value);
        break;
    }
    case typeString: {
        std::string word;
        stream >> word;
        Set(typeString, &word);
        break;
    }
    default: break;
    }
    return true;
}

bool SKIVVar::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<int32_t>(m_type));
    switch (m_type) {
    case typeInteger:
    case typeFloat: archive.WriteInt32(static_cast<int32_t>(m_value.integer)); break;
    case typeString: archive.WriteString(*m_value.string); break;
    case typeAgent: {
        // A copy, so that a dead agent is written as null without touching
        // this variable.
        AgentHandle agent = m_agent;
        WriteAgentHandle(archive, agent);
        break;
    }
    default: break;
    }
    archive.WriteInt32(static_cast<int32_t>(m_stale ? 1 : 0));
    return true;
}

bool SKIVVar::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    int32_t type = 0;
    archive.ReadInt32(type);
    switch (type) {
    case typeInteger:
    case typeFloat: {
        int32_t bits = 0;
        archive.ReadInt32(bits);
        Set(type, &bits);
        break;
    }
    case typeString: {
        std::string text;
        archive.ReadString(text);
        Set(typeString, &text);
        break;
    }
    case typeAgent: {
        // Read into a local handle first, because Set empties m_agent.
        AgentHandle agent;
        ReadAgentHandle(archive, agent);
        Set(typeAgent, nullptr);
        m_agent = agent;
        break;
    }
    default: break;
    }
    int32_t stale = 0;
    archive.ReadInt32(stale);
    m_stale = stale != 0;
    return true;
}
