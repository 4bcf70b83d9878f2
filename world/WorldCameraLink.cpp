// The cameras' link to the map and the world of the application: what a
// camera needs to know of metarooms and asks the world to do. Registered at
// start; without a world every point lies in no metaroom.
#include "agents/PointerAgent.h"
#include "common/AppHost.h"
#include "common/Vector2D.h"
#include "display/CameraMapLink.h"
#include "world/Map.h"
#include "world/World.h"

namespace {

class WorldCameraLink : public CameraMapLink {
public:
    bool GetMetaRoomIDAt(int x, int y, int& id) override {
        Map* map = GetMap();
        return map && map->GetMetaRoomIDAt(Vector2D(static_cast<float>(x), static_cast<float>(y)), id);
    }
    int GetCurrentMetaRoom() override {
        Map* map = GetMap();
        return map ? map->GetCurrentMetaRoom() : -1;
    }
    bool GetMetaRoomLocation(int id, IntRect& location) override {
        Map* map = GetMap();
        int x = 0, y = 0, width = 0, height = 0;
        if (!map || !map->GetMetaRoomLocation(id, x, y, width, height))
            return false;
        location = IntRect(x, y, x + width, y + height);
        return true;
    }
    bool GetCurrentBackground(int id, std::string& name) override {
        Map* map = GetMap();
        return map && map->GetCurrentBackground(id, name);
    }
    bool GetMetaRoomCameraLocation(int id, int& x, int& y) override {
        Map* map = GetMap();
        return map && map->GetMetaRoomCameraLocation(id, x, y);
    }
    bool SetMetaRoom(int id, int transition, int x, int y, bool centred) override {
        World* world = theAppHost().GetWorld();
        return world && world->SetMetaRoom(id, transition, x, y, centred);
    }
    void DropCarriedAgent() override {
        if (thePointer().IsPointerAgent())
            thePointer().GetPointerAgent().DropCarriedAgent();
    }
    void UpdatePointerPosition() override {
        if (thePointer().IsValid())
            thePointer().GetAgentPointer()->UpdateFloatingPosition();
    }

private:
    static Map* GetMap() {
        World* world = theAppHost().GetWorld();
        return world ? &world->GetMap() : nullptr;
    }
};

WorldCameraLink g_link;
const bool registered = (SetCameraMapLink(&g_link), true);

}  // namespace
