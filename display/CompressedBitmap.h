#pragma once
// A run-length sprite: its encoded lines (u16 tags: 0 ends a line, an odd
// tag t is followed by t >> 1 pixels, an even tag skips t >> 1 pixels) as
// they lie in a mapped file or in a copy of its own, with a pointer to the
// start of each line and the file offsets of lines 1 onward.
#include <cstdint>
#include <vector>

#include "display/Bitmap.h"

class CompressedBitmap : public Bitmap {
public:
    CompressedBitmap();
    ~CompressedBitmap() override;
    CompressedBitmap* AsCompressedBitmap() override { return this; }

    // Only the pixel words of coloured runs.
    void RemapColours(const std::uint16_t* table) override;
    // Moves the cursor to the sprite's offset; the pixels are the data there.
    void AttachToMappedFile(MemoryMappedFile& file) override;
    // The data at base + offset (bit 0 cleared); the cursor stays.
    void AttachToMemory(std::uint8_t*& cursor) override;
    void WriteToFile(File& file) override;
    void ConvertPixelFormat(int from, int to) override;
    // Writes every line's tags and pixel words, each line's end tag and the
    // end word (checked); the bytes written.
    int WritePixelsToMappedFile(MemoryMappedFile& file) override;
    // The same bytes copied to out, which has room for GetEncodedSize();
    // the bytes copied.
    std::size_t CopyEncodedTo(std::uint8_t* out) const;
    int WritePixelsToMemory(std::uint16_t*& cursor) override;
    bool IsPixelTransparent(int x, int y) const override;
    // Reads the whole run-length header at the cursor and points the lines
    // into the mapping; the cursor ends just after the header. The file has
    // been checked (CheckSpriteFile).
    void ReadHeaderFromMappedFile(MemoryMappedFile& file) override;
    // The same from a copy of the (checked) header at header, pointing the
    // lines at their offsets from data, which is not read.
    void ReadHeaderFromCopy(const std::uint8_t* header, std::uint8_t* data);

    // Start of that line's encoded data; null outside the table.
    const std::uint16_t* GetLine(int line) const;
    // Copies the encoded lines and the end word out of the mapping into a
    // buffer of its own, lines one after another, and points the lines there.
    void CopyDataFromMappedFile(MemoryMappedFile& file);
    // Where a sprite's packed lines (see CopyDataFromMappedFile) lie in
    // arrays that hold several sprites' words, line starts and offsets.
    struct PackedCopy {
        std::uint32_t offset = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::size_t firstWord = 0, words = 0;
        std::size_t firstLine = 0, lines = 0;  // line starts, in words from firstWord
        std::size_t firstOffset = 0, offsets = 0;
    };
    // Appends the packed lines to those arrays; false (and nothing added)
    // when the lines are not packed in a buffer of its own.
    bool SavePacked(PackedCopy& copy, std::vector<std::uint16_t>& words, std::vector<std::uint32_t>& lineStarts,
                    std::vector<std::uint32_t>& lineOffsets) const;
    // Becomes the sprite saved so, with a buffer of its own.
    void LoadPacked(const PackedCopy& copy, const std::uint16_t* words, const std::uint32_t* lineStarts,
                    const std::uint32_t* lineOffsets);
    // Moves the sprite to newOffset: its lines are placed one after another
    // from there, as WritePixelsToMappedFile writes them.
    void SetOffset(std::uint32_t newOffset);
    // Bytes WritePixelsToMappedFile writes.
    std::size_t GetEncodedSize() const;

    const std::vector<std::uint32_t>& GetLineOffsets() const { return m_lineOffsets; }
    std::size_t GetLineCount() const { return m_linePointers.size(); }
    // The lines lie one after another in a buffer of the sprite's own.
    bool HasPackedLines() const { return PackedWords() != 0; }

private:
    // Bytes of the line from its first tag through its end tag (the line has
    // been checked).
    static std::size_t LineBytes(const std::uint16_t* line);
    // Where the end word lies: after the last line, or at the data start.
    const std::uint16_t* EndWord() const;

    // The words of an owned buffer that holds the lines one after another
    // and then the end word, as the two copies above lay them; 0 otherwise.
    // Sizes and offsets then come from the line pointers, without a walk.
    std::size_t PackedWords() const { return m_ownsPixels && m_pixels == m_packedAt ? m_packedWords : 0; }
    void SetPacked(std::size_t words) {
        m_packedAt = m_pixels;
        m_packedWords = words;
    }

    std::vector<std::uint16_t*> m_linePointers;
    std::vector<std::uint32_t> m_lineOffsets;
    const std::uint16_t* m_packedAt = nullptr;
    std::size_t m_packedWords = 0;
};
