#pragma once
// Stand-in: lacks metarooms, rooms, doors, links, the cellular automaton,
// backgrounds, music names, collision geometry and the archive form; it
// answers every query as an empty map (no metaroom, no room) and its CA
// step only counts the calls.
#include <string>

#include "common/Vector2D.h"

class Map {
public:
    Map();
    virtual ~Map();
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    // Back to the empty map.
    void Reset();

    // One step of the cellular automaton's current channel.
    void UpdateCA();
    int GetCAUpdateCount() const { return m_caUpdates; }

    // Metarooms: none exist, so every id is refused and the current one is -1.
    int GetMetaRoomCount() const;
    int GetCurrentMetaRoom() const;
    bool SetCurrentMetaRoom(int id);
    bool GetMetaRoomLocation(int id, int& x, int& y, int& width, int& height) const;
    bool GetMetaRoomCameraLocation(int id, int& x, int& y) const;
    bool SetMetaRoomCameraLocation(int id, const int position[2]);
    bool GetCurrentBackground(int id, std::string& name) const;
    bool GetMetaRoomMusic(int id, std::string& music) const;
    bool GetMetaRoomIDAt(const Vector2D& point, int& id) const;

    // Rooms: none exist.
    bool GetRoomIDAt(const Vector2D& point, int& id) const;
    bool GetRoomMusic(int id, std::string& music) const;

private:
    int m_caUpdates = 0;
};
