/*
 * Keeps a grid of tiles at a world position and copies those in view to the drawing target.
 * Loading takes a gallery from the shared gallery store and derives the tile counts and pixel size
 * that bound the drawing. Draw splits the view offset into a first tile and a pixel remainder,
 * then hands single tiles to DrawTile, which picks a clipped or an unclipped copy. The archive
 * methods save the position and the gallery's path, and reading loads the gallery again by that
 * path.
 */
#include "display/Background.h"

#include <algorithm>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "display/BackgroundGallery.h"
#include "display/DisplayEngine.h"
#include "display/SharedGallery.h"

namespace {

// The grid a load assumes before it has read the gallery.
constexpr int kDefaultTilesAcross = 12;
constexpr int kDefaultTilesDown = 5;

PersistantObject* MakeBackground() { return new Background; }
// The initializer is run for its side effect, tying the class name to its maker; the constant
// itself is not read here.
const int backgroundRegistration = ClassRegistry::Register("Background", MakeBackground);

// Quotient rounded toward minus infinity and remainder 0 .. size - 1.
void FloorDivide(int value, int size, int& quotient, int& remainder) {
    // C++ division truncates toward zero, so a negative value needs the correction below: -1 by
    // 128 gives 0 and -1 at first, then -1 and 127. Without it a view left of or above the origin
    // would start at the wrong tile.
    quotient = value / size;
    remainder = value % size;
    if (remainder < 0) {
        remainder += size;
        --quotient;
    }
}

}  // namespace

Background::~Background() { ReleaseGallery(); }

void Background::ReleaseGallery() {
    if (m_gallery)
        theSharedGallery().ReleaseGallery(m_gallery);
    // Cleared so that a second release, such as the destructor's after Unload, does not give the
    // same gallery back twice.
    m_gallery = nullptr;
}

void Background::Unload() {
    ReleaseGallery();
    m_tilesAcross = m_tilesDown = m_pixelWidth = m_pixelHeight = 0;
}

bool Background::Load(const FilePath& gallery, int x, int y, Camera* camera) {
    if (!LoadGallery(gallery, x, y, camera))
        return false;
    // The first tile stands for the size of all: 12 columns of 128 pixels make a width of 1536. A
    // gallery without tiles makes the size 0.
    Bitmap* tile = m_gallery->GetCount() > 0 ? m_gallery->GetBitmap(0) : nullptr;
    m_pixelWidth = tile ? tile->GetWidth() * m_tilesAcross : 0;
    m_pixelHeight = tile ? tile->GetHeight() * m_tilesDown : 0;
    return true;
}

bool Background::LoadArea(const FilePath& gallery, const IntRect& area, Camera* camera) {
    if (!LoadGallery(gallery, area.left, area.top, camera))
        return false;
    Bitmap* tile = m_gallery->GetCount() > 0 ? m_gallery->GetBitmap(0) : nullptr;
    // The smaller of area and gallery wins: an area 2000 wide over a gallery 1536 wide gives 1536.
    m_pixelWidth = std::min(area.right - area.left, tile ? tile->GetWidth() * m_tilesAcross : 0);
    m_pixelHeight = std::min(area.bottom - area.top, tile ? tile->GetHeight() * m_tilesDown : 0);
    return true;
}

bool Background::LoadGallery(const FilePath& gallery, int x, int y, Camera* camera) {
    m_camera = camera;
    m_tilesAcross = kDefaultTilesAcross;
    m_tilesDown = kDefaultTilesDown;
    if (gallery.GetFileName().empty())
        return false;
    m_origin = IntPoint(x, y);
    ReleaseGallery();
    Gallery* made = theSharedGallery().CreateGallery(gallery);
    // The store hands out the general Gallery type, so the cast decides whether this one holds
    // tiles.
    m_gallery = dynamic_cast<BackgroundGallery*>(made);
    if (!m_gallery) {
        // Not a tile gallery: it cannot be drawn as one.
        if (made)
            theSharedGallery().ReleaseGallery(made);
        return false;
    }
    // An invalid gallery stays held until the next load or release, which is why Draw tests
    // validity for itself.
    if (!m_gallery->IsValid())
        return false;
    m_tilesAcross = m_gallery->GetWidthInTiles();
    m_tilesDown = m_gallery->GetHeightInTiles();
    return true;
}

void Background::SetViewPosition(const IntPoint& viewTopLeft) {
    m_viewOffset = IntPoint(viewTopLeft.x - m_origin.x, viewTopLeft.y - m_origin.y);
}

IntPoint& Background::GetOrigin(IntPoint& out) const {
    out = m_origin;
    return out;
}

std::string& Background::GetFileName(std::string& out) const {
    out = m_gallery ? m_gallery->GetPath().GetFileName() : std::string();
    return out;
}

void Background::GetDrawSize(int& width, int& height) const {
    // Right and bottom serve directly as width and height, so the size is measured from the
    // target's 0, 0.
    const IntRect& clip = theDisplayEngine().GetDrawingTarget().clip;
    width = std::min(clip.right, m_pixelWidth);
    height = std::min(clip.bottom, m_pixelHeight);
}

void Background::Draw(bool fullRedraw, const std::vector<IntPoint>& cells) {
    if (!m_gallery || !m_gallery->IsValid() || m_tilesDown <= 0 || m_tilesAcross <= 0)
        return;
    // Must come before the first DrawTile call, which skips tiles still marked from the previous
    // frame.
    m_gallery->ClearDrawnTiles();
    int firstColumn = 0, columnOffset = 0, firstRow = 0, rowOffset = 0;
    // A view offset of 300 gives first column 2 and offset 44, so that column begins 44 pixels
    // left of the target's edge.
    FloorDivide(m_viewOffset.x, kTileSize, firstColumn, columnOffset);
    FloorDivide(m_viewOffset.y, kTileSize, firstRow, rowOffset);
    int drawWidth = 0, drawHeight = 0;
    GetDrawSize(drawWidth, drawHeight);

    if (!fullRedraw) {
        for (const IntPoint& cell : cells) {
            // A cell past the right edge wraps to its column (a negative
            // column gives a negative index, which is no tile).
            const int index = cell.y + (cell.x % m_tilesAcross) * m_tilesDown;
            // The position uses the unwrapped column: with first column 2 and offset 44, a cell in
            // column 3 lands at 128 - 44 = 84.
            DrawTile(index, (cell.x - firstColumn) * kTileSize - columnOffset,
                     (cell.y - firstRow) * kTileSize - rowOffset, drawWidth, drawHeight);
        }
        return;
    }
    int rowStep = 0;
    for (int y = -rowOffset; y < drawHeight; y += kTileSize, ++rowStep) {
        int columnStep = 0;
        for (int x = -columnOffset; x < drawWidth; x += kTileSize, ++columnStep)
            DrawTile((firstRow + rowStep) + (firstColumn + columnStep) * m_tilesDown, x, y, drawWidth, drawHeight);
    }
}

void Background::DrawTile(int index, int x, int y, int drawWidth, int drawHeight) {
    if (index < 0 || index >= m_gallery->GetCount())
        return;
    if (!m_gallery->MarkTileDrawn(index))
        return;
    Bitmap* tile = m_gallery->GetBitmap(index);
    tile->SetPosition(IntPoint(x, y));
    const DrawingTarget& target = theDisplayEngine().GetDrawingTarget();
    if (!target.pixels)
        return;
    const bool wholeTile = tile->GetWidth() == kTileSize && tile->GetHeight() == kTileSize;
    // Bitmap::DrawTile does not clip, so it gets only full-size tiles that lie wholly inside the
    // draw area. At a draw height of 480, a tile at y 384 would reach 512 and takes the clipping
    // Draw instead.
    if (!wholeTile || x < 0 || y < 0 || x + kTileSize > drawWidth || y + kTileSize > drawHeight)
        tile->Draw(target);
    else
        tile->DrawTile(target);
}

bool Background::Write(OmbrelianArchive& archive) const {
    // Read takes these eight values back by position, so both methods must change together.
    archive.WriteInt32(static_cast<std::int32_t>(m_viewOffset.x));
    archive.WriteInt32(static_cast<std::int32_t>(m_viewOffset.y));
    archive.WriteInt32(static_cast<std::int32_t>(m_origin.x));
    archive.WriteInt32(static_cast<std::int32_t>(m_origin.y));
    archive.WriteInt32(static_cast<std::int32_t>(m_tilesAcross));
    archive.WriteInt32(static_cast<std::int32_t>(m_tilesDown));
    archive.WriteInt32(static_cast<std::int32_t>(m_pixelWidth));
    archive.WriteInt32(static_cast<std::int32_t>(m_pixelHeight));
    // A path is written even without a gallery, so that the record has the same fields either way.
    const FilePath none("", 0, false);
    (m_gallery ? m_gallery->GetPath() : none).Write(archive);
    return true;
}

bool Background::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    std::int32_t values[8] = {};
    for (std::int32_t& value : values)
        archive.ReadInt32(value);
    m_viewOffset = IntPoint(values[0], values[1]);
    m_origin = IntPoint(values[2], values[3]);
    m_tilesAcross = values[4];
    m_tilesDown = values[5];
    m_pixelWidth = values[6];
    m_pixelHeight = values[7];
    FilePath path;
    path.Read(archive);
    m_camera = nullptr;
    // A successful Load replaces the tile counts and pixel size read above with the gallery's own.
    // Its result is not passed on: true means that the fields were read, not that the gallery was
    // found.
    if (!path.GetFileName().empty())
        Load(path, m_origin.x, m_origin.y, nullptr);
    return true;
}
