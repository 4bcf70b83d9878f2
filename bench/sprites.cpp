// Sprite files: converting a 4 MB plain sprite file in place and tinting 100
// sprites, each beside memcpy of the same bytes; opening a run-length file
// of 200 sprites (the header check, no pixel copy), and the same with the
// first use of every sprite (its line check); building a tint table.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "common/FilePath.h"
#include "display/CompressedGallery.h"
#include "display/NormalGallery.h"
#include "display/SpriteFileFormat.h"
#include "display/TintManager.h"
#include "tests/support/SpriteWriter.h"

namespace sw = sprite_writer;

namespace {

// The largest square that stays within 4 MiB: 4,193,408 of 4,194,304 bytes.
constexpr int kBigSide = 1448;  // 1448 x 1448 x 2 bytes: about 4 MB

// Writes both sprite files once, into a folder named after the process so that parallel runs do
// not collide, and removes the folder when destroyed.
struct Files {
    Files() {
        folder = std::filesystem::temp_directory_path() / ("omb_bench_sprites_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        setenv("OMB_REGISTRY_DIR", folder.c_str(), 1);
        std::vector<std::uint16_t> pixels(static_cast<std::size_t>(kBigSide) * kBigSide);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint16_t>(i * 2654435761u >> 17);
        Write("big.s16", sw::MakeS16(0, {sw::Image{kBigSide, kBigSide, pixels}}));
        std::vector<sw::Image> sprites;
        // A round shape in each: every line a transparent run, a coloured
        // run and a transparent run, as agent sprites mostly are.
        for (int i = 0; i < 200; ++i) {
            sw::Image image = sw::Filled(64, 64, static_cast<std::uint16_t>(0x1000 + i));
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if ((x - 32) * (x - 32) + (y - 32) * (y - 32) > 30 * 30)
                        image.pixels[y * 64 + x] = 0;
            sprites.push_back(image);
        }
        Write("many.c16", sw::MakeC16(1, sprites));
    }
    ~Files() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anyone opens it.
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    FilePath Path(const std::string& name) const { return FilePath((folder / name).string(), -1); }
    std::filesystem::path folder;
};

// Built on first use and destroyed at exit. The callers ask for it before their timed loops, so
// writing the files is never measured, and the library's repeated calls of a benchmark reuse them.
Files& TheFiles() {
    static Files files;
    return files;
}

void BM_ConvertFileInPlace(benchmark::State& state) {
    // Opened for writing as well, since the conversion changes the file itself.
    NormalGallery gallery(TheFiles().Path("big.s16"), GENERIC_READ | GENERIC_WRITE);
    for (auto _ : state)
        gallery.ConvertPixelFormat(gallery.GetPixelFormat() == kPixelFormat565 ? kPixelFormat555 : kPixelFormat565);
    state.SetBytesProcessed(state.iterations() * std::int64_t{kBigSide} * kBigSide * 2);
}
BENCHMARK(BM_ConvertFileInPlace)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheFile(benchmark::State& state) {
    std::vector<std::uint16_t> from(static_cast<std::size_t>(kBigSide) * kBigSide, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 2);
        // Nothing reads the copy, so these two calls keep the compiler from dropping the memcpy.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kBigSide} * kBigSide * 2);
}
BENCHMARK(BM_MemcpyOfTheFile)->Unit(benchmark::kMillisecond);

struct Sprites {
    Sprites() {
        for (auto& sprite : sprites) {
            sprite.CreateOwnedPixels(64, 64);
            // The pixels must exist before they are filled. Values wrap at 16 bits: i = 2114 gives
            // 65534 and i = 2115 gives 29.
            for (int i = 0; i < 64 * 64; ++i)
                sprite.GetPixels()[i] = static_cast<std::uint16_t>(i * 31);
        }
    }
    Bitmap sprites[100];
};

void BM_RemapColours100Sprites(benchmark::State& state) {
    Sprites sprites;
    TintManager tint;
    // Built once outside the loop, so only the use of the table is timed.
    tint.BuildTintTable(200, 100, 128, 140, 90, kPixelFormat565);
    for (auto _ : state) {
        // The sprites are not restored between rounds, so each round works on what the one before
        // left.
        for (Bitmap& sprite : sprites.sprites)
            sprite.RemapColours(tint.GetTable());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RemapColours100Sprites)->Unit(benchmark::kMicrosecond);

void BM_Memcpy100Sprites(benchmark::State& state) {
    Sprites sprites;
    // All 100 sprites are copied over the same 8,192 bytes, so 819,200 bytes are read each round
    // while the destination stays small.
    std::vector<std::uint16_t> to(64 * 64);
    for (auto _ : state) {
        for (Bitmap& sprite : sprites.sprites) {
            std::memcpy(to.data(), sprite.GetPixels(), 64 * 64 * 2);
            benchmark::DoNotOptimize(to.data());
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy100Sprites)->Unit(benchmark::kMicrosecond);

void BM_Open200SpriteRunLengthFile(benchmark::State& state) {
    const FilePath path = TheFiles().Path("many.c16");
    for (auto _ : state) {
        // A new gallery each round, so its destruction is timed along with the opening.
        CompressedGallery gallery(path);
        benchmark::DoNotOptimize(gallery.GetCount());
    }
}
BENCHMARK(BM_Open200SpriteRunLengthFile)->Unit(benchmark::kMicrosecond);

// The same, then the first use of every sprite, which checks its lines.
void BM_Open200SpriteRunLengthFileAndUseEverySprite(benchmark::State& state) {
    const FilePath path = TheFiles().Path("many.c16");
    for (auto _ : state) {
        // The gallery must be new each round: the line check belongs to a sprite's first use, and
        // a gallery kept across rounds would have it behind it.
        CompressedGallery gallery(path);
        for (int i = 0; i < gallery.GetCount(); ++i)
            benchmark::DoNotOptimize(gallery.GetBitmap(i));
    }
}
BENCHMARK(BM_Open200SpriteRunLengthFileAndUseEverySprite)->Unit(benchmark::kMicrosecond);

void BM_BuildTintTable(benchmark::State& state) {
    // Made outside the loop, so a round times the building of the table and not the making of its
    // owner.
    TintManager tint;
    for (auto _ : state) {
        tint.BuildTintTable(200, 100, 50, 140, 90, kPixelFormat565);
        benchmark::DoNotOptimize(tint.GetTable());
    }
}
BENCHMARK(BM_BuildTintTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
