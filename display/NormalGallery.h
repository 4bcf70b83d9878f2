#pragma once
// The gallery of a plain sprite file (.s16), its sprites used in place in
// the mapped file.
#include "display/Gallery.h"
#include "display/MemoryMappedFile.h"

class NormalGallery : public Gallery {
public:
    // Maps the file (read-only unless access asks for GENERIC_WRITE) and
    // reads its sprites. A refused file leaves the gallery invalid.
    explicit NormalGallery(const FilePath& path, std::uint32_t access = GENERIC_READ);
    ~NormalGallery() override;

    const char* GetClassName() const override;  // "NormalGallery"
    // Only the count: the sprites live in the file.
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;
    DrawableObject* CreateDrawable(EntityImage* image) override;
    bool InitBitmaps() override;
    bool ConvertPixelFormat(int format) override;

private:
    NormalGallery();
    static PersistantObject* Make() { return new NormalGallery; }
    static const int registration;

    MemoryMappedFile m_file;
};
