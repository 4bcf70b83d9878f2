#pragma once
// A view onto the world: a rectangle of world coordinates over the current
// background, the camera's handle on the shared draw list, and what moves
// the view: jumps, smooth scrolling, keys, screen edge, middle-button drag
// and wheel, and the tracking of one agent. It is itself a drawable, so
// that remote cameras can stand in the draw list.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "agentvalues/AgentHandle.h"
#include "common/BasicException.h"
#include "common/IntRect.h"
#include "common/PersistantObject.h"
#include "display/Background.h"
#include "display/CameraDrawList.h"
#include "display/DrawableObject.h"

class EntityImage;
struct Vector2D;

namespace platform {
class Surface;
}

class Camera : public PersistantObject, public DrawableObject {
public:
    class CameraException : public BasicException {
    public:
        CameraException(std::string message, int site) : BasicException(std::move(message)), m_site(site) {}
        int GetSite() const { return m_site; }

    private:
        int m_site;
    };

    // How a move reaches its target.
    enum Pan { panJump = 0, panSmooth = 1, panSmoothWhenInView = 2 };
    // Tracking styles.
    enum TrackStyle { trackBrittle = 0, trackFlexible = 1, trackHard = 2 };
    static constexpr int kDefaultTrackPercent = 75;

    // Empty: no backgrounds, rendering disabled (the class factory).
    Camera();
    // A view of viewWidth x viewHeight at (x, y) over background + ".blk"
    // from the Backgrounds directory (none for "") with its origin at
    // (backgroundLeft, backgroundTop).
    Camera(int x, int y, int viewWidth, int viewHeight, const std::string& background, int backgroundLeft,
           int backgroundTop);
    ~Camera() override;

    const char* GetClassName() const override { return "Camera"; }
    bool IsAgent() const override { return false; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // As a drawable, a camera draws nothing by itself.
    void Draw() override {}
    void DrawMirrored() override {}
    bool Intersects(const IntRect& rect) override;
    IntPoint& GetPosition(IntPoint& out) override;
    void SetScreenPosition(int, int) override {}
    void UpdateBounds() override {}

    virtual void ChangeMetaRoom(const std::string& background, const IntRect& area, int x, int y, int unused,
                                bool centred);
    virtual void Zoom(int pixels, int x, int y) {}
    virtual void GetViewSize(int& width, int& height);
    virtual bool RemoveDrawable(DrawableObject* drawable);
    virtual bool RemoveEntityImage(EntityImage* image, bool stopTracking);
    virtual bool AddDrawable(DrawableObject* drawable);
    virtual bool AddEntityImage(EntityImage* image);
    virtual void TrackAgent(const AgentHandle& agent, int xPercent, int yPercent, int style, int transition);
    // Sorts the image by its new plane: to its end, as a removal and an add
    // would put it.
    virtual void UpdatePlane(EntityImage* image);
    virtual void Refresh();
    virtual bool UpdateTracking();
    virtual bool IsRemote() const { return false; }

    void AddFloatingAgent(const AgentHandle& agent);
    void RemoveFloatingAgent(const AgentHandle& agent);

    // ---- moving the view ----
    void MoveTo(int x, int y, int pan = panJump);
    void CentreOn(int x, int y, int pan);
    void MoveBy(int dx, int dy);
    // Set as given; clamped at the next render.
    void SetPosition(const IntPoint& position) { m_position = position; }
    void ChangeBackground(const std::string& background, int transition);

    // ---- queries ----
    IntRect& GetViewArea(IntRect& out) const {
        out = m_viewArea;
        return out;
    }
    // The same, read in place (lines compare against it in every tick).
    const IntRect& ViewArea() const { return m_viewArea; }
    const IntRect& GetScreenRect() const { return m_screenRect; }
    void GetViewCentre(int& x, int& y) const;
    bool IsInView(int x, int y) const;
    void ScreenToWorld(int& x, int& y) const;
    void ScreenToWorld(Vector2D& point) const;
    // True when the point lies in the view, edges included.
    bool WorldToScreen(int& x, int& y) const;
    bool WorldToScreen(Vector2D& point) const;
    std::string& GetBackgroundName(std::string& out) const;
    IntPoint GetBackgroundOrigin() const;
    Background& GetCurrentBackground() { return *m_backgrounds[0]; }
    AgentHandle& GetTrackedAgent(AgentHandle& out) const;
    const IntPoint& GetTopLeft() const { return m_position; }
    CameraDrawList& GetDrawList() { return m_drawList; }
    bool HasViewChanged() const { return m_viewChanged; }
    bool IsTransitionPending() const { return m_transitionPending; }
    int GetRequestedWidth() const { return m_requestedWidth; }
    int GetRequestedHeight() const { return m_requestedHeight; }
    int GetTrackStyle() const { return m_trackStyle; }

    // ---- tracking ----
    void StopTracking();
    // Only the handle: a creature whose body was rebuilt.
    void SetTrackedAgent(const AgentHandle& agent) { m_trackedAgent = agent; }
    // The tracking check after a move.
    void CheckTrackingAfterMove();
    // The metaroom of the tracked agent's centre, when it is in one.
    void RecordTrackMetaRoom();

    // ---- scrolling steps ----
    // Aims the smooth scroll at (x, y).
    void ScrollTo(int x, int y);
    // One step of the smooth scroll; whether one was taken.
    bool ScrollStep();
    // Keys and the screen edge; whether a move was asked.
    bool KeyScroll();
    // Middle-button dragging and the wheel; whether a move was asked or
    // the middle button is held.
    bool DragScroll();

    // ---- rendering and settings ----
    void Render(bool completeRedraw, bool noFlip);
    void SetNoFlip(bool noFlip) { m_noFlip = noFlip; }
    bool GetNoFlip() const { return m_noFlip; }
    void SetPointerImage(EntityImage* image) { m_pointerImage = image; }
    EntityImage* GetPointerImage() const { return m_pointerImage; }
    // Called as an image goes, so the camera never follows a freed one.
    void ForgetPointerImage(const EntityImage* image) {
        if (m_pointerImage == image)
            m_pointerImage = nullptr;
    }
    bool ChangeDisplayMode(int width, int height);
    // Writes the camera's own surface as a one-image sprite file (by way of
    // a temporary file); false without a surface, when it cannot be locked,
    // or when the file could not be written.
    bool SaveSnapshot(const std::string& path);
    platform::Surface* GetSurface() const { return m_surface.get(); }

protected:
    // The drawable part and the camera flag; the draw list's owner.
    void InitialiseDrawable();
    void ClampPosition(int& x, int& y);
    // The view size from the background and the request, then screenRect
    // and viewArea.
    void ComputeViewRects();
    // The tracking rectangle test: true inside, else the correction.
    bool IsTrackedAgentInRect(int& cx, int& cy);
    // The tracked agent's centre; false without a valid agent.
    bool GetTrackedCentre(int& x, int& y);
    // Steps 1-5 of a background change; false when the background could
    // not be loaded (nothing changed then).
    bool LoadNewBackground(const std::string& background, const IntRect& area, int x, int y, bool centred);
    void ApplyTransition(int transition);
    // The key state (the input manager's; tests press keys of their own).
    virtual bool IsKeyDown(int key);
    // Key and edge scrolling of one axis.
    int KeyScrollAxis(int direction, int& index, int& speed, int& rememberedDirection);

    IntPoint m_scrollStep;
    IntPoint m_scrollRemaining;
    IntPoint m_scrollDone;
    std::array<int, 2> m_unusedPair{4, 4};
    IntRect m_screenRect;
    IntRect m_viewArea;
    int m_requestedWidth = -1;
    int m_requestedHeight = -1;
    IntPoint m_position;
    mutable AgentHandle m_trackedAgent;
    int m_trackXPercent = kDefaultTrackPercent;
    int m_trackYPercent = kDefaultTrackPercent;
    int m_trackStyle = trackBrittle;
    bool m_trackInRect = false;
    IntPoint m_trackSavedPosition;
    int m_trackMetaRoom = -1;
    int m_trackTransition = 0;
    bool m_dragging = false;
    int m_dragLastX = 0;
    int m_dragLastY = 0;
    EntityImage* m_pointerImage = nullptr;
    int m_keyScrollSpeedX = 0;
    int m_keyScrollSpeedY = 0;
    int m_keyScrollIndexX = 0;
    int m_keyScrollIndexY = 0;
    int m_keyScrollDirectionX = 0;
    int m_keyScrollDirectionY = 0;
    CameraDrawList m_drawList;
    bool m_transitionPending = false;
    bool m_renderingDisabled = true;
    std::array<std::unique_ptr<Background>, 2> m_backgroundObjects;
    // The two backgrounds, the current one first.
    std::array<Background*, 2> m_backgrounds{};
    std::vector<AgentHandle> m_floatingAgents;
    bool m_viewChanged = true;
    std::unique_ptr<platform::Surface> m_surface;
    bool m_noFlip = false;
    // The current view size (screenRect's width and height).
    int m_viewWidth = 0;
    int m_viewHeight = 0;
};
