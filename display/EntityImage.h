#pragma once
// The picture of one agent, compound part or body part: a range of sprites
// in a gallery, the one shown (the current image) with its top-left corner
// at a world position on a plane, the pose animation scripts set, an
// optional overlay gallery, the lines scripts draw, and one drawable in the
// main camera's draw list.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <span>
#include <string>
#include <vector>

#include "common/BasicException.h"
#include "common/FilePath.h"
#include "common/IntRect.h"
#include "common/PersistantObject.h"
#include "display/LineDrawable.h"

class Bitmap;
class DrawableObject;
class Gallery;
class SpriteDrawable;

class EntityImage : public PersistantObject {
public:
    class EntityImageException : public BasicException {
    public:
        EntityImageException(std::string message, int site) : BasicException(std::move(message)), m_site(site) {}
        int GetSite() const { return m_site; }

    private:
        int m_site;
    };

    static constexpr int kMaximumFrames = 100;
    static constexpr std::uint8_t kLoopMarker = 255;

    // No gallery, not linked (the class factory and derived classes).
    EntityImage();
    // Loads the gallery through the shared cache and links the image into
    // the main camera's draw list; throws EntityImageException when the
    // gallery cannot be had. An empty gallery name makes an image without
    // gallery, drawable or link. imageCount 0: the rest of the gallery.
    EntityImage(const FilePath& gallery, int imageCount, int plane, int x, int y, int firstImage, int extra);
    EntityImage(const EntityImage&) = delete;
    EntityImage& operator=(const EntityImage&) = delete;

    const char* GetClassName() const override { return "EntityImage"; }
    // Unlinks, gives the gallery back, deletes the lines and the drawable.
    ~EntityImage() override;
    bool IsAgent() const override { return false; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;
    virtual void SetPosition(int x, int y);
    virtual void MoveBy(int dx, int dy);
    virtual void MoveTo(int x, int y);
    // The image, its drawable and its lines go to the plane; a linked image
    // is sorted into its new place in the draw list.
    virtual void SetPlane(int plane);
    // Another gallery (the new one taken before the old is let go); false,
    // keeping everything held, when it cannot be had or is the one held.
    virtual bool SetGallery(const FilePath& path, int firstImage, int imageCount, bool resetPose);
    virtual bool ChangeGallery(const FilePath& path, int baseImage, int imageCount);

    // Into the main camera's draw list (when the image loads its own
    // gallery, or forced), and out.
    void Link(bool force);
    void Unlink();
    bool IsLinked() const { return m_linked; }

    void SetOverlayGallery(const FilePath& path);
    bool SetOverlayImage(int image, int layer);
    void HideBaseLayer();
    void ShowBaseLayer();
    Bitmap* GetCurrentBitmap();
    Bitmap* GetBitmap(int index);
    // Unlinks and forgets the gallery without giving it back.
    void DetachGallery();
    void SetMirrored(bool mirrored);

    void SetPose(int pose);
    void SetPoseKeepingAnimation(int pose);
    // What showing an image of a gallery gave the drawable's first layer.
    struct TakenBitmap {
        const Gallery* gallery = nullptr;
        Bitmap* bitmap = nullptr;
        std::uint32_t generation = 0;
        int index = -1;
        int width = 0;
        int height = 0;
    };
    // SetPoseKeepingAnimation for an image that shows a few poses again and
    // again: taken remembers what the pose's image gave the drawable, so
    // that showing it again reads neither the gallery nor the bitmap.
    void SetPoseKeepingAnimation(int pose, TakenBitmap& taken);
    void SetCurrentImage(int index);
    bool SetBaseImage(int base);
    void SetAnimation(const std::uint8_t* bytes, int count);
    bool ValidateAnimation(const std::uint8_t* bytes, int count) const;
    void SetFrameRate(std::uint8_t rate);
    // One tick of the running animation.
    void Animate();
    bool IsAnimationOver() const { return m_animationLength == 0; }

    // The image meets the main camera's view, edges included.
    bool IsVisible(int scope) const;
    bool Intersects(const IntRect& rect) const;
    // (x, y) a world point; image -1 is the current image.
    bool IsPixelTransparent(int x, int y, int image);
    void SetCameraShyness(bool shy);
    bool IsCameraShy() const;

    void DrawLine(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                  std::uint8_t stippleOn, std::uint8_t stippleOff, unsigned stipplePhase);
    void ResetLines();
    // ResetLines and DrawLine for an owner drawing its lines again in every
    // tick: the lines out of view, never listed, are retired and drawn
    // again without a call. view is the main camera's view area.
    void ResetLinesInPlace() {
        // Lines drawn out of view were never listed: while none was, the
        // lines are not read at all.
        if (m_linesListed) {
            for (std::size_t i = 0; i < m_lineCount; ++i) {
                if (m_lines[i]->IsValid())
                    m_lines[i]->Retire();
            }
            m_linesListed = false;
        }
        m_lineCount = 0;
    }
    // The line drawn next, when it can be drawn again out of view without a
    // call: true, and the line counts as drawn. False, changing nothing,
    // otherwise: the owner then draws it with DrawLine (and only then works
    // out its colours).
    bool RedrawLineOutOfView(const LineEnds& ends, int plane, const IntRect& view) {
        // The first line, reused out of view at these ends, view and plane
        // last time and not touched since, would be left just as it is.
        if (m_lineCount == 0 && m_quietLine.Matches(ends, plane, view)) {
            m_lineCount = 1;
            return true;
        }
        if (m_lineCount < m_lines.size() && m_lines[m_lineCount]->ReuseOutOfView(ends, plane, view)) {
            if (m_lineCount == 0)
                m_quietLine.Keep(ends, plane, view);
            ++m_lineCount;
            return true;
        }
        return false;
    }
    // The lines drawn since the last reset, in the order drawn.
    std::span<LineDrawable* const> GetLines() const { return {m_lines.data(), m_lineCount}; }

    int GetPlane() const { return m_plane; }
    const IntPoint& GetPosition() const { return m_position; }
    int GetX() const { return m_position.x; }
    int GetY() const { return m_position.y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Written by the drawable when its first layer changes.
    void SetSize(int width, int height) {
        m_width = width;
        m_height = height;
    }
    int GetCurrentIndex() const { return m_currentImage; }
    int GetBaseImage() const { return m_baseImage; }
    int GetFirstImage() const { return m_firstImage; }
    int GetImageCount() const { return m_imageCount; }
    int GetInitialFirstImage() const { return m_initialFirstImage; }
    int GetExtra() const { return m_extra; }
    int GetFrameRate() const { return m_frameRate; }
    int GetAnimationLength() const { return m_animationLength; }
    int GetAnimationPosition() const { return m_animationPosition; }
    Gallery* GetGallery() const { return m_gallery; }
    Gallery* GetOverlayGallery() const { return m_overlayGallery; }
    // Sprites in the gallery (0 without one).
    int GetGalleryImageCount() const;
    std::string GetGalleryFileName() const;
    DrawableObject* GetDrawable() const { return m_drawable; }
    bool LoadsOwnGallery() const { return m_loadsOwnGallery; }

protected:
    void SetLoadsOwnGallery(bool loads) { m_loadsOwnGallery = loads; }
    // Read without taking the stored gallery, for an image whose owner gives
    // it a gallery right after reading.
    bool ReadWithoutGallery(OmbrelianArchive& archive) { return ReadImage(archive, false); }
    // The drawable's first layer shows the current image.
    void ShowCurrentImage();
    // Gallery-taking steps of SetGallery without the virtual dispatch.
    bool TakeGallery(const FilePath& path, int firstImage, bool resetPose);

    int m_plane = 0;
    IntPoint m_position;
    DrawableObject* m_drawable = nullptr;
    int m_currentImage = 0;
    int m_baseImage = 0;
    int m_firstImage = 0;
    bool m_loadsOwnGallery = true;
    Gallery* m_gallery = nullptr;
    int m_initialFirstImage = 0;
    int m_extra = 0;
    int m_imageCount = 0;
    Gallery* m_overlayGallery = nullptr;
    int m_overlayImage = -1;
    std::array<std::uint8_t, kMaximumFrames> m_frames{};
    int m_animationLength = 0;
    int m_animationPosition = 0;
    int m_frameRate = 1;
    int m_tickCounter = 0;
    bool m_linked = false;
    // The first m_lineCount are drawn; the rest were reset and are kept to
    // be drawn again without allocating, those used last first.
    std::vector<LineDrawable*> m_lines;
    std::size_t m_lineCount = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_cameraShy = false;
    // Whether a line drawn since the last reset may be in the draw list.
    bool m_linesListed = false;
    // The ends, plane and view the first line was last reused out of view
    // for, while nothing else has changed it: drawn there again, it is
    // neither read nor written. Forgotten by every other change of a line.
    struct QuietLine {
        LineEnds ends;
        IntRect view;
        int plane = 0;
        bool held = false;
        // The ends and the view compared as two blocks of four, read where
        // they lie.
        bool Matches(const LineEnds& lineEnds, int linePlane, const IntRect& lineView) const {
            static_assert(sizeof(IntRect) == 4 * sizeof(int) && sizeof(LineEnds) == 4 * sizeof(int));
            return held && plane == linePlane && std::memcmp(&ends, &lineEnds, sizeof ends) == 0 &&
                   std::memcmp(&view, &lineView, sizeof view) == 0;
        }
        void Keep(const LineEnds& lineEnds, int linePlane, const IntRect& lineView) {
            ends = lineEnds;
            plane = linePlane;
            view = lineView;
            held = true;
        }
    };
    QuietLine m_quietLine;

private:
    SpriteDrawable* GetSpriteDrawable() const;
    bool ReadImage(OmbrelianArchive& archive, bool takeGallery);
};
