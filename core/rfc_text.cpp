#include "rfc_text.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char LF = 0x0A;
constexpr char FF = 0x0C;
constexpr char CR = 0x0D;

inline bool IsDropped(unsigned char c, bool dropMarker) {
    return c == 0x0D || c == 0x00 || (dropMarker && c == HF_MARKER);
}

#if defined(__SSE2__)
inline unsigned Mask(__m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(bytes));
}

// Sum of the byte lanes of a counter built by subtracting compare results, one per lane.
inline uint32_t LaneSum(__m128i counts) {
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Line feeds counted in byte lanes, four blocks of 16 bytes at a time, and added up before a
// lane can overflow.
class LineFeedCounter {
public:
    void Add(const __m128i (&isLineFeed)[4]) {
        const __m128i sum = _mm_add_epi8(_mm_add_epi8(isLineFeed[0], isLineFeed[1]),
                                         _mm_add_epi8(isLineFeed[2], isLineFeed[3]));
        m_lanes = _mm_sub_epi8(m_lanes, sum);
        if (++m_steps == 63) {
            m_total += LaneSum(m_lanes);
            m_lanes = _mm_setzero_si128();
            m_steps = 0;
        }
    }
    uint32_t Total() const { return m_total + LaneSum(m_lanes); }

private:
    __m128i m_lanes = _mm_setzero_si128();
    uint32_t m_total = 0;
    int m_steps = 0;
};

inline __m128i Load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Line feeds among the first `bits` bytes of a block, from its line-feed mask.
inline uint32_t LineFeedsBelow(unsigned lineFeeds, unsigned bits) {
    return static_cast<uint32_t>(__builtin_popcount(lineFeeds & ((1u << bits) - 1)));
}
#endif

// The copy shared by both texts: every line feed becomes CR LF, dropped bytes vanish, and the
// cap is checked before each byte.
std::size_t CopyWithCrLf(const char* raw, std::size_t n, char* out, bool dropMarker) {
    std::size_t i = 0;
    std::size_t k = 0;
#if defined(__SSE2__)
    // Every block of 16 bytes is stored whole and the output goes on after its first special
    // byte, so a line costs no call. A block is stored only with 16 bytes of input left and 16
    // characters of room under the cap; since each byte taken adds at most two characters, the
    // store also stays within the 2n characters that the text can reach.
    std::size_t stored = 0;
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i cr = _mm_set1_epi8(CR);
    const __m128i zero = _mm_setzero_si128();
    const __m128i marker = _mm_set1_epi8(dropMarker ? static_cast<char>(HF_MARKER) : LF);
    while (n - k >= 16 && i + 16 <= RFC_TEXT_CAP) {
        const __m128i v = Load(raw + k);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
        stored = i + 16;
        const unsigned special =
            Mask(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                              _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, marker))));
        if (special == 0) {
            k += 16;
            i += 16;
            continue;
        }
        const unsigned plain = static_cast<unsigned>(__builtin_ctz(special));
        k += plain;
        i += plain;
        if (raw[k] == LF) {
            out[i++] = CR;
            out[i++] = LF;
        }
        ++k; // a dropped byte, or the line feed just written
    }
#endif
    while (k < n && i < RFC_TEXT_CAP) {
        const auto c = static_cast<unsigned char>(raw[k++]);
        if (c == 0x0A) {
            out[i++] = CR;
            out[i++] = LF;
        } else if (!IsDropped(c, dropMarker)) {
            out[i++] = static_cast<char>(c);
        }
    }
    out[i] = 0;
#if defined(__SSE2__)
    // A block store may have left input bytes past the text's end; the buffer stays zero there.
    if (stored > i + 1)
        std::memset(out + i + 1, 0, stored - i - 1);
#endif
    return i;
}

} // namespace

std::size_t BuildOriginalText(const char* raw, std::size_t n, char* out) {
    return CopyWithCrLf(raw, n, out, false);
}

namespace {

// A stretch of bytes already overwritten with HF_MARKER, first and last byte included.
struct MarkedRun {
    std::size_t first = 0;
    std::size_t last = 0;
};

// The marking around the form feed at raw[p]. runs lists the regions that earlier form feeds of
// the same pass marked, in text order and all before p; marked bytes are no line feeds, so the
// backward scan may step over a whole run at once, and the run is merged into the new region, so
// no byte is scanned or filled twice. The bytes marked are those of a scan that reads each byte.
void MarkRegion(char* raw, std::size_t n, std::size_t p, std::vector<MarkedRun>& runs) {
    // Backward: stop at the line feed that ends the nearest non-empty line above the furniture,
    // after five line feeds, or at the start of the text.
    int c = 0;
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(p) - 1;
    bool lineEnd = false;
    std::size_t below = runs.size(); // runs[below..] lie inside the region scanned so far
    while (i >= 0 && c < 5) {
        if (below > 0 && static_cast<std::size_t>(i) == runs[below - 1].last) {
            --below;
            i = static_cast<std::ptrdiff_t>(runs[below].first) - 1;
            continue;
        }
        if (raw[i] == LF) {
            ++c;
            if (c >= 2 && !(i > 0 && raw[i - 1] == LF)) {
                lineEnd = true;
                break;
            }
        }
        --i;
    }
    const std::size_t start = static_cast<std::size_t>(i + 1);

    // Forward: stop at the line feed of the last furniture line when the next line is not blank,
    // after four line feeds, or at the end of the text.
    c = 0;
    std::size_t j = p + 1;
    while (j < n && c < 4) {
        if (raw[j] == LF) {
            ++c;
            if (c >= 2 && raw[j + 1] != LF)
                break;
        }
        ++j;
    }
    std::size_t end = j - 1 + (lineEnd ? 1 : 0);
    if (end > n - 1)
        end = n - 1;

    // Only the gaps between the runs that the region swallows still need the marker.
    std::size_t from = start;
    for (std::size_t r = below; r < runs.size(); ++r) {
        std::memset(raw + from, HF_MARKER, runs[r].first - from);
        from = runs[r].last + 1;
    }
    std::memset(raw + from, HF_MARKER, end - from + 1);
    runs.resize(below);
    runs.push_back(MarkedRun{start, end});
}

} // namespace

void MarkHeaderFooter(char* raw, std::size_t n, std::size_t p) {
    std::vector<MarkedRun> none;
    MarkRegion(raw, n, p, none);
}

std::size_t BuildNoHFText(char* raw, std::size_t n, char* out) {
    // A form feed inside an earlier region is already a marker when the scan reaches it.
    std::vector<MarkedRun> runs;
    for (std::size_t p = 0; p < n;) {
        const void* hit = std::memchr(raw + p, FF, n - p);
        if (hit == nullptr)
            break;
        p = static_cast<std::size_t>(static_cast<const char*>(hit) - raw);
        MarkRegion(raw, n, p, runs);
        p = runs.back().last + 1;
    }
    return CopyWithCrLf(raw, n, out, true);
}

int GetSectionLevel(const char* line) {
    int groups = 0;
    bool inGroup = false;
    for (const char* p = line;; ++p) {
        const char ch = *p;
        if (ch >= '0' && ch <= '9') {
            if (!inGroup) {
                ++groups;
                inGroup = true;
            }
        } else if (ch == '.') {
            inGroup = false;
        } else {
            break;
        }
    }
    return groups;
}

namespace {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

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

} // namespace

std::vector<SectionHeading> ScanSectionHeadings(const char* text) {
    std::vector<SectionHeading> headings;
    const std::size_t length = strnlen(text, RFC_BUFFER_SIZE);
    bool seenFirst = false;
    char copy[SECTION_LINE_MAX + 1];
    // Only a line that starts with a digit can be a heading, so only those are cut and copied;
    // the search for them runs over line feeds followed by a digit.
    auto examine = [&](std::size_t start, uint32_t lineNo) {
        const char* line = text + start;
        const std::size_t limit = std::min(length - start, SECTION_LINE_MAX);
        const void* lf = std::memchr(line, LF, limit);
        const std::size_t kept =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - line) + 1 : limit;
        if (!IsCandidate(line, kept))
            return;
        // Until the first heading, only a section number starting with '1' counts, which skips
        // numbered lines of a title page.
        if (!seenFirst && line[0] != '1')
            return;
        seenFirst = true;
        std::memcpy(copy, line, kept);
        copy[kept] = 0;
        headings.push_back(SectionHeading{lineNo, GetSectionLevel(copy), std::string(copy, kept)});
    };

    if (length > 0 && IsDigit(text[0]))
        examine(0, 0);
    uint32_t lineFeeds = 0; // before position k
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i belowZero = _mm_set1_epi8('0' - 1);
    const __m128i aboveNine = _mm_set1_epi8('9' + 1);
    LineFeedCounter counter;
    // 64 bytes a step, each block compared with the block one byte further on, which must lie
    // within the text.
    for (; k + 65 <= length; k += 64) {
        __m128i isLineFeed[4];
        __m128i starts[4];
        for (int b = 0; b < 4; ++b) {
            const __m128i next = Load(text + k + 16 * b + 1);
            isLineFeed[b] = _mm_cmpeq_epi8(Load(text + k + 16 * b), lf);
            // Bytes from 0x80 compare as negative, so they are no digits either.
            starts[b] = _mm_and_si128(isLineFeed[b], _mm_and_si128(_mm_cmpgt_epi8(next, belowZero),
                                                                   _mm_cmpgt_epi8(aboveNine, next)));
        }
        if (Mask(_mm_or_si128(_mm_or_si128(starts[0], starts[1]), _mm_or_si128(starts[2], starts[3]))) != 0) {
            uint32_t before = counter.Total();
            for (int b = 0; b < 4; ++b) {
                const unsigned lineFeedMask = Mask(isLineFeed[b]);
                for (unsigned m = Mask(starts[b]); m != 0; m &= m - 1) {
                    const unsigned bit = static_cast<unsigned>(__builtin_ctz(m));
                    examine(k + 16 * static_cast<unsigned>(b) + bit + 1,
                            before + LineFeedsBelow(lineFeedMask, bit + 1));
                }
                before += static_cast<uint32_t>(__builtin_popcount(lineFeedMask));
            }
        }
        counter.Add(isLineFeed);
    }
    lineFeeds = counter.Total();
#endif
    for (; k < length; ++k) {
        if (text[k] != LF)
            continue;
        ++lineFeeds;
        if (k + 1 < length && IsDigit(text[k + 1]))
            examine(k + 1, lineFeeds);
    }
    return headings;
}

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

CDWordArray ScanPageBreaks(const char* text) {
    CDWordArray breaks;
    const std::size_t length = strnlen(text, RFC_BUFFER_SIZE);
    uint32_t lineFeeds = 0; // before position k
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i ff = _mm_set1_epi8(FF);
    LineFeedCounter counter;
    for (; k + 64 <= length; k += 64) {
        __m128i v[4];
        __m128i isLineFeed[4];
        for (int b = 0; b < 4; ++b) {
            v[b] = Load(text + k + 16 * b);
            isLineFeed[b] = _mm_cmpeq_epi8(v[b], lf);
        }
        const __m128i anyFormFeed =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v[0], ff), _mm_cmpeq_epi8(v[1], ff)),
                         _mm_or_si128(_mm_cmpeq_epi8(v[2], ff), _mm_cmpeq_epi8(v[3], ff)));
        if (Mask(anyFormFeed) != 0) {
            uint32_t before = counter.Total();
            for (int b = 0; b < 4; ++b) {
                const unsigned lineFeedMask = Mask(isLineFeed[b]);
                for (unsigned m = Mask(_mm_cmpeq_epi8(v[b], ff)); m != 0; m &= m - 1)
                    breaks.push_back(before +
                                     LineFeedsBelow(lineFeedMask, static_cast<unsigned>(__builtin_ctz(m))));
                before += static_cast<uint32_t>(__builtin_popcount(lineFeedMask));
            }
        }
        counter.Add(isLineFeed);
    }
    lineFeeds = counter.Total();
#endif
    for (; k < length; ++k) {
        if (text[k] == LF)
            ++lineFeeds;
        else if (text[k] == FF)
            breaks.push_back(lineFeeds);
    }
    return breaks;
}

std::string PageLabel(int page) {
    return "Page " + std::to_string(page);
}

std::vector<PageEntry> BuildPageList(const CDWordArray& pageBreaks, bool bLastBreakEndsText) {
    const std::size_t starting = pageBreaks.size() - (bLastBreakEndsText && !pageBreaks.empty() ? 1 : 0);
    std::vector<PageEntry> pages;
    pages.reserve(starting + 1);
    pages.push_back(PageEntry{PageLabel(1), 0});
    int page = 1;
    for (std::size_t i = 0; i < starting; ++i)
        pages.push_back(PageEntry{PageLabel(++page), pageBreaks[i] + 1});
    return pages;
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
