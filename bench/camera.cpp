// Remote cameras in the main frame: a full redraw of an 800x600 view with
// 500 run-length 64x64 sprites and four remote cameras (200x150 views
// stretched into 100x75 areas), beside the same frame without them; and a
// tick of tracking and clamping, counting the allocations it makes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "common/DirectoryTable.h"
#include "common/Registry.h"
#include "display/DisplayEngine.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"
#include "display/RemoteCamera.h"
#include "display/SharedDrawList.h"
#include "platform/Window.h"
#include "tests/support/CountedAllocations.h"
#include "tests/support/SpriteWriter.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kSprites = 500;
constexpr int kSpriteSize = 64;
constexpr int kRemoteCameras = 4;
constexpr int kViewWidth = 200, kViewHeight = 150;
constexpr int kAreaWidth = 100, kAreaHeight = 75;
constexpr int kRemotePlane = 100;

std::intptr_t Quiet(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return platform::DefWindowProc(window, message, wParam, lParam);
}

// One scene for every benchmark of the run: a 1024x768 background under
// 500 sprites, the main view at its top-left.
class Scene {
public:
    Scene() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("OMB_REGISTRY_DIR", m_dir.path().c_str(), 1);
        theRegistry().SetGameName("CameraBench");
        theDirectoryTable().SetDirectory(IMAGES_DIR, m_dir / "Images");
        theDirectoryTable().SetDirectory(BACKGROUNDS_DIR, m_dir / "Backgrounds");

        std::vector<sprite_writer::Image> tiles;
        for (int n = 0; n < 8 * 6; ++n)
            tiles.push_back(sprite_writer::Filled(128, 128, static_cast<std::uint16_t>(0x1000 + n)));
        m_dir.Write("Backgrounds/Bench.blk", sprite_writer::MakeBlk(1, 8, 6, tiles));
        // Stripes of 16 coloured and 16 transparent pixels: half the square.
        sprite_writer::Image sprite = sprite_writer::Filled(kSpriteSize, kSpriteSize, 0);
        for (int y = 0; y < kSpriteSize; ++y)
            for (int x = 0; x < kSpriteSize; ++x)
                if ((x / 16 + y / 16) % 2 == 0)
                    sprite.pixels[static_cast<std::size_t>(y * kSpriteSize + x)] =
                        static_cast<std::uint16_t>(0x8000 + x + y);
        m_dir.Write("Images/bench.c16", sprite_writer::MakeC16(1, {sprite}));

        m_window = platform::SystemWindow::Create("bench", 800, 600, Quiet);
        theMainCamera().Create(0, 0, false, m_window, "Bench");
        std::mt19937 random(1);
        for (int i = 0; i < kSprites; ++i)
            m_images.push_back(std::make_unique<EntityImage>(FilePath("bench.c16", IMAGES_DIR), 0, i % 7,
                                                             static_cast<int>(random() % (1024 - kSpriteSize)),
                                                             static_cast<int>(random() % (768 - kSpriteSize)), 0, 0));
        theSharedDrawList().SetBoundsUpdated(false);
        theMainCamera().EnableRendering();
    }

private:
    TempDir m_dir;
    HWND m_window = nullptr;
    std::vector<std::unique_ptr<EntityImage>> m_images;
};

Scene& TheScene() {
    static Scene* scene = new Scene;
    return *scene;
}

void Report(benchmark::State& state) {
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MainFrame(benchmark::State& state) {
    TheScene();
    for (auto _ : state)
        theMainCamera().Render(true, true);
    Report(state);
}
BENCHMARK(BM_MainFrame)->Unit(benchmark::kMicrosecond);

// The same frame with four remote cameras looking at other parts of the
// background, each drawn into a corner area of the main view. Their
// surfaces are made once, before the loop.
void BM_MainFrameWithFourRemoteCameras(benchmark::State& state) {
    TheScene();
    MainCamera& main = theMainCamera();
    std::vector<RemoteCamera*> cameras;
    for (int i = 0; i < kRemoteCameras; ++i) {
        const int viewX = 200 + i * 150, viewY = 100 + i * 100;
        const int areaX = 20 + i * (kAreaWidth + 20), areaY = 20;
        cameras.push_back(main.CreateRemoteCamera(IntRect(viewX, viewY, viewX + kViewWidth, viewY + kViewHeight),
                                                  IntRect(areaX, areaY, areaX + kAreaWidth, areaY + kAreaHeight),
                                                  "Bench", 0, 0, kRemotePlane));
    }
    for (auto _ : state)
        main.Render(true, true);
    Report(state);
    for (RemoteCamera* camera : cameras) {
        main.RemoveRemoteCamera(camera);
        delete camera;
    }
}
BENCHMARK(BM_MainFrameWithFourRemoteCameras)->Unit(benchmark::kMicrosecond);

// A camera's tick of tracking and clamping with an agent that keeps
// leaving the tracking rectangle: the hard style pulls the view each tick.
void BM_TrackingAndClamping(benchmark::State& state) {
    TheScene();
    MainCamera& main = theMainCamera();
    auto* agent = new Agent;
    agent->width = agent->height = 10.0f;
    AgentHandle handle(agent);
    theAgentManager().RegisterAgent(handle);
    main.TrackAgent(handle, 50, 50, Camera::trackHard, 0);
    int step = 0;
    long long allocations = 0;
    for (auto _ : state) {
        agent->position = Vector2D(static_cast<float>((step * 37) % 1000), static_cast<float>((step * 23) % 700));
        ++step;
        const long long before = ProgramAllocations();
        main.UpdateTracking();
        main.CheckTrackingAfterMove();
        main.MoveTo(main.GetTopLeft().x + 3, main.GetTopLeft().y - 2, Camera::panJump);
        allocations += ProgramAllocations() - before;
    }
    state.counters["allocations_per_tick"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    main.StopTracking();
    theAgentManager().KillAllAgents();
}
BENCHMARK(BM_TrackingAndClamping);

}  // namespace

BENCHMARK_MAIN();
