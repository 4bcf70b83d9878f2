/*
 * Draws the pieces of the world's map as coloured lines over the main camera's view. Static
 * initialisation hands the display engine a factory for the overlay. PostDraw then fetches the
 * world and the view area, and DrawPieces clips, colours and shifts each line before passing it to
 * a sink that draws it.
 */
#include "world/MapImage.h"

#include <cmath>

#include "common/AppHost.h"
#include "display/DisplayEngine.h"
#include "display/MainCamera.h"
#include "world/Map.h"
#include "world/World.h"

namespace {
constexpr std::uint8_t kFull = 255;

FastDrawingObject* MakeMapImage(int plane, bool fullScreen) { return new MapImage(plane, fullScreen); }

// The display engine makes the overlay through this hook, so that the display
// needs nothing of the map.
const bool mapImageRegistration = (DisplayEngine::SetMapImageFactory(MakeMapImage), true);

int Rounded(float value) { return static_cast<int>(std::lround(value)); }
}  // namespace

void MapImage::DrawPieces(const Map& map, const IntRect& view, const LineSink& draw) {
    for (const Door* piece : map.GetDoorList()) {
        int x1 = Rounded(piece->start.x), y1 = Rounded(piece->start.y);
        int x2 = Rounded(piece->end.x), y2 = Rounded(piece->end.y);
        // One negative rounded coordinate drops the whole piece, even where the rest of it would
        // reach into the view.
        if (x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0 || !ClipLine(view, x1, y1, x2, y2))
            continue;
        if (x1 == x2 && y1 == y2)
            continue;
        // A door at permiability 50 fails both tests and keeps red and green at 255, which gives
        // yellow.
        std::uint8_t red = 0, green = kFull, blue = kFull;
        if (piece->kind == Door::door) {
            red = piece->permiability == 100 ? 0 : kFull;
            green = piece->permiability == 0 ? 0 : kFull;
            blue = 0;
        }
        draw(x1 - view.left, y1 - view.top, x2 - view.left, y2 - view.top, red, green, blue);
    }
}

void MapImage::PostDraw(CameraDrawList*) {
    World* world = theAppHost().GetWorld();
    if (!world)
        return;
    IntRect view;
    theMainCamera().GetViewArea(view);
    DisplayEngine& display = theDisplayEngine();
    DrawPieces(world->GetMap(), view,
               [&display](int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
                   display.DrawLine(x1, y1, x2, y2, red, green, blue);
               });
}
