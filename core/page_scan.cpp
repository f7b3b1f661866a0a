// The page breaks of a text: the line of every form feed, and whether the last of them closes the
// text. Where pages start from them is CPageIndex's to say.
#include "rfc_text_parts.h"
#include "simd.h"

#include <bit>
#include <cstring>

namespace {

using namespace rfc_text_parts;
using namespace simd;

#if SCRIVOLO_SSE2
// The form feeds of the 64 bytes at step, before which lineFeeds line feeds stand. Returns the line
// feeds of the step.
uint32_t AddPageBreaks(const char* step, uint32_t lineFeeds, CDWordArray& breaks) {
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i ff = _mm_set1_epi8(FF);
    __m128i v[4];
    for (int b = 0; b < 4; ++b)
        v[b] = Load(step + 16 * b);
    const uint64_t lineFeedBits = Mask64(_mm_cmpeq_epi8(v[0], lf), _mm_cmpeq_epi8(v[1], lf),
                                         _mm_cmpeq_epi8(v[2], lf), _mm_cmpeq_epi8(v[3], lf));
    for (uint64_t m = Mask64(_mm_cmpeq_epi8(v[0], ff), _mm_cmpeq_epi8(v[1], ff), _mm_cmpeq_epi8(v[2], ff),
                             _mm_cmpeq_epi8(v[3], ff));
         m != 0; m &= m - 1) {
        const auto bit = static_cast<unsigned>(std::countr_zero(m));
        // The line feeds below the form feed, itself not one of them.
        breaks.push_back(lineFeeds + CountBits(lineFeedBits & (UpTo(bit) >> 1)));
    }
    return CountBits(lineFeedBits);
}
#endif

} // namespace

CDWordArray ScanPageBreaks(const char* text) {
    return ScanPageBreaks(text, strnlen(text, RFC_BUFFER_SIZE));
}

CDWordArray ScanPageBreaks(const char* text, std::size_t length) {
    length = std::min(length, RFC_BUFFER_SIZE);
    CDWordArray breaks;
    uint32_t lineFeeds = 0; // before position k
    std::size_t k = 0;
#if SCRIVOLO_SSE2
    const __m128i ff = _mm_set1_epi8(FF);
    // As in the section scan, the loop stops at a step with a form feed.
    while (k + 64 <= length) {
        const std::size_t steps = std::min((length - k) / 64, LANE_STEPS);
        const bool bHit =
            CountLineFeedsToMark(text, k, steps, lineFeeds, [ff](const char*, __m128i bytes, __m128i) {
                return _mm_cmpeq_epi8(bytes, ff);
            });
        if (bHit) {
            lineFeeds += AddPageBreaks(text + k, lineFeeds, breaks);
            k += 64;
        }
    }
#endif
    for (; k < length; ++k) {
        if (text[k] == LF)
            ++lineFeeds;
        else if (text[k] == FF)
            breaks.push_back(lineFeeds);
    }
    return breaks;
}
std::vector<PageEntry> BuildPageList(const CDWordArray& pageBreaks, bool bLastBreakEndsText) {
    return CPageIndex(pageBreaks, bLastBreakEndsText).Entries();
}

bool LastFormFeedEndsText(const char* text, std::size_t length) {
    for (std::size_t k = length; k > 0; --k) {
        const char c = text[k - 1];
        if (c == FF)
            return true;
        if (c != LF && c != '\r' && c != ' ' && c != '\t')
            return false;
    }
    return false;
}
