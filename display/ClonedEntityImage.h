#pragma once
// An entity image that shows sprites from a private, writable copy of a
// range of a sprite file (a cloned gallery) in place of the shared gallery:
// tinted images, text parts that print into their sprite, graph parts that
// draw lines into theirs. The copy is saved with the world. Its owner links
// it into the draw list.
#include <cstdint>
#include <string>

#include "display/EntityImage.h"

class ClonedSpriteDrawable;

class ClonedEntityImage : public EntityImage {
public:
    // The class factory's empty image.
    ClonedEntityImage();
    // A copy of the sprites firstImage .. firstImage + imageCount - 1 of the
    // file, shown from copy index 0 at (x, y) on plane; throws
    // EntityImageException when no copy can be made. The last argument is
    // not used.
    ClonedEntityImage(const FilePath& gallery, int plane, int x, int y, int firstImage, int imageCount, int unused);

    const char* GetClassName() const override { return "ClonedEntityImage"; }
    // The image, then the copy with all its pixels.
    bool Write(OmbrelianArchive& archive) const override;
    // The image and the copy; the image is linked whatever its state was.
    bool Read(OmbrelianArchive& archive) override;
    // A new copy of the file's range in place of the held one; false (the
    // old copy kept) when none can be made.
    bool SetGallery(const FilePath& path, int firstImage, int imageCount, bool unused) override;

    // Text, lines and clearing on the current sprite of the copy.
    static int LoadFont(const std::string& name);
    void DrawText(int x, int y, const std::string& text, int font);
    void MeasureText(const std::string& text, int font, int& width, int& height);
    void DrawLineInBitmap(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void ClearBitmap();
    // The copy's drawable, for callers that draw much at once; null when
    // there is no copy.
    ClonedSpriteDrawable* GetClonedDrawable() const;

private:
    // The copy's drawable in place of the old one (listed where it was).
    void MakeDrawable();
};
