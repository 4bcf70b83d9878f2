#pragma once
// Shared by the camera tests: backgrounds whose every pixel tells its world
// position, a map of rectangular metarooms behind the cameras' map link,
// and agents of a given place and size.
#include <cstdint>
#include <string>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "display/CameraMapLink.h"
#include "tests/display/DisplayTestSupport.h"

namespace cameratest {

constexpr int kTile = 128;

// The background pixel at world (x, y) of a background with origin (0, 0).
inline std::uint16_t WorldPixel(int x, int y) {
    return static_cast<std::uint16_t>(((x * 3 + y * 1031) & 0x7FFF) | 0x8000);
}

// A background of columns x rows tiles, each pixel WorldPixel relative to
// the background's own origin.
inline void WriteBackground(const displaytest::DisplayFixture& fixture, const std::string& name, int columns,
                            int rows) {
    std::vector<sprite_writer::Image> tiles;
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row) {
            sprite_writer::Image tile = sprite_writer::Filled(kTile, kTile, 0);
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x)
                    tile.pixels[static_cast<std::size_t>(y * kTile + x)] =
                        WorldPixel(column * kTile + x, row * kTile + y);
            tiles.push_back(tile);
        }
    fixture.Write("Backgrounds", name + ".blk", sprite_writer::MakeBlk(1, columns, rows, tiles));
}

// Metarooms as rectangles (left, top, right, bottom), each with its
// background; records what the cameras ask the world to do.
class FakeMap : public CameraMapLink {
public:
    struct Room {
        IntRect rect;
        std::string background;
        IntPoint cameraLocation;
    };
    FakeMap() : m_previous(&theCameraMapLink()) { SetCameraMapLink(this); }
    ~FakeMap() override { SetCameraMapLink(m_previous); }
    FakeMap(const FakeMap&) = delete;
    FakeMap& operator=(const FakeMap&) = delete;

    bool GetMetaRoomIDAt(int x, int y, int& id) override {
        for (std::size_t i = 0; i < rooms.size(); ++i) {
            const IntRect& r = rooms[i].rect;
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                id = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }
    int GetCurrentMetaRoom() override { return current; }
    bool GetMetaRoomLocation(int id, IntRect& location) override {
        if (id < 0 || id >= static_cast<int>(rooms.size()))
            return false;
        location = rooms[static_cast<std::size_t>(id)].rect;
        return true;
    }
    bool GetCurrentBackground(int id, std::string& name) override {
        if (id < 0 || id >= static_cast<int>(rooms.size()))
            return false;
        name = rooms[static_cast<std::size_t>(id)].background;
        return true;
    }
    bool GetMetaRoomCameraLocation(int id, int& x, int& y) override {
        if (id < 0 || id >= static_cast<int>(rooms.size()))
            return false;
        x = rooms[static_cast<std::size_t>(id)].cameraLocation.x;
        y = rooms[static_cast<std::size_t>(id)].cameraLocation.y;
        return true;
    }
    bool SetMetaRoom(int id, int transition, int x, int y, bool centred) override {
        calls.push_back("meta " + std::to_string(id) + " " + std::to_string(transition) + " " + std::to_string(x) +
                        " " + std::to_string(y) + (centred ? " centred" : ""));
        current = id;
        return true;
    }
    void DropCarriedAgent() override { calls.push_back("drop"); }

    std::vector<Room> rooms;
    int current = 0;
    std::vector<std::string> calls;

private:
    CameraMapLink* m_previous;
};

// An agent of the given place and size, registered with the manager.
inline AgentHandle MakeAgent(float x, float y, float width, float height) {
    auto* agent = new Agent;
    agent->position = Vector2D(x, y);
    agent->width = width;
    agent->height = height;
    AgentHandle handle(agent);
    theAgentManager().RegisterAgent(handle);
    return handle;
}

inline void Place(AgentHandle& agent, float x, float y) { agent.GetAgent().position = Vector2D(x, y); }

}  // namespace cameratest
