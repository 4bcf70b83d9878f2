#pragma once
// The one place where galleries are made and released. A sprite file's
// gallery is shared: asking again for the same file gives the same gallery
// with its reference count raised. A plain ".s16" asked for is replaced by
// the run-length ".c16" of the same name when one exists, and a file is
// brought to the display's pixel format before it is opened; a file whose
// gallery is open is not looked for on the disk again. Cloned
// galleries (private copies) and the galleries of creature galleries are
// kept here too, so that shutdown can delete whatever is left.
#include <map>
#include <string>

#include "common/FilePath.h"

class Gallery;
class CompressedGallery;
class CreatureGallery;

// What a creature gallery's build needs (see CreatureGallery::BuildStep).
struct CreatureGalleryRequest {
    CreatureGallery* creatureGallery = nullptr;
    int ownerValue = 0;
    bool wholeBuild = false;  // step until the gallery is made
    std::string name;         // names the gallery: name + ".C16" in the Images directory
    int identifier = 0;
    int partCount = 0;
    int* firstIndices = nullptr;          // partCount entries, filled in
    CompressedGallery** parts = nullptr;  // partCount body-part galleries
};

class SharedGallery {
public:
    SharedGallery();
    ~SharedGallery();
    SharedGallery(const SharedGallery&) = delete;
    SharedGallery& operator=(const SharedGallery&) = delete;

    // The shared gallery of a sprite file, or null (reported).
    Gallery* CreateGallery(FilePath path);
    // Gives back one reference; true when the gallery was known.
    bool ReleaseGallery(Gallery* gallery);
    // A new private copy of sprites first .. first + count - 1 (count 0: to
    // the end), or null.
    Gallery* CreateClonedGallery(FilePath path, int first, int count);
    // Records a cloned gallery read from an archive, so that its holder's
    // release deletes it.
    void RegisterClonedGallery(Gallery* gallery);
    Gallery* CreateCreatureGallery(const CreatureGalleryRequest& request);
    void ReleaseCreatureGallery(Gallery* gallery);
    // Rewrites a sprite file in format (1 = 555, 2 = 565) in place; true when
    // it was converted.
    bool ConvertGallery(const FilePath& path, int format);
    // A ".c16" or ".s16" gallery of that name (the world's copy first) is open.
    bool IsGalleryInUse(const FilePath& path);
    // Opens every file of the Backgrounds directory and keeps it open.
    void PreloadBackgrounds();
    // Deletes every file of the Creature Database directory whose name ends
    // in ".creaturegallery".
    void DeleteCreatureGalleryFiles();
    // Deletes every gallery held, then the creature gallery files.
    void CleanUp();

    // For tests and tools: what the cache holds.
    std::size_t GetSharedCount() const { return m_shared.size(); }
    std::size_t GetClonedCount() const { return m_cloned.size(); }
    std::size_t GetCreatureCount() const { return m_creature.size(); }

private:
    // First steps of CreateGallery and CreateClonedGallery: the full path to
    // open (the ".c16" in place of an ".s16" when it exists), "" when the
    // path has no "." (reported).
    std::string ChooseFile(FilePath& path, const std::string& source);
    // The gallery already open for path, found without the disk; null when
    // none is, or when only the disk can tell (a path in the world).
    Gallery* FindOpenGallery(const FilePath& path) const;
    void RegisterCreatureGallery(Gallery* gallery);
    bool IsNameInUse(const std::string& name) const;

    std::map<std::string, Gallery*> m_shared;
    std::map<Gallery*, std::string> m_cloned;
    std::map<Gallery*, std::string> m_creature;
};

SharedGallery& theSharedGallery();
