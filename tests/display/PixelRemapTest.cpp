// Remapping pixels through a colour table: every method the processor has
// gives table[p] for every pixel value, at every length and starting point,
// touches nothing outside the pixels it is given and reads nothing outside
// the table (which lies between two pages that cannot be read).
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "display/PixelRemap.h"

namespace {

constexpr std::size_t kEntries = 65536;

// A table of 65,536 random entries with an unreadable page on either side.
class FencedTable {
public:
    FencedTable() {
        page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t tableBytes = (kEntries * 2 + page - 1) / page * page;
        size = tableBytes + 2 * page;
        void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        base = static_cast<std::uint8_t*>(memory);
        mprotect(base, page, PROT_NONE);
        mprotect(base + page + tableBytes, page, PROT_NONE);
        // The table ends right at the second fence.
        table = reinterpret_cast<std::uint16_t*>(base + page + tableBytes - kEntries * 2);
        std::mt19937 random(7);
        for (std::size_t i = 0; i < kEntries; ++i)
            table[i] = static_cast<std::uint16_t>(random());
        table[0xFFFF] = 0xA55A;
        table[0] = 0x1234;
    }
    ~FencedTable() {
        if (base)
            munmap(base, size);
    }
    std::uint16_t* table = nullptr;

private:
    std::uint8_t* base = nullptr;
    std::size_t page = 0, size = 0;
};

// Every pixel value once, shuffled, then 0xFFFF and 0 at even and odd places.
std::vector<std::uint16_t> AllValues() {
    std::vector<std::uint16_t> pixels(kEntries);
    for (std::size_t i = 0; i < kEntries; ++i)
        pixels[i] = static_cast<std::uint16_t>(i);
    std::shuffle(pixels.begin(), pixels.end(), std::mt19937(11));
    for (std::uint16_t value : {0xFFFF, 0x0000, 0xFFFF, 0xFFFF, 0x0000, 0xFFFE})
        pixels.push_back(value);
    return pixels;
}

TEST(PixelRemap, EveryMethodGivesTheTableEntryOfEveryPixel) {
    const FencedTable fenced;
    ASSERT_NE(fenced.table, nullptr);
    const std::uint16_t* table = fenced.table;
    const std::vector<std::uint16_t> source = AllValues();

    struct Span {
        std::size_t start, count;
    };
    // Lengths around the 16- and 32-pixel steps, unaligned starts, and all.
    const std::vector<Span> spans = {{0, 0},
                                     {0, 1},
                                     {5, 15},
                                     {0, 16},
                                     {1, 17},
                                     {3, 31},
                                     {0, 32},
                                     {7, 33},
                                     {2, 63},
                                     {0, 100},
                                     {kEntries - 40, 46},
                                     {0, source.size()},
                                     {1, source.size() - 1}};
    struct Method {
        const char* name;
        RemapMethod method;
        bool dispatched;  // RemapPixels, which picks the method itself
    };
    const std::vector<Method> methods = {{"plain loads", RemapMethod::kPlainLoads, false},
                                         {"gathers of 8", RemapMethod::kGather8, false},
                                         {"gathers of 16", RemapMethod::kGather16, false},
                                         {"RemapPixels", RemapMethod::kPlainLoads, true}};
    for (const Method& method : methods) {
        if (!method.dispatched && !CanRemapWith(method.method))
            continue;
        for (const Span& span : spans) {
            SCOPED_TRACE(::testing::Message() << method.name << ", " << span.count << " pixels from " << span.start);
            std::vector<std::uint16_t> pixels = source;
            if (method.dispatched)
                RemapPixels(pixels.data() + span.start, span.count, table);
            else
                RemapPixelsWith(method.method, pixels.data() + span.start, span.count, table);
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                const bool inside = i >= span.start && i < span.start + span.count;
                const std::uint16_t expected = inside ? table[source[i]] : source[i];
                if (pixels[i] != expected && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << i << " of value " << source[i] << " became " << pixels[i];
            }
            EXPECT_EQ(wrong, 0u);
        }
    }
}

}  // namespace
