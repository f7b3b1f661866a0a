// The SSE2 building blocks that the byte scans of the texts share, and the portable bit counts
// that go with them. The SSE2 paths are built unless the build asks for the portable ones
// everywhere (SCRIVOLO_PORTABLE_TEXT, which tests them on x86-64): then SCRIVOLO_SSE2 is 0 and
// only the portable helpers exist. Standard library and compiler intrinsics only, so that every
// folder may include it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && !defined(SCRIVOLO_PORTABLE_TEXT)
#define SCRIVOLO_SSE2 1
#include <emmintrin.h>
#else
#define SCRIVOLO_SSE2 0
#endif

namespace simd {

// Set bits of a word, counted inline on every target: with the instruction where the build may use
// it, else with shifts and adds, since an x86-64 build for the baseline would call a library routine
// for std::popcount.
inline unsigned CountBits(uint64_t x) {
#if defined(__POPCNT__) || !(defined(__x86_64__) || defined(__i386__))
    return static_cast<unsigned>(std::popcount(x));
#else
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<unsigned>((x * 0x0101010101010101ULL) >> 56);
#endif
}

// Bits [0, bit] of a word.
inline uint64_t UpTo(unsigned bit) {
    return (uint64_t{2} << bit) - 1; // bit 63 wraps to zero, minus one: all bits
}

#if SCRIVOLO_SSE2
inline __m128i Load(const void* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

inline uint64_t Mask(__m128i bytes) {
    return static_cast<uint32_t>(_mm_movemask_epi8(bytes));
}

// One bit per byte of 64, from the compare results of its four blocks.
inline uint64_t Mask64(__m128i b0, __m128i b1, __m128i b2, __m128i b3) {
    return Mask(b0) | Mask(b1) << 16 | Mask(b2) << 32 | Mask(b3) << 48;
}

// Sum of the byte lanes of a counter built by subtracting compare results, one per lane.
inline uint32_t LaneSum(__m128i counts) {
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Line counting over 64 bytes a step: the four compare results of a step are subtracted from byte
// lanes, so that a lane grows by at most four a step and is added up every 63 steps, before it can
// overflow. The scans run their steps in rounds of at most this many.
constexpr std::size_t LANE_STEPS = 63;

inline __m128i SubtractLineFeeds(__m128i lanes, __m128i lf0, __m128i lf1, __m128i lf2, __m128i lf3) {
    return _mm_sub_epi8(lanes, _mm_add_epi8(_mm_add_epi8(lf0, lf1), _mm_add_epi8(lf2, lf3)));
}

// One round of the line counting of a scan that leaves the vector loop at the rare step worth a
// look on its own: at most steps steps from k, stopped before the first in which marks(block,
// bytes, isLineFeed) sets a byte of one of its four blocks of 16. The line feeds of the steps gone
// through are added to lineFeeds and k is left at the step that stopped the round, if one did,
// which the result tells. Inlined with its marks, the round keeps its counts in registers.
template <typename Marks>
inline bool CountLineFeedsToMark(const char* text, std::size_t& k, std::size_t steps, uint32_t& lineFeeds,
                                 Marks marks) {
    const __m128i lf = _mm_set1_epi8(0x0A);
    std::size_t at = k;
    __m128i lanes = _mm_setzero_si128();
    bool bHit = false;
    for (std::size_t s = 0; s < steps; ++s) {
        __m128i isLineFeed[4];
        __m128i marked[4];
        for (int b = 0; b < 4; ++b) {
            const char* block = text + at + 16 * b;
            const __m128i bytes = Load(block);
            isLineFeed[b] = _mm_cmpeq_epi8(bytes, lf);
            marked[b] = marks(block, bytes, isLineFeed[b]);
        }
        const __m128i any =
            _mm_or_si128(_mm_or_si128(marked[0], marked[1]), _mm_or_si128(marked[2], marked[3]));
        if (_mm_movemask_epi8(any) != 0) {
            bHit = true;
            break;
        }
        lanes = SubtractLineFeeds(lanes, isLineFeed[0], isLineFeed[1], isLineFeed[2], isLineFeed[3]);
        at += 64;
    }
    lineFeeds += LaneSum(lanes);
    k = at;
    return bHit;
}
#endif

} // namespace simd
