#pragma once
// The gallery of a background's tiles (.blk): 128x128 sprites numbered down
// each column first, used in place in the mapped file.
#include <algorithm>
#include <vector>

#include "display/Gallery.h"
#include "display/MemoryMappedFile.h"

class BackgroundGallery : public Gallery {
public:
    explicit BackgroundGallery(const FilePath& path, std::uint32_t access = GENERIC_READ);
    ~BackgroundGallery() override;

    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;
    bool AllBitmapsAtLeast(int width, int height) override;
    int WriteHeader(MemoryMappedFile& file) override;
    bool InitBitmaps() override;
    bool ConvertPixelFormat(int format) override;

    int GetWidthInTiles() const { return m_widthInTiles; }
    int GetHeightInTiles() const { return m_heightInTiles; }
    // The tiles drawn in the current frame, kept by the background so that
    // a tile is drawn at most once a frame: a bit per tile.
    void ClearDrawnTiles() { std::fill(m_drawnTiles.begin(), m_drawnTiles.end(), false); }
    // Marks a tile (0 .. count - 1) drawn; false when it already was.
    bool MarkTileDrawn(int index) {
        if (m_drawnTiles.size() != static_cast<std::size_t>(m_count))
            m_drawnTiles.assign(static_cast<std::size_t>(m_count), false);
        if (index < 0 || index >= m_count || m_drawnTiles[static_cast<std::size_t>(index)])
            return false;
        m_drawnTiles[static_cast<std::size_t>(index)] = true;
        return true;
    }

private:
    std::int32_t m_widthInTiles = 0;
    std::int32_t m_heightInTiles = 0;
    MemoryMappedFile m_file;
    std::vector<bool> m_drawnTiles;
};
