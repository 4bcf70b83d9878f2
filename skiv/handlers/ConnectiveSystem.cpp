#include "skiv/handlers/ConnectiveSystem.h"

#include <cstddef>
#include <cstdint>

#include "agents/Agent.h"

namespace {

// The addresses one walk has met, in an open-addressed table kept from walk
// to walk: it stays at the size the largest walk needed and each walk
// leaves it empty, so a walk no larger than an earlier one neither
// allocates nor rehashes. Entries are the addresses alone, at most half the
// slots, so the table of a large system still sits close in cache.
class MetAgents {
public:
    bool Contains(const Agent* agent) const {
        if (m_slots.empty())
            return false;
        for (std::size_t at = Home(agent);; at = (at + 1) & m_mask) {
            const Agent* held = m_slots[at];
            if (held == agent)
                return true;
            if (held == nullptr)
                return false;
        }
    }

    // Enters an address not yet held. entered lists, in the order entered,
    // every address held, the new one last; growing enters them again in
    // that order.
    void Enter(const Agent* agent, const std::vector<Agent*>& entered) {
        if (entered.size() * 2 > m_slots.size()) {
            Grow(entered.size());
            for (std::size_t i = 0; i + 1 < entered.size(); ++i)
                Place(entered[i]);
        }
        Place(agent);
    }

    // Empties the table of the addresses entered, given in the order
    // entered. Going backwards, every address is found: the slots between
    // its home and its own were taken before it was entered, by addresses
    // still held.
    void Remove(const std::vector<Agent*>& entered) {
        if (m_slots.empty())
            return;
        for (std::size_t i = entered.size(); i-- > 0;) {
            for (std::size_t at = Home(entered[i]);; at = (at + 1) & m_mask) {
                const Agent*& held = m_slots[at];
                if (held == entered[i]) {
                    held = nullptr;
                    break;
                }
                if (held == nullptr)
                    break;
            }
        }
    }

    // Lets the table go, whatever it held.
    void Reset() {
        std::vector<const Agent*>().swap(m_slots);
        m_mask = 0;
        m_shift = 64;
    }

private:
    static constexpr std::size_t kFewestSlots = 64;

    std::size_t Home(const Agent* agent) const {
        // Agents are at least 8-byte aligned; the multiplication spreads
        // the remaining bits over the top ones, which pick the slot.
        const std::uint64_t bits = reinterpret_cast<std::uintptr_t>(agent) >> 3;
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> m_shift);
    }

    void Place(const Agent* agent) {
        std::size_t at = Home(agent);
        while (m_slots[at] != nullptr)
            at = (at + 1) & m_mask;
        m_slots[at] = agent;
    }

    // An empty table with room for count addresses at most half its
    // slots. A failed allocation leaves the table as it was.
    void Grow(std::size_t count) {
        std::size_t size = kFewestSlots;
        while (size < 2 * count)
            size *= 2;
        std::vector<const Agent*> slots(size, nullptr);
        m_slots.swap(slots);
        m_mask = size - 1;
        m_shift = 64;
        for (std::size_t s = size; s > 1; s >>= 1)
            --m_shift;
    }

    std::vector<const Agent*> m_slots;  // a power of two in size, or empty
    std::size_t m_mask = 0;
    int m_shift = 64;
};

void Walk(std::vector<Agent*>& system, MetAgents& met) {
    auto add = [&system, &met](const AgentHandle& owner) {
        Agent* candidate = owner.GetAgentPointer();
        if (!candidate || candidate->garbaged || met.Contains(candidate))
            return;
        system.push_back(candidate);
        met.Enter(candidate, system);
    };
    for (std::size_t cursor = 0; cursor < system.size(); ++cursor) {
        const PortBundle& ports = system[cursor]->ports;
        const int inputs = ports.GetInputPortCount();
        for (int i = 0; i < inputs; ++i) {
            const InputPort* input = ports.GetInputPort(static_cast<unsigned>(i));
            if (input && input->GetConnectedOutput())
                add(input->GetConnectedOutput()->GetOwner());
        }
        const int outputs = ports.GetOutputPortCount();
        for (int i = 0; i < outputs; ++i) {
            const OutputPort* output = ports.GetOutputPort(static_cast<unsigned>(i));
            if (!output)
                continue;
            for (const InputPort* input : output->GetInputs())
                add(input->GetOwner());
        }
    }
}

}  // namespace

void GatherConnectiveSystem(Agent* start, std::vector<Agent*>& system) {
    // One table per thread; a walk runs no script, so none starts inside
    // another.
    thread_local MetAgents met;
    system.clear();
    try {
        system.push_back(start);
        met.Enter(start, system);
        Walk(system, met);
    } catch (...) {
        met.Reset();
        throw;
    }
    met.Remove(system);
}
