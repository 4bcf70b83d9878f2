/*
 * Shows sprites from a gallery copy made for this image, so that their pixels can be written to.
 * SetGallery asks the shared gallery for the copy, and MakeDrawable builds the drawable that shows
 * it; Read takes the copy from the archive and goes through MakeDrawable too. The text, line and
 * clear calls go through GetClonedDrawable and draw nothing when there is no drawable of the
 * cloned kind. Write and Read must keep the same order, the base image and then the copy.
 */
#include "display/ClonedEntityImage.h"

#include <utility>

#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/OmbrelianArchive.h"
#include "display/ClonedSpriteDrawable.h"
#include "display/Gallery.h"
#include "display/SharedDrawList.h"
#include "display/SharedGallery.h"

namespace {

constexpr int kConstructorSite = 3;

PersistantObject* MakeClonedEntityImage() { return new ClonedEntityImage; }
// Registers the factory as a side effect of static initialisation, under the same name that
// GetClassName returns.
const int clonedEntityImageRegistration = ClassRegistry::Register("ClonedEntityImage", MakeClonedEntityImage);

}  // namespace

ClonedEntityImage::ClonedEntityImage() { m_loadsOwnGallery = false; }

ClonedEntityImage::ClonedEntityImage(const FilePath& gallery, int plane, int x, int y, int firstImage, int imageCount,
                                     int) {
    m_loadsOwnGallery = false;
    m_plane = plane;
    // m_plane has to be set before this call, because MakeDrawable, run inside it, passes the
    // plane to the new drawable.
    if (!ClonedEntityImage::SetGallery(gallery, firstImage, imageCount, true))
        throw EntityImageException(
            ErrorMessageHandler::Format("display_engine", displayEngineSpriteFileNotLoaded,
                                        "ClonedEntityImage::ClonedEntityImage", gallery.GetFullPath()),
            kConstructorSite);
    // Indices count from the start of the copy.
    m_initialFirstImage = m_firstImage = m_baseImage = m_currentImage = 0;
    m_imageCount = imageCount != 0 ? imageCount : m_gallery->GetCount();
    m_extra = 0;
    m_animationLength = 0;
    m_position = IntPoint(x, y);
    // The ShowCurrentImage call inside SetGallery ran before the count and position were set, so
    // the image is shown again with both in place.
    ShowCurrentImage();
}

bool ClonedEntityImage::SetGallery(const FilePath& path, int firstImage, int imageCount, bool) {
    m_firstImage = m_currentImage = m_baseImage = 0;
    // The new copy is made before the old one goes, so that a failure
    // leaves the image as it was.
    Gallery* copy = theSharedGallery().CreateClonedGallery(path, firstImage, imageCount);
    if (!copy)
        return false;
    if (m_gallery)
        theSharedGallery().ReleaseGallery(m_gallery);
    m_gallery = copy;
    MakeDrawable();
    return true;
}

void ClonedEntityImage::MakeDrawable() {
    // Has to be asked before the delete, while the old pointer can still be looked up; afterwards
    // nothing tells whether the image was on show.
    const bool listed = m_drawable && theSharedDrawList().Contains(m_drawable);
    // Let go of the old drawable first, so a throwing constructor leaves
    // no pointer to it.
    delete std::exchange(m_drawable, nullptr);
    m_drawable = m_gallery->CreateDrawable(this);
    if (m_drawable) {
        // The new drawable knows nothing of the old one's state, so plane and camera shyness are
        // handed over before it is listed.
        m_drawable->SetPlane(m_plane);
        m_drawable->SetCameraShy(m_cameraShy);
        if (listed)
            theSharedDrawList().Add(m_drawable);
    }
    ShowCurrentImage();
}

bool ClonedEntityImage::Write(OmbrelianArchive& archive) const {
    EntityImage::Write(archive);
    archive.WriteObject(m_gallery);
    return true;
}

bool ClonedEntityImage::Read(OmbrelianArchive& archive) {
    // The version is tested first, so an archive that is too old is refused before anything is
    // read from it.
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !EntityImage::Read(archive))
        return false;
    Gallery* copy = nullptr;
    ReadObjectPointer(archive, copy);
    if (copy) {
        m_gallery = copy;
        MakeDrawable();
    }
    Link(true);
    return true;
}

// Gives null both without a drawable and for one of another class, so callers need only this one
// test.
ClonedSpriteDrawable* ClonedEntityImage::GetClonedDrawable() const {
    return dynamic_cast<ClonedSpriteDrawable*>(m_drawable);
}

int ClonedEntityImage::LoadFont(const std::string& name) { return ClonedSpriteDrawable::LoadFont(name); }

void ClonedEntityImage::DrawText(int x, int y, const std::string& text, int font) {
    if (ClonedSpriteDrawable* drawable = GetClonedDrawable())
        drawable->DrawText(x, y, text, font);
}

void ClonedEntityImage::MeasureText(const std::string& text, int font, int& width, int& height) {
    // Cleared first, so that a missing drawable measures as 0 by 0.
    width = height = 0;
    if (ClonedSpriteDrawable* drawable = GetClonedDrawable())
        drawable->MeasureText(text, font, width, height);
}

void ClonedEntityImage::DrawLineInBitmap(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green,
                                         std::uint8_t blue) {
    if (ClonedSpriteDrawable* drawable = GetClonedDrawable())
        drawable->DrawLineInBitmap(x1, y1, x2, y2, red, green, blue);
}

void ClonedEntityImage::ClearBitmap() {
    if (ClonedSpriteDrawable* drawable = GetClonedDrawable())
        drawable->ClearBitmap();
}
