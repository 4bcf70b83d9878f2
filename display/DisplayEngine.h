#pragma once
// The one renderer of the program. It owns the display device and the
// memory surfaces every frame is drawn into: full screen at a listed mode
// with a primary surface and a back buffer that are flipped, or in a window
// whose primary surface is shown as it is. The processor draws each frame
// into the draw buffer (the drawing target state below tells every pixel
// routine where); presenting copies the finished frame to the primary
// surface and hands that to the device's presenter.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/IntRect.h"
#include "display/DrawingTarget.h"
#include "platform/Surface.h"
#include "platform/VideoDevice.h"
#include "platform/WindowMessages.h"

class Background;
class Bitmap;
class CameraDrawList;
class CompressedBitmap;
class FastDrawingObject;
class Gallery;

// Makes the map image (a fast-drawing object of the world's map) on a plane;
// the world registers it, so that the display need not know the map.
using MapImageFactory = FastDrawingObject* (*)(int plane, bool fullScreen);

class DisplayEngine {
public:
    DisplayEngine();
    // Deletes the fast-drawing objects.
    virtual ~DisplayEngine();
    DisplayEngine(const DisplayEngine&) = delete;
    DisplayEngine& operator=(const DisplayEngine&) = delete;

    // ---- set-up and modes ----
    // Opens the device for the window and makes the surfaces of the asked
    // mode; false when any of it fails.
    bool Start(HWND window, bool fullScreen);
    // Saves the window placement and the full-screen setting, deletes the
    // fast-drawing objects and the engine's galleries and releases the device.
    void ShutDown();
    // The display's pixel format (1 = RGB 555, 2 = RGB 565); true when it
    // is one of the two.
    bool GetPixelFormat(int& format);
    // Full screen at another listed mode; false (nothing changed) for an
    // unlisted size, or while windowed unless forceFullScreen.
    bool ChangeDisplayMode(int width, int height, bool forceFullScreen);
    // Full screen to a window and back (always at 800x600); the outcome of
    // the switch.
    bool ToggleFullScreen();
    // Leaves full screen for a dialog, and comes back.
    void SuspendFullScreen();
    void ResumeFullScreen();
    void OnWindowResized();
    void OnWindowMoved();
    void MoveWindow(const IntRect& rect);
    void ClientToScreen(int& x, int& y);

    bool IsRunning() const { return m_running; }
    void SetRunning(bool running) { m_running = running; }
    bool IsFullScreen() const { return m_fullScreen; }
    // The circular view the phrase responder switches (false at start).
    void SetCircularView(bool on) { m_circularView = on; }
    bool IsCircularView() const { return m_circularView; }
    // How far presented frames are squeezed towards the circle, in percent:
    // each frame moves it 5 towards 100 while the view is on, towards 0
    // while it is off.
    int GetCircularSqueeze() const { return m_circularSqueeze; }
    bool IsSuspended() const { return m_suspended; }
    const IntRect& GetDisplayRect() const { return m_displayRect; }
    const IntRect& GetWindowRect() const { return m_windowRect; }
    int GetModeWidth() const { return m_modeWidth; }
    int GetModeHeight() const { return m_modeHeight; }
    const std::vector<platform::DisplayMode>& GetDisplayModes() const { return m_displayModes; }
    platform::VideoDevice& GetDevice() { return m_device; }

    // ---- surfaces and the drawing target ----
    // Locks the draw buffer and records it as the drawing target; null when
    // it cannot be locked (the buffer is restored).
    std::uint16_t* LockBackBuffer();
    void UnlockBackBuffer();
    // An off-screen surface in the display's format; null when it cannot be
    // made. Video memory is the same memory here.
    std::unique_ptr<platform::Surface> CreateSurface(int width, int height, bool tryVideoMemory);
    void ReleaseSurface(std::unique_ptr<platform::Surface>& surface) { surface.reset(); }
    // Copies sourceRect of source into dest of the primary surface or the
    // draw buffer (colour key 0 when asked); false when it failed.
    bool BlitToScreen(const IntRect& dest, const platform::Surface& source, const IntRect& sourceRect,
                      bool colourKeyed);
    bool BlitToBackBuffer(const IntRect& dest, const platform::Surface& source, const IntRect& sourceRect,
                          bool colourKeyed);
    // Fills the primary surface and the draw buffer with 0.
    void ClearBuffers();
    DrawingTarget& GetDrawingTarget() { return m_target; }
    platform::Surface* GetPrimarySurface() { return m_primary.get(); }
    platform::Surface* GetDrawBuffer() { return m_drawBuffer.get(); }

    // ---- frames ----
    // Draws one frame of a camera: fast-drawing objects' pre-pass, the
    // background (only under the previous frame's drawables unless
    // fullRedraw), the draw list, the post-pass, then presents unless
    // noFlip. target null draws into the draw buffer; a given surface (a
    // remote view) is drawn into instead and the engine's target restored.
    void DrawFrame(Background* background, CameraDrawList* drawList, int fullRedraw, bool noFlip,
                   platform::Surface* target);
    // Presents the draw buffer, unless the window still shows it as it is:
    // untouched since, or drawn again to the same pixels.
    void FlipScreen();
    // Nothing was drawn into the draw buffer since it was last presented,
    // nothing else was presented since, and the window still shows it.
    bool IsFrameStillShown() const;
    // The old picture closes to black from both sides, the new one opens
    // from the centre; false when a blit failed on the way.
    bool FlipTransition();
    // One of the transition pictures 1 to 8 bursts from the centre.
    void BurstTransition();

    // ---- progress bar, drawn straight onto the screen ----
    bool SetProgressBarBitmap(Bitmap* bitmap);
    bool DrawBitmapOnScreen(Bitmap* bitmap);
    void StartProgressBar(int total);
    void AdvanceProgressBar();
    void EndProgressBar();
    bool IsProgressBarActive() const { return m_progressActive; }
    int GetProgressWidthShown() const { return m_progressWidthShown; }
    // The steps of the bar last started, and those done since.
    int GetProgressTotal() const { return m_progressTotal; }
    int GetProgressStepsDone() const { return m_progressDone; }

    // ---- pixel primitives (into the drawing target) ----
    void DrawSprite(const IntPoint& position, Bitmap* bitmap);
    void DrawSpriteMirrored(const IntPoint& position, Bitmap* bitmap);
    void DrawCompressedSprite(const IntPoint& position, CompressedBitmap* bitmap);
    void DrawCompressedSpriteMirrored(const IntPoint& position, CompressedBitmap* bitmap);
    void DrawLineToBitmap(Bitmap* bitmap, int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green,
                          std::uint8_t blue);
    void DrawStippledLine(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                          std::uint8_t on, std::uint8_t off, unsigned phase);
    // Locks the draw buffer itself and unlocks it when done.
    void DrawLine(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // A colour as a pixel of the display's format; black becomes a pale
    // colour, since 0 is transparent.
    std::uint16_t PackColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;

    // ---- fast-drawing objects ----
    static void SetMapImageFactory(MapImageFactory factory);
    FastDrawingObject* CreateMapImage(int plane);
    void InsertFastDrawingObject(FastDrawingObject* object);
    void DeleteFastDrawingObject(FastDrawingObject* object);
    void HideFastDrawingObject(FastDrawingObject* object);
    void ShowFastDrawingObject(FastDrawingObject* object);
    void DeleteAllFastDrawingObjects();
    const std::vector<FastDrawingObject*>& GetShownFastDrawingObjects() const { return m_shownObjects; }
    const std::vector<FastDrawingObject*>& GetHiddenFastDrawingObjects() const { return m_hiddenObjects; }

    // ---- pixel-format conversion (own source file) ----
    // Sprite files are kept in the display's pixel format: when "Display
    // Type" records another, every sprite file of the Images, Backgrounds
    // and Overlay Data directories is rewritten. False when the display's
    // format is unusable.
    bool CheckPixelFormat();
    // Converts every sprite file of the directory to the display's format.
    void ConvertDirectory(const std::string& directory);
    // Converts one sprite file to format by way of a converted copy beside
    // it under a unique name, which replaces it when the conversion
    // succeeded. The file is checked whole first; a file that cannot be read
    // or is refused stays as it was (false). No copy is left behind.
    bool ConvertSpriteFile(const std::string& file, int format);
    // "Conversion Data": the file being converted, or "".
    bool SetConversionData(const std::string& value);

private:
    bool CreateFullScreenSurfaces();
    bool CreateWindowedSurfaces();
    void ReleaseSurfaces();
    void RestoreAllSurfaces();
    bool SwitchMode(bool toWindow);
    void LoadEngineGalleries();
    void ReleaseEngineGalleries();
    void RememberWindowRect();
    void ReadClientRect();
    // Copies picture of a gallery into surface (made at the picture's size
    // when null) with colour key 0; false when it cannot.
    bool CopyBitmapToSurface(const Bitmap& bitmap, std::unique_ptr<platform::Surface>& surface);
    // Steps the circular squeeze and applies it to the frame about to be shown.
    void SqueezePresentedFrame(platform::Surface& shown);
    // The squeeze the next presented frame gets.
    int NextCircularSqueeze() const;
    // The draw buffer was drawn again since it was presented, but to the
    // pixels the window still shows.
    bool IsSameFrameStillShown() const;

    bool m_running = false;
    bool m_fullScreen = false;
    bool m_suspended = false;
    bool m_circularView = false;
    int m_circularSqueeze = 0;
    std::vector<std::uint16_t> m_squeezeRow;
    // The draw buffer's change stamp and the device's present count when the
    // draw buffer was last presented (a stamp of 0 is never a surface's).
    std::uint64_t m_shownStamp = 0;
    std::uint64_t m_shownPresentCount = 0;
    // The shown surface's change stamp then: anything drawn onto the screen
    // since makes it differ.
    std::uint64_t m_shownPrimaryStamp = 0;
    bool m_started = false;
    HWND m_window = nullptr;
    platform::VideoDevice m_device;
    std::unique_ptr<platform::Surface> m_primary;
    std::unique_ptr<platform::Surface> m_back;
    std::unique_ptr<platform::Surface> m_drawBuffer;
    DrawingTarget m_target;
    int m_pixelFormat = 2;

    Gallery* m_fontGallery = nullptr;
    Gallery* m_transitionGallery = nullptr;
    std::unique_ptr<platform::Surface> m_transitionSurface;
    bool m_transitionFullScreen = false;

    Bitmap* m_progressBitmap = nullptr;
    std::unique_ptr<platform::Surface> m_progressSurface;
    int m_progressTotal = 0;
    int m_progressDone = 0;
    bool m_progressActive = false;
    int m_progressWidthShown = -1;

    std::vector<FastDrawingObject*> m_shownObjects;
    std::vector<FastDrawingObject*> m_hiddenObjects;

    IntRect m_windowRect{0, 0, 806, 625};
    IntRect m_displayRect;
    int m_modeWidth = 0;
    int m_modeHeight = 0;
    std::vector<platform::DisplayMode> m_displayModes;
};

DisplayEngine& theDisplayEngine();

// Cohen-Sutherland clipping of a line to rect; false when nothing of it is
// inside, or when any coordinate is negative.
bool ClipLine(const IntRect& rect, int& x1, int& y1, int& x2, int& y2);
