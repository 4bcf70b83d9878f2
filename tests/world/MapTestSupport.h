#pragma once
// Maps for the map tests: the catalogue's navigable channels (18 and 19, as
// the demo game has them) before any map asks for them, the default map of a
// new world, and short ways to build rooms.
#include <gtest/gtest.h>

#include <sstream>

#include "common/Catalogue.h"
#include "world/DefaultMap.h"
#include "world/Map.h"

namespace map_test {

inline void EnsureNavigableChannels() {
    if (!theCatalogue().TagPresent("Navigable CA Indices")) {
        std::istringstream text("TAG \"Navigable CA Indices\"\n\"18\"\n\"19\"\n");
        theCatalogue().ReadStream(text, "navigable.catalogue");
    }
}

class MapTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureNavigableChannels(); }

    int AddMetaRoom(int x = 0, int y = 0, int width = 1000, int height = 1000, const std::string& background = "bg") {
        int id = -1;
        EXPECT_TRUE(map.AddMetaRoom(x, y, width, height, background, id));
        return id;
    }
    int AddRoom(int metaRoom, int xLeft, int xRight, int yLeftCeiling, int yRightCeiling, int yLeftFloor,
                int yRightFloor) {
        int id = -1;
        EXPECT_TRUE(map.AddRoom(metaRoom, xLeft, xRight, yLeftCeiling, yRightCeiling, yLeftFloor, yRightFloor, id));
        return id;
    }
    // A flat box room.
    int AddBox(int metaRoom, int left, int right, int top, int bottom) {
        return AddRoom(metaRoom, left, right, top, top, bottom, bottom);
    }
    void BuildDefault() {
        map.SetMapDimensions(8000, 8000);
        BuildDefaultMap(map, "bg");
    }
    Room& RoomOf(int id) {
        Room* room = nullptr;
        EXPECT_TRUE(map.GetRoom(id, room));
        return *room;
    }
    // The pieces of the door list between the two rooms (room1 first).
    std::vector<const Door*> PiecesBetween(int room1, int room2) const {
        std::vector<const Door*> found;
        for (const Door* piece : map.GetDoorList())
            if (piece->room1 == room1 && piece->room2 == room2)
                found.push_back(piece);
        return found;
    }

    Map map;
};

}  // namespace map_test
