#pragma once
// An entity image that carries a remote camera: the camera's picture is
// drawn at the image's position, one plane behind it, and moves with it.
// Camera parts of compound agents show one.
#include "display/EntityImage.h"

class RemoteCamera;

class EntityImageWithEmbeddedCamera : public EntityImage {
public:
    // The class factory's empty image.
    EntityImageWithEmbeddedCamera();
    // The image, then a remote camera viewing viewWidth x viewHeight from
    // (x, y), drawn into areaWidth x areaHeight at (x, y) on plane - 1.
    // Throws EntityImageException when the camera cannot be made (its
    // reason shown first).
    EntityImageWithEmbeddedCamera(const FilePath& gallery, int imageCount, int plane, int x, int y, int firstImage,
                                  int extra, int viewWidth, int viewHeight, int areaWidth, int areaHeight);
    // The camera leaves the main camera's lists and is deleted.
    ~EntityImageWithEmbeddedCamera() override;

    const char* GetClassName() const override { return "EntityImageWithEmbeddedCamera"; }
    bool Write(OmbrelianArchive& archive) const override;
    // The camera read is put back into the main camera's draw list.
    bool Read(OmbrelianArchive& archive) override;

    // The picture comes along.
    void SetPosition(int x, int y) override;
    void MoveTo(int x, int y) override;
    // The picture stays where it is.
    void MoveBy(int dx, int dy) override;
    // The camera's picture takes the same plane and is sorted again.
    void SetPlane(int plane) override;

    RemoteCamera* GetCamera() const { return m_camera; }

private:
    void DeleteCamera();

    RemoteCamera* m_camera = nullptr;
};
