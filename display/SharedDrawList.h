#pragma once
// The one draw list of the program: drawables by plane, in insertion order
// within a plane, with an index for removal. Every camera draws from it.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>

class DrawableObject;

class SharedDrawList {
public:
    using Plane = std::list<DrawableObject*>;

    // Appends to the end of the drawable's plane; false when it is listed
    // already.
    bool Add(DrawableObject* drawable);
    // False when it is not listed. An emptied plane stays.
    bool Remove(DrawableObject* drawable);
    // A listed drawable goes to the end of its (possibly new) plane, as a
    // removal and an add would put it, keeping its list node; false when it
    // is not listed.
    bool MoveToEnd(DrawableObject* drawable);
    bool Contains(const DrawableObject* drawable) const;
    // Changes with every add, removal or move in the plane (0 for a plane
    // never changed): a holder of several drawables that finds the stamp it
    // left knows their order there is still the one it made.
    std::uint64_t GetPlaneStamp(int plane) const;
    // Where the plane's stamp is kept, for a holder that reads it at every
    // tick: it stays in place as long as the list does (a plane's stamp is
    // never taken away, a cleared list only sets them all back to 0).
    const std::uint64_t* GetPlaneStampSlot(int plane) { return &m_stamps[plane]; }
    std::size_t Size() const { return m_index.size(); }
    const std::map<int, Plane>& GetPlanes() const { return m_planes; }
    void Clear();

    // Whether the drawables' bounds were refreshed in this tick: the first
    // frame of a tick refreshes every drawable, later ones only cameras.
    bool AreBoundsUpdated() const { return m_boundsUpdated; }
    void SetBoundsUpdated(bool updated) { m_boundsUpdated = updated; }

private:
    struct Entry {
        int plane;
        Plane::iterator at;
    };
    void Stamp(int plane) { m_stamps[plane] = ++m_clock; }

    std::map<int, Plane> m_planes;
    std::unordered_map<const DrawableObject*, Entry> m_index;
    std::unordered_map<int, std::uint64_t> m_stamps;
    // Never goes back, not even when the list is cleared.
    std::uint64_t m_clock = 0;
    bool m_boundsUpdated = false;
};

SharedDrawList& theSharedDrawList();
