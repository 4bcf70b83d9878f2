#include "skiv/handlers/ImportedPhotographs.h"

#include <algorithm>
#include <unordered_set>

#include "common/AppHost.h"
#include "common/AsciiCase.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "creature/ExportedCreatureFile.h"
#include "pray/PrayException.h"
#include "pray/PrayManager.h"

namespace ec = exported_creature;

namespace imported_photographs {

namespace {

constexpr char kPlain[] = ".s16";
constexpr char kCompressed[] = ".c16";
// Fresh names tried for one photograph: name_1, name_2 and so on.
constexpr int kMostFreshNames = 1000;

bool InGameImages(const std::string& file) { return FileExists(theDirectoryTable().GetDirectory(IMAGES_DIR) + file); }

// The names planned so far, in the one letter case the lookups ignore.
class Taken {
public:
    bool Holds(const std::string& name) const { return m_names.contains(LowerCaseAscii(name)); }
    void Add(const std::string& name) { m_names.insert(LowerCaseAscii(name)); }

private:
    std::unordered_set<std::string> m_names;
};

bool IsFree(const std::string& name, const Taken& taken) {
    return ec::NamesPlainFile(name) && name.size() <= ec::kLongestPhotoName && !taken.Holds(name) &&
           Find(name) == Found::Nowhere;
}

std::string FreshName(const std::string& name, const Taken& taken) {
    for (int n = 1; n <= kMostFreshNames; ++n) {
        std::string fresh = name + "_" + std::to_string(n);
        if (IsFree(fresh, taken))
            return fresh;
    }
    throw ec::Exception("PRAY IMPO: no free name for the photograph \"" + name + "\"");
}

}  // namespace

Found Find(const std::string& name) {
    if (!StaysInFolder(name))
        return Found::Nowhere;
    std::string path;
    // The world's copy, in either form (the lookup tries ".c16" too).
    if (FilePath(name + kPlain, IMAGES_DIR, false).FindInWorldDirectory(path, false) ||
        FilePath(name + kCompressed, IMAGES_DIR, false).FindInWorldDirectory(path, false))
        return Found::InWorld;
    return InGameImages(name + kPlain) || InGameImages(name + kCompressed) ? Found::InGame : Found::Nowhere;
}

std::vector<Photograph> Plan(const std::vector<std::string>& photos, const std::vector<std::string>& own,
                             bool reconciled, PrayManager& manager) {
    if (photos.size() > ec::kMostPhotographs)
        throw ec::Exception("PRAY IMPO: the history names more than " + std::to_string(ec::kMostPhotographs) +
                            " photographs");
    const auto isOwn = [&](const std::string& photo) {
        return !reconciled || std::find(own.begin(), own.end(), photo) != own.end();
    };
    std::vector<Photograph> plan;
    // The world's own names first: no fresh name may take one of them.
    Taken taken;
    for (const std::string& photo : photos)
        if (isOwn(photo))
            taken.Add(photo);
    for (const std::string& photo : photos) {
        if (!ec::NamesPlainFile(photo))
            throw ec::Exception("PRAY IMPO: the history names a photograph that is no plain file name: \"" + photo +
                                "\"");
        if (photo.size() > ec::kLongestPhotoName)
            throw ec::Exception("PRAY IMPO: the history names a photograph whose name is longer than " +
                                std::to_string(ec::kLongestPhotoName) + " bytes");
        const bool carried = manager.GetChunkStatus(ec::PhotoChunkName(photo)) != PrayManager::kAbsent;
        if (!isOwn(photo)) {
            // A name this world never gave the creature: a new file, under a
            // name nothing here answers to.
            if (!carried)
                throw PrayErrors::ChunkNotFound(ec::PhotoChunkName(photo));
            const std::string written = IsFree(photo, taken) ? photo : FreshName(photo, taken);
            taken.Add(written);
            plan.push_back({photo, written, false});
            continue;
        }
        const Found found = Find(photo);
        // The game's own sprite stays in front; a clone only fills a gap.
        if (!carried || found == Found::InGame || (!reconciled && found != Found::Nowhere))
            continue;
        plan.push_back({photo, photo, reconciled});
    }
    return plan;
}

std::string PathOf(const std::string& name) {
    std::string folder;
    if (!theAppHost().GetWorldCopyOfDirectory(IMAGES_DIR, folder, true))
        return std::string();
    return folder + name + kPlain;
}

}  // namespace imported_photographs
