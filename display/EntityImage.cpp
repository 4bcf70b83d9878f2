/*
 * Shows one picture of a sprite gallery at a time for an entity and plays short strings of poses.
 * Picture numbers build on each other: m_firstImage is where the image's pictures begin in the
 * file, m_baseImage is a start within them, and a pose or animation byte is added to that base to
 * give m_currentImage. The gallery makes the drawable, and ShowCurrentImage hands it the picture
 * for layer 0. Link and Unlink enter the image with the main camera and take it out. Lines drawn
 * for the image are kept and used again.
 */
#include "display/EntityImage.h"

#include <algorithm>
#include <utility>

#include "common/AppHost.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/OmbrelianArchive.h"
#include "display/Bitmap.h"
#include "display/Gallery.h"
#include "display/LineDrawable.h"
#include "display/MainCamera.h"
#include "display/SharedDrawList.h"
#include "display/SharedGallery.h"
#include "display/SpriteDrawable.h"

namespace {

// Throw sites, for the exception's number.
constexpr int kSiteConstructor = 1;
constexpr int kSiteRead = 2;

// Whether the path's full path would be empty. Only a path in the world
// needs the disk to tell: finding a file's letter case never empties a path.
bool NamesNoFile(const FilePath& path) {
    if (path.IsInWorld())
        return path.GetFullPath().empty();
    // With directory -1 the name stands alone. Otherwise an empty name can still give the
    // directory's own path, so both parts must be empty.
    if (path.GetDirectory() == -1)
        return path.GetFileName().empty();
    return path.GetFileName().empty() && theDirectoryTable().GetDirectory(path.GetDirectory()).empty();
}

PersistantObject* MakeEntityImage() { return new EntityImage; }
const int entityImageRegistration = ClassRegistry::Register("EntityImage", MakeEntityImage);

}  // namespace

EntityImage::EntityImage() = default;

// An empty file name gives an image without gallery or drawable that is not linked. Any other
// gallery that cannot be taken ends in an exception.
EntityImage::EntityImage(const FilePath& gallery, int imageCount, int plane, int x, int y, int firstImage, int extra) {
    // Set before TakeGallery, which passes the plane on to the drawable it makes.
    m_plane = plane;
    m_initialFirstImage = firstImage;
    m_currentImage = m_baseImage = firstImage;
    if (gallery.GetFileName().empty())
        return;
    if (!TakeGallery(gallery, firstImage, true) || !m_gallery) {
        throw EntityImageException(ErrorMessageHandler::Format("display_engine", displayEngineSpriteFileNotLoaded,
                                                               "EntityImage::EntityImage", gallery.GetFullPath()),
                                   kSiteConstructor);
    }
    // Images past the file's end can never be shown: a larger count is held
    // to the file's, so that what is sized by it (an agent's pickup tables)
    // and the sums over it stay within what the file can use.
    const int inFile = m_gallery->GetCount() - firstImage;
    // A count of 0 means all that follow. In a file of 40 pictures with firstImage 10, a count of
    // 0 or 50 gives 30, and a count of 12 stays 12.
    m_imageCount = imageCount != 0 ? std::min(imageCount, inFile) : inFile;
    m_position = IntPoint(x, y);
    m_animationLength = 0;
    m_firstImage = m_baseImage = m_currentImage = firstImage;
    m_extra = extra;
    ShowCurrentImage();
    Link(false);
}

EntityImage::~EntityImage() {
    // The camera lets go first, so it holds no pointer to an image whose gallery and drawable are
    // already gone.
    Unlink();
    if (m_gallery)
        theSharedGallery().ReleaseGallery(m_gallery);
    m_gallery = nullptr;
    ResetLines();
    for (LineDrawable* line : m_lines)
        delete line;
    delete m_drawable;
    m_drawable = nullptr;
}

SpriteDrawable* EntityImage::GetSpriteDrawable() const { return m_drawable ? m_drawable->AsSpriteDrawable() : nullptr; }

// An image that does not load its own gallery is linked only by force, so the calls in the
// constructor and in ReadImage pass it by.
void EntityImage::Link(bool force) {
    if (!m_loadsOwnGallery && !force)
        return;
    theMainCamera().AddEntityImage(this);
    m_linked = true;
}

void EntityImage::Unlink() {
    theMainCamera().RemoveEntityImage(this, true);
    m_linked = false;
}

bool EntityImage::SetGallery(const FilePath& path, int firstImage, int, bool resetPose) {
    return TakeGallery(path, firstImage, resetPose);
}

// Returns true only when another gallery was taken. False also covers the gallery already held:
// then m_firstImage alone changes, and the pose stays even with resetPose.
bool EntityImage::TakeGallery(const FilePath& path, int firstImage, bool resetPose) {
    if (NamesNoFile(path))
        return false;
    m_firstImage = firstImage;
    if (m_gallery && FilePathsEqual(m_gallery->GetPath(), path))
        return false;
    // The new gallery is taken before the old one goes, so that a failure
    // leaves the image as it was.
    Gallery* gallery = theSharedGallery().CreateGallery(path);
    if (!gallery)
        return false;
    if (m_gallery)
        theSharedGallery().ReleaseGallery(m_gallery);
    m_gallery = gallery;

    // The pose is reset first: the new drawable shows the current image,
    // which the old gallery may have and the new one not.
    if (resetPose)
        m_currentImage = m_firstImage;
    // A listed drawable is replaced in the list by the new one.
    const bool listed = m_drawable && theSharedDrawList().Contains(m_drawable);
    // Let go of the old drawable before making the new one, which throws
    // for an image the gallery lacks: no pointer to a deleted one is left.
    delete std::exchange(m_drawable, nullptr);
    m_drawable = gallery->CreateDrawable(this);
    if (m_drawable) {
        // The draw list is ordered by plane, so the drawable gets its plane before it is added.
        m_drawable->SetPlane(m_plane);
        m_drawable->SetCameraShy(m_cameraShy);
        if (listed)
            theSharedDrawList().Add(m_drawable);
    }
    ShowCurrentImage();
    return true;
}

bool EntityImage::ChangeGallery(const FilePath& path, int baseImage, int imageCount) {
    // When another gallery is taken, the base, first and current image all end at baseImage. With
    // the path already held, the current image stays until the next pose or animation step.
    m_baseImage = baseImage;
    return SetGallery(path, baseImage, imageCount, true);
}

// Without a drawable or gallery nothing happens, so m_currentImage can be set early and is shown
// once TakeGallery has both.
void EntityImage::ShowCurrentImage() {
    SpriteDrawable* drawable = GetSpriteDrawable();
    if (drawable && m_gallery)
        drawable->SetLayerBitmap(m_gallery->GetBitmap(m_currentImage), 0);
}

void EntityImage::SetOverlayGallery(const FilePath& path) {
    if (NamesNoFile(path))
        return;
    // The same path keeps the gallery already held. For another path the old one is released
    // first, so a failed load leaves no overlay gallery.
    if (m_overlayGallery && !FilePathsEqual(m_overlayGallery->GetPath(), path)) {
        theSharedGallery().ReleaseGallery(m_overlayGallery);
        m_overlayGallery = nullptr;
    }
    if (!m_overlayGallery)
        m_overlayGallery = theSharedGallery().CreateGallery(path);
}

bool EntityImage::SetOverlayImage(int image, int layer) {
    m_overlayImage = image;
    SpriteDrawable* drawable = GetSpriteDrawable();
    if (!m_overlayGallery || !drawable)
        return false;
    // -1 stands for no overlay: the number is remembered, layer 0 is shown, and the result is
    // false although nothing failed.
    if (image == -1) {
        drawable->ShowLayer(0);
        return false;
    }
    drawable->ShowLayer(layer);
    return drawable->SetLayerBitmap(m_overlayGallery->GetBitmap(image), layer);
}

void EntityImage::HideBaseLayer() {
    if (SpriteDrawable* drawable = GetSpriteDrawable())
        drawable->HideLayer(0);
}

void EntityImage::ShowBaseLayer() {
    if (SpriteDrawable* drawable = GetSpriteDrawable())
        drawable->ShowLayer(0);
}

Bitmap* EntityImage::GetCurrentBitmap() { return GetBitmap(m_currentImage); }

Bitmap* EntityImage::GetBitmap(int index) { return m_gallery ? m_gallery->GetBitmap(index) : nullptr; }

// The gallery is not released here, and the destructor, finding a null pointer, does not release
// it either.
void EntityImage::DetachGallery() {
    Unlink();
    m_gallery = nullptr;
}

void EntityImage::SetMirrored(bool mirrored) {
    if (SpriteDrawable* drawable = GetSpriteDrawable())
        drawable->SetMirrored(mirrored);
}

void EntityImage::SetPose(int pose) {
    // With base 12, pose 3 shows picture 15. The range is not checked here.
    m_currentImage = m_baseImage + pose;
    // A length of 0 is how a stopped animation is marked, so Animate leaves the chosen pose alone.
    m_animationLength = 0;
    ShowCurrentImage();
}

void EntityImage::SetPoseKeepingAnimation(int pose) {
    m_currentImage = m_baseImage + pose;
    ShowCurrentImage();
}

// The caller keeps the record of the last bitmap, which spares the gallery lookup when the same
// picture is asked for again.
void EntityImage::SetPoseKeepingAnimation(int pose, TakenBitmap& taken) {
    m_currentImage = m_baseImage + pose;
    SpriteDrawable* drawable = GetSpriteDrawable();
    if (!drawable || !m_gallery)
        return;
    // Read before the lookup: should GetBitmap itself change the generation, the record carries
    // the older number and the next call looks the bitmap up again.
    const std::uint32_t generation = Gallery::GetBitmapGeneration();
    // All three must agree, as the same index in another gallery or generation may mean another
    // bitmap.
    if (taken.index == m_currentImage && taken.gallery == m_gallery && taken.generation == generation) {
        drawable->SetTakenFirstLayer(taken.bitmap, taken.width, taken.height);
        return;
    }
    Bitmap* bitmap = m_gallery->GetBitmap(m_currentImage);
    // Voids the record first, so a bitmap the drawable refuses leaves no match behind.
    taken.index = -1;
    if (!drawable->SetLayerBitmap(bitmap, 0))
        return;
    // Only a bitmap the drawable took is remembered, with its size as it
    // stands now: the generation changes before either can.
    taken = TakenBitmap{m_gallery, bitmap, generation, m_currentImage, bitmap->GetWidth(), bitmap->GetHeight()};
}

void EntityImage::SetCurrentImage(int index) {
    m_currentImage = index;
    ShowCurrentImage();
}

bool EntityImage::SetBaseImage(int base) {
    // The casts turn negative numbers into huge ones, so one comparison checks both ends. With
    // first image 10, 30 images and 40 in the gallery, base 5 gives 15 and base 30 is refused.
    // Without a gallery every base is refused.
    if (static_cast<unsigned>(m_firstImage + base) >= static_cast<unsigned>(GetGalleryImageCount()) ||
        static_cast<unsigned>(base) >= static_cast<unsigned>(m_imageCount))
        return false;
    const int kept = m_baseImage;
    m_baseImage = m_firstImage + base;
    // The running animation must also fit the new base. If it does not, the old base comes back
    // and the animation plays on unchanged.
    if (!ValidateAnimation(m_frames.data(), m_animationLength)) {
        m_baseImage = kept;
        return false;
    }
    return true;
}

// An empty or overlong string, or one that begins with the loop marker, only stops the animation.
// The bytes are not checked against the gallery; ValidateAnimation does that. The tick counter
// runs on, so the first frame may come before a full interval has passed.
void EntityImage::SetAnimation(const std::uint8_t* bytes, int count) {
    if (!bytes || count <= 0 || count > kMaximumFrames || bytes[0] == kLoopMarker) {
        m_animationLength = 0;
        return;
    }
    std::copy(bytes, bytes + count, m_frames.begin());
    m_animationLength = count;
    m_animationPosition = 0;
}

bool EntityImage::ValidateAnimation(const std::uint8_t* bytes, int count) const {
    // What SetAnimation would merely treat as a stop counts as valid.
    if (!bytes || count <= 0 || count > kMaximumFrames || bytes[0] == kLoopMarker)
        return true;
    const int galleryCount = GetGalleryImageCount();
    for (int i = 0; i < count; ++i) {
        // The check ends at the first marker. As the last byte it means a return to the start;
        // otherwise the next byte is the position to return to and must lie before the marker. 4,
        // 5, 6, marker, 1 passes because 1 is below 3, while 0, 1, marker, 2 is refused because it
        // would land on the marker itself.
        if (bytes[i] == kLoopMarker)
            return i == count - 1 || bytes[i + 1] < i;
        const int image = m_baseImage + bytes[i];
        if (image >= m_firstImage + m_imageCount || image >= galleryCount)
            return false;
    }
    return true;
}

void EntityImage::SetFrameRate(std::uint8_t rate) {
    // Animate divides by the rate, so 0 is refused and the old rate stays.
    if (rate == 0)
        return;
    m_frameRate = rate;
    m_tickCounter = 0;
}

void EntityImage::Animate() {
    if (m_animationLength == 0)
        return;
    ++m_tickCounter;
    // With a rate of 3, a frame is shown on every third call.
    if (m_tickCounter % m_frameRate != 0)
        return;
    if (m_animationPosition >= m_animationLength)
        m_animationPosition = 0;
    // The string 4, 5, 6, marker, 1 plays 4, 5, 6 and then 5, 6 again and again, as the byte after
    // the marker is a position and not a pose. A marker at the very end leads back to position 0.
    if (m_frames[static_cast<std::size_t>(m_animationPosition)] == kLoopMarker) {
        m_animationPosition = m_animationPosition < m_animationLength - 1
                                  ? m_frames[static_cast<std::size_t>(m_animationPosition + 1)]
                                  : 0;
        // A target past the string (never validated) starts it again.
        if (m_animationPosition >= m_animationLength)
            m_animationPosition = 0;
    }
    const int entry = m_frames[static_cast<std::size_t>(m_animationPosition)];
    m_currentImage = m_baseImage + entry;
    // An image past the range falls back to the first one, so a string that was never validated
    // still shows a picture of this image's range.
    if (m_currentImage >= m_firstImage + m_imageCount)
        m_currentImage = m_firstImage;
    ShowCurrentImage();
    // A string without a marker plays once: the length drops to 0 and the last picture stays on
    // show.
    if (++m_animationPosition >= m_animationLength)
        m_animationLength = 0;
}

void EntityImage::SetPosition(int x, int y) { m_position = IntPoint(x, y); }

void EntityImage::MoveBy(int dx, int dy) { m_position = IntPoint(m_position.x + dx, m_position.y + dy); }

void EntityImage::MoveTo(int x, int y) { m_position = IntPoint(x, y); }

void EntityImage::SetPlane(int plane) {
    m_plane = plane;
    if (m_drawable)
        m_drawable->SetPlane(plane);
    // Only an image in the draw list is sorted again: an unlinked (hidden)
    // image stays out of it.
    if (m_linked)
        theMainCamera().UpdatePlane(this);
    for (LineDrawable* line : GetLines())
        line->ChangePlane(plane);
    // The lines have changed planes, so what is held about a line no longer fits.
    m_quietLine.held = false;
}

bool EntityImage::IsVisible(int scope) const {
    return theMainCamera().IsVisible(
        IntRect(m_position.x, m_position.y, m_position.x + m_width, m_position.y + m_height), scope);
}

bool EntityImage::Intersects(const IntRect& rect) const {
    // Edges that merely touch count as meeting: an image at x = 10 with width 5 still meets a
    // rectangle whose left is 15.
    return !(m_position.x > rect.right || m_position.y > rect.bottom || m_position.x + m_width < rect.left ||
             m_position.y + m_height < rect.top);
}

bool EntityImage::IsPixelTransparent(int x, int y, int image) {
    if (!m_gallery)
        return true;
    // The point is given in the same coordinates as the image's position and is made relative to
    // its top left corner. Image -1 stands for the current one.
    return m_gallery->IsPixelTransparent(x - m_position.x, y - m_position.y, image == -1 ? m_currentImage : image);
}

void EntityImage::SetCameraShyness(bool shy) {
    // Kept here as well as in the drawable, so that TakeGallery can pass it on to the next
    // drawable.
    m_cameraShy = shy;
    if (m_drawable)
        m_drawable->SetCameraShy(shy);
}

bool EntityImage::IsCameraShy() const { return m_drawable ? m_drawable->IsCameraShy() : m_cameraShy; }

void EntityImage::DrawLine(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                           std::uint8_t stippleOn, std::uint8_t stippleOff, unsigned stipplePhase) {
    const int plane = theAppHost().GetPlaneForLines();
    m_quietLine.held = false;
    // The first m_lineCount entries are in use and those behind them are spare. A new line is made
    // only when no spare is left, and the room then grows from 0 to 2, 6 and 14.
    if (m_lineCount == m_lines.size()) {
        // Room first, so that the new line is never left unowned.
        if (m_lines.size() == m_lines.capacity())
            m_lines.reserve(m_lines.size() * 2 + 2);
        m_lines.push_back(
            new LineDrawable(x1, y1, x2, y2, red, green, blue, stippleOn, stippleOff, stipplePhase, plane));
    } else {
        m_lines[m_lineCount]->Reuse(x1, y1, x2, y2, red, green, blue, stippleOn, stippleOff, stipplePhase, plane);
    }
    // Stays true from the first valid line until ResetLines, even when later lines are not valid.
    m_linesListed = m_linesListed || m_lines[m_lineCount]->IsValid();
    ++m_lineCount;
}

// Retired lines are not freed: DrawLine fills them again, and the destructor deletes them.
void EntityImage::ResetLines() {
    for (LineDrawable* line : GetLines())
        line->Retire();
    // The drawn lines stay first in the vector: the lines used last are the
    // first used again.
    m_lineCount = 0;
    m_linesListed = false;
    m_quietLine.held = false;
}

int EntityImage::GetGalleryImageCount() const { return m_gallery ? m_gallery->GetCount() : 0; }

std::string EntityImage::GetGalleryFileName() const { return m_gallery ? m_gallery->GetPath().GetFileName() : ""; }

// The fields have no tags, so their order must match ReadImage exactly.
bool EntityImage::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<std::int32_t>(m_plane));
    archive.WriteInt32(static_cast<std::int32_t>(m_position.x));
    archive.WriteInt32(static_cast<std::int32_t>(m_position.y));
    archive.WriteInt32(m_cameraShy);
    const FilePath none("", 0, false);
    (m_gallery ? m_gallery->GetPath() : none).Write(archive);
    for (int value : {m_firstImage, m_currentImage, m_baseImage, m_imageCount, m_initialFirstImage, m_extra})
        archive.WriteInt32(static_cast<std::int32_t>(value));
    archive.WriteInt32(m_loadsOwnGallery);
    (m_overlayGallery ? m_overlayGallery->GetPath() : none).Write(archive);
    archive.WriteInt32(static_cast<std::int32_t>(m_overlayImage));
    // The whole table is written whatever the animation's length, so ReadImage can read a fixed
    // number of entries.
    for (std::uint8_t frame : m_frames)
        archive.WriteInt32(static_cast<std::int32_t>(frame));
    for (int value : {m_animationLength, m_animationPosition, m_frameRate, m_tickCounter, m_width, m_height})
        archive.WriteInt32(static_cast<std::int32_t>(value));
    archive.WriteInt32(m_linked);
    return true;
}

bool EntityImage::Read(OmbrelianArchive& archive) { return ReadImage(archive, true); }

// With takeGallery false the path is read, to keep the place in the archive, but the gallery is
// left to the caller.
bool EntityImage::ReadImage(OmbrelianArchive& archive, bool takeGallery) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    std::int32_t plane = 0, x = 0, y = 0;
    archive.ReadInt32(plane);
    archive.ReadInt32(x);
    archive.ReadInt32(y);
    m_plane = plane;
    m_position = IntPoint(x, y);
    archive.ReadInt32(m_cameraShy);
    FilePath path;
    path.Read(archive);
    // An empty name raises an exception, whereas a version that is too old only returns false.
    if (path.GetFileName().empty())
        throw EntityImageException(
            ErrorMessageHandler::Format("display_engine", displayEngineImageNameEmpty, "EntityImage::Read"), kSiteRead);
    std::int32_t values[6] = {};
    for (std::int32_t& value : values)
        archive.ReadInt32(value);
    m_firstImage = values[0];
    m_currentImage = values[1];
    m_baseImage = values[2];
    m_imageCount = values[3];
    m_initialFirstImage = values[4];
    m_extra = values[5];
    archive.ReadInt32(m_loadsOwnGallery);
    // The pose is not reset, so the new drawable shows the stored current image. The image numbers
    // must therefore be read before this point.
    if (m_loadsOwnGallery && takeGallery)
        SetGallery(path, m_firstImage, 0, false);
    FilePath overlay;
    overlay.Read(archive);
    if (m_loadsOwnGallery && !overlay.GetFileName().empty())
        SetOverlayGallery(overlay);
    std::int32_t overlayImage = -1;
    archive.ReadInt32(overlayImage);
    m_overlayImage = overlayImage;
    for (std::uint8_t& frame : m_frames) {
        std::int32_t value = 0;
        archive.ReadInt32(value);
        frame = static_cast<std::uint8_t>(value);
    }
    std::int32_t state[6] = {};
    for (std::int32_t& value : state)
        archive.ReadInt32(value);
    // Stored counts are kept inside what the frame table holds.
    m_animationLength = std::clamp<int>(state[0], 0, kMaximumFrames);
    m_animationPosition = std::clamp<int>(state[1], 0, kMaximumFrames - 1);
    // Animate takes a remainder by the rate, so a stored 0 or negative number becomes 1.
    m_frameRate = state[2] >= 1 ? state[2] : 1;
    m_tickCounter = state[3];
    m_width = state[4];
    m_height = state[5];
    archive.ReadInt32(m_linked);
    if (m_drawable)
        ShowCurrentImage();
    // Linking comes last, when position, plane and size are all restored.
    if (m_linked)
        Link(false);
    return true;
}
