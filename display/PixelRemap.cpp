#include "display/PixelRemap.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define OMB_REMAP_GATHERS 1
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#define OMB_REMAP_VECTORS 1
#endif

// A table look-up costs a load per pixel whichever way it is done. Gathers
// issue those loads with far fewer instructions than a scalar loop, which
// pays where a gather is cheap; on AMD processors a gather costs about as
// much as its loads made one by one, and plain loads put straight into a
// vector of eight pixels, stored at once, are about a third faster.
//
// The gathers work on pairs of pixels: each 32-bit lane holds pixel 2k in
// its low half and pixel 2k+1 in its high half. One gather looks up the low
// halves, one the high halves, and the two results merge back into the same
// lanes, so the pixels never change places. A gather reads 32 bits at
// table + 2p, of which the low 16 are table[p]; for p = 0xFFFF the high 16
// would lie past the table, so such lanes are left out of the gather and
// take table[0xFFFF] instead.

namespace {

constexpr std::uint32_t kLastEntry = 0xFFFF;
constexpr std::uint32_t kLowHalf = 0xFFFF;

void RemapPlain(std::uint16_t* pixels, std::size_t count, const std::uint16_t* table) {
    // The table never overlaps the pixels; saying so lets the loop keep
    // look-ups in flight.
    std::uint16_t* __restrict out = pixels;
    const std::uint16_t* __restrict lookup = table;
    std::size_t i = 0;
#if OMB_REMAP_VECTORS
    // Eight look-ups inserted straight into a vector, stored at once.
    constexpr std::size_t kStep = 8;
    for (; i + kStep <= count; i += kStep) {
        const std::uint16_t* at = out + i;
        __m128i looked = _mm_cvtsi32_si128(lookup[at[0]]);
        looked = _mm_insert_epi16(looked, lookup[at[1]], 1);
        looked = _mm_insert_epi16(looked, lookup[at[2]], 2);
        looked = _mm_insert_epi16(looked, lookup[at[3]], 3);
        looked = _mm_insert_epi16(looked, lookup[at[4]], 4);
        looked = _mm_insert_epi16(looked, lookup[at[5]], 5);
        looked = _mm_insert_epi16(looked, lookup[at[6]], 6);
        looked = _mm_insert_epi16(looked, lookup[at[7]], 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), looked);
    }
#endif
    for (; i < count; ++i)
        out[i] = lookup[out[i]];
}

#if OMB_REMAP_GATHERS
// 16 pixels per step.
__attribute__((target("avx2"))) std::size_t RemapGather8(std::uint16_t* pixels, std::size_t count,
                                                         const std::uint16_t* table) {
    constexpr std::size_t kStep = 16;
    const int* base = reinterpret_cast<const int*>(table);
    const __m256i low = _mm256_set1_epi32(kLowHalf);
    const __m256i lastEntry = _mm256_set1_epi32(table[kLastEntry]);
    // A lane takes part when the sign of (p - 0xFFFF) is set, i.e. p < 0xFFFF.
    const __m256i minusLast = _mm256_set1_epi32(-static_cast<int>(kLastEntry));
    std::size_t i = 0;
    for (; i + kStep <= count; i += kStep) {
        __m256i* at = reinterpret_cast<__m256i*>(pixels + i);
        const __m256i pairs = _mm256_loadu_si256(at);
        const __m256i even = _mm256_and_si256(pairs, low);
        const __m256i odd = _mm256_srli_epi32(pairs, 16);
        const __m256i evenLooked =
            _mm256_mask_i32gather_epi32(lastEntry, base, even, _mm256_add_epi32(even, minusLast), 2);
        const __m256i oddLooked =
            _mm256_mask_i32gather_epi32(lastEntry, base, odd, _mm256_add_epi32(odd, minusLast), 2);
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_and_si256(evenLooked, low), _mm256_slli_epi32(oddLooked, 16)));
    }
    return i;
}

// 32 pixels per step.
__attribute__((target("avx512f"))) std::size_t RemapGather16(std::uint16_t* pixels, std::size_t count,
                                                             const std::uint16_t* table) {
    constexpr std::size_t kStep = 32;
    constexpr int kLowOrShifted = 0xEC;  // ternary logic: (a & c) | b
    // The zero-masking shifts with every lane kept: plain shifts, without the
    // undefined merge source the unmasked forms carry.
    constexpr __mmask16 kAllLanes = 0xFFFF;
    const int* base = reinterpret_cast<const int*>(table);
    const __m512i low = _mm512_set1_epi32(kLowHalf);
    const __m512i lastEntry = _mm512_set1_epi32(table[kLastEntry]);
    std::size_t i = 0;
    for (; i + kStep <= count; i += kStep) {
        void* at = pixels + i;
        const __m512i pairs = _mm512_loadu_si512(at);
        const __m512i even = _mm512_and_si512(pairs, low);
        const __m512i odd = _mm512_maskz_srli_epi32(kAllLanes, pairs, 16);
        const __m512i evenLooked =
            _mm512_mask_i32gather_epi32(lastEntry, _mm512_cmpneq_epi32_mask(even, low), even, base, 2);
        const __m512i oddLooked =
            _mm512_mask_i32gather_epi32(lastEntry, _mm512_cmpneq_epi32_mask(odd, low), odd, base, 2);
        _mm512_storeu_si512(at, _mm512_ternarylogic_epi32(evenLooked, _mm512_maskz_slli_epi32(kAllLanes, oddLooked, 16),
                                                          low, kLowOrShifted));
    }
    return i;
}
#endif

}  // namespace

bool CanRemapWith(RemapMethod method) {
#if OMB_REMAP_GATHERS
    static const bool hasGather8 = __builtin_cpu_supports("avx2");
    static const bool hasGather16 = __builtin_cpu_supports("avx512f");
    switch (method) {
    case RemapMethod::kPlainLoads: return true;
    case RemapMethod::kGather8: return hasGather8;
    case RemapMethod::kGather16: return hasGather16;
    }
    return false;
#else
    return method == RemapMethod::kPlainLoads;
#endif
}

void RemapPixelsWith(RemapMethod method, std::uint16_t* pixels, std::size_t count, const std::uint16_t* table) {
    std::size_t done = 0;
#if OMB_REMAP_GATHERS
    if (method == RemapMethod::kGather16)
        done = RemapGather16(pixels, count, table);
    else if (method == RemapMethod::kGather8)
        done = RemapGather8(pixels, count, table);
#endif
    RemapPlain(pixels + done, count - done, table);
}

namespace {

bool GathersPay() {
#if OMB_REMAP_GATHERS
    return !__builtin_cpu_is("amd");
#else
    return false;
#endif
}

}  // namespace

void RemapPixels(std::uint16_t* pixels, std::size_t count, const std::uint16_t* table) {
    static const RemapMethod best = !GathersPay()                          ? RemapMethod::kPlainLoads
                                    : CanRemapWith(RemapMethod::kGather16) ? RemapMethod::kGather16
                                    : CanRemapWith(RemapMethod::kGather8)  ? RemapMethod::kGather8
                                                                           : RemapMethod::kPlainLoads;
    RemapPixelsWith(best, pixels, count, table);
}
