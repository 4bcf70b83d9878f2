#pragma once
// The value of a script variable: integer, float, string or agent, with a
// stale flag that lets the machine reset its local variables cheaply.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "agentvalues/AgentHandle.h"
#include "common/BasicException.h"

class OmbrelianArchive;

class SKIVVar {
public:
    enum Type { typeInteger = 0, typeFloat = 1, typeString = 2, typeAgent = 3 };

    // A value of a type that an operation cannot handle.
    class TypeErr : public BasicException {
    public:
        using BasicException::BasicException;
    };

    SKIVVar() { m_value.integer = 0; }
    SKIVVar(const SKIVVar& other);
    SKIVVar& operator=(const SKIVVar& other);
    virtual ~SKIVVar();

    // Type number then value, with no separator; an agent writes only the type.
    virtual void WriteText(std::ostream& stream) const;
    virtual bool Write(OmbrelianArchive& archive) const;
    // Type number then value; type 3 or unknown reads nothing more.
    virtual bool ReadText(std::istream& stream);
    virtual bool Read(OmbrelianArchive& archive);
    // Copies the raw 32-bit value field (a string: the pointer to it).
    virtual void Get(int type, void* out) const;
    // Stores a value of the given type; never touches the stale flag.
    virtual void Set(int type, const void* value);

    AgentHandle GetAgent();
    void SetString(const std::string& text);

    int GetType() const { return m_type; }
    bool IsStale() const { return m_stale; }
    void SetStale(bool stale) { m_stale = stale; }

    // Direct reads for the machine; valid only for the matching type.
    int GetInteger() const { return m_value.integer; }
    float GetFloat() const { return m_value.floating; }
    const std::string& GetString() const { return *m_value.string; }
    // The held handle itself (type 3), for assignment by the machine.
    AgentHandle& AgentSlot() { return m_agent; }

    // Stores through Set and clears the stale flag.
    void SetInteger(int value) {
        Set(typeInteger, &value);
        m_stale = false;
    }
    void SetFloat(float value) {
        Set(typeFloat, &value);
        m_stale = false;
    }
    void SetAgent(const AgentHandle& agent);

    // Stale or integer: integer 0 after resetting a stale one.
    void ClearIfStale() {
        if (m_stale) {
            int zero = 0;
            Set(typeInteger, &zero);
            m_stale = false;
        }
    }

    // The same stores without the virtual Set, for variables known to be of
    // this class itself (the machine's own VA variables): the hot path of
    // script arithmetic.
    void PlainClearIfStale() {
        if (m_stale)
            PlainSetInteger(0);
    }
    void PlainSetInteger(int32_t value) {
        if (m_type > typeFloat)
            ReleaseValue();
        m_value.integer = value;
        m_type = typeInteger;
        m_stale = false;
    }
    void PlainSetFloat(float value) {
        if (m_type > typeFloat)
            ReleaseValue();
        m_value.floating = value;
        m_type = typeFloat;
        m_stale = false;
    }
    // Appends to the held string in place; the variable holds a string.
    void PlainAppendString(const std::string& text) {
        m_value.string->append(text);
        m_stale = false;
    }

protected:
    // Frees a held string or lets go of a held agent.
    void ReleaseValue();

    bool m_stale = false;
    int32_t m_type = typeInteger;
    union {
        int32_t integer;
        float floating;
        std::string* string;
    } m_value;
    AgentHandle m_agent;
};

// One static integer 0, the empty parameter.
extern const SKIVVar theZeroSKIVVar;
