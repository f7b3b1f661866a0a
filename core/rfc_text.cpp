#include "rfc_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

// The SSE2 paths, unless the build asks for the portable ones everywhere (which tests them on x86-64).
#if defined(__SSE2__) && !defined(SCRIVOLO_PORTABLE_TEXT)
#define SCRIVOLO_TEXT_SSE2 1
#include <emmintrin.h>
#else
#define SCRIVOLO_TEXT_SSE2 0
#endif

namespace {

constexpr char LF = 0x0A;
constexpr char FF = 0x0C;
constexpr char CR = 0x0D;

constexpr bool IsDropped(unsigned char c, bool dropMarker) {
    return c == 0x0D || c == 0x00 || (dropMarker && c == HF_MARKER);
}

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

#if SCRIVOLO_TEXT_SSE2
inline __m128i Load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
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

// Of the 64 bytes at p, the line feeds and the bytes dropped, one bit per byte.
struct SpecialBits {
    uint64_t lineFeeds;
    uint64_t dropped;
};

template <bool kDropMarker> inline SpecialBits FindSpecialBytes(const char* p) {
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i cr = _mm_set1_epi8(CR);
    const __m128i low = _mm_set1_epi8(kDropMarker ? static_cast<char>(HF_MARKER) : 0);
    __m128i isLineFeed[4];
    __m128i isDropped[4];
    for (int b = 0; b < 4; ++b) {
        const __m128i v = Load(p + 16 * b);
        isLineFeed[b] = _mm_cmpeq_epi8(v, lf);
        // Zero, and with the marker 0x01 too, are the bytes that the unsigned minimum leaves as they are.
        isDropped[b] = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(_mm_min_epu8(v, low), v));
    }
    return {Mask64(isLineFeed[0], isLineFeed[1], isLineFeed[2], isLineFeed[3]),
            Mask64(isDropped[0], isDropped[1], isDropped[2], isDropped[3])};
}

// Bytes that CopyBlocks always copies: more than a line of an RFC, so that the copy of a usual line
// takes no branch that depends on its length.
constexpr std::size_t COPY_SPAN = 96;

// Copies at least COPY_SPAN bytes and at least count bytes, in blocks of 16; what lies past count
// is overwritten by whatever is written next.
inline void CopyBlocks(const char* from, char* to, std::size_t count) {
    for (std::size_t b = 0; b < COPY_SPAN; b += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + b), Load(from + b));
    for (std::size_t done = COPY_SPAN; done < count; done += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done), Load(from + done));
}
#endif

// Where a heading may begin in a text being copied: the offset of a line's first character, and
// the line.
struct LineStart {
    uint32_t offset;
    uint32_t line;
};

// The line starts that a copy notes. An entry is written whether or not it is kept, so that the
// copy takes no branch on the byte after a line feed; room for a step's entries is made before it.
class LineStartList {
public:
    void Expect(std::size_t entries) { m_slots.resize(entries); }
    // Where the next entry goes, with room for count entries from there.
    LineStart* Room(std::size_t count) {
        if (m_nUsed + count > m_slots.size())
            m_slots.resize(std::max(m_slots.size() * 2, m_nUsed + count));
        return m_slots.data() + m_nUsed;
    }
    // The entries up to end, which Room gave at most count entries before, are kept.
    void Commit(const LineStart* end) { m_nUsed = static_cast<std::size_t>(end - m_slots.data()); }
    std::vector<LineStart> Take() {
        m_slots.resize(m_nUsed);
        m_nUsed = 0;
        return std::move(m_slots);
    }

private:
    std::vector<LineStart> m_slots;
    std::size_t m_nUsed = 0;
};

// A form feed's place in the original text: the characters written before it and its line.
struct Anchor {
    std::size_t originalOffset;
    uint32_t line;
};

// Bytes of raw per form feed, on average, from which the text without furniture is made of the
// original text's pieces (see NoHFFromOriginal); the copy notes where its form feeds stand only
// while they come no closer.
constexpr std::size_t MIN_PAGE_FOR_PIECES = 64;

// What a copy finds on its way through the bytes, for the scans of the text that it writes.
struct CopyFindings {
    std::size_t taken = 0;                 // bytes of raw that the copy took before the cap stopped it
    bool highBytes = false;                // a byte from 0x80 was copied (only without dropMarker)
    CDWordArray pageBreaks;                // the line of each form feed copied (only without dropMarker)
    std::vector<uint32_t> formFeeds;       // and where it stands in raw
    std::vector<uint32_t> formFeedOffsets; // and in the text
    bool markers = false;                  // a byte HF_MARKER was copied (only without dropMarker)
    bool denseFormFeeds = false;           // the offsets stopped: form feeds came too close

    // The form feed at raw[p], the last of formFeeds, stands at offset of the text.
    void NoteOffset(std::size_t p, std::size_t offset) {
        denseFormFeeds = denseFormFeeds || formFeeds.size() * MIN_PAGE_FOR_PIECES > p + MIN_PAGE_FOR_PIECES;
        if (!denseFormFeeds)
            formFeedOffsets.push_back(static_cast<uint32_t>(offset));
    }
    LineStartList starts; // every line after the first that may start with a digit, and more
};

// A line feed whose next byte is a digit, or a byte that the copy drops and which may hide a digit
// behind it, may start a heading.
constexpr bool MayStartHeading(unsigned char next, bool dropMarker) {
    return (next >= '0' && next <= '9') || IsDropped(next, dropMarker);
}

// The same as a table, read without a branch.
template <bool kDropMarker> struct HeadingStartTable {
    static constexpr auto kBytes = [] {
        std::array<uint8_t, 256> table{};
        for (unsigned c = 0; c < 256; ++c)
            table[c] = MayStartHeading(static_cast<unsigned char>(c), kDropMarker) ? 1 : 0;
        return table;
    }();
};

// The copy shared by both texts: every line feed becomes CR LF, dropped bytes vanish, and the
// cap is checked before each byte. With found, the copy also notes what the scans of the text
// need, so that they need not read it again.
// The copy may also start further on: at raw[k0], with i0 characters and lines0 line feeds
// written before.
template <bool kDropMarker, bool kFind>
std::size_t CopyWithCrLf(const char* raw, std::size_t n, char* out, CopyFindings* found, std::size_t k0 = 0,
                         std::size_t i0 = 0, uint32_t lines0 = 0) {
    std::size_t i = i0;      // characters written
    std::size_t k = k0;      // bytes taken
    uint32_t lines = lines0; // line feeds written
    unsigned highBits = 0;   // with found, the top bits of the bytes taken, or-ed together
    const auto& mayStart = HeadingStartTable<kDropMarker>::kBytes;
#if SCRIVOLO_TEXT_SSE2
    // 64 bytes a step: the bytes that are not copied as they stand come as one mask, and the runs
    // between them go over in blocks of 16 whose last one reaches past the run into what is written
    // next, so that the work follows the mask and never waits on the bytes it copies. A step is taken
    // only with COPY_SPAN + 64 bytes of input left, which keeps every block inside the input, and only
    // while the output stays 16 characters under the cap even if every byte still to be copied were
    // doubled: no byte then meets the cap, and no block leaves the text's room.
    std::size_t step = k; // [k, step) is a run still to be copied
    std::size_t stored = 0;
    __m128i high = _mm_setzero_si128();
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i cr = _mm_set1_epi8(CR);
    const __m128i ff = _mm_set1_epi8(FF);
    const __m128i marker = _mm_set1_epi8(static_cast<char>(HF_MARKER));
    const __m128i low = _mm_set1_epi8(kDropMarker ? static_cast<char>(HF_MARKER) : 0);
    // The line feed at raw[p] ends the run [k, p).
    const auto endLine = [&](std::size_t p, LineStart*& w) {
        CopyBlocks(raw + k, out + i, p - k);
        i += p - k;
        out[i] = CR;
        out[i + 1] = LF;
        i += 2;
        k = p + 1;
        if constexpr (kFind) {
            ++lines;
            // raw[p + 1] lies inside the input, as every block of the step does.
            *w = LineStart{static_cast<uint32_t>(i), lines};
            w += mayStart[static_cast<unsigned char>(raw[p + 1])];
        }
    };
    // Line feeds, carriage returns, form feeds, zero and the marker all lie below 0x0E.
    const __m128i lastControl = _mm_set1_epi8(0x0D);
    while (step + 64 + COPY_SPAN <= n && i + (step - k) + 2 * 64 + COPY_SPAN <= RFC_TEXT_CAP) {
        __m128i v[4];
        __m128i isLineFeed[4];
        __m128i rare = _mm_setzero_si128();
        for (int b = 0; b < 4; ++b) {
            v[b] = Load(raw + step + 16 * b);
            isLineFeed[b] = _mm_cmpeq_epi8(v[b], lf);
            const __m128i isControl = _mm_cmpeq_epi8(_mm_min_epu8(v[b], lastControl), v[b]);
            rare = _mm_or_si128(rare, _mm_andnot_si128(isLineFeed[b], isControl));
        }
        const uint64_t lineFeeds = Mask64(isLineFeed[0], isLineFeed[1], isLineFeed[2], isLineFeed[3]);
        if constexpr (kFind && !kDropMarker)
            high = _mm_or_si128(high, _mm_or_si128(_mm_or_si128(v[0], v[1]), _mm_or_si128(v[2], v[3])));
        // A step without control bytes but line feeds, as most are, goes from line feed to line feed.
        if (_mm_movemask_epi8(rare) == 0) {
            LineStart* w = kFind ? found->starts.Room(64) : nullptr;
            for (uint64_t m = lineFeeds; m != 0; m &= m - 1)
                endLine(step + static_cast<unsigned>(std::countr_zero(m)), w);
            if constexpr (kFind)
                found->starts.Commit(w);
            step += 64;
            continue;
        }
        __m128i isDropped[4];
        for (int b = 0; b < 4; ++b)
            // Zero, and with the marker 0x01 too, are the bytes that the unsigned minimum leaves as they are.
            isDropped[b] =
                _mm_or_si128(_mm_cmpeq_epi8(v[b], cr), _mm_cmpeq_epi8(_mm_min_epu8(v[b], low), v[b]));
        const uint64_t dropped = Mask64(isDropped[0], isDropped[1], isDropped[2], isDropped[3]);
        // Form feeds, with found, are noted where the copy meets them.
        uint64_t formFeeds = 0;
        if constexpr (kFind && !kDropMarker) {
            uint64_t markers = 0;
            for (int b = 0; b < 4; ++b) {
                formFeeds |= Mask(_mm_cmpeq_epi8(v[b], ff)) << (16 * b);
                markers |= Mask(_mm_cmpeq_epi8(v[b], marker)) << (16 * b);
            }
            found->markers = found->markers || markers != 0;
        }
        LineStart* w = kFind ? found->starts.Room(64) : nullptr;
        for (uint64_t special = lineFeeds | dropped | formFeeds; special != 0; special &= special - 1) {
            const auto bit = static_cast<unsigned>(std::countr_zero(special));
            const std::size_t p = step + bit;
            if ((lineFeeds >> bit) & 1) {
                endLine(p, w);
            } else if ((dropped >> bit) & 1) {
                CopyBlocks(raw + k, out + i, p - k);
                i += p - k;
                // A run of dropped bytes, as page furniture is, goes at once.
                const auto run = static_cast<unsigned>(std::countr_one(dropped >> bit));
                k = p + run;
                special &= ~(UpTo(bit + run - 1) & ~UpTo(bit));
            } else if constexpr (kFind && !kDropMarker) {
                // A form feed, copied with the run it stands in.
                found->pageBreaks.push_back(lines);
                found->formFeeds.push_back(static_cast<uint32_t>(p));
                found->NoteOffset(p, i + (p - k));
            }
        }
        if constexpr (kFind)
            found->starts.Commit(w);
        step += 64;
    }
    if (step > k) {
        CopyBlocks(raw + k, out + i, step - k);
        i += step - k;
        k = step;
    }
    if (step > k0)
        stored = i + COPY_SPAN;
    if constexpr (kFind && !kDropMarker)
        highBits = static_cast<unsigned>(_mm_movemask_epi8(high));
#endif
    while (k < n && i < RFC_TEXT_CAP) {
        const auto c = static_cast<unsigned char>(raw[k++]);
        if (c == 0x0A) {
            out[i++] = CR;
            out[i++] = LF;
            if constexpr (kFind) {
                ++lines;
                // raw[n] is readable, and zero: a dropped byte.
                LineStart* w = found->starts.Room(1);
                *w = LineStart{static_cast<uint32_t>(i), lines};
                found->starts.Commit(w + mayStart[static_cast<unsigned char>(raw[k])]);
            }
        } else if (!IsDropped(c, kDropMarker)) {
            out[i++] = static_cast<char>(c);
            if constexpr (kFind && !kDropMarker) {
                highBits |= c & 0x80;
                found->markers = found->markers || c == HF_MARKER;
                if (c == 0x0C) {
                    found->pageBreaks.push_back(lines);
                    found->formFeeds.push_back(static_cast<uint32_t>(k - 1));
                    found->NoteOffset(k - 1, i - 1);
                }
            }
        }
    }
    out[i] = 0;
#if SCRIVOLO_TEXT_SSE2
    // The blocks may have reached past the text's end; nothing of them stays behind its zero byte.
    if (stored > i + 1)
        std::memset(out + i + 1, 0, stored - i - 1);
#endif
    if constexpr (kFind) {
        found->taken = k;
        found->highBytes = highBits != 0;
    }
    return i;
}

std::size_t CopyWithCrLf(const char* raw, std::size_t n, char* out, bool dropMarker) {
    return dropMarker ? CopyWithCrLf<true, false>(raw, n, out, nullptr)
                      : CopyWithCrLf<false, false>(raw, n, out, nullptr);
}

} // namespace

std::size_t BuildOriginalText(const char* raw, std::size_t n, char* out) {
    return CopyWithCrLf(raw, n, out, false);
}

namespace {

// A stretch of bytes already overwritten with HF_MARKER, first and last byte included.
// Offsets of raw and of a text fit 32 bits: both stay under RFC_BUFFER_SIZE.
struct MarkedRun {
    uint32_t first = 0;
    uint32_t last = 0;
    // Where the run stands in the original text, when the marking was told where its form feed
    // stands there: the characters written before it and for it, and the line feeds among them.
    uint32_t originalFirst = 0;
    uint32_t originalChars = 0;
    uint32_t linesBefore = 0;
    uint32_t lines = 0;
    bool anchored = false;
};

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
#if SCRIVOLO_TEXT_SSE2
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
#if SCRIVOLO_TEXT_SSE2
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

// The marking around the form feed at raw[p]. runs lists the regions that earlier form feeds of
// the same pass marked, in text order and all before p; marked bytes are no line feeds, so the
// backward scan may step over a whole run at once, and the run is merged into the new region, so
// no byte is scanned or filled twice. The bytes marked are those of a scan that reads each byte.
// The first line feed of raw[from, to), or to when there is none. Furniture lines are short, so
// this costs less than a call of memchr.
inline std::size_t NextLineFeed(const char* raw, std::size_t from, std::size_t to) {
    // Blank lines come in runs: the next byte is the one most often looked for.
    if (from < to && raw[from] == LF)
        return from;
#if SCRIVOLO_TEXT_SSE2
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

namespace {

// Characters that CopyWithCrLf would write before it stops at the cap: whole steps of 64 bytes
// far from the cap count their line feeds twice and their dropped bytes not at all.
template <bool kDropMarker> std::size_t CountedBeforeCap(const char* raw, std::size_t n, std::size_t& i) {
    std::size_t k = 0;
#if SCRIVOLO_TEXT_SSE2
    while (k + 64 <= n && i + 2 * 64 < RFC_TEXT_CAP) {
        const SpecialBits bits = FindSpecialBytes<kDropMarker>(raw + k);
        i += 64 + CountBits(bits.lineFeeds) - CountBits(bits.dropped);
        k += 64;
    }
#else
    (void)raw;
    (void)n;
    (void)i;
#endif
    return k;
}

} // namespace

std::size_t BytesBeforeTextCap(const char* raw, std::size_t n, bool dropMarker) {
    std::size_t i = 0;
    std::size_t k = dropMarker ? CountedBeforeCap<true>(raw, n, i) : CountedBeforeCap<false>(raw, n, i);
    while (k < n && i < RFC_TEXT_CAP) {
        const auto c = static_cast<unsigned char>(raw[k++]);
        if (c == 0x0A)
            i += 2;
        else if (!IsDropped(c, dropMarker))
            ++i;
    }
    return k;
}

void MarkHeaderFooter(char* raw, std::size_t n, std::size_t p) {
    std::vector<MarkedRun> none;
    MarkRegion(raw, n, p, none);
}

namespace {

// Marks the furniture around every form feed of raw[0..n) in place, and returns the runs marked.
// The form feeds of raw[0, known) may be given, in text order, which spares the search for them;
// with their places in the original text (offsets) and their lines, one per form feed, their runs
// note theirs.
std::vector<MarkedRun> MarkFurniture(char* raw, std::size_t n, const std::vector<uint32_t>& formFeeds = {},
                                     std::size_t known = 0, const uint32_t* offsets = nullptr,
                                     const uint32_t* lines = nullptr) {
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

} // namespace

std::size_t BuildNoHFText(char* raw, std::size_t n, char* out) {
    MarkFurniture(raw, n);
    return CopyWithCrLf(raw, n, out, true);
}

namespace {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digit groups at the start of the line's first length bytes; a byte other than a digit or a
// dot ends them.
int LevelOf(const char* line, std::size_t length) {
    int groups = 0;
    bool inGroup = false;
    for (std::size_t k = 0; k < length; ++k) {
        if (IsDigit(line[k])) {
            groups += inGroup ? 0 : 1;
            inGroup = true;
        } else if (line[k] == '.') {
            inGroup = false;
        } else {
            break;
        }
    }
    return groups;
}

} // namespace

int GetSectionLevel(const char* line) {
    // The terminating zero ends the groups.
    return LevelOf(line, std::numeric_limits<std::size_t>::max());
}

namespace {

// A heading starts in the first column with one or two digits followed by '.' or a space.
inline bool IsCandidate(const char* line, std::size_t len) {
    const char b0 = len > 0 ? line[0] : 0;
    const char b1 = len > 1 ? line[1] : 0;
    const char b2 = len > 2 ? line[2] : 0;
    if (!IsDigit(b0))
        return false;
    if (b1 == '.' || b1 == ' ')
        return true;
    return IsDigit(b1) && (b2 == '.' || b2 == ' ');
}

// Looks at the lines that start with a digit, one at a time, and keeps the headings.
class HeadingCollector {
public:
    HeadingCollector(const char* text, std::size_t length) : m_text(text), m_nLength(length) {}

    void Examine(std::size_t start, uint32_t lineNo) {
        const char* line = m_text + start;
        const std::size_t limit = std::min(m_nLength - start, SECTION_LINE_MAX);
        const void* lf = std::memchr(line, LF, limit);
        const std::size_t kept =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - line) + 1 : limit;
        if (!IsCandidate(line, kept))
            return;
        // Until the first heading, only a section number starting with '1' counts, which skips
        // numbered lines of a title page.
        if (m_headings.empty() && line[0] != '1')
            return;
        m_headings.push_back(SectionHeading{lineNo, LevelOf(line, kept), std::string(line, kept)});
    }

#if SCRIVOLO_TEXT_SSE2
    // The 64 bytes at k hold a line feed followed by a digit; lineFeeds stand before k. Returns the
    // line feeds of the step.
    uint32_t ExamineStep(std::size_t k, uint32_t lineFeeds) {
        const __m128i lf = _mm_set1_epi8(LF);
        const __m128i belowZero = _mm_set1_epi8('0' - 1);
        const __m128i aboveNine = _mm_set1_epi8('9' + 1);
        __m128i isLineFeed[4];
        __m128i starts[4];
        for (int b = 0; b < 4; ++b) {
            const __m128i next = Load(m_text + k + 16 * b + 1);
            isLineFeed[b] = _mm_cmpeq_epi8(Load(m_text + k + 16 * b), lf);
            // Bytes from 0x80 compare as negative, so they are no digits either.
            starts[b] = _mm_and_si128(isLineFeed[b], _mm_and_si128(_mm_cmpgt_epi8(next, belowZero),
                                                                   _mm_cmpgt_epi8(aboveNine, next)));
        }
        const uint64_t lineFeedBits = Mask64(isLineFeed[0], isLineFeed[1], isLineFeed[2], isLineFeed[3]);
        for (uint64_t m = Mask64(starts[0], starts[1], starts[2], starts[3]); m != 0; m &= m - 1) {
            const auto bit = static_cast<unsigned>(std::countr_zero(m));
            Examine(k + bit + 1, lineFeeds + CountBits(lineFeedBits & UpTo(bit)));
        }
        return CountBits(lineFeedBits);
    }
#endif

    void Reserve(std::size_t count) {
        m_headings.reserve(count);
    }

    std::vector<SectionHeading> Take() {
        return std::move(m_headings);
    }

private:
    const char* m_text;
    std::size_t m_nLength;
    std::vector<SectionHeading> m_headings;
};

} // namespace

std::size_t FirstLineStart(const char* text, std::size_t length) {
    return length >= UTF8_BOM_SIZE && std::memcmp(text, UTF8_BOM, UTF8_BOM_SIZE) == 0 ? UTF8_BOM_SIZE : 0;
}

std::vector<SectionHeading> ScanSectionHeadings(const char* text) {
    return ScanSectionHeadings(text, strnlen(text, RFC_BUFFER_SIZE));
}

std::vector<SectionHeading> ScanSectionHeadings(const char* text, std::size_t length) {
    length = std::min(length, RFC_BUFFER_SIZE);
    // Only a line that starts with a digit can be a heading, so only those are cut and copied;
    // the search for them runs over line feeds followed by a digit.
    HeadingCollector collector(text, length);
    // A byte-order mark is no part of the first line: it would hide a heading there.
    const std::size_t first = FirstLineStart(text, length);
    if (length > first && IsDigit(text[first]))
        collector.Examine(first, 0);
    uint32_t lineFeeds = 0; // before position k
    std::size_t k = 0;
#if SCRIVOLO_TEXT_SSE2
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i highNibble = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i digitRow = _mm_set1_epi8(0x30);
    // 64 bytes a step, each block compared with the block one byte further on, which must lie
    // within the text. The loop stops at the rare step with a line feed followed by a byte from
    // 0x30 to 0x3F, the digits and six more, which is looked at again on its own: with no call
    // inside, the loop keeps its counts in registers.
    while (k + 65 <= length) {
        const std::size_t steps = std::min((length - k - 1) / 64, LANE_STEPS);
        __m128i lanes = _mm_setzero_si128();
        bool bHit = false;
        for (std::size_t s = 0; s < steps; ++s) {
            __m128i isLineFeed[4];
            __m128i starts[4];
            for (int b = 0; b < 4; ++b) {
                const __m128i next = Load(text + k + 16 * b + 1);
                isLineFeed[b] = _mm_cmpeq_epi8(Load(text + k + 16 * b), lf);
                starts[b] =
                    _mm_and_si128(isLineFeed[b], _mm_cmpeq_epi8(_mm_and_si128(next, highNibble), digitRow));
            }
            const __m128i any =
                _mm_or_si128(_mm_or_si128(starts[0], starts[1]), _mm_or_si128(starts[2], starts[3]));
            if (_mm_movemask_epi8(any) != 0) {
                bHit = true;
                break;
            }
            lanes = SubtractLineFeeds(lanes, isLineFeed[0], isLineFeed[1], isLineFeed[2], isLineFeed[3]);
            k += 64;
        }
        lineFeeds += LaneSum(lanes);
        if (bHit) {
            lineFeeds += collector.ExamineStep(k, lineFeeds);
            k += 64;
        }
    }
#endif
    for (; k < length; ++k) {
        if (text[k] != LF)
            continue;
        ++lineFeeds;
        if (k + 1 < length && IsDigit(text[k + 1]))
            collector.Examine(k + 1, lineFeeds);
    }
    return collector.Take();
}
namespace {

// The headings of a text whose copy noted the lines that may start one: the scan above, without
// the search.
std::vector<SectionHeading> HeadingsAt(const char* text, std::size_t length,
                                       const std::vector<LineStart>& starts) {
    HeadingCollector collector(text, length);
    // Room for the headings of an RFC at once, without holding much more than a few when few are.
    collector.Reserve(std::min<std::size_t>(starts.size() + 1, 256));
    const std::size_t first = FirstLineStart(text, length);
    if (length > first && IsDigit(text[first]))
        collector.Examine(first, 0);
    for (const LineStart& s : starts)
        if (s.offset < length && IsDigit(text[s.offset]))
            collector.Examine(s.offset, s.line);
    return collector.Take();
}

} // namespace

std::vector<int> SectionParents(const std::vector<SectionHeading>& headings) {
    std::vector<int> parents;
    parents.reserve(headings.size());
    int table[SECTION_MAX_LEVEL + 1];
    std::fill(std::begin(table), std::end(table), -1);
    for (std::size_t h = 0; h < headings.size(); ++h) {
        const int level = std::clamp(headings[h].level, 1, SECTION_MAX_LEVEL);
        parents.push_back(table[level - 1]);
        table[level] = static_cast<int>(h);
    }
    return parents;
}

namespace {

#if SCRIVOLO_TEXT_SSE2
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
#if SCRIVOLO_TEXT_SSE2
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i ff = _mm_set1_epi8(FF);
    // As in the section scan, the loop stops at a step with a form feed.
    while (k + 64 <= length) {
        const std::size_t steps = std::min((length - k) / 64, LANE_STEPS);
        __m128i lanes = _mm_setzero_si128();
        bool bHit = false;
        for (std::size_t s = 0; s < steps; ++s) {
            __m128i isLineFeed[4];
            __m128i isFormFeed[4];
            for (int b = 0; b < 4; ++b) {
                const __m128i v = Load(text + k + 16 * b);
                isLineFeed[b] = _mm_cmpeq_epi8(v, lf);
                isFormFeed[b] = _mm_cmpeq_epi8(v, ff);
            }
            const __m128i any = _mm_or_si128(_mm_or_si128(isFormFeed[0], isFormFeed[1]),
                                             _mm_or_si128(isFormFeed[2], isFormFeed[3]));
            if (_mm_movemask_epi8(any) != 0) {
                bHit = true;
                break;
            }
            lanes = SubtractLineFeeds(lanes, isLineFeed[0], isLineFeed[1], isLineFeed[2], isLineFeed[3]);
            k += 64;
        }
        lineFeeds += LaneSum(lanes);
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

namespace {

// The text without furniture, from the original text where it can be: outside the runs marked,
// raw without marker bytes gives both texts the same characters, so the pieces between the runs
// whose places in the original are known go over as they stand there, with the line starts that
// the original's copy noted in them. From the first run without a place, or when the cap comes near, the
// rest is copied from raw as CopyWithCrLf copies it, from where the pieces end.
std::size_t NoHFFromOriginal(const char* raw, std::size_t n, const char* original, std::size_t originalLength,
                             std::size_t originalTaken, const std::vector<LineStart>& originalStarts,
                             const std::vector<MarkedRun>& runs, char* out, CopyFindings& found) {
    std::size_t i = 0;         // characters written
    std::size_t from = 0;      // where the next piece begins in the original
    std::size_t rawFrom = 0;   // and in raw
    uint32_t lines = 0;        // line feeds written
    uint32_t removedLines = 0; // line feeds of the runs passed
    std::size_t s = 0;         // the original's line starts looked at
    // The original's characters [from, to), with its line starts there. A run ends at a line
    // feed or just before one (or at the end of raw), so the line after it starts after a line feed
    // of the original's, whose line start is among these.
    const auto piece = [&](std::size_t to) {
        std::memcpy(out + i, original + from, to - from);
        const std::size_t shift = from - i;
        for (; s < originalStarts.size() && originalStarts[s].offset < to; ++s) {
            if (originalStarts[s].offset < from)
                continue; // within a run
            LineStart* w = found.starts.Room(1);
            *w = LineStart{static_cast<uint32_t>(originalStarts[s].offset - shift),
                           originalStarts[s].line - removedLines};
            found.starts.Commit(w + 1);
        }
        i += to - from;
    };
    bool bAllRuns = true;
    for (const MarkedRun& run : runs) {
        if (!run.anchored || run.last >= originalTaken || i + (run.originalFirst - from) >= RFC_TEXT_CAP) {
            bAllRuns = false;
            break;
        }
        piece(run.originalFirst);
        removedLines += run.lines;
        lines = run.linesBefore + run.lines - removedLines;
        from = run.originalFirst + run.originalChars;
        rawFrom = run.last + 1;
    }
    if (bAllRuns && originalTaken == n && i + (originalLength - from) < RFC_TEXT_CAP) {
        piece(originalLength);
        out[i] = 0;
        found.taken = n;
        return i;
    }
    return CopyWithCrLf<true, true>(raw, n, out, &found, rawFrom, i, lines);
}

} // namespace

LoadedTexts BuildTexts(char* raw, std::size_t n, char* original, char* noHF) {
    LoadedTexts t;
    CopyFindings found;
    // About one line in two thousand bytes may start a heading in an RFC; more grow the list.
    const std::size_t expectedStarts = n / 2048 + 16;
    found.starts.Expect(expectedStarts);
    // An RFC's page holds some three thousand bytes; more grow the lists.
    const std::size_t expectedPages = n / 2048 + 8;
    found.pageBreaks.reserve(expectedPages);
    found.formFeeds.reserve(expectedPages);
    found.formFeedOffsets.reserve(expectedPages);
    t.originalLength = CopyWithCrLf<false, true>(raw, n, original, &found);
    t.originalTaken = found.taken;
    t.highBytes = found.highBytes;
    t.pageBreaks = std::move(found.pageBreaks);
    t.lastBreakEndsText = LastFormFeedEndsText(original, t.originalLength);
    const std::vector<LineStart> starts = found.starts.Take();
    t.headings = HeadingsAt(original, t.originalLength, starts);

    // Marker bytes of the file's own are dropped from the text without furniture even outside the
    // furniture: then it is copied from raw as a whole. So it is when the pages are so short that
    // counting their furniture's characters would cost more than the copy that it spares.
    const bool bFromOriginal = !found.markers && !found.denseFormFeeds;
    const std::vector<MarkedRun> runs =
        MarkFurniture(raw, n, found.formFeeds, found.taken,
                      bFromOriginal ? found.formFeedOffsets.data() : nullptr, t.pageBreaks.data());
    CopyFindings noHFFound;
    noHFFound.starts.Expect(expectedStarts);
    t.noHFLength = !bFromOriginal ? CopyWithCrLf<true, true>(raw, n, noHF, &noHFFound)
                                  : NoHFFromOriginal(raw, n, original, t.originalLength, t.originalTaken,
                                                     starts, runs, noHF, noHFFound);
    t.noHFTaken = noHFFound.taken;
    t.headingsNoHF = HeadingsAt(noHF, t.noHFLength, noHFFound.starts.Take());
    return t;
}
