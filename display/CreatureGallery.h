#pragma once
// The composite gallery of a creature's body: the sprites of all its body
// parts copied, step by step, into one run-length sprite image inside a
// temporary file of its own (MONIKER.creaturegallery in the Creature
// Database directory), which an ordinary CompressedGallery then reads. The
// file lives exactly as long as this object.
#include <cstdint>
#include <string>
#include <vector>

#include "common/BasicException.h"
#include "display/MemoryMappedFile.h"

class Gallery;
class CompressedGallery;

class CreatureGallery {
public:
    class CreatureGalleryException : public BasicException {
    public:
        CreatureGalleryException(std::string message, int site) : BasicException(std::move(message)), m_site(site) {}
        int GetSite() const { return m_site; }

    private:
        int m_site;
    };

    enum BuildState { Begin = 0, PartHeaders = 1, PixelData = 2, PartHeadersAgain = 3, Finish = 4, Done = 5 };

    // templateSizeMB 0 means 6 MB slots; other sizes are kept within 1..64.
    // A moniker that is not a plain name (letters, digits, "_" and "-") is
    // refused before any file is touched. Throws CreatureGalleryException.
    CreatureGallery(int templateSizeMB, const std::string& moniker);
    // Closes the mapping, releases the gallery made and deletes the file.
    virtual ~CreatureGallery();
    CreatureGallery(const CreatureGallery&) = delete;
    CreatureGallery& operator=(const CreatureGallery&) = delete;

    // One step of the build; the gallery at the last step, null before and
    // on failure (a composite larger than the slot ends the build in Done
    // with no gallery). firstIndices receives each part's first index.
    Gallery* BuildStep(const std::string& name, int identifier, int partCount, int* firstIndices,
                       CompressedGallery** parts);

    bool IsFinished() const { return m_buildState == Done; }
    int GetBuildState() const { return m_buildState; }
    int GetSlotSize() const { return m_slotSize; }
    int GetSpriteCount() const { return m_spriteCount; }
    const std::string& GetPath() const { return m_path; }
    // The cache dropped the gallery made (it was not valid).
    void ForgetResult(Gallery* gallery) {
        if (m_result == gallery)
            m_result = nullptr;
    }

private:
    // The offset of the first slot with the identifier; m_fileSize when none.
    std::uint32_t FindSlot(std::uint32_t identifier);
    // Whether count more bytes fit before the end of the slot in use, after
    // those gathered for the file.
    bool Fits(std::uint64_t count) const;
    // Writes the bytes gathered at the cursor, which moves past them.
    void WriteStaged();
    // Counts a part's sprites and moves the cursor past the room their
    // run-length headers take; false when they do not all fit.
    bool PlacePartHeaders(CompressedGallery& part);
    // Gathers the run-length headers of a part's sprites after those of the
    // parts before; false when they do not all fit (those that fit are
    // gathered).
    bool GatherPartHeaders(CompressedGallery& part);
    // Writes the gathered headers at the cursor, which moves past them.
    void WriteGatheredHeaders();
    Gallery* Fail();

    int m_buildState = Begin;
    MemoryMappedFile m_file;
    int m_slotSize = 0;
    int m_fileSize = 0;
    int m_slotCount = 1;
    int m_templateSizeMB = 0;
    std::string m_path;
    int m_spriteCount = 0;
    std::uint32_t m_headerEnd = 0;
    std::uint32_t m_countField = 0;  // offset of the u16 image count
    std::uint32_t m_slotStart = 0;
    int m_partIndex = 0;
    int m_bytesWritten = 0;
    Gallery* m_result = nullptr;
    // Every part's headers, gathered over the build's steps and written at
    // once; the storage is the thread's staging buffer, borrowed meanwhile.
    std::vector<std::uint8_t> m_headers;
};
