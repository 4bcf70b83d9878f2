#pragma once
// Ports wire agents together: an output port feeds any number of input
// ports, an input port is fed by at most one output port. A signal on an
// output sends each fed input's message to that input's owner.
//
// The two directions of a connection are changed together, by
// InputPort::Connect and InputPort::Disconnect only, so that an input names
// an output exactly when that output lists the input; both destructors rely
// on it. The archive readers keep it too (see PortArchive.cpp).
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "agentvalues/AgentHandle.h"
#include "common/IntRect.h"
#include "common/PersistantObject.h"
#include "common/Vector2D.h"

class OutputPort;
class SKIVVar;

class Port : public PersistantObject {
public:
    Port() = default;
    Port(const AgentHandle& owner, const std::string& name, const std::string& description,
         const Vector2D& relativePosition);
    ~Port() override;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    const char* GetClassName() const override { return "Port"; }
    bool IsAgent() const override { return false; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // The owner's position plus the relative position; a null or dead owner
    // raises the handle exception.
    Vector2D GetWorldPosition() const;

    const std::string& GetName() const { return m_name; }
    const std::string& GetDescription() const { return m_description; }
    const AgentHandle& GetOwner() const { return m_owner; }
    void SetOwner(const AgentHandle& owner) { m_owner = owner; }
    const Vector2D& GetRelativePosition() const { return m_relativePosition; }

    // Bookkeeping of the archive readers, never stored: whether a bundle
    // owns the port, whether its Read is under way, whether it failed.
    bool claimedByBundle = false;
    bool reading = false;
    bool intact = true;

private:
    std::string m_name;
    std::string m_description;
    AgentHandle m_owner;
    Vector2D m_relativePosition;
};

class InputPort : public Port {
public:
    static constexpr int kSignalledActivity = 200;
    static constexpr int kActivityDecay = 20;

    InputPort() = default;
    InputPort(const AgentHandle& owner, const std::string& name, const std::string& description,
              const Vector2D& relativePosition, int messageNumber);
    ~InputPort() override;

    const char* GetClassName() const override { return "InputPort"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Leaves the output that fed this input, if any, then joins the end of
    // output's list.
    void Connect(OutputPort* output);
    void Disconnect();

    OutputPort* GetConnectedOutput() const { return m_connectedOutput; }
    int GetMessageNumber() const { return m_messageNumber; }
    int GetActivity() const { return m_activity; }
    void SetActivity(int activity) { m_activity = activity; }

    // Asks for the memory that the port upkeep reads (the owner, the kept
    // test, the activity and the connection), which lies past the port's
    // first cache line.
    void PrefetchUpkeepFields() const {
        constexpr std::ptrdiff_t kCacheLine = 64;
        const char* from = reinterpret_cast<const char*>(&GetOwner());
        const char* to = reinterpret_cast<const char*>(&m_connectedOutput + 1);
        for (; from < to; from += kCacheLine)
            __builtin_prefetch(from);
        __builtin_prefetch(to - 1);
    }

    // The output this input's record named (reading only).
    OutputPort* archivedOutput = nullptr;

    // The last test of the connection that found it holding, kept by the
    // owner's port upkeep with the bits of what the test was worked out
    // from: both owners' places and sizes and the map's rooms. While they
    // are the same the test gives the same answer. Dropped whenever the
    // connection changes (the ports' places never change while connected).
    struct HeldTest {
        std::uint64_t inputPlace = 0;
        std::uint64_t inputSize = 0;
        std::uint64_t outputPlace = 0;
        std::uint64_t outputSize = 0;
        // 0: nothing kept.
        std::uint64_t rooms = 0;
        // The line's rounded ends; written by every test that holds, kept
        // or not.
        LineEnds ends;
        bool tooLong = false;
    };
    HeldTest heldTest;

private:
    friend class OutputPort;
    int m_messageNumber = 0;
    int m_activity = 0;
    OutputPort* m_connectedOutput = nullptr;
};

class OutputPort : public Port {
public:
    OutputPort() = default;
    OutputPort(const AgentHandle& owner, const std::string& name, const std::string& description,
               const Vector2D& relativePosition);
    ~OutputPort() override;

    const char* GetClassName() const override { return "OutputPort"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Sets each fed input's activity to 200 and queues its message, in list
    // order, from this port's owner to the input's owner with p1 = data.
    void Signal(const SKIVVar& data);
    void DisconnectAll();
    // Takes the first entry equal to input out of the list.
    void RemoveInput(InputPort* input);

    const std::list<InputPort*>& GetInputs() const { return m_inputs; }
    int GetInputCount() const { return static_cast<int>(m_inputs.size()); }

    // The inputs this output's record listed (reading only).
    std::list<InputPort*> archivedInputs;

private:
    friend class InputPort;
    // Rebuilds the list, in record order, from the archived inputs that now
    // name this output.
    void RelinkFromRecord();

    std::list<InputPort*> m_inputs;
};
