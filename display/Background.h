#pragma once
// The picture behind a metaroom: a grid of 128x128 tiles from a tile
// gallery (.blk) placed at a world position. Each frame it repairs the draw
// buffer under the previous frame's drawables, or redraws all that is in
// view when a full redraw is asked for.
#include <string>
#include <vector>

#include "common/FilePath.h"
#include "common/IntRect.h"
#include "common/PersistantObject.h"

class BackgroundGallery;
class Camera;

class Background : public PersistantObject {
public:
    static constexpr int kTileSize = 128;

    Background() = default;
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    const char* GetClassName() const override { return "Background"; }
    // Gives back the tile gallery.
    ~Background() override;
    bool IsAgent() const override { return false; }
    // View offset, origin, tiles across and down, pixel size, gallery path.
    bool Write(OmbrelianArchive& archive) const override;
    // Refuses versions below 3; loads the gallery named (none for an empty
    // name).
    bool Read(OmbrelianArchive& archive) override;

    // The whole gallery with its top-left at (x, y); false when there is no
    // valid gallery of that name.
    bool Load(const FilePath& gallery, int x, int y, Camera* camera);
    // The gallery at the area's top-left, limited to the area.
    bool LoadArea(const FilePath& gallery, const IntRect& area, Camera* camera);
    // Gives the tile gallery back and forgets it; the background draws
    // nothing until it is loaded again.
    void Unload();
    // view offset = view's top-left - origin.
    void SetViewPosition(const IntPoint& viewTopLeft);
    IntPoint& GetOrigin(IntPoint& out) const;
    std::string& GetFileName(std::string& out) const;
    // The drawing target's clip rectangle limited to the background's size.
    void GetDrawSize(int& width, int& height) const;
    // With the target locked: the tiles under cells (the previous frame's
    // dirty cells), or with fullRedraw every tile in view.
    void Draw(bool fullRedraw, const std::vector<IntPoint>& cells);

    bool HasGallery() const { return m_gallery != nullptr; }
    int GetPixelWidth() const { return m_pixelWidth; }
    int GetPixelHeight() const { return m_pixelHeight; }
    int GetTilesAcross() const { return m_tilesAcross; }
    int GetTilesDown() const { return m_tilesDown; }
    const IntPoint& GetViewOffset() const { return m_viewOffset; }

private:
    bool LoadGallery(const FilePath& gallery, int x, int y, Camera* camera);
    void ReleaseGallery();
    // Draws tile index at screen (x, y) unless it was drawn this frame.
    void DrawTile(int index, int x, int y, int drawWidth, int drawHeight);

    IntPoint m_viewOffset;
    IntPoint m_origin;
    int m_tilesAcross = 0;
    int m_tilesDown = 0;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    BackgroundGallery* m_gallery = nullptr;
    Camera* m_camera = nullptr;
};
