#pragma once
// Reads one untrusted input as the archive form of a camera, then uses what
// it read: the view is moved, scrolled, tracked and zoomed, drawn into its
// own surface or the main frame, and removed again. Shared by the fuzz
// target and the test that reads every kept input.
//
// Input: byte 0 chooses the form (bit 0 set: the rest is a whole archive
// stream; clear: the rest is the plain body, compressed behind the header
// here) and the class read in place (bits 1-2: Camera, RemoteCamera,
// MainCamera, or any persistent object read through the class registry).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/DirectoryTable.h"
#include "common/OmbrelianArchive.h"
#include "common/Registry.h"
#include "display/DisplayEngine.h"
#include "display/EntityImageWithEmbeddedCamera.h"
#include "display/MainCamera.h"
#include "display/RemoteCamera.h"
#include "fuzz/ArchiveFuzzSupport.h"
#include "platform/Window.h"
#include "tests/support/SpriteWriter.h"
#include "tests/support/TempDir.h"

namespace camera_fuzz {

enum Kind { kindCamera = 0, kindRemote = 1, kindMain = 2, kindObject = 3 };

inline std::intptr_t Quiet(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return platform::DefWindowProc(window, message, wParam, lParam);
}

// The game folders of the harness, holding the seed's background "fuzzbg"
// and sprite "fuzz"; removed at exit.
inline const TempDir& Folder() {
    static const TempDir* folder = [] {
        auto* dir = new TempDir;
        std::vector<sprite_writer::Image> tiles(4, sprite_writer::Filled(128, 128, 0x1234));
        dir->Write("Backgrounds/fuzzbg.blk", sprite_writer::MakeBlk(1, 2, 2, tiles));
        dir->Write("Images/fuzz.s16", sprite_writer::MakeS16(1, {sprite_writer::Filled(8, 8, 0x4321)}));
        return dir;
    }();
    static const std::unique_ptr<const TempDir> removedAtExit(folder);
    return *folder;
}

// The folders as the game's directories, and a headless main camera of
// 800 x 600 drawing over "fuzzbg" (made again when a test shut it down).
inline void Prepare() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!std::getenv("OMB_REGISTRY_DIR"))
        setenv("OMB_REGISTRY_DIR", Folder().path().c_str(), 1);
    theDirectoryTable().SetDirectory(BACKGROUNDS_DIR, Folder().dir() + "Backgrounds/");
    theDirectoryTable().SetDirectory(IMAGES_DIR, Folder().dir() + "Images/");
    MainCamera& main = theMainCamera();
    if (!main.IsShutDown())
        return;
    HWND window = platform::GetMainWindow();
    if (!window)
        window = platform::SystemWindow::Create("camera fuzz", 800, 600, Quiet);
    main.Create(0, 0, false, window, "fuzzbg");
    main.EnableRendering();
    // As the application does at its end: the camera gives its backgrounds
    // back while the gallery cache still exists.
    static const bool shutDownAtExit = (std::atexit([] { theMainCamera().ShutDown(); }), true);
    (void)shutDownAtExit;
}

// What a game does with a camera it read.
inline void Use(Camera& camera) {
    camera.MoveTo(100, 100, Camera::panJump);
    camera.CentreOn(300, 200, Camera::panSmooth);
    for (int step = 0; step < 4; ++step)
        camera.ScrollStep();
    camera.UpdateTracking();
    camera.CheckTrackingAfterMove();
    camera.Zoom(-10, -1, -1);
    int x = 0, y = 0;
    camera.GetViewCentre(x, y);
    camera.Render(true, true);
}

// A remote camera drawn inside the main frame, then taken out again.
inline void DrawInMainFrame(RemoteCamera* camera) {
    MainCamera& main = theMainCamera();
    main.AddRemoteCamera(camera);
    main.Render(true, true);
    main.RemoveRemoteCamera(camera);
}

// Answers the refusal text ("" when read).
inline std::string ReadInput(const unsigned char* data, std::size_t size) {
    Prepare();
    if (size == 0)
        return std::string();
    const unsigned char form = data[0];
    const std::string bytes = archive_fuzz_support::StreamOf(data, size, form & 1);
    const int kind = (form >> 1) & 3;
    bool read = false;
    std::string refusal;
    if (kind == kindCamera) {
        Camera camera;
        refusal =
            archive_fuzz_support::RefusalOf(bytes, [&](OmbrelianArchive& archive) { read = camera.Read(archive); });
        if (read)
            Use(camera);
    } else if (kind == kindRemote) {
        auto camera = std::make_unique<RemoteCamera>();
        refusal =
            archive_fuzz_support::RefusalOf(bytes, [&](OmbrelianArchive& archive) { read = camera->Read(archive); });
        if (read) {
            Use(*camera);
            DrawInMainFrame(camera.get());
        }
    } else if (kind == kindMain) {
        MainCamera camera;
        refusal =
            archive_fuzz_support::RefusalOf(bytes, [&](OmbrelianArchive& archive) { read = camera.Read(archive); });
        // The remote cameras listed belong to whoever reads the main camera.
        std::vector<RemoteCamera*> remotes = camera.GetRemoteCameras();
        if (read)
            Use(camera);
        for (RemoteCamera* remote : remotes) {
            if (read)
                DrawInMainFrame(remote);
            delete remote;
        }
    } else {
        PersistantObject* object = nullptr;
        refusal = archive_fuzz_support::RefusalOf(bytes, [&](OmbrelianArchive& archive) {
            archive.ReadObject(object);
            read = true;
        });
        std::unique_ptr<PersistantObject> owned(object);
        if (auto* image = dynamic_cast<EntityImageWithEmbeddedCamera*>(object)) {
            image->MoveTo(50, 60);
            image->MoveBy(5, 5);
            image->SetPlane(12);
            theMainCamera().Render(true, true);
        } else if (auto* camera = dynamic_cast<RemoteCamera*>(object)) {
            Use(*camera);
            DrawInMainFrame(camera);
        } else if (auto* plain = dynamic_cast<Camera*>(object)) {
            Use(*plain);
        }
        // What an image put into the main frame leaves it with its image.
        theMainCamera().Render(true, true);
    }
    if (refusal.empty() && !read)
        refusal = "refused";
    return refusal;
}

// Well-formed inputs: a remote camera over the seed background, and an
// image carrying one, each as a whole archive stream.
inline std::vector<std::string> Seeds() {
    Prepare();
    std::vector<std::string> seeds;
    {
        std::unique_ptr<RemoteCamera> camera(
            new RemoteCamera(10, 20, 200, 150, "fuzzbg", 0, 0, 5, IntRect(300, 300, 400, 375)));
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        {
            OmbrelianArchive archive(stream, OmbrelianArchive::Save);
            camera->Write(archive);
            archive.Finish();
        }
        seeds.push_back(std::string(1, static_cast<char>(1 | kindRemote << 1)) + stream.str());
    }
    {
        auto image = std::make_unique<EntityImageWithEmbeddedCamera>(FilePath("fuzz.s16", IMAGES_DIR), 0, 20, 100, 100,
                                                                     0, 0, 120, 90, 60, 45);
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        {
            OmbrelianArchive archive(stream, OmbrelianArchive::Save);
            archive.WriteObject(image.get());
            archive.Finish();
        }
        seeds.push_back(std::string(1, static_cast<char>(1 | kindObject << 1)) + stream.str());
    }
    return seeds;
}

}  // namespace camera_fuzz
