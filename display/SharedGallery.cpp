/*
 * Opens sprite files as galleries and owns them in three maps: shared ones by lower-case path,
 * private clones, and creature galleries with their exact path. CreateGallery looks among the open
 * galleries without the disk, then lets ChooseFile settle which file is meant, looks again under
 * the settled path, and only then converts and opens the file. ReleaseGallery goes by pointer: a
 * clone is deleted at once, a shared gallery with its last reference, and a creature gallery is
 * refused, since ReleaseCreatureGallery deletes those.
 */
#include "display/SharedGallery.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "common/AsciiCase.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/File.h"
#include "common/FileFunctions.h"
#include "display/ClonedSpriteDrawable.h"
#include "display/BackgroundGallery.h"
#include "display/ClonedGallery.h"
#include "display/CompressedGallery.h"
#include "display/CreatureGallery.h"
#include "display/DisplayEngine.h"
#include "display/NormalGallery.h"
#include "display/SpriteFileFormat.h"

namespace {

constexpr int kSmallestSpriteSide = 3;
constexpr const char* kCreatureGallerySuffix = ".creaturegallery";

int SharedDisplayFormat() {
    int format = kPixelFormat565;
    theDisplayEngine().GetPixelFormat(format);
    return format;
}

}  // namespace

SharedGallery::SharedGallery() = default;

// Does not run for the cache that theSharedGallery gives out, which is never destroyed; CleanUp is
// what empties that one.
SharedGallery::~SharedGallery() {
    for (auto& [key, gallery] : m_shared)
        delete gallery;
    for (auto& [gallery, name] : m_cloned)
        delete gallery;
    for (auto& [gallery, name] : m_creature)
        delete gallery;
}

SharedGallery& theSharedGallery() {
    // Never destroyed: the static holders of galleries (the main camera's
    // backgrounds, the display's own galleries) give theirs back at exit in
    // whatever order the statics go, so the cache has to outlast them all.
    static SharedGallery* const cache = new SharedGallery;
    return *cache;
}

std::string SharedGallery::ChooseFile(FilePath& path, const std::string& source) {
    std::string full = path.GetFullPath();
    const std::size_t dot = FindExtensionDot(full);
    if (dot == std::string::npos) {
        if (full.empty())
            ErrorMessageHandler::Show("display_engine", displayEngineNameMissing, source);
        else
            ErrorMessageHandler::Show("display_engine", displayEngineNoExtension, source, full);
        return "";
    }
    if (dot + 1 < full.size() && (full[dot + 1] == 's' || full[dot + 1] == 'S')) {
        std::string compressed = full;
        // One letter is enough: "hat.s16" becomes "hat.C16". When that file exists the caller's
        // path is changed as well, so that the file converted under the returned name and the one
        // opened through path are the same.
        compressed[dot + 1] = 'C';
        if (FileExists(compressed)) {
            full = ResolveFileNameCase(compressed);
            path.SetExtension("C16");
        }
    }
    return full;
}

Gallery* SharedGallery::FindOpenGallery(const FilePath& path) const {
    // A path in the world names the world's folder only once the disk has
    // been asked whether the world has one.
    if (path.IsInWorld() || (m_shared.empty() && m_creature.empty()))
        return nullptr;
    // Finding a file's letter case changes nothing in its lower-case key, so
    // the key of the full path is known without the disk.
    const auto keyOf = [](const FilePath& of) {
        // A directory of -1 means that the file name is used as it stands, with no directory put
        // before it.
        return LowerCaseAscii(of.GetDirectory() == -1
                                  ? of.GetFileName()
                                  : theDirectoryTable().GetDirectory(of.GetDirectory()) + of.GetFileName());
    };
    const std::string key = keyOf(path);
    const std::size_t dot = FindExtensionDot(key);
    if (dot == std::string::npos)
        return nullptr;
    // The run-length file is taken in place of a plain one: its open gallery
    // comes first.
    if (dot + 1 < key.size() && key[dot + 1] == 's') {
        FilePath compressed = path;
        compressed.SetExtension("C16");
        if (auto found = m_shared.find(keyOf(compressed)); found != m_shared.end())
            return found->second;
    }
    if (auto found = m_shared.find(key); found != m_shared.end())
        return found->second;
    // A creature's composite has no file of that name to resolve: its path
    // was recorded as given, and only that exact path names it.
    if (path.GetDirectory() != -1 && !m_creature.empty()) {
        // Compared in exact case, unlike the lower-case keys of the shared galleries.
        const std::string given = theDirectoryTable().GetDirectory(path.GetDirectory()) + path.GetFileName();
        for (const auto& [gallery, recorded] : m_creature)
            if (recorded == given)
                return gallery;
    }
    return nullptr;
}

Gallery* SharedGallery::CreateGallery(FilePath path) {
    static const std::string source = "SharedGallery::CreateGallery";
    if (Gallery* open = FindOpenGallery(path)) {
        // Only a gallery found open is given a reference here; a new one is handed out with the
        // count it was constructed with.
        open->AddReference();
        return open;
    }
    try {
        const std::string full = ChooseFile(path, source);
        if (full.empty())
            return nullptr;
        // Looked up a second time because ChooseFile may have turned the path into the ".C16" one,
        // and because FindOpenGallery gives up on paths in the world without looking.
        if (auto found = m_shared.find(LowerCaseAscii(path.GetFullPath())); found != m_shared.end()) {
            found->second->AddReference();
            return found->second;
        }
        const std::string exact = path.GetFullPath();
        for (auto& [gallery, recorded] : m_creature) {
            if (recorded == exact) {
                gallery->AddReference();
                return gallery;
            }
        }
        const SpriteFileKind kind = SpriteFileKindOf(full);
        if (kind == SpriteFileKind::Unknown)
            return nullptr;
        theDisplayEngine().ConvertSpriteFile(full, SharedDisplayFormat());
        Gallery* gallery = nullptr;
        switch (kind) {
        case SpriteFileKind::Plain: gallery = new NormalGallery(path); break;
        case SpriteFileKind::Tiles: gallery = new BackgroundGallery(path); break;
        default: gallery = new CompressedGallery(path); break;
        }
        // Sprites under 3 x 3 pixels are only reported; whether the gallery is kept depends on
        // IsValid alone.
        if (!gallery->AllBitmapsAtLeast(kSmallestSpriteSide, kSmallestSpriteSide))
            ErrorMessageHandler::Show("display_engine", displayEngineSpritesTooSmall, source, full, kSmallestSpriteSide,
                                      kSmallestSpriteSide);
        if (!gallery->IsValid()) {
            delete gallery;
            return nullptr;
        }
        // The key is made after ChooseFile, so a request for "Hat.s16" that opened the run-length
        // file is stored under "hat.c16" with its directory. Later requests for either name then
        // find the same gallery.
        m_shared[LowerCaseAscii(path.GetFullPath())] = gallery;
        return gallery;
    } catch (const Gallery::GalleryException& e) {
        ErrorMessageHandler::ShowException(e, source);
    } catch (const File::FileException& e) {
        ErrorMessageHandler::ShowException(e, source);
    }
    return nullptr;
}

bool SharedGallery::ReleaseGallery(Gallery* gallery) {
    // A clone has one holder and no count to consult, so its first release deletes it.
    if (auto cloned = m_cloned.find(gallery); cloned != m_cloned.end()) {
        delete gallery;
        m_cloned.erase(cloned);
        return true;
    }
    if (!gallery)
        return false;
    // A creature's composite is let go by its builder, never here; its path
    // is in no folder, so asking the disk for it would only cost.
    if (m_creature.count(gallery))
        return false;
    // Found by the gallery, not by its path: a holder let go at exit may
    // outlast the directory table the path is made from.
    const auto shared = std::find_if(m_shared.begin(), m_shared.end(),
                                     [gallery](const auto& entry) { return entry.second == gallery; });
    if (shared == m_shared.end())
        return false;
    // With two references the first release leaves the gallery open and still returns true. The
    // second deletes it and drops its entry, so the next request opens the file anew instead of
    // finding a dead pointer.
    if (gallery->RemoveReference() <= 0) {
        delete gallery;
        m_shared.erase(shared);
    }
    return true;
}

Gallery* SharedGallery::CreateClonedGallery(FilePath path, int first, int count) {
    static const std::string source = "SharedGallery::CreateClonedGallery";
    const std::string full = ChooseFile(path, source);
    if (full.empty())
        return nullptr;
    Gallery* gallery = nullptr;
    try {
        gallery = new ClonedGallery(path, first, count);
    } catch (const Gallery::GalleryException& e) {
        ErrorMessageHandler::ShowException(e, source);
        return nullptr;
    }
    if (!gallery->IsValid()) {
        delete gallery;
        return nullptr;
    }
    m_cloned[gallery] = full;
    return gallery;
}

// The text is only a label: releasing a clone looks it up by its pointer.
void SharedGallery::RegisterClonedGallery(Gallery* gallery) { m_cloned[gallery] = "Anon"; }

Gallery* SharedGallery::CreateCreatureGallery(const CreatureGalleryRequest& request) {
    CreatureGallery* builder = request.creatureGallery;
    if (!builder)
        return nullptr;
    Gallery* gallery = nullptr;
    try {
        auto step = [&] {
            return builder->BuildStep(request.name, request.identifier, request.partCount, request.firstIndices,
                                      request.parts);
        };
        if (request.wholeBuild) {
            // IsFinished ends the loop when a build is over without having given a gallery.
            // Without wholeBuild one call makes one step, so a null result may just mean that more
            // calls are needed, and it is not reported.
            while (!gallery && !builder->IsFinished())
                gallery = step();
        } else {
            gallery = step();
        }
    } catch (const CreatureGallery::CreatureGalleryException& e) {
        ErrorMessageHandler::ShowException(e, "SharedGallery::CreateCreatureGallery");
        return nullptr;
    }
    if (!gallery)
        return nullptr;
    if (!gallery->IsValid()) {
        ErrorMessageHandler::Show("display_engine", displayEngineGalleryNotMade, "SharedGallery::CreateGallery",
                                  "A creature gallery");
        // The builder has to drop its pointer before the gallery is deleted, or it would be left
        // pointing at freed memory.
        builder->ForgetResult(gallery);
        delete gallery;
        return nullptr;
    }
    gallery->SetOwnerValue(request.ownerValue);
    // Nobody holds the gallery through CreateGallery yet; each request that finds it by path adds
    // one. The count does not decide its end, since ReleaseCreatureGallery deletes it without
    // asking.
    gallery->SetReferenceCount(0);
    RegisterCreatureGallery(gallery);
    return gallery;
}

// Older galleries recorded under the same path are deleted first, whatever their reference count,
// so that one path names one composite. The gallery passed in must therefore be a new one that is
// not recorded yet.
void SharedGallery::RegisterCreatureGallery(Gallery* gallery) {
    const std::string full = gallery->GetFullPath();
    for (auto entry = m_creature.begin(); entry != m_creature.end();) {
        if (entry->second == full) {
            delete entry->first;
            entry = m_creature.erase(entry);
        } else {
            ++entry;
        }
    }
    m_creature[gallery] = full;
}

// The pointer is only compared until it is found, so a null or a gallery that CleanUp has already
// deleted is passed over.
void SharedGallery::ReleaseCreatureGallery(Gallery* gallery) {
    if (auto found = m_creature.find(gallery); found != m_creature.end()) {
        delete gallery;
        m_creature.erase(found);
    }
}

bool SharedGallery::ConvertGallery(const FilePath& path, int format) {
    const std::string full = path.GetFullPath();
    if (FindExtensionDot(full) == std::string::npos) {
        ErrorMessageHandler::Show("display_engine", displayEngineCannotConvertName, "SharedGallery::ConvertGallery",
                                  full);
        return false;
    }
    constexpr std::uint32_t kWritable = GENERIC_READ | GENERIC_WRITE;
    std::unique_ptr<Gallery> gallery;
    switch (SpriteFileKindOf(full)) {
    case SpriteFileKind::Plain: gallery = std::make_unique<NormalGallery>(path, kWritable); break;
    case SpriteFileKind::Tiles: gallery = std::make_unique<BackgroundGallery>(path, kWritable); break;
    case SpriteFileKind::RunLength: gallery = std::make_unique<CompressedGallery>(path, kWritable); break;
    case SpriteFileKind::Unknown:
        ErrorMessageHandler::Show("display_engine", displayEngineCannotConvertKind, "SharedGallery::ConvertGallery",
                                  full);
        return false;
    }
    return gallery->ConvertPixelFormat(format);
}

bool SharedGallery::IsNameInUse(const std::string& name) const {
    const std::size_t dot = FindExtensionDot(name);
    // The extension is cut off so that both kinds can be tried: "Hat.s16" gives the stem "hat",
    // and an open "hat.c16" counts as the same name in use. Clones and creature galleries are not
    // looked at.
    const std::string stem = LowerCaseAscii(dot == std::string::npos ? name : name.substr(0, dot));
    return m_shared.count(stem + ".c16") || m_shared.count(stem + ".s16");
}

bool SharedGallery::IsGalleryInUse(const FilePath& path) {
    std::string worldPath;
    if (path.FindInWorldDirectory(worldPath, false) && IsNameInUse(worldPath))
        return true;
    return IsNameInUse(path.GetFullPath());
}

void SharedGallery::PreloadBackgrounds() {
    const std::string& directory = theDirectoryTable().GetDirectory(BACKGROUNDS_DIR);
    if (directory.empty())
        return;
    std::vector<std::string> names;
    // The galleries made from these names are not kept by the caller, and the references handed
    // out are not given back. That is what holds them open until CleanUp. Files of an unknown kind
    // are passed over.
    GetFilesInDirectory(directory, names, "*");
    for (const std::string& name : names)
        CreateGallery(FilePath(name, BACKGROUNDS_DIR));
}

void SharedGallery::DeleteCreatureGalleryFiles() {
    const std::string& directory = theDirectoryTable().GetDirectory(CREATURE_DATABASE_DIR);
    if (directory.empty())
        return;
    const std::string suffix = kCreatureGallerySuffix;
    std::vector<std::string> names;
    GetFilesInDirectory(directory, names, "*");
    for (const std::string& name : names) {
        // The length is tested first because the subtraction is unsigned: the suffix has 16
        // characters, so a name of 10 would wrap round to a huge position and compare would throw.
        // The match is case-sensitive, and a file that cannot be deleted is passed over silently.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            std::error_code ignored;
            std::filesystem::remove(directory + name, ignored);
        }
    }
}

// Reference counts are not asked, so a gallery still held elsewhere must not be used after this.
// The files go last, once the galleries are gone.
void SharedGallery::CleanUp() {
    // The font table holds galleries of this cache.
    ClonedSpriteDrawable::ClearFonts();
    for (auto& [key, gallery] : m_shared)
        delete gallery;
    m_shared.clear();
    for (auto& [gallery, name] : m_cloned)
        delete gallery;
    m_cloned.clear();
    // A creature gallery's own object may still point at its gallery; it
    // asks the cache on release and finds nothing.
    for (auto& [gallery, name] : m_creature)
        delete gallery;
    m_creature.clear();
    DeleteCreatureGalleryFiles();
}
