// Frame drawing: a full redraw of an 800x600 view of tiles under 500
// run-length 64x64 sprites covering about half their square, the partial
// redraw of the same scene (only the cells under the last frame's
// drawables), and a plain copy of a frame's bytes for scale.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "common/DirectoryTable.h"
#include "common/Registry.h"
#include "display/DisplayEngine.h"
#include "display/EntityImage.h"
#include "display/MainCamera.h"
#include "display/SharedDrawList.h"
#include "platform/Window.h"
#include "tests/support/SpriteWriter.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kSprites = 500;
constexpr int kSpriteSize = 64;
// Two bytes a pixel: 800 x 600 x 2 = 960,000 bytes.
constexpr int kFrameBytes = 800 * 600 * 2;

std::intptr_t Quiet(HWND window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return platform::DefWindowProc(window, message, wParam, lParam);
}

// One scene for every benchmark of the run.
class Scene {
public:
    // The order matters: the environment and directories are set before the window and camera
    // exist, and both picture files are written before an image names them.
    Scene() {
        // SDL reads this variable when its video starts, so it must be set before the window is
        // created. The dummy driver needs no display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("OMB_REGISTRY_DIR", m_dir.path().c_str(), 1);
        theRegistry().SetGameName("FrameBench");
        theDirectoryTable().SetDirectory(IMAGES_DIR, m_dir / "Images");
        theDirectoryTable().SetDirectory(BACKGROUNDS_DIR, m_dir / "Backgrounds");

        std::vector<sprite_writer::Image> tiles;
        // 7 x 5 tiles of 128 pixels make 896 x 640, enough to cover the 800 x 600 view.
        for (int n = 0; n < 7 * 5; ++n)
            tiles.push_back(sprite_writer::Filled(128, 128, static_cast<std::uint16_t>(0x1000 + n)));
        m_dir.Write("Backgrounds/Bench.blk", sprite_writer::MakeBlk(1, 7, 5, tiles));
        // Stripes of 16 coloured and 16 transparent pixels: half the square.
        sprite_writer::Image sprite = sprite_writer::Filled(kSpriteSize, kSpriteSize, 0);
        // The pattern swaps every 16 rows: at y = 0 the pixels x = 0 to 15 are coloured, at y = 16
        // they stay 0 and x = 16 to 31 are coloured.
        for (int y = 0; y < kSpriteSize; ++y)
            for (int x = 0; x < kSpriteSize; ++x)
                if ((x / 16 + y / 16) % 2 == 0)
                    sprite.pixels[static_cast<std::size_t>(y * kSpriteSize + x)] =
                        static_cast<std::uint16_t>(0x8000 + x + y);
        m_dir.Write("Images/bench.c16", sprite_writer::MakeC16(1, {sprite}));

        m_window = platform::SystemWindow::Create("bench", 800, 600, Quiet);
        theMainCamera().Create(0, 0, false, m_window, "Bench");
        // The fixed seed gives every run of one build the same layout. Positions stop at 735
        // across and 535 down, so each 64-pixel sprite starts wholly inside the view.
        std::mt19937 random(1);
        for (int i = 0; i < kSprites; ++i)
            m_images.push_back(std::make_unique<EntityImage>(FilePath("bench.c16", IMAGES_DIR), 0, i % 7,
                                                             static_cast<int>(random() % (800 - kSpriteSize)),
                                                             static_cast<int>(random() % (600 - kSpriteSize)), 0, 0));
        theSharedDrawList().SetBoundsUpdated(false);
        theMainCamera().EnableRendering();
    }

private:
    TempDir m_dir;
    HWND m_window = nullptr;
    std::vector<std::unique_ptr<EntityImage>> m_images;
};

// Built on the first call and never deleted, so no destructor runs at exit, when other statics it
// relies on may be gone.
Scene& TheScene() {
    static Scene* scene = new Scene;
    return *scene;
}

void Report(benchmark::State& state) {
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FullRedraw(benchmark::State& state) {
    // Called before the loop so that building the scene is not timed.
    TheScene();
    for (auto _ : state)
        theMainCamera().Render(true, true);
    Report(state);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

// Differs from BM_FullRedraw only in the first argument to Render; nothing moves between
// iterations.
void BM_PartialRedraw(benchmark::State& state) {
    TheScene();
    for (auto _ : state)
        theMainCamera().Render(false, true);
    Report(state);
}
BENCHMARK(BM_PartialRedraw)->Unit(benchmark::kMicrosecond);

void BM_FrameMemcpy(benchmark::State& state) {
    // Both buffers are filled here, so their memory is already in use when timing starts.
    std::vector<char> from(kFrameBytes, 1), to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        // Nobody reads the copy, so without these two calls the compiler could drop it.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
