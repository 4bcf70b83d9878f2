/*
 * Ties the lifetime and movement of a remote camera to an entity image. The constructor or Read
 * obtains the camera, the overrides run the EntityImage step first and then pass the change on,
 * and the destructor takes the camera out of the main camera before deleting it. The camera
 * pointer may be null, so uses outside the constructor test it or hand it to the archive as it is.
 */
#include "display/EntityImageWithEmbeddedCamera.h"

#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/OmbrelianArchive.h"
#include "display/MainCamera.h"
#include "display/RemoteCamera.h"

namespace {

constexpr int kEmbeddedConstructorSite = 4;
const char* const kSource = "EntityImageWithEmbeddedCamera::EntityImageWithEmbeddedCamera";

PersistantObject* MakeImage() { return new EntityImageWithEmbeddedCamera; }
// Initialising this constant makes the registration call; the name is the string GetClassName
// returns.
const int entityImageWithEmbeddedCameraRegistration =
    ClassRegistry::Register("EntityImageWithEmbeddedCamera", MakeImage);

}  // namespace

EntityImageWithEmbeddedCamera::EntityImageWithEmbeddedCamera() = default;

EntityImageWithEmbeddedCamera::EntityImageWithEmbeddedCamera(const FilePath& gallery, int imageCount, int plane, int x,
                                                             int y, int firstImage, int extra, int viewWidth,
                                                             int viewHeight, int areaWidth, int areaHeight)
    : EntityImage(gallery, imageCount, plane, x, y, firstImage, extra) {
    try {
        // With x 100 and viewWidth 80 the view spans 100 to 180; the area starts at the same
        // corner with its own size.
        m_camera =
            theMainCamera().CreateRemoteCamera(IntRect(x, y, x + viewWidth, y + viewHeight),
                                               IntRect(x, y, x + areaWidth, y + areaHeight), "", 0, 0, plane - 1);
    } catch (const Camera::CameraException& error) {
        ErrorMessageHandler::ShowException(error, kSource);
    }
    // Reached with null after a caught CameraException or a null return. Throwing here destroys
    // the EntityImage base but skips this class's destructor.
    if (!m_camera)
        throw EntityImageException(ErrorMessageHandler::Format("display_engine", displayEngineNoCameraSurface, kSource),
                                   kEmbeddedConstructorSite);
}

EntityImageWithEmbeddedCamera::~EntityImageWithEmbeddedCamera() { DeleteCamera(); }

void EntityImageWithEmbeddedCamera::DeleteCamera() {
    if (!m_camera)
        return;
    // Must precede the delete, while the pointer is still valid.
    theMainCamera().RemoveRemoteCamera(m_camera);
    delete m_camera;
    m_camera = nullptr;
}

void EntityImageWithEmbeddedCamera::SetPosition(int x, int y) {
    EntityImage::SetPosition(x, y);
    if (m_camera)
        m_camera->MoveArea(x, y);
}

void EntityImageWithEmbeddedCamera::MoveTo(int x, int y) {
    EntityImage::MoveTo(x, y);
    if (m_camera)
        m_camera->MoveArea(x, y);
}

void EntityImageWithEmbeddedCamera::MoveBy(int dx, int dy) { EntityImage::MoveBy(dx, dy); }

void EntityImageWithEmbeddedCamera::SetPlane(int plane) {
    EntityImage::SetPlane(plane);
    if (!m_camera)
        return;
    // The qualified name bypasses any override of SetPlane in the camera's class.
    m_camera->DrawableObject::SetPlane(plane);
    theMainCamera().UpdateRemoteCameraPlane(m_camera);
}

bool EntityImageWithEmbeddedCamera::Write(OmbrelianArchive& archive) const {
    EntityImage::Write(archive);
    archive.WriteObject(m_camera);
    return true;
}

bool EntityImageWithEmbeddedCamera::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !EntityImage::Read(archive))
        return false;
    // Same order as Write: base image first, then the camera.
    ReadObjectPointer(archive, m_camera);
    if (m_camera)
        theMainCamera().AddRemoteCamera(m_camera);
    return true;
}
