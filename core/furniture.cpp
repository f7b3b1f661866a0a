// The page furniture: the header and footer lines around each form feed are overwritten with
// HF_MARKER in the raw bytes, as far as the scan back and forward reaches, so that the copy of the
// text without furniture leaves them out. The runs marked also note where they stand in the
// original text, so that the fused load can take the text without furniture from the original.
#include "rfc_text_parts.h"
#include "simd.h"

#include <bit>
#include <cstring>

namespace {

using namespace rfc_text_parts;
using namespace simd;

// The characters that the copy of the original text writes for raw[from, to), and the line feeds
// among them.
struct CopiedCount {
    std::size_t chars = 0;
    uint32_t lines = 0;
};

CopiedCount CountCopied(const char* raw, std::size_t from, std::size_t to) {
    std::size_t lineFeeds = 0;
    std::size_t dropped = 0;
    std::size_t k = from;
#if SCRIVOLO_SSE2
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i cr = _mm_set1_epi8(CR);
    const __m128i zero = _mm_setzero_si128();
    // Byte lanes count up to 255 blocks, then are added up.
    while (k + 16 <= to) {
        const std::size_t blocks = std::min<std::size_t>((to - k) / 16, 255);
        __m128i lfLanes = _mm_setzero_si128();
        __m128i droppedLanes = _mm_setzero_si128();
        for (std::size_t b = 0; b < blocks; ++b, k += 16) {
            const __m128i v = Load(raw + k);
            lfLanes = _mm_sub_epi8(lfLanes, _mm_cmpeq_epi8(v, lf));
            droppedLanes =
                _mm_sub_epi8(droppedLanes, _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, zero)));
        }
        lineFeeds += LaneSum(lfLanes);
        dropped += LaneSum(droppedLanes);
    }
#endif
    for (; k < to; ++k) {
        lineFeeds += raw[k] == LF ? 1 : 0;
        dropped += raw[k] == CR || raw[k] == 0 ? 1 : 0;
    }
    return CopiedCount{(to - from) + lineFeeds - dropped, static_cast<uint32_t>(lineFeeds)};
}

// The last line feed of raw[from, to), or -1 when there is none.
inline std::ptrdiff_t LastLineFeed(const char* raw, std::size_t from, std::size_t to) {
    if (to > from && raw[to - 1] == LF)
        return static_cast<std::ptrdiff_t>(to - 1);
#if SCRIVOLO_SSE2
    const __m128i lf = _mm_set1_epi8(LF);
    while (to >= from + 16) {
        const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load(raw + to - 16), lf)));
        if (m != 0)
            return static_cast<std::ptrdiff_t>(to - 16 + 31 - static_cast<unsigned>(std::countl_zero(m)));
        to -= 16;
    }
#endif
    while (to > from) {
        --to;
        if (raw[to] == LF)
            return static_cast<std::ptrdiff_t>(to);
    }
    return -1;
}

// The first line feed of raw[from, to), or to when there is none. Furniture lines are short, so
// this costs less than a call of memchr.
inline std::size_t NextLineFeed(const char* raw, std::size_t from, std::size_t to) {
    // Blank lines come in runs: the next byte is the one most often looked for.
    if (from < to && raw[from] == LF)
        return from;
#if SCRIVOLO_SSE2
    const __m128i lf = _mm_set1_epi8(LF);
    for (; from + 16 <= to; from += 16) {
        const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load(raw + from), lf)));
        if (m != 0)
            return from + static_cast<unsigned>(std::countr_zero(m));
    }
#endif
    for (; from < to; ++from)
        if (raw[from] == LF)
            return from;
    return to;
}

// Where the run for the form feed at raw[p] stands in the original text, from where the form feed
// stands there; runs[below..] are the runs that it swallows. Kept out of the marking's own loop,
// which runs without it on inputs of form feeds only.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void PlaceRun(const char* raw, std::size_t p, const std::vector<MarkedRun>& runs, std::size_t below,
              const Anchor& anchor, MarkedRun& run) {
    // Before the form feed: the gaps between the runs swallowed, and those runs.
    CopiedCount before;
    run.anchored = true;
    std::size_t from = run.first;
    for (std::size_t r = below; r < runs.size(); ++r) {
        const CopiedCount gap = CountCopied(raw, from, runs[r].first);
        before.chars += gap.chars + runs[r].originalChars;
        before.lines += gap.lines + runs[r].lines;
        run.anchored = run.anchored && runs[r].anchored;
        from = runs[r].last + 1;
    }
    const CopiedCount gap = CountCopied(raw, from, p);
    before.chars += gap.chars;
    before.lines += gap.lines;
    const CopiedCount after = CountCopied(raw, p, std::size_t{run.last} + 1);
    run.originalFirst = static_cast<uint32_t>(anchor.originalOffset - before.chars);
    run.linesBefore = anchor.line - before.lines;
    run.originalChars = static_cast<uint32_t>(before.chars + after.chars);
    run.lines = before.lines + after.lines;
}

// The marking around the form feed at raw[p]. runs lists the regions that earlier form feeds of
// the same pass marked, in text order and all before p; marked bytes are no line feeds, so the
// backward scan may step over a whole run at once, and the run is merged into the new region, so
// no byte is scanned or filled twice. The bytes marked are those of a scan that reads each byte.
// With anchor, the run also notes where it stands in the original text: the bytes it takes are
// counted before they are marked (those of the runs it swallows were counted when they were).
void MarkRegion(char* raw, std::size_t n, std::size_t p, std::vector<MarkedRun>& runs,
                const Anchor* anchor = nullptr) {
    // Backward: stop at the line feed that ends the nearest non-empty line above the furniture,
    // after five line feeds, or at the start of the text. The scan goes from line feed to line
    // feed, which are the only bytes it stops at.
    int c = 0;
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(p) - 1;
    bool lineEnd = false;
    std::size_t below = runs.size(); // runs[below..] lie inside the region scanned so far
    while (i >= 0 && c < HF_SCAN_LINES_BACK) {
        // Down to the next run below, no byte is marked.
        const std::ptrdiff_t floor = below > 0 ? static_cast<std::ptrdiff_t>(runs[below - 1].last) : -1;
        const std::ptrdiff_t q =
            LastLineFeed(raw, static_cast<std::size_t>(floor + 1), static_cast<std::size_t>(i + 1));
        if (q < 0) {
            i = floor;
            if (floor >= 0) {
                --below;
                i = static_cast<std::ptrdiff_t>(runs[below].first) - 1;
            }
            continue;
        }
        i = q;
        ++c;
        if (c >= 2 && !(i > 0 && raw[i - 1] == LF)) {
            lineEnd = true;
            break;
        }
        --i;
    }
    const std::size_t start = static_cast<std::size_t>(i + 1);

    // Forward: stop at the line feed of the last furniture line when the next line is not blank,
    // after four line feeds, or at the end of the text.
    c = 0;
    std::size_t j = p + 1;
    while (j < n && c < HF_SCAN_LINES_FORWARD) {
        j = NextLineFeed(raw, j, n);
        if (j == n)
            break;
        ++c;
        if (c >= 2 && raw[j + 1] != LF)
            break;
        ++j;
    }
    std::size_t end = j - 1 + (lineEnd ? 1 : 0);
    if (end > n - 1)
        end = n - 1;

    MarkedRun run{static_cast<uint32_t>(start), static_cast<uint32_t>(end)};
    if (anchor != nullptr)
        PlaceRun(raw, p, runs, below, *anchor, run);

    // Only the gaps between the runs that the region swallows still need the marker.
    std::size_t from = start;
    for (std::size_t r = below; r < runs.size(); ++r) {
        std::memset(raw + from, HF_MARKER, runs[r].first - from);
        from = runs[r].last + 1;
    }
    std::memset(raw + from, HF_MARKER, end - from + 1);
    runs.resize(below);
    runs.push_back(run);
}

} // namespace

void MarkHeaderFooter(char* raw, std::size_t n, std::size_t p) {
    std::vector<MarkedRun> none;
    MarkRegion(raw, n, p, none);
}

namespace rfc_text_parts {

std::vector<MarkedRun> MarkFurniture(char* raw, std::size_t n, const std::vector<uint32_t>& formFeeds,
                                     std::size_t known, const uint32_t* offsets, const uint32_t* lines) {
    // A form feed inside an earlier region is already a marker when the scan reaches it.
    std::vector<MarkedRun> runs;
    runs.reserve(std::min<std::size_t>(formFeeds.size(), 256) + 1);
    std::size_t p = 0;
    for (std::size_t f = 0; f < formFeeds.size(); ++f) {
        if (formFeeds[f] < p)
            continue;
        if (offsets != nullptr) {
            const Anchor anchor{offsets[f], lines[f]};
            MarkRegion(raw, n, formFeeds[f], runs, &anchor);
        } else {
            MarkRegion(raw, n, formFeeds[f], runs);
        }
        p = runs.back().last + 1;
    }
    for (p = std::max(p, known); p < n;) {
        const void* hit = std::memchr(raw + p, FF, n - p);
        if (hit == nullptr)
            break;
        p = static_cast<std::size_t>(static_cast<const char*>(hit) - raw);
        MarkRegion(raw, n, p, runs);
        p = runs.back().last + 1;
    }
    return runs;
}

} // namespace rfc_text_parts

std::size_t BuildNoHFText(char* raw, std::size_t n, char* out) {
    MarkFurniture(raw, n);
    return CopyWithCrLf(raw, n, out, true);
}
