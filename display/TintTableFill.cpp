#include "display/TintTableFill.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define OMB_TINT_VECTORS 1
#endif

// Each entry is some forty integer steps and no entry depends on another, so
// the vector form works out eight entries with the same steps in 32-bit
// lanes (unsigned products wrap as the scalar ones do).

namespace {

constexpr std::uint32_t kLast565Entry = 65535;
constexpr std::uint32_t kLast555Entry = 32767;

std::uint32_t LastEntry(const TintWeights& weights) { return weights.is565 ? kLast565Entry : kLast555Entry; }

std::int32_t Clamp255(std::int32_t value) { return std::clamp(value, 0, 255); }

// value * weight summed in 32-bit two's complement with wrap-around, then an
// arithmetic shift right by 7.
std::int32_t Mix(std::uint32_t weightA, std::int32_t a, std::uint32_t weightB, std::int32_t b) {
    const std::uint32_t sum = weightA * static_cast<std::uint32_t>(a) + weightB * static_cast<std::uint32_t>(b);
    return static_cast<std::int32_t>(sum) >> 7;
}

void FillOneByOne(std::uint16_t* table, const TintWeights& w) {
    const bool is565 = w.is565;
    const std::uint32_t last = LastEntry(w);
    for (std::uint32_t i = 1; i <= last; ++i) {
        const std::int32_t r8 = static_cast<std::int32_t>(is565 ? (i >> 8) & 255 : (i >> 7) & 255);
        const std::int32_t g8 = static_cast<std::int32_t>(is565 ? (i >> 3) & 255 : (i >> 2) & 255);
        const std::int32_t b8 = static_cast<std::int32_t>((i << 3) & 255);
        const std::int32_t r = Clamp255(r8 + w.red), g = Clamp255(g8 + w.green), b = Clamp255(b8 + w.blue);
        std::int32_t r1, g1, b1;
        if (w.rotateBack) {
            r1 = Mix(w.rotationRest, r, w.rotation, b);
            g1 = Mix(w.rotation, r, w.rotationRest, g);
            b1 = Mix(w.rotation, g, w.rotationRest, b);
        } else {
            r1 = Mix(w.rotationRest, r, w.rotation, g);
            g1 = Mix(w.rotationRest, g, w.rotation, b);
            b1 = Mix(w.rotation, r, w.rotationRest, b);
        }
        const std::int32_t r2 = Clamp255(Mix(w.swapRest, r1, w.swap, b1));
        const std::int32_t b2 = Clamp255(Mix(w.swap, r1, w.swapRest, b1));
        const std::int32_t g2 = Clamp255(g1);
        std::uint32_t packed =
            is565 ? ((r2 >> 3) << 11) | ((g2 >> 2) << 5) | (b2 >> 3) : ((r2 >> 3) << 10) | ((g2 >> 3) << 5) | (b2 >> 3);
        if (packed == 0)
            packed = 1;
        table[i] = static_cast<std::uint16_t>(packed);
    }
}

#if OMB_TINT_VECTORS
typedef std::int32_t Lanes __attribute__((vector_size(32)));
typedef std::uint32_t UnsignedLanes __attribute__((vector_size(32)));
typedef std::uint16_t Entries __attribute__((vector_size(16)));

__attribute__((target("avx2"))) inline Lanes ClampLanes(Lanes v) {
    const __m256i atLeastZero = _mm256_max_epi32((__m256i)v, _mm256_setzero_si256());
    return (Lanes)_mm256_min_epi32(atLeastZero, _mm256_set1_epi32(255));
}

__attribute__((target("avx2"))) inline Lanes MixLanes(std::uint32_t weightA, Lanes a, std::uint32_t weightB, Lanes b) {
    // Casts between vectors of one size keep the bits.
    const UnsignedLanes sum = weightA * (UnsignedLanes)a + weightB * (UnsignedLanes)b;
    return (Lanes)sum >> 7;
}

// The settings are copied into locals (the stores into the table could
// otherwise change them, as far as the compiler knows), and the direction of
// rotation is a template argument so the loop has no branch.
template <bool kRotateBack>
__attribute__((target("avx2"))) void FillVector8(std::uint16_t* table, const TintWeights& w) {
    constexpr std::uint32_t kStep = 8;
    const bool is565 = w.is565;
    const int redShift = is565 ? 8 : 7, greenShift = is565 ? 3 : 2;
    const int greenDrop = is565 ? 2 : 3, redPlace = is565 ? 11 : 10;
    const std::int32_t red = w.red, green = w.green, blue = w.blue;
    const std::uint32_t rotation = w.rotation, rotationRest = w.rotationRest;
    const std::uint32_t swap = w.swap, swapRest = w.swapRest;
    const std::uint32_t end = LastEntry(w) + 1;
    Lanes index = {0, 1, 2, 3, 4, 5, 6, 7};
    // Entry 0 is worked out with the first eight and put back afterwards.
    const std::uint16_t first = table[0];
    for (std::uint32_t i = 0; i < end; i += kStep, index += static_cast<std::int32_t>(kStep)) {
        const Lanes r = ClampLanes(((index >> redShift) & 255) + red);
        const Lanes g = ClampLanes(((index >> greenShift) & 255) + green);
        const Lanes b = ClampLanes(((index << 3) & 255) + blue);
        Lanes r1, g1, b1;
        if constexpr (kRotateBack) {
            r1 = MixLanes(rotationRest, r, rotation, b);
            g1 = MixLanes(rotation, r, rotationRest, g);
            b1 = MixLanes(rotation, g, rotationRest, b);
        } else {
            r1 = MixLanes(rotationRest, r, rotation, g);
            g1 = MixLanes(rotationRest, g, rotation, b);
            b1 = MixLanes(rotation, r, rotationRest, b);
        }
        const Lanes r2 = ClampLanes(MixLanes(swapRest, r1, swap, b1));
        const Lanes b2 = ClampLanes(MixLanes(swap, r1, swapRest, b1));
        const Lanes g2 = ClampLanes(g1);
        Lanes packed = ((r2 >> 3) << redPlace) | ((g2 >> greenDrop) << 5) | (b2 >> 3);
        packed |= (packed == 0) & 1;  // comparisons give lanes of all ones or zeros
        const Entries entries = __builtin_convertvector(packed, Entries);
        std::memcpy(table + i, &entries, sizeof entries);
    }
    table[0] = first;
}
#endif

}  // namespace

bool CanFillTintTableWith(TintFillMethod method) {
#if OMB_TINT_VECTORS
    static const bool hasVector8 = __builtin_cpu_supports("avx2");
    return method == TintFillMethod::kOneByOne || hasVector8;
#else
    return method == TintFillMethod::kOneByOne;
#endif
}

void FillTintTableWith(TintFillMethod method, std::uint16_t* table, const TintWeights& weights) {
#if OMB_TINT_VECTORS
    if (method == TintFillMethod::kVector8) {
        if (weights.rotateBack)
            FillVector8<true>(table, weights);
        else
            FillVector8<false>(table, weights);
        return;
    }
#endif
    FillOneByOne(table, weights);
}

void FillTintTable(std::uint16_t* table, const TintWeights& weights) {
    static const TintFillMethod best =
        CanFillTintTableWith(TintFillMethod::kVector8) ? TintFillMethod::kVector8 : TintFillMethod::kOneByOne;
    FillTintTableWith(best, table, weights);
}
