#pragma once
// The gallery of a run-length sprite file (.c16), or of the run-length image
// inside a creature gallery file. Its sprites are CompressedBitmaps kept in
// an array of its own; the base's bitmap array stays empty. Opening a file
// checks its headers; each sprite's lines are checked when the sprite is
// first used, and a damaged sprite then throws the refusal the open would
// (a creature gallery's image is composed here from checked sprites).
#include <deque>
#include <string>
#include <vector>

#include "display/CompressedBitmap.h"
#include "display/Gallery.h"
#include "display/MemoryMappedFile.h"
#include "platform/PathStatus.h"

class CompressedGallery : public Gallery {
public:
    // Maps the file (read-only unless access asks for GENERIC_WRITE) and
    // reads its sprites' headers; a refused file throws GalleryException
    // (73), as does the first use of a sprite whose lines are damaged.
    explicit CompressedGallery(const FilePath& path, std::uint32_t access = GENERIC_READ);
    // A writable window of length bytes at offset of an existing mapping;
    // a refused image throws GalleryException (127). The window holds an
    // image that this process has just composed from sprites it checked, so
    // only its headers are checked here, and its sprites' lines never.
    CompressedGallery(const FilePath& path, const platform::MappingHandle& mapping, std::uint32_t offsetHigh,
                      std::uint32_t offset, std::uint32_t length);
    // An empty loader: the archive's factory and the body-part loaders that
    // InitBitmaps(path) fills.
    CompressedGallery();
    ~CompressedGallery() override;

    const char* GetClassName() const override;  // "CompressedGallery"
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;
    DrawableObject* CreateDrawable(EntityImage* image) override;
    // Sprite 0 past the end; null when there are no sprites. The sprite's
    // lines are checked on its first use (GalleryException when damaged).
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
    // body code replaces a part's sprites so); the file is not held after.
    // True without change when path is the gallery's own.
    bool InitBitmaps(const FilePath& path);
    // The file InitBitmaps(path) read and the stamp it had then, if that was
    // settled; null otherwise. While the file still shows this stamp, the
    // sprites are its sprites (as changed here since, by a tint).
    struct LoadedFile {
        std::string fullPath;
        platform::FileStamp stamp;
    };
    const LoadedFile* GetLoadedFile() const { return m_stampHeld ? &m_loadedFile : nullptr; }

    // Deletes the sprites (the gallery becomes invalid) and changes the
    // path's extension so that it no longer names the sprite file.
    void CloseFile();
    CompressedBitmap* GetCompressedBitmap(int index);
    MemoryMappedFile& GetMappedFile() { return m_file; }

private:
    class DecodedFiles;
    static PersistantObject* Make() { return new CompressedGallery; }
    static const int registration;

    // The bytes from the start of the file through its last sprite header
    // (all of a file whose headers run past its end), read without touching
    // the mapping.
    std::vector<std::uint8_t> ReadHeaderBytes();
    // The same into bytes, whose room is used again.
    void ReadHeaderBytes(std::vector<std::uint8_t>& bytes);
    // The reason the headers are refused ("" when usable or in the old
    // layout, which InitFromHeaders reports with its message box).
    std::string CheckHeaders(const std::vector<std::uint8_t>& headers) const;
    bool InitFromHeaders(const std::vector<std::uint8_t>& headers);
    // Reads the sprite sizes from the (checked) headers; with copyData (the
    // whole file checked) also every sprite's lines.
    void ReadSprites(const std::uint8_t* headers, bool copyData);
    // The sprite with its lines checked and read; throws the refusal when
    // they are damaged.
    CompressedBitmap& LoadSprite(std::size_t index);
    void LoadAllSprites();
    // LoadAllSprites before pixels change in place; throws the refusal when
    // a line begins among another line's pixels.
    void LoadAllSpritesToChange();
    // The sprite as GetCompressedBitmap picks it, for its size only.
    const CompressedBitmap* SpriteSize(int index) const;
    GalleryException Refusal(const std::string& reason) const;
    void FreeSprites();

    MemoryMappedFile m_file;
    std::deque<CompressedBitmap> m_sprites;
    std::vector<std::uint32_t> m_headerAt;  // file offset of each sprite's header
    std::vector<std::uint8_t> m_loaded;     // lines checked and read (bytes: read on every frame change)
    bool m_spritesAllocated = false;
    bool m_linesComposedHere = false;     // a window: its lines are copies of checked ones
    bool m_linesApart = false;            // no line begins among another's pixels
    std::vector<std::uint8_t> m_headers;  // a window's headers, read when it was made
    std::uint16_t m_refusedNumber = 0;
    LoadedFile m_loadedFile;
    bool m_stampHeld = false;
};
