/*
 * Handles sprites kept as run-length lines, which are walked, recoloured and copied without being
 * unpacked. A line is a series of tag words: bit 0 tells colour from transparent, the other bits
 * give the run's length, a colour tag is followed by its pixels, and a 0 tag ends the line. One
 * end word follows the last line. The header readers set up the line pointers that the other
 * methods walk. Those may point into a mapped file or a caller's buffer, or into one owned buffer
 * holding lines and end word in one piece; PackedWords is non-zero only for the last.
 */
#include "display/CompressedBitmap.h"

#include <cstring>

#include "common/LittleEndian.h"
#include "display/MemoryMappedFile.h"
#include "display/PixelRemap.h"
#include "display/SpriteFileFormat.h"

CompressedBitmap::CompressedBitmap() = default;

CompressedBitmap::~CompressedBitmap() = default;

// Counts the closing 0 as well. The words 6, 5, a, b, 0 are 3 transparent pixels and 2 coloured
// ones; the walk ends after 5 words, so the line takes 10 bytes.
std::size_t CompressedBitmap::LineBytes(const std::uint16_t* line) {
    const std::uint16_t* at = line;
    for (std::uint16_t tag = *at++; tag != 0; tag = *at++)
        if (tag & 1)
            at += tag >> 1;
    return static_cast<std::size_t>(at - line) * 2;
}

const std::uint16_t* CompressedBitmap::EndWord() const {
    // Without lines the pixel pointer is already at the end word.
    if (m_linePointers.empty())
        return m_pixels;
    const std::uint16_t* last = m_linePointers.back();
    return last + LineBytes(last) / 2;
}

std::size_t CompressedBitmap::GetEncodedSize() const {
    if (!m_pixels)
        return 0;
    // A packed sprite knows its size; otherwise every line has to be walked.
    if (const std::size_t words = PackedWords())
        return words * 2;
    std::size_t bytes = 2;  // the end word
    for (const std::uint16_t* line : m_linePointers)
        bytes += LineBytes(line);
    return bytes;
}

// Changes colours in place. Tags and run lengths stay as they are, so line pointers, offsets and
// the packed size remain valid.
void CompressedBitmap::RemapColours(const std::uint16_t* table) {
    for (std::uint16_t* line : m_linePointers) {
        std::uint16_t* at = line;
        for (std::uint16_t tag = *at++; tag != 0; tag = *at++) {
            if (!(tag & 1))
                continue;
            RemapPixels(at, tag >> 1, table);
            // The pixels must be stepped over, or the next one would be read as a tag.
            at += tag >> 1;
        }
    }
}

// Walks the lines as RemapColours does and touches only the pixels of colour runs.
void CompressedBitmap::ConvertPixelFormat(int from, int to) {
    for (std::uint16_t* line : m_linePointers) {
        std::uint16_t* at = line;
        for (std::uint16_t tag = *at++; tag != 0; tag = *at++) {
            if (!(tag & 1))
                continue;
            ConvertPixels(at, tag >> 1, from, to);
            at += tag >> 1;
        }
    }
}

void CompressedBitmap::AttachToMappedFile(MemoryMappedFile& file) {
    file.Seek(static_cast<std::int32_t>(m_offset), MemoryMappedFile::FromStart);
    AttachPixels(reinterpret_cast<std::uint16_t*>(file.AtCursor()));
    SetPacked(0);
}

void CompressedBitmap::AttachToMemory(std::uint8_t*& cursor) {
    // The lowest offset bit is dropped, so that an odd offset such as 101 becomes 100 and adds no
    // misalignment to the 16-bit words. The line pointers and the cursor are left alone.
    AttachPixels(reinterpret_cast<std::uint16_t*>(cursor + (m_offset & ~std::uint32_t{1})));
    SetPacked(0);
}

void CompressedBitmap::WriteToFile(File&) {}

int CompressedBitmap::WritePixelsToMappedFile(MemoryMappedFile& file) {
    if (!m_pixels)
        return 0;
    std::size_t written = 0;
    // Written line by line because the lines need not lie together in memory; in the output they
    // follow each other directly. A sprite without lines writes just the end word and returns 2.
    for (const std::uint16_t* line : m_linePointers) {
        const std::size_t bytes = LineBytes(line);
        file.WriteBytes(line, static_cast<std::uint32_t>(bytes));
        written += bytes;
    }
    file.WriteBytes(EndWord(), 2);
    return static_cast<int>(written + 2);
}

// out must have room for GetEncodedSize() bytes. The result is the same by either path; the packed
// one is a single copy.
std::size_t CompressedBitmap::CopyEncodedTo(std::uint8_t* out) const {
    if (!m_pixels)
        return 0;
    if (const std::size_t words = PackedWords()) {
        std::memcpy(out, m_pixels, words * 2);
        return words * 2;
    }
    std::size_t written = 0;
    for (const std::uint16_t* line : m_linePointers) {
        const std::size_t bytes = LineBytes(line);
        std::memcpy(out + written, line, bytes);
        written += bytes;
    }
    std::memcpy(out + written, EndWord(), 2);
    return written + 2;
}

int CompressedBitmap::WritePixelsToMemory(std::uint16_t*&) { return 0; }

bool CompressedBitmap::IsPixelTransparent(int x, int y) const {
    // Points outside the sprite count as transparent, as do points past the last run of a line.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_linePointers.empty() ||
        static_cast<std::size_t>(y) >= m_linePointers.size())
        return true;
    const std::uint16_t* at = m_linePointers[static_cast<std::size_t>(y)];
    // x becomes the distance into the current run. For the words 6, 5, a, b, 0 and x 4, the first
    // run takes off 3, and the remaining 1 falls inside the colour run of 2, so the pixel is
    // opaque.
    for (std::uint16_t tag = *at++; tag != 0; tag = *at++) {
        const int run = tag >> 1;
        if (x < run)
            return !(tag & 1);
        x -= run;
        if (tag & 1)
            at += run;
    }
    return true;
}

void CompressedBitmap::ReadHeaderFromMappedFile(MemoryMappedFile& file) {
    // Kept so that the cursor can be placed at the end of this header afterwards.
    const std::uint32_t start = file.GetCursor();
    m_offset = file.ReadU32();
    m_width = file.ReadU16();
    m_height = file.ReadU16();
    SetPacked(0);
    m_linePointers.clear();
    m_lineOffsets.clear();
    auto lineAt = [&file](std::uint32_t offset) { return reinterpret_cast<std::uint16_t*>(file.GetData() + offset); };
    // Room for every line at once, when the file holds all their offsets
    // (otherwise reading them fails before the lists grow far).
    constexpr std::uint64_t kOffsetBytes = 4;
    if (m_height > 0 && (static_cast<std::uint64_t>(m_height) - 1) * kOffsetBytes <= file.GetRemaining()) {
        m_linePointers.reserve(static_cast<std::size_t>(m_height));
        m_lineOffsets.reserve(static_cast<std::size_t>(m_height) - 1);
    }
    // The first line has no entry of its own in the offset list: it starts at the sprite's offset.
    // So m_lineOffsets[i] belongs to line i + 1. The pointers lead into the mapping and hold only
    // as long as it does.
    if (m_height > 0)
        m_linePointers.push_back(lineAt(m_offset));
    for (int line = 1; line < m_height; ++line) {
        const std::uint32_t offset = file.ReadU32();
        m_lineOffsets.push_back(offset);
        m_linePointers.push_back(lineAt(offset));
    }
    // Leaves the cursor behind the line offsets, where the next sprite's header can be read.
    file.Seek(static_cast<std::int32_t>(start + RunLengthHeaderSize(static_cast<std::uint16_t>(m_height))),
              MemoryMappedFile::FromStart);
}

// Reads the same header from memory: offset, width and height in 8 bytes, then 4 bytes for each
// line after the first. With a height of 3 the line offsets are at bytes 8 and 12. The header must
// be complete, and its offsets must lie within data.
void CompressedBitmap::ReadHeaderFromCopy(const std::uint8_t* header, std::uint8_t* data) {
    m_offset = GetU32(header);
    m_width = GetU16(header + 4);
    m_height = GetU16(header + 6);
    SetPacked(0);
    m_linePointers.clear();
    m_lineOffsets.clear();
    // Must come before the reserve calls, where a height of 0 less 1 would wrap to a huge size.
    if (m_height == 0)
        return;
    m_linePointers.reserve(static_cast<std::size_t>(m_height));
    m_lineOffsets.reserve(static_cast<std::size_t>(m_height) - 1);
    m_linePointers.push_back(reinterpret_cast<std::uint16_t*>(data + m_offset));
    for (int line = 1; line < m_height; ++line) {
        const std::uint32_t offset = GetU32(header + 8 + 4 * (line - 1));
        m_lineOffsets.push_back(offset);
        m_linePointers.push_back(reinterpret_cast<std::uint16_t*>(data + offset));
    }
}

const std::uint16_t* CompressedBitmap::GetLine(int line) const {
    if (line < 0 || static_cast<std::size_t>(line) >= m_linePointers.size())
        return nullptr;
    return m_linePointers[static_cast<std::size_t>(line)];
}

void CompressedBitmap::CopyDataFromMappedFile(MemoryMappedFile& file) {
    file.Seek(static_cast<std::int32_t>(m_offset), MemoryMappedFile::FromStart);
    // Pixels are attached first because GetEncodedSize returns 0 without them.
    if (m_linePointers.empty())
        AttachPixels(reinterpret_cast<std::uint16_t*>(file.AtCursor()));
    else
        AttachPixels(m_linePointers.front());
    std::vector<std::uint16_t> copy(GetEncodedSize() / 2);
    // Read before the loop: EndWord follows the last line pointer, which the loop turns towards
    // the copy, where the end word is not yet in place.
    const std::uint16_t endWord = *EndWord();
    std::size_t at = 0;
    for (std::uint16_t*& line : m_linePointers) {
        const std::size_t words = LineBytes(line) / 2;
        std::memcpy(copy.data() + at, line, words * 2);
        line = copy.data() + at;  // the buffer moves below, its memory with it
        at += words;
    }
    // Lines of 5 and 3 words make a copy of 9, with the end word at index 8.
    copy[at] = endWord;
    const std::size_t words = copy.size();
    TakeOwnedPixels(std::move(copy));
    SetPacked(words);
}

// Appends the sprite to arrays shared by many sprites and notes in copy where its parts begin.
// Returns false, with nothing appended, when the sprite is not packed.
bool CompressedBitmap::SavePacked(PackedCopy& copy, std::vector<std::uint16_t>& words,
                                  std::vector<std::uint32_t>& lineStarts,
                                  std::vector<std::uint32_t>& lineOffsets) const {
    const std::size_t packed = PackedWords();
    if (packed == 0)
        return false;
    copy.offset = m_offset;
    copy.width = m_width;
    copy.height = m_height;
    // Each start is noted before its array grows, so that it is the index of this sprite's first
    // entry.
    copy.firstWord = words.size();
    copy.words = packed;
    words.insert(words.end(), m_pixels, m_pixels + packed);
    copy.firstLine = lineStarts.size();
    copy.lines = m_linePointers.size();
    // Pointers would mean nothing in another buffer, so each line is kept as its distance in words
    // from the first pixel word: 0 and 5 when the first line has 5 words.
    for (const std::uint16_t* line : m_linePointers)
        lineStarts.push_back(static_cast<std::uint32_t>(line - m_pixels));
    copy.firstOffset = lineOffsets.size();
    copy.offsets = m_lineOffsets.size();
    lineOffsets.insert(lineOffsets.end(), m_lineOffsets.begin(), m_lineOffsets.end());
    return true;
}

// The reverse of SavePacked; the arrays must be the ones that copy's indices were made for.
void CompressedBitmap::LoadPacked(const PackedCopy& copy, const std::uint16_t* words, const std::uint32_t* lineStarts,
                                  const std::uint32_t* lineOffsets) {
    m_offset = copy.offset;
    m_width = copy.width;
    m_height = copy.height;
    m_lineOffsets.assign(lineOffsets + copy.firstOffset, lineOffsets + copy.firstOffset + copy.offsets);
    std::vector<std::uint16_t> own(words + copy.firstWord, words + copy.firstWord + copy.words);
    m_linePointers.resize(copy.lines);
    // Points into own before it is moved; moving a vector hands over its memory, so the addresses
    // stay good.
    for (std::size_t line = 0; line < copy.lines; ++line)
        m_linePointers[line] = own.data() + lineStarts[copy.firstLine + line];
    TakeOwnedPixels(std::move(own));
    SetPacked(copy.words);
}

// Recomputes the line offsets for lines written end to end from newOffset. With newOffset 1000 and
// a first line of 5 words, the second line starts at 1010.
void CompressedBitmap::SetOffset(std::uint32_t newOffset) {
    m_offset = newOffset;
    // In a packed sprite the pointer distances already give the line starts, so no line has to be
    // walked.
    if (PackedWords()) {
        for (std::size_t line = 0; line + 1 < m_linePointers.size(); ++line)
            m_lineOffsets[line] = newOffset + static_cast<std::uint32_t>(m_linePointers[line + 1] - m_pixels) * 2;
        return;
    }
    // Lines that may lie apart have no useful distances, so their encoded lengths are added up
    // instead.
    std::uint32_t at = newOffset;
    for (std::size_t line = 0; line + 1 < m_linePointers.size(); ++line) {
        at += static_cast<std::uint32_t>(LineBytes(m_linePointers[line]));
        m_lineOffsets[line] = at;
    }
}
