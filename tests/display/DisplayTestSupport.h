#pragma once
// Shared by the display tests: a headless window with the display engine
// started on it, a folder of game directories for sprite files, and small
// bitmaps made in memory.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/Registry.h"
#include "display/Bitmap.h"
#include "display/DisplayEngine.h"
#include "display/SharedDrawList.h"
#include "display/SharedGallery.h"
#include "platform/Surface.h"
#include "platform/Window.h"
#include "support/SettingsForAWhile.h"
#include "support/SpriteWriter.h"
#include "support/TempDir.h"

namespace displaytest {

inline std::intptr_t QuietProcedure(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return platform::DefWindowProc(window, message, wParam, lParam);
}

// Game directories (Images, Backgrounds) in a fresh folder, the registry in
// it too, and a hidden window of 800x600 client pixels. The engine is
// started by the test, so that it can choose the mode. The registry folder
// is put back as it was after: the engine writes its settings later on, and
// would make the folder again once it is gone.
class DisplayFixture {
public:
    DisplayFixture() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        m_settings.Set("OMB_REGISTRY_DIR", m_dir.dir());
        m_settings.Set("OMB_DISPLAY_FORMAT", std::nullopt);
        theRegistry().SetGameName("DisplayTest");
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
        theErrorMessageHandler().SetDialog([this](const std::string& source, const std::string& text) {
            shown.push_back(source + ": " + text);
            return static_cast<int>(ErrorMessageHandler::Continue);
        });
        theDirectoryTable().SetDirectory(IMAGES_DIR, m_dir.dir() + "Images");
        theDirectoryTable().SetDirectory(BACKGROUNDS_DIR, m_dir.dir() + "Backgrounds");
        platform::SurfaceFaults::Reset();
        m_window = platform::SystemWindow::Create("display test", 800, 600, QuietProcedure);
    }
    ~DisplayFixture() {
        theDisplayEngine().ShutDown();
        platform::SurfaceFaults::Reset();
        theSharedDrawList().Clear();
        theSharedGallery().CleanUp();
        platform::SystemWindow::Destroy(m_window);
        theDirectoryTable().Clear();
        theErrorMessageHandler().SetDialog(nullptr);
    }
    DisplayFixture(const DisplayFixture&) = delete;
    DisplayFixture& operator=(const DisplayFixture&) = delete;

    HWND Window() const { return m_window; }
    const TempDir& Dir() const { return m_dir; }
    // Writes a sprite file into a game directory folder ("Images", ...).
    std::string Write(const std::string& folder, const std::string& name, const std::string& bytes) const {
        m_dir.Write(folder + "/" + name, bytes);
        return m_dir / (folder + "/" + name);
    }

    // The error dialogs shown meanwhile: source and text.
    std::vector<std::string> shown;

private:
    TempDir m_dir;
    SettingsForAWhile m_settings;
    HWND m_window = nullptr;
};

// A bitmap of its own pixels.
inline void Fill(Bitmap& bitmap, const sprite_writer::Image& image) {
    bitmap.CreateOwnedPixels(image.width, image.height);
    std::copy(image.pixels.begin(), image.pixels.end(), bitmap.GetPixels());
}

// A one-sprite run-length file of the given lines (tags and pixel words,
// each line ending with its 0 tag).
inline std::string RunLengthFile(int width, const std::vector<std::vector<std::uint16_t>>& lines) {
    std::string out;
    sprite_writer::Put32(out, 3);
    sprite_writer::Put16(out, 1);
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 8 + 4 * (lines.size() - 1));
    sprite_writer::Put32(out, offset);
    sprite_writer::Put16(out, static_cast<std::uint16_t>(width));
    sprite_writer::Put16(out, static_cast<std::uint16_t>(lines.size()));
    for (std::size_t line = 0; line + 1 < lines.size(); ++line) {
        offset += static_cast<std::uint32_t>(2 * lines[line].size());
        sprite_writer::Put32(out, offset);
    }
    for (const auto& line : lines)
        for (std::uint16_t word : line)
            sprite_writer::Put16(out, word);
    sprite_writer::Put16(out, 0);  // the end word
    return out;
}

// A drawing target over a buffer of width x height pixels with a pitch.
struct Canvas {
    Canvas(int width, int height, int pitch, std::uint16_t fill = 0)
        : pixels(static_cast<std::size_t>(pitch) * height, fill), pitch(pitch) {
        target.pixels = pixels.data();
        target.pitch = pitch;
        target.tileRowStep = pitch * 2 - 256;
        target.clip = IntRect(0, 0, width, height);
    }
    std::uint16_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * pitch + x]; }
    // Points the display engine's drawing target here for the test's pixel
    // routines; cleared by Release.
    void Bind() { theDisplayEngine().GetDrawingTarget() = target; }
    static void Release() { theDisplayEngine().GetDrawingTarget() = DrawingTarget{}; }

    std::vector<std::uint16_t> pixels;
    int pitch;
    DrawingTarget target;
};

}  // namespace displaytest
