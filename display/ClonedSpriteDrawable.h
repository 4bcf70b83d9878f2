#pragma once
// The drawable of a cloned gallery's image: a sprite drawable whose first
// layer, the current sprite of a private copy, scripts may write into. It
// draws text in sprite fonts, lines and clears; the font table is one list
// for the whole program.
#include <cstdint>
#include <string>

#include "display/SpriteDrawable.h"

class Gallery;

class ClonedSpriteDrawable : public SpriteDrawable {
public:
    explicit ClonedSpriteDrawable(EntityImage* image);
    ~ClonedSpriteDrawable() override;

    // The index of the font of that name (case counts): the first entry of
    // that name, else a new one with name + ".s16" from the Images
    // directory, kept without a gallery when none can be had or the name
    // is not a plain file name.
    static int LoadFont(const std::string& name);
    // The font's gallery, null for an index without one.
    static Gallery* GetFont(int font);
    // Empties the font table, giving its galleries back.
    static void ClearFonts();
    // The width of each character's glyph in the font (0 for characters
    // below 32 and past the last glyph), as MeasureText gives it for the
    // character alone; null for an index without a gallery.
    static const int* GetGlyphWidths(int font);

    // Copies the glyphs of text (sprite i is character i + 32; characters
    // below 32 are skipped) opaquely with their top-left at (x, y). Nothing
    // is drawn at a negative position or when the line would reach the
    // bottom row; the text stops before the first glyph that would cross an
    // edge.
    void DrawText(int x, int y, const std::string& text, int font);
    // The summed widths and the largest height of the glyphs of text.
    void MeasureText(const std::string& text, int font, int& width, int& height);
    void DrawLineInBitmap(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Every pixel transparent.
    void ClearBitmap();
};
