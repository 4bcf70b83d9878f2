#pragma once
// The gallery of a run-length sprite file (.c16), or of the run-length image
// inside a creature gallery file. Its sprites are CompressedBitmaps kept in
// an array of its own; the base's bitmap array stays empty.
#include <deque>

#include "display/CompressedBitmap.h"
#include "display/Gallery.h"
#include "display/MemoryMappedFile.h"

class CompressedGallery : public Gallery {
public:
    // Maps the file (read-only unless access asks for GENERIC_WRITE) and
    // reads its sprites; a refused file throws GalleryException (73).
    explicit CompressedGallery(const FilePath& path, std::uint32_t access = GENERIC_READ);
    // A writable window of length bytes at offset of an existing mapping;
    // a refused image throws GalleryException (127).
    CompressedGallery(const FilePath& path, const platform::MappingHandle& mapping, std::uint32_t offsetHigh,
                      std::uint32_t offset, std::uint32_t length);
    ~CompressedGallery() override;

    const char* GetClassName() const override;  // "CompressedGallery"
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;
    DrawableObject* CreateDrawable(EntityImage* image) override;
    // Sprite 0 past the end; null when there are no sprites.
    Bitmap* GetBitmap(int index) override;
    int GetBitmapWidth(int index) override;
    int GetBitmapHeight(int index) override;
    bool IsValid() const override;
    // Transparent past the end.
    bool IsPixelTransparent(int x, int y, int index) override;
    bool AllBitmapsAtLeast(int width, int height) override;
    int WriteHeader(MemoryMappedFile& file) override;
    int WriteHeaderToMemory(std::uint8_t*& cursor) override;
    bool InitBitmaps() override;
    bool ConvertPixelFormat(int format) override;
    void RemapColours(const std::uint16_t* table) override;
    // Loads another run-length file into sprites of its own (the creature
    // body code replaces a part's sprites so). True without change when path
    // is the gallery's own.
    bool InitBitmaps(const FilePath& path);

    // Deletes the sprites (the gallery becomes invalid) and changes the
    // path's extension so that it no longer names the sprite file.
    void CloseFile();
    CompressedBitmap* GetCompressedBitmap(int index);
    MemoryMappedFile& GetMappedFile() { return m_file; }

private:
    CompressedGallery();
    static PersistantObject* Make() { return new CompressedGallery; }
    static const int registration;

    // Reads the sprite headers at the cursor (the file has been checked).
    void ReadSprites(bool copyData);
    // Checks the mapped image; the reason when refused ("" when usable). An
    // old-layout file shows its message box.
    std::string CheckMappedImage();
    void FreeSprites();

    MemoryMappedFile m_file;
    std::deque<CompressedBitmap> m_sprites;
    bool m_spritesAllocated = false;
};
