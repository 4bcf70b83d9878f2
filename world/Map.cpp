#include "world/Map.h"

Map::Map() = default;

Map::~Map() = default;

void Map::Reset() { m_caUpdates = 0; }

void Map::UpdateCA() { ++m_caUpdates; }

int Map::GetMetaRoomCount() const { return 0; }

int Map::GetCurrentMetaRoom() const { return -1; }

bool Map::SetCurrentMetaRoom(int) { return false; }

bool Map::GetMetaRoomLocation(int, int&, int&, int&, int&) const { return false; }

bool Map::GetMetaRoomCameraLocation(int, int&, int&) const { return false; }

bool Map::SetMetaRoomCameraLocation(int, const int[2]) { return false; }

bool Map::GetCurrentBackground(int, std::string&) const { return false; }

bool Map::GetMetaRoomMusic(int, std::string&) const { return false; }

bool Map::GetMetaRoomIDAt(const Vector2D&, int&) const { return false; }

bool Map::GetRoomIDAt(const Vector2D&, int&) const { return false; }

bool Map::GetRoomMusic(int, std::string&) const { return false; }
