#pragma once
// A private, writable copy of a range of sprites of a .s16 or .c16 file,
// held as plain owned pixels in the display's pixel format. Saved in the
// world archive with all its pixels.
#include "display/Gallery.h"

class File;

class ClonedGallery : public Gallery {
public:
    // Copies sprites first .. first + count - 1 (count 0: to the end of the
    // file). Throws GalleryException (64) when the file cannot be read as
    // sprites; File::FileException when it cannot be opened.
    ClonedGallery(const FilePath& path, int first, int count);
    ~ClonedGallery() override;

    const char* GetClassName() const override;  // "ClonedGallery"
    // The base form, then first.
    bool Write(OmbrelianArchive& archive) const override;
    // The base form and first; registers the copy with the gallery cache and
    // converts it to the display's pixel format.
    bool Read(OmbrelianArchive& archive) override;
    DrawableObject* CreateDrawable(EntityImage* image) override;
    bool InitBitmaps() override;
    // The copy is already in the display's format: false, nothing done.
    bool ConvertPixelFormat(int format) override;

    int GetFirst() const { return m_first; }

private:
    ClonedGallery();
    static PersistantObject* Make() { return new ClonedGallery; }
    static const int registration;

    // The headers of the wanted range, then each sprite's pixels (decoded
    // from run-length lines when runLength), converted to the display's
    // format.
    bool ReadSprites(File& file, bool runLength);
    // Sets flags bit 0 from the display's format.
    void MatchDisplayFormat();

    std::int32_t m_first = 0;
    std::string m_refusal;  // why the last InitBitmaps refused the file
};
