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

// Length of the leading run of p[0..len) that holds no line feed and no dropped byte: those bytes
// are copied unchanged, so the copy moves them in one block.
std::size_t PlainRun(const char* p, std::size_t len, bool dropMarker) {
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i cr = _mm_set1_epi8(CR);
    const __m128i zero = _mm_setzero_si128();
    const __m128i marker = _mm_set1_epi8(dropMarker ? static_cast<char>(HF_MARKER) : LF);
    while (k + 16 <= len) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, marker)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return k + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        k += 16;
    }
#endif
    while (k < len) {
        const auto c = static_cast<unsigned char>(p[k]);
        if (c == 0x0A || IsDropped(c, dropMarker))
            break;
        ++k;
    }
    return k;
}

// The copy shared by both texts: every line feed becomes CR LF, dropped bytes vanish, and the
// cap is checked before each byte.
std::size_t CopyWithCrLf(const char* raw, std::size_t n, char* out, bool dropMarker) {
    std::size_t i = 0;
    std::size_t k = 0;
    while (k < n && i < RFC_TEXT_CAP) {
        // Each plain byte adds one character, so a run may go up to the cap and no further.
        const std::size_t run = PlainRun(raw + k, std::min(n - k, RFC_TEXT_CAP - i), dropMarker);
        std::memcpy(out + i, raw + k, run);
        i += run;
        k += run;
        if (k >= n || i >= RFC_TEXT_CAP)
            break;
        const auto c = static_cast<unsigned char>(raw[k]);
        if (c == 0x0A) {
            out[i++] = CR;
            out[i++] = LF;
        }
        ++k; // a dropped byte, or the line feed just written
    }
    out[i] = 0;
    return i;
}

} // namespace

std::size_t BuildOriginalText(const char* raw, std::size_t n, char* out) {
    return CopyWithCrLf(raw, n, out, false);
}

void MarkHeaderFooter(char* raw, std::size_t n, std::size_t p) {
    // Backward: stop at the line feed that ends the nearest non-empty line above the furniture,
    // after five line feeds, or at the start of the text.
    int c = 0;
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(p) - 1;
    bool lineEnd = false;
    while (i >= 0 && c < 5) {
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
    std::memset(raw + start, HF_MARKER, end - start + 1);
}

std::size_t BuildNoHFText(char* raw, std::size_t n, char* out) {
    // A form feed inside an earlier region is already a marker when the scan reaches it.
    for (std::size_t p = 0; p < n;) {
        const void* hit = std::memchr(raw + p, FF, n - p);
        if (hit == nullptr)
            break;
        p = static_cast<std::size_t>(static_cast<const char*>(hit) - raw);
        MarkHeaderFooter(raw, n, p);
        ++p;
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

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
    uint32_t lineNo = 0;
    char copy[SECTION_LINE_MAX + 1];
    for (std::size_t pos = 0; pos < length; ++lineNo) {
        const void* hit = std::memchr(text + pos, LF, length - pos);
        const std::size_t next = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text) + 1 : length;
        const char* line = text + pos;
        const std::size_t len = next - pos;
        pos = next;
        if (!IsCandidate(line, len))
            continue;
        // Until the first heading, only a section number starting with '1' counts, which skips
        // numbered lines of a title page.
        if (!seenFirst && line[0] != '1')
            continue;
        seenFirst = true;
        const std::size_t kept = std::min(len, SECTION_LINE_MAX);
        std::memcpy(copy, line, kept);
        copy[kept] = 0;
        headings.push_back(SectionHeading{lineNo, GetSectionLevel(copy), std::string(copy, kept)});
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
    uint32_t lineNo = 0;
    std::size_t counted = 0; // line feeds before this position are in lineNo
    for (std::size_t pos = 0; pos < length;) {
        const void* hit = std::memchr(text + pos, FF, length - pos);
        if (hit == nullptr)
            break;
        const std::size_t ff = static_cast<std::size_t>(static_cast<const char*>(hit) - text);
        lineNo += static_cast<uint32_t>(std::count(text + counted, text + ff, LF));
        counted = ff;
        breaks.push_back(lineNo);
        pos = ff + 1;
    }
    return breaks;
}

std::string PageLabel(int page) { return "Page " + std::to_string(page); }

std::vector<PageEntry> BuildPageList(const CDWordArray& pageBreaks) {
    std::vector<PageEntry> pages;
    pages.reserve(pageBreaks.size() + 1);
    pages.push_back(PageEntry{PageLabel(1), 0});
    int page = 1;
    for (const uint32_t f : pageBreaks)
        pages.push_back(PageEntry{PageLabel(++page), f + 1});
    return pages;
}
