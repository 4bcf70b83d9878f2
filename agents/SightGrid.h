#pragma once
// The agents of the classifier index placed in square cells by their
// centres, so that the search for the agents an agent sees looks only at
// those in the cells its range reaches, not at every agent in the world. It
// stands only while the agents' pass runs, where every change to an agent's
// place or size is made by the engine and reported here (NotePlaceChanged);
// outside the pass the search tests every agent. It answers with a superset
// of the agents in range, in the index's order: the search then tests each
// exactly as it would in the walk over every agent, so both give the same.
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "agents/ClassifierOrder.h"
#include "common/Vector2D.h"

class Agent;

class SightGrid {
public:
    // The grid that stands and has been built, when one has: the one told
    // of moves (a pass with no search pays for no more than this test).
    static SightGrid* live;

    SightGrid() = default;
    ~SightGrid();
    SightGrid(const SightGrid&) = delete;
    SightGrid& operator=(const SightGrid&) = delete;

    // Stands from now on (empty: built at the first search).
    void Raise();
    // Stands no longer.
    void Lower();
    // The index changed: built again at the next search.
    void Forget() { Clear(); }
    bool Stands() const { return m_raised; }

    // The agent's centre or size may have changed.
    void Moved(Agent& agent);

    // Indices into entries (the whole classifier order, of the generation
    // given; a grid of another is built again now) of the agents
    // whose centre may lie within range of from, ascending, from first up to
    // (not including) end. False when the grid cannot bound the search (a
    // point or range too far out, or no grid standing): the caller walks.
    bool Candidates(std::span<const ClassifierOrder::Entry> entries, std::uint64_t generation, const Vector2D& from,
                    float range, std::size_t first, std::size_t end, std::vector<std::uint32_t>& found);

private:
    using Key = std::int64_t;
    // The key of the cell of a centre; kFarAway for one the cells do not
    // cover (not a number, or too far out), whose agents are always
    // candidates.
    static Key KeyOf(const Vector2D& centre);
    void Build(std::span<const ClassifierOrder::Entry> entries, std::uint64_t generation);
    void Clear();

    static constexpr Key kFarAway = INT64_MIN;

    std::vector<Agent*> m_agents;  // by entry
    std::uint64_t m_generation = 0;
    bool m_raised = false;
    bool m_built = false;
    std::vector<Key> m_keys;  // by entry
    std::unordered_map<Key, std::vector<std::uint32_t>> m_cells;
    std::vector<std::uint32_t> m_farAway;
};

// Called wherever the engine changes an agent's position, width or height.
inline void NotePlaceChanged(Agent& agent) {
    if (SightGrid::live)
        SightGrid::live->Moved(agent);
}
