#pragma once
// The gallery of a background's tiles (.blk): 128x128 sprites numbered down
// each column first, used in place in the mapped file.
#include <map>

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
    // Tiles drawn in the current frame, kept by the background.
    std::map<int, bool>& GetDrawnTiles() { return m_drawnTiles; }

private:
    std::int32_t m_widthInTiles = 0;
    std::int32_t m_heightInTiles = 0;
    MemoryMappedFile m_file;
    std::map<int, bool> m_drawnTiles;
};
