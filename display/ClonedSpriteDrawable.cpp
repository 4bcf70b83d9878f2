/*
 * Writes text, lines and clears into the current sprite of a private copy. Fonts are galleries
 * held in one table for the program: LoadFont hands out an index, and the drawing and measuring
 * calls look the gallery up by it. Drawing and measuring both find a character's sprite through
 * GlyphOf, so they agree on which characters have no glyph. ClearFonts gives the galleries back
 * and makes the earlier indices and width tables invalid.
 */
#include "display/ClonedSpriteDrawable.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "display/Bitmap.h"
#include "display/CompressedBitmap.h"
#include "display/DisplayEngine.h"
#include "display/Gallery.h"
#include "display/SharedGallery.h"

namespace {

// Sprite i of a font is the character i + 32.
constexpr unsigned kFirstCharacter = 32;

constexpr int kCharacterCount = 256;

struct FontTable {
    std::vector<std::pair<std::string, Gallery*>> fonts;
    // Each font's glyph widths by character, measured on first request.
    std::vector<std::unique_ptr<std::array<int, kCharacterCount>>> widths;
    ~FontTable() { Clear(); }
    void Clear() {
        // The cache may already be gone at exit; it deletes what it holds.
        fonts.clear();
        widths.clear();
    }
};

FontTable& Fonts() {
    static FontTable table;
    return table;
}

// The glyph of a character, null for characters below 32.
Bitmap* GlyphOf(Gallery& font, unsigned char character) {
    // A character past the font's last glyph has none: it is skipped.
    if (character < kFirstCharacter || character - kFirstCharacter >= font.GetCount())
        return nullptr;
    return font.GetBitmap(static_cast<int>(character - kFirstCharacter));
}

}  // namespace

ClonedSpriteDrawable::ClonedSpriteDrawable(EntityImage* image) : SpriteDrawable(image) {}

ClonedSpriteDrawable::~ClonedSpriteDrawable() = default;

int ClonedSpriteDrawable::LoadFont(const std::string& name) {
    // Entries are only appended, so an index stays valid until ClearFonts.
    auto& fonts = Fonts().fonts;
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].first == name)
            return static_cast<int>(i);
    // A name from a script stays inside the Images directory.
    Gallery* gallery =
        IsPlainFileName(name) ? theSharedGallery().CreateGallery(FilePath(name + ".s16", IMAGES_DIR)) : nullptr;
    // A name without a gallery is entered too, so asking for it again returns the same index
    // without another attempt to load it.
    fonts.emplace_back(name, gallery);
    return static_cast<int>(fonts.size() - 1);
}

Gallery* ClonedSpriteDrawable::GetFont(int font) {
    const auto& fonts = Fonts().fonts;
    if (font < 0 || static_cast<std::size_t>(font) >= fonts.size())
        return nullptr;
    return fonts[static_cast<std::size_t>(font)].second;
}

const int* ClonedSpriteDrawable::GetGlyphWidths(int font) {
    Gallery* gallery = GetFont(font);
    if (!gallery)
        return nullptr;
    auto& widths = Fonts().widths;
    // The list grows only as far as the highest font asked for; fonts below it that were not
    // measured keep a null entry.
    if (widths.size() <= static_cast<std::size_t>(font))
        widths.resize(static_cast<std::size_t>(font) + 1);
    auto& table = widths[static_cast<std::size_t>(font)];
    if (!table) {
        table = std::make_unique<std::array<int, kCharacterCount>>();
        for (int character = 0; character < kCharacterCount; ++character) {
            const Bitmap* glyph = GlyphOf(*gallery, static_cast<unsigned char>(character));
            (*table)[static_cast<std::size_t>(character)] = glyph ? glyph->GetWidth() : 0;
        }
    }
    return table->data();
}

void ClonedSpriteDrawable::ClearFonts() {
    // The galleries must be released before the table is emptied, since Clear only forgets the
    // pointers.
    for (auto& [name, gallery] : Fonts().fonts)
        if (gallery)
            theSharedGallery().ReleaseGallery(gallery);
    Fonts().Clear();
}

void ClonedSpriteDrawable::DrawText(int x, int y, const std::string& text, int font) {
    Gallery* gallery = GetFont(font);
    Bitmap* target = GetBitmap();
    if (!gallery || !target || !target->GetPixels() || gallery->GetCount() == 0)
        return;
    const int width = target->GetWidth(), height = target->GetHeight();
    // Sprite 0 stands for the height of the font. In a sprite 20 high, a font 10 high is drawn at
    // y 9 but not at y 10, as 10 + 10 reaches 20.
    if (x < 0 || y < 0 || y + gallery->GetBitmapHeight(0) >= height)
        return;
    // Taken as unsigned, so that characters from 128 up do not turn negative before the glyph
    // lookup.
    for (unsigned char character : text) {
        Bitmap* glyph = GlyphOf(*gallery, character);
        if (!glyph)
            continue;
        // Glyphs may touch the right edge but not cross it: in a sprite 100 wide, a glyph 8 wide
        // fits at x 92 and ends the text at x 93. Glyphs drawn before that stay.
        const int glyphWidth = glyph->GetWidth(), glyphHeight = glyph->GetHeight();
        // Only plain glyphs can be copied row by row.
        if (x + glyphWidth > width || y + glyphHeight > height || !glyph->GetPixels() ||
            dynamic_cast<CompressedBitmap*>(glyph))
            return;
        // Rows of both bitmaps follow each other without padding, so the width is also the step
        // from row to row.
        for (int row = 0; row < glyphHeight; ++row) {
            const std::uint16_t* from = glyph->GetPixels() + static_cast<std::size_t>(row) * glyphWidth;
            std::uint16_t* to = target->GetPixels() + static_cast<std::size_t>(y + row) * width + x;
            std::copy(from, from + glyphWidth, to);
        }
        x += glyphWidth;
    }
}

void ClonedSpriteDrawable::MeasureText(const std::string& text, int font, int& width, int& height) {
    // Set first, so that a font without a gallery measures as 0 by 0.
    width = height = 0;
    Gallery* gallery = GetFont(font);
    if (!gallery)
        return;
    for (unsigned char character : text) {
        const Bitmap* glyph = GlyphOf(*gallery, character);
        if (!glyph)
            continue;
        width += glyph->GetWidth();
        height = std::max(height, glyph->GetHeight());
    }
}

void ClonedSpriteDrawable::DrawLineInBitmap(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green,
                                            std::uint8_t blue) {
    if (Bitmap* target = GetBitmap())
        theDisplayEngine().DrawLineToBitmap(target, x1, y1, x2, y2, red, green, blue);
}

// Clears the current sprite only; the other sprites of the copy keep their pixels.
void ClonedSpriteDrawable::ClearBitmap() {
    if (Bitmap* target = GetBitmap())
        target->Clear();
}
