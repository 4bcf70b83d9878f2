/*
 * Keeps the plane lists, the index and the stamps in step. The index holds each drawable's list
 * node, so removing or moving one needs no search through its plane. It also holds the plane the
 * drawable was filed under, since GetPlane may give another by the time it is removed or moved.
 */
#include "display/SharedDrawList.h"

#include "display/DrawableObject.h"

SharedDrawList& theSharedDrawList() {
    // Never destroyed: drawables held by other statics (the main camera)
    // leave it during exit.
    static SharedDrawList* list = new SharedDrawList;
    return *list;
}

bool SharedDrawList::Add(DrawableObject* drawable) {
    if (!drawable || m_index.count(drawable))
        return false;
    Plane& plane = m_planes[drawable->GetPlane()];
    plane.push_back(drawable);
    m_index.emplace(drawable, Entry{drawable->GetPlane(), std::prev(plane.end())});
    Stamp(drawable->GetPlane());
    return true;
}

bool SharedDrawList::Remove(DrawableObject* drawable) {
    const auto found = m_index.find(drawable);
    if (found == m_index.end())
        return false;
    m_planes[found->second.plane].erase(found->second.at);
    Stamp(found->second.plane);
    m_index.erase(found);
    return true;
}

bool SharedDrawList::MoveToEnd(DrawableObject* drawable) {
    const auto found = m_index.find(drawable);
    if (found == m_index.end())
        return false;
    Entry& entry = found->second;
    Plane& from = m_planes[entry.plane];
    Plane& to = entry.plane == drawable->GetPlane() ? from : m_planes[drawable->GetPlane()];
    // Splicing relinks the node without copying it, so entry.at stays valid, even when both planes
    // are the same list.
    to.splice(to.end(), from, entry.at);
    // The old plane lost a drawable and the new one gained it, so both are stamped.
    Stamp(entry.plane);
    entry.plane = drawable->GetPlane();
    Stamp(entry.plane);
    return true;
}

bool SharedDrawList::Contains(const DrawableObject* drawable) const { return m_index.count(drawable) != 0; }

std::uint64_t SharedDrawList::GetPlaneStamp(int plane) const {
    const auto found = m_stamps.find(plane);
    return found == m_stamps.end() ? 0 : found->second;
}

void SharedDrawList::Clear() {
    m_planes.clear();
    m_index.clear();
    for (auto& [plane, stamp] : m_stamps)
        stamp = 0;
}
