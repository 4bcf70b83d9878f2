#pragma once
// The sprites of one sprite file, held as an array of bitmaps and shared,
// with a reference count, through the gallery cache (SharedGallery). The
// kinds: NormalGallery (.s16), CompressedGallery (.c16), BackgroundGallery
// (.blk) keep their file mapped for their whole life and use the sprites in
// place; ClonedGallery holds a private copy of its own.
#include <cstdint>
#include <deque>
#include <string>

#include "common/BasicException.h"
#include "common/FilePath.h"
#include "common/PersistantObject.h"
#include "display/Bitmap.h"

class DrawableObject;
class EntityImage;
class MemoryMappedFile;

class Gallery : public PersistantObject {
public:
    class GalleryException : public BasicException {
    public:
        GalleryException(std::string message, std::uint16_t number)
            : BasicException(std::move(message)), m_number(number) {}
        std::uint16_t GetNumber() const { return m_number; }

    private:
        std::uint16_t m_number;
    };

    // count 0, no bitmaps, reference count 1, owner value 0; the flags are
    // the registry's "Display Type" until the file is read.
    explicit Gallery(const FilePath& path);
    Gallery(const Gallery&) = delete;
    Gallery& operator=(const Gallery&) = delete;

    const char* GetClassName() const override;  // "Gallery"
    ~Gallery() override;
    // Archive form: count, each sprite's bitmap form, reference count, path,
    // owner value, flags. Read refuses a negative count.
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // The drawable that shows an entity image's sprite from this gallery;
    // null for the kinds that have none.
    virtual DrawableObject* CreateDrawable(EntityImage* image);
    virtual int ReturnZero() { return 0; }
    // The sprite at index; throws GalleryException ("gallery_error" 0,
    // number 379) past the end.
    virtual Bitmap* GetBitmap(int index);
    // Width and height of the sprite at index, of sprite 0 past the end (0
    // when there are no sprites).
    virtual int GetBitmapWidth(int index);
    virtual int GetBitmapHeight(int index);
    virtual bool IsValid() const;
    virtual bool IsPixelTransparent(int x, int y, int index);
    // Every sprite at least that wide and high (true for none).
    virtual bool AllBitmapsAtLeast(int width, int height);
    // Writes the file image (flags, count, headers, pixels) at the cursor;
    // the bytes written.
    virtual int WriteHeader(MemoryMappedFile& file);
    virtual int WriteHeaderToMemory(std::uint8_t*& cursor);
    virtual bool InitBitmaps() = 0;
    // Converts the file to format (1 = 555, 2 = 565) in place; false when it
    // is already in that format or the kind cannot be converted.
    virtual bool ConvertPixelFormat(int format) = 0;
    virtual void AllocateBitmaps();
    virtual void RemapColours(const std::uint16_t* table);

    int GetCount() const { return m_count; }
    const FilePath& GetPath() const { return m_path; }
    std::string GetFullPath() const { return m_path.GetFullPath(); }
    int GetReferenceCount() const { return m_referenceCount; }
    void SetReferenceCount(int count) { m_referenceCount = count; }
    void AddReference() { ++m_referenceCount; }
    // Lowers the count; the count left.
    int RemoveReference() { return --m_referenceCount; }
    int GetOwnerValue() const { return m_ownerValue; }
    void SetOwnerValue(int value) { m_ownerValue = value; }
    std::uint32_t GetFlags() const { return m_flags; }
    // 1 = 555, 2 = 565, from flags bit 0.
    int GetPixelFormat() const;
    // Changes whenever any gallery frees, makes again or resizes its
    // bitmaps, or goes: a bitmap pointer and size kept from a gallery stay
    // true while this stays the same.
    static std::uint32_t GetBitmapGeneration() { return ourBitmapGeneration; }

protected:
    Gallery();  // for the class registry's empty copies
    static void NoteBitmapsChanged() { ++ourBitmapGeneration; }
    // The bitmap array's slot i (no bounds check).
    Bitmap& BitmapAt(int index) { return m_bitmaps[static_cast<std::size_t>(index)]; }
    const Bitmap& BitmapAt(int index) const { return m_bitmaps[static_cast<std::size_t>(index)]; }
    bool HasBitmaps() const { return m_bitmapsAllocated; }
    void FreeBitmaps();
    // For ConvertPixelFormat of the file-backed kinds: whether format
    // differs from the file's; then, after the sprites are converted, the
    // flags' format bit toggled and written back at the start of the file
    // (the headers and sprite data stay where they lie), and all that was
    // changed flushed to the disk: false when the flush fails.
    bool IsConversionWanted(int format) const;
    bool FinishConversion(MemoryMappedFile& file);
    // Shows why a file was refused ("display_engine" 1 with the full path,
    // then the reason) under source.
    void ReportRefusedFile(const std::string& source, const std::string& reason) const;

    std::int32_t m_count = 0;
    // A deque, so that bitmaps (which never move) can be added one at a time
    // as an archive delivers them.
    std::deque<Bitmap> m_bitmaps;
    bool m_bitmapsAllocated = false;
    std::int32_t m_referenceCount = 1;
    FilePath m_path;
    std::int32_t m_ownerValue = 0;
    std::uint32_t m_flags = 0;

private:
    static inline std::uint32_t ourBitmapGeneration = 0;
};
