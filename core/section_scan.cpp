// The section headings of a text: a line that starts in the first column with a number of one or
// two digits followed by '.' or a space, the first of them numbered from '1'; their levels and the
// tree they nest in.
#include "rfc_text_parts.h"
#include "simd.h"
#include "text_chars.h"

#include <bit>
#include <cstring>
#include <limits>

namespace {

using namespace rfc_text_parts;
using namespace simd;

using text_chars::IsDigit;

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

#if SCRIVOLO_SSE2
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
#if SCRIVOLO_SSE2
    const __m128i highNibble = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i digitRow = _mm_set1_epi8(0x30);
    // 64 bytes a step, each block compared with the block one byte further on, which must lie
    // within the text. The loop stops at the rare step with a line feed followed by a byte from
    // 0x30 to 0x3F, the digits and six more, which is looked at again on its own: with no call
    // inside, the loop keeps its counts in registers.
    while (k + 65 <= length) {
        const std::size_t steps = std::min((length - k - 1) / 64, LANE_STEPS);
        const bool bHit = CountLineFeedsToMark(
            text, k, steps, lineFeeds,
            [highNibble, digitRow](const char* block, __m128i, __m128i isLineFeed) {
                const __m128i next = Load(block + 1);
                return _mm_and_si128(isLineFeed, _mm_cmpeq_epi8(_mm_and_si128(next, highNibble), digitRow));
            });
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

namespace rfc_text_parts {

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

} // namespace rfc_text_parts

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
