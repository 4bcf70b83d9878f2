// The pointer of a new world, made from the catalogue's "Pointer
// Information": its classifier, its hotspot and its gallery.
#include <sstream>
#include <string>

#include "agents/AgentManager.h"
#include "agents/PointerAgent.h"
#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/FilePath.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"

namespace {
// Builds the world's pointer agent from three catalogue entries, read before the try block. The
// agent is constructed first and checked for a construction error; after that it gets its hotspot,
// is indexed under its id and lends its image to the main camera. A construction error or an image
// exception is shown to the user and gives the null handle.
const char* const kPointerTag = "Pointer Information";
constexpr int kClassifierEntry = 0;
constexpr int kHotspotEntry = 1;
constexpr int kGalleryEntry = 2;
}  // namespace

AgentHandle AgentManager::CreatePointer() {
    static const char* const source = "AgentManager::CreatePointer";
    // The catalogue's errors reach the caller: a world cannot go on without
    // its pointer's description.
    const Catalogue& catalogue = theCatalogue();
    // Numbers absent from the entry stay 0: the text "2 1" gives family 2, genus 1, species 0.
    int family = 0, genus = 0, species = 0;
    std::istringstream(catalogue.Get(kPointerTag, kClassifierEntry)) >> family >> genus >> species;
    int x = 0, y = 0;
    std::istringstream(catalogue.Get(kPointerTag, kHotspotEntry)) >> x >> y;
    const std::string gallery = catalogue.Get(kPointerTag, kGalleryEntry);
    try {
        const FilePath file(gallery + ".s16", IMAGES_DIR, true, false);
        const int id = NextUniqueId();
        AgentHandle pointer(new PointerAgent(family, genus, species, id, file, 0, 0));
        Agent& built = *pointer.GetAgentPointer();
        // A constructor problem can arrive as text in the agent instead of as an exception, so it
        // is checked before the agent is indexed or shown.
        if (!built.constructionError.empty()) {
            std::ostringstream report;
            report << "Pointer Agent:\n"
                   << "Family: " << family << " Genus: " << genus << " Species: " << species << '\n'
                   << "Gallery: " << gallery << '\n'
                   << built.constructionError;
            // The report has already copied the error text, so nothing is read from the agent
            // after this.
            built.Kill();
            ErrorMessageHandler::ShowText("%s", source, report.str());
            return AgentHandle::NullHandle;
        }
        static_cast<PointerAgent&>(built).SetHotspot(Vector2D(static_cast<float>(x), static_cast<float>(y)));
        IndexAgent(pointer, id);
        theMainCamera().SetPointerImage(built.GetEntityImage());
        return pointer;
    } catch (const EntityImage::EntityImageException& error) {
        ErrorMessageHandler::ShowException(error, source);
        return AgentHandle::NullHandle;
    }
}
