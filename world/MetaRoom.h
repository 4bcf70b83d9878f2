#pragma once
// An axis-aligned rectangle of the world that the main camera shows one at a
// time, with its backgrounds, music and the ids of its rooms.
#include <set>
#include <string>
#include <vector>

#include "common/PersistantObject.h"

class MetaRoom : public PersistantObject {
public:
    MetaRoom() = default;
    ~MetaRoom() override;

    const char* GetClassName() const override { return "MetaRoom"; }
    bool Write(OmbrelianArchive& archive) const override;
    // The camera position is not stored: it reads as the top-left corner.
    bool Read(OmbrelianArchive& archive) override;

    bool Contains(float x, float y) const { return left <= x && x <= right && top <= y && y <= bottom; }

    int id = -1;
    float left = 0.0f, top = 0.0f;
    float right = 0.0f, bottom = 0.0f;  // inclusive last pixel
    float cameraX = 0.0f, cameraY = 0.0f;
    float width = 0.0f, height = 0.0f;
    std::vector<int> rooms;
    std::set<std::string> backgrounds;
    std::string currentBackground;
    std::string music;
};
