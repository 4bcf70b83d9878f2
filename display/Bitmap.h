#pragma once
// One sprite in memory: its size, its 16-bit pixels (row by row, 0 is
// transparent), the file offset they came from and the position at which
// Draw and DrawTile put it. The pixels are either owned or lie in a mapped
// file (or other memory) that outlives the bitmap.
#include <cstdint>
#include <string>
#include <vector>

#include "common/IntRect.h"
#include "common/PersistantObject.h"

class CompressedBitmap;
class File;
class MemoryMappedFile;
struct DrawingTarget;

class Bitmap : public PersistantObject {
public:
    Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    const char* GetClassName() const override;  // "Bitmap"
    ~Bitmap() override;
    // Archive form: name, width, height, ownsPixels, offset, reserved1,
    // reserved2, position, then width x height pixels. Read refuses negative
    // sizes and (through the archive) ones larger than the stream.
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;
    // This bitmap as a run-length one, null for the others.
    virtual CompressedBitmap* AsCompressedBitmap() { return nullptr; }

    // Every pixel p becomes table[p] (a table of 65,536 entries).
    virtual void RemapColours(const std::uint16_t* table);
    // Pixels at the mapping's cursor, which moves past them. The caller has
    // checked that they lie inside the mapping.
    virtual void AttachToMappedFile(MemoryMappedFile& file);
    // Pixels at cursor, which moves past them.
    virtual void AttachToMemory(std::uint8_t*& cursor);
    // Writes the pixels at the file's position.
    virtual void WriteToFile(File& file);
    // From format from to format to (1 = 555, 2 = 565); other pairs do nothing.
    virtual void ConvertPixelFormat(int from, int to);
    // Writes the pixels at the cursor (checked); the bytes written.
    virtual int WritePixelsToMappedFile(MemoryMappedFile& file);
    virtual int WritePixelsToMemory(std::uint16_t*& cursor);
    // Opaque copy to the target at the bitmap's position, clipped to the
    // target's pitch and clip bottom (and to 0 on the left and at the top).
    virtual void Draw(const DrawingTarget& target) const;
    // Opaque 128x128 copy at the position with no clipping; only for tiles
    // wholly inside the target.
    virtual void DrawTile(const DrawingTarget& target) const;
    // True outside the bitmap and for pixel value 0.
    virtual bool IsPixelTransparent(int x, int y) const;
    // Reads the 8-byte sprite header at the cursor (checked).
    virtual void ReadHeaderFromMappedFile(MemoryMappedFile& file);

    // Allocates width x height owned pixels and reads them from the file's
    // position; what the file lacks stays 0.
    void ReadPixelsFromFile(File& file);
    // Decodes run-length lines from the file's position into new owned
    // pixels, transparent runs as 0; runs are bounded by the width and the
    // buffer, and what the file lacks stays 0.
    void ReadCompressedFromFile(File& file);
    int WriteHeaderToMappedFile(MemoryMappedFile& file) const;
    int WriteHeaderToMemory(std::uint8_t*& cursor) const;
    // Sets every pixel to 0.
    void Clear();
    // Replaces the pixels by width x height owned zero pixels.
    void CreateOwnedPixels(int width, int height);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetSize(int width, int height) {
        m_width = width;
        m_height = height;
    }
    std::uint32_t GetOffset() const { return m_offset; }
    void SetFileOffset(std::uint32_t offset) { m_offset = offset; }
    bool OwnsPixels() const { return m_ownsPixels; }
    std::uint16_t* GetPixels() const { return m_pixels; }
    const IntPoint& GetPosition() const { return m_position; }
    void SetPosition(const IntPoint& position) { m_position = position; }
    void SetLayerOffsets(int x, int y) {
        m_layerOffsetX = x;
        m_layerOffsetY = y;
    }
    std::size_t GetPixelCount() const { return static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height); }

protected:
    // Takes a buffer of its own (may be empty); the pixels point into it.
    void TakeOwnedPixels(std::vector<std::uint16_t>&& pixels);
    // Points at pixels owned elsewhere, letting go of any owned buffer.
    void AttachPixels(std::uint16_t* pixels);

    std::string m_name;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_layerOffsetX = 0;
    std::int32_t m_layerOffsetY = 0;
    bool m_ownsPixels = false;
    std::uint32_t m_offset = 0;
    std::uint16_t* m_pixels = nullptr;
    std::int32_t m_reserved1 = 0;
    std::int32_t m_reserved2 = 0;
    IntPoint m_position;

private:
    std::vector<std::uint16_t> m_owned;
};
