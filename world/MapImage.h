#pragma once
// The debugging overlay that draws every wall and door of the world's map
// over the main camera's view: walls cyan, open doors green, closed doors
// red, partly open doors yellow.
#include <cstdint>
#include <functional>

#include "common/IntRect.h"
#include "display/FastDrawingObject.h"

class Map;

class MapImage : public FastDrawingObject {
public:
    MapImage(int plane, bool fullScreen) : FastDrawingObject(plane, fullScreen) {}

    bool PreDraw() override { return true; }
    void PostDraw(CameraDrawList* drawList) override;

    // One line in view coordinates with its colour.
    using LineSink =
        std::function<void(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue)>;
    // The lines of the map's pieces that show in the view (world
    // coordinates), in door-list order.
    static void DrawPieces(const Map& map, const IntRect& view, const LineSink& draw);
};
