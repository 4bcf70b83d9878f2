#pragma once
// Everything a camera shows besides the background: an entity image's
// sprite, a line, or another camera. Every drawable of the program stands in
// one shared draw list, ordered by plane; a drawable leaves that list when
// it is destroyed.
#include "common/IntRect.h"

class OmbrelianArchive;
class SpriteDrawable;

class DrawableObject {
public:
    DrawableObject() = default;
    // Leaves the shared draw list.
    virtual ~DrawableObject();
    DrawableObject(const DrawableObject&) = delete;
    DrawableObject& operator=(const DrawableObject&) = delete;

    // Draws at the screen position into the locked target.
    virtual void Draw() = 0;
    virtual void DrawMirrored() = 0;
    virtual bool Intersects(const IntRect& rect) = 0;
    virtual IntPoint& GetPosition(IntPoint& out) = 0;
    virtual void SetScreenPosition(int x, int y) = 0;
    virtual void SetLayerOffsets(int, int) {}
    // This drawable as a sprite, null for the others (asked on every frame
    // change of every image, so no run-time type search).
    virtual SpriteDrawable* AsSpriteDrawable() { return nullptr; }
    // Recomputes the world bounds.
    virtual void UpdateBounds() = 0;
    // Screen position, bounds, then the camera, remote-shy and sprite flags.
    virtual bool Write(OmbrelianArchive& archive) const;
    // Refuses versions below 3.
    virtual bool Read(OmbrelianArchive& archive);

    const IntRect& GetBounds() const { return m_bounds; }
    void SetBounds(const IntRect& bounds) { m_bounds = bounds; }
    const IntPoint& GetScreenPosition() const { return m_screenPosition; }
    int GetPlane() const { return m_plane; }
    void SetPlane(int plane) { m_plane = plane; }
    bool IsCameraShy() const { return m_cameraShy; }
    void SetCameraShy(bool shy) { m_cameraShy = shy; }
    bool IsRemoteShy() const { return m_remoteShy; }
    bool IsSprite() const { return m_sprite; }
    bool IsCamera() const { return m_camera; }

protected:
    IntPoint m_screenPosition;
    IntRect m_bounds;
    bool m_cameraShy = false;
    int m_plane = 0;
    bool m_sprite = false;
    bool m_remoteShy = false;
    bool m_camera = false;
};
