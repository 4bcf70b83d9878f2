#include "agents/SightGrid.h"

#include <algorithm>
#include <cmath>

#include "agents/Agent.h"
#include "agents/SightRange.h"

SightGrid* SightGrid::live = nullptr;

namespace {

// Cells about the size of the usual range, so that a search looks at a
// few of them.
constexpr float kCellSide = 256.0f;
// Centres and ranges farther out than this are left to the walk: the cells'
// numbers stay small, and the rounding of a distance stays far below a cell.
constexpr float kFarthest = 1.0e7f;
// The most cells a search looks at before the walk is cheaper.
constexpr std::int64_t kMostCells = 4096;
// The window a range reaches is widened by this much (and a share of the
// range), so that no rounding of the distance test can put an agent in
// range whose cell lies outside it.
constexpr float kMargin = 1.0f;
constexpr float kRelativeMargin = 1.0e-4f;
constexpr std::int64_t kRowStride = 1LL << 32;

std::int64_t CellOf(float coordinate) { return static_cast<std::int64_t>(std::floor(coordinate / kCellSide)); }

bool Near(float coordinate) { return std::fabs(coordinate) <= kFarthest; }

}  // namespace

SightGrid::~SightGrid() { Lower(); }

SightGrid::Key SightGrid::KeyOf(const Vector2D& centre) {
    if (!Near(centre.x) || !Near(centre.y))
        return kFarAway;
    return CellOf(centre.y) * kRowStride + CellOf(centre.x);
}

void SightGrid::Raise() {
    Clear();
    m_raised = true;
}

void SightGrid::Lower() {
    Clear();
    m_raised = false;
}

void SightGrid::Clear() {
    if (live == this)
        live = nullptr;
    m_built = false;
    m_agents.clear();
    m_keys.clear();
    for (auto& [key, cell] : m_cells)
        cell.clear();
    m_farAway.clear();
}

void SightGrid::Build(std::span<const ClassifierOrder::Entry> entries, std::uint64_t generation) {
    Clear();
    m_generation = generation;
    m_keys.resize(entries.size());
    m_agents.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Agent& agent = *entries[i].agent;
        m_agents[i] = &agent;
        agent.sightSlot = static_cast<std::int32_t>(i);
        const Key key = KeyOf(sight::CentreOf(agent));
        m_keys[i] = key;
        (key == kFarAway ? m_farAway : m_cells[key]).push_back(static_cast<std::uint32_t>(i));
    }
    m_built = true;
    live = this;
}

void SightGrid::Moved(Agent& agent) {
    if (!m_built || agent.sightSlot < 0)
        return;
    const auto slot = static_cast<std::size_t>(agent.sightSlot);
    // An agent out of the index, or one whose slot is from an older build.
    if (slot >= m_agents.size() || m_agents[slot] != &agent)
        return;
    const Key key = KeyOf(sight::CentreOf(agent));
    if (key == m_keys[slot])
        return;
    std::vector<std::uint32_t>& from = m_keys[slot] == kFarAway ? m_farAway : m_cells[m_keys[slot]];
    const auto at = std::find(from.begin(), from.end(), static_cast<std::uint32_t>(slot));
    if (at != from.end()) {
        *at = from.back();
        from.pop_back();
    }
    (key == kFarAway ? m_farAway : m_cells[key]).push_back(static_cast<std::uint32_t>(slot));
    m_keys[slot] = key;
}

bool SightGrid::Candidates(std::span<const ClassifierOrder::Entry> entries, std::uint64_t generation,
                           const Vector2D& from, float range, std::size_t first, std::size_t end,
                           std::vector<std::uint32_t>& found) {
    if (!Stands())
        return false;
    // The distance test squares the range: its sign does not count.
    const float reach = std::fabs(range) * (1.0f + kRelativeMargin) + kMargin;
    if (!Near(from.x) || !Near(from.y) || !(reach <= kFarthest))
        return false;
    const std::int64_t left = CellOf(from.x - reach), right = CellOf(from.x + reach);
    const std::int64_t top = CellOf(from.y - reach), bottom = CellOf(from.y + reach);
    if ((right - left + 1) * (bottom - top + 1) > kMostCells)
        return false;
    if (!m_built || m_generation != generation || m_agents.size() != entries.size())
        Build(entries, generation);
    found.clear();
    auto take = [&](const std::vector<std::uint32_t>& cell) {
        for (const std::uint32_t index : cell)
            if (index >= first && index < end)
                found.push_back(index);
    };
    take(m_farAway);
    for (std::int64_t row = top; row <= bottom; ++row)
        for (std::int64_t column = left; column <= right; ++column)
            if (const auto cell = m_cells.find(row * kRowStride + column); cell != m_cells.end())
                take(cell->second);
    std::sort(found.begin(), found.end());
    return true;
}
