// The full contents: the section scan's headings widened to what an RFC's own contents list names.
// A vector search, as the section scan's, finds the few line starts worth a look: lines that begin
// in the first column with a letter or a digit, and indented lines that follow a blank line. Only
// those are read; whether a line is page furniture or stands alone between blank lines is decided
// by looking at the lines next to it, with the form feeds the search noted on the way. The
// contents list is read once, its numbers and titles kept in sorted arrays for the indented
// headings of old RFCs, and the parents come from the last entry of each number.
#include "full_contents.h"

#include "rfc_text_parts.h"
#include "simd.h"
#include "text_chars.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

using rfc_text_parts::CR;
using rfc_text_parts::FF;
using rfc_text_parts::LF;

constexpr uint32_t kNone = UINT32_MAX;

using text_chars::IsDigit;
using text_chars::IsLower;
using text_chars::IsSpaceOrTab;
using text_chars::IsUpper;
using text_chars::TrimSpaceOrTab;

// A line start that the search found, with the form feeds around it: the last one before the line
// and the first one from its start on (kNone when there is none).
struct Mark {
    uint32_t offset = 0;
    uint32_t line = 0;
    uint32_t ffBefore = kNone;
    uint32_t ffAfter = kNone;
};

// Collects the marks in text order and gives each the form feeds around it. Of a run of form
// feeds between two marks only the first and the last matter, so the search reports only those.
class MarkList {
public:
    void Reserve(std::size_t n) { m_marks.reserve(n); }
    void Add(uint32_t offset, uint32_t line) { m_marks.push_back(Mark{offset, line, m_nLastFF, kNone}); }
    void FormFeed(uint32_t pos) {
        for (; m_nWaiting < m_marks.size(); ++m_nWaiting)
            m_marks[m_nWaiting].ffAfter = pos;
        m_nLastFF = pos;
    }
    std::vector<Mark> Take() { return std::move(m_marks); }

private:
    std::vector<Mark> m_marks;
    std::size_t m_nWaiting = 0; // the first mark without a form feed after it
    uint32_t m_nLastFF = kNone;
};

// The byte after a line feed that makes the next line worth a look: anything from '0' on in the
// first column (the rest is sorted out later), or a space of an indented line after a blank line
// (LF LF or LF CR LF before it).
inline bool IsMarkAt(const char* text, std::size_t k, std::size_t length) {
    if (text[k] != LF || k + 1 >= length)
        return false;
    const char next = text[k + 1];
    if (next > '/')
        return true;
    return next == ' ' && ((k >= 1 && text[k - 1] == LF) || (k >= 2 && text[k - 2] == LF));
}

// The bytes at text[at..length) begin with word, in either case.
inline bool StartsWithFolded(const char* text, std::size_t at, std::size_t length, std::string_view word) {
    if (length - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if ((text[at + i] | 0x20) != word[i])
            return false;
    return true;
}

// An indented line that may be a heading without a contents list, or the title of one, as the
// first bytes after its indent tell: a digit ("3.2."), a letter and a dot ("A.1."), two capitals
// ("GLOSSARY"), "Appendix", "Annex", "Table of Contents", "Contents". A paragraph of prose opens
// with none of them, and it is most of the indented lines that follow a blank line.
inline bool MayOpenIndentedHeading(const char* text, std::size_t start, std::size_t length) {
    std::size_t i = start;
    while (i < length && IsSpaceOrTab(text[i]))
        ++i;
    if (i + 1 >= length)
        return false;
    const char c = text[i];
    if (IsDigit(c) || (IsUpper(c) && (text[i + 1] == '.' || IsUpper(text[i + 1]))))
        return true;
    switch (c | 0x20) {
    case 'a':
        return StartsWithFolded(text, i, length, "appendix") || StartsWithFolded(text, i, length, "annex");
    case 't':
        return StartsWithFolded(text, i, length, "table of contents");
    case 'c':
        return StartsWithFolded(text, i, length, "contents");
    default:
        return false;
    }
}

// Which indented lines after a blank line the search reports: only those that
// MayOpenIndentedHeading, or all of them.
enum class Indented { Openings, All };

// The line starts worth a look, and the form feeds around them, in one pass over the text.
template <Indented kIndented> std::vector<Mark> FindMarks(const char* text, std::size_t length) {
    constexpr bool all = kIndented == Indented::All;
    // A mark at start that the search found: kept unless it is an indented line passed over.
    auto keep = [&](std::size_t start) {
        return all || text[start] != ' ' || MayOpenIndentedHeading(text, start, length);
    };
    MarkList marks;
    marks.Reserve(length / 256 + 16);
    const std::size_t first = FirstLineStart(text, length);
    if (first < length)
        marks.Add(static_cast<uint32_t>(first), 0);
    uint32_t lineFeeds = 0; // before position k
    std::size_t k = first;
    auto scalarUpTo = [&](std::size_t end) {
        for (; k < end; ++k) {
            if (text[k] == FF)
                marks.FormFeed(static_cast<uint32_t>(k));
            if (text[k] != LF)
                continue;
            ++lineFeeds;
            if (IsMarkAt(text, k, length) && keep(k + 1))
                marks.Add(static_cast<uint32_t>(k + 1), lineFeeds);
        }
    };
    // The vector steps read two bytes before each block and one after it.
    scalarUpTo(std::min<std::size_t>(length, first + 2));
#if SCRIVOLO_SSE2
    using namespace simd;
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i ff = _mm_set1_epi8(FF);
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i slash = _mm_set1_epi8('/');
    // 64 bytes a step. A step with neither a mark nor a form feed only counts its line feeds; any
    // other is looked at bit by bit from the compare results it has, without leaving the loop:
    // the form feeds before each mark first, then the mark.
    while (k + 65 <= length) {
        const std::size_t steps = std::min((length - k - 1) / 64, LANE_STEPS);
        __m128i lanes = _mm_setzero_si128();
        for (std::size_t s = 0; s < steps; ++s, k += 64) {
            __m128i isLineFeed[4];
            __m128i starts[4];
            __m128i feeds[4];
            for (int b = 0; b < 4; ++b) {
                const char* p = text + k + 16 * b;
                const __m128i cur = Load(p);
                const __m128i next = Load(p + 1);
                isLineFeed[b] = _mm_cmpeq_epi8(cur, lf);
                const __m128i blankBefore =
                    _mm_or_si128(_mm_cmpeq_epi8(Load(p - 1), lf), _mm_cmpeq_epi8(Load(p - 2), lf));
                // Bytes from 0x80 compare as negative: no mark.
                const __m128i wanted = _mm_or_si128(_mm_cmpgt_epi8(next, slash),
                                                    _mm_and_si128(_mm_cmpeq_epi8(next, space), blankBefore));
                starts[b] = _mm_and_si128(isLineFeed[b], wanted);
                feeds[b] = _mm_cmpeq_epi8(cur, ff);
            }
            const __m128i any = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(starts[0], starts[1]), _mm_or_si128(starts[2], starts[3])),
                _mm_or_si128(_mm_or_si128(feeds[0], feeds[1]), _mm_or_si128(feeds[2], feeds[3])));
            if (_mm_movemask_epi8(any) == 0) {
                lanes = SubtractLineFeeds(lanes, isLineFeed[0], isLineFeed[1], isLineFeed[2], isLineFeed[3]);
                continue;
            }
            const uint64_t lineFeedBits = Mask64(isLineFeed[0], isLineFeed[1], isLineFeed[2], isLineFeed[3]);
            uint64_t feedBits = Mask64(feeds[0], feeds[1], feeds[2], feeds[3]);
            const uint64_t startBits = Mask64(starts[0], starts[1], starts[2], starts[3]);
            auto reportFeeds = [&](uint64_t bits) {
                if (bits == 0)
                    return;
                marks.FormFeed(static_cast<uint32_t>(k + static_cast<unsigned>(std::countr_zero(bits))));
                marks.FormFeed(static_cast<uint32_t>(k + 63 - static_cast<unsigned>(std::countl_zero(bits))));
            };
            if (startBits != 0) {
                lineFeeds += LaneSum(lanes);
                lanes = _mm_setzero_si128();
                for (uint64_t m = startBits; m != 0; m &= m - 1) {
                    const auto bit = static_cast<unsigned>(std::countr_zero(m));
                    const uint64_t below = (uint64_t{1} << bit) - 1;
                    reportFeeds(feedBits & below);
                    feedBits &= ~below;
                    if (keep(k + bit + 1))
                        marks.Add(static_cast<uint32_t>(k + bit + 1),
                                  lineFeeds + CountBits(lineFeedBits & UpTo(bit)));
                }
            }
            reportFeeds(feedBits);
            lanes = SubtractLineFeeds(lanes, isLineFeed[0], isLineFeed[1], isLineFeed[2], isLineFeed[3]);
        }
        lineFeeds += LaneSum(lanes);
    }
#endif
    scalarUpTo(length);
    return marks.Take();
}

// The lines of a text as the marks need them: where a line ends, whether it is blank, a form-feed
// line or page furniture. The footer is the last text line above a form feed (up to five lines
// up), the header the first lines of text after it, up to three (old RFCs put the date, the title
// and the chapter there), after at most one blank line, or the form feed's own line.
class TextLines {
public:
    TextLines(const char* text, std::size_t length, std::size_t first)
        : m_text(text), m_nLength(length), m_nFirst(first) {}

    std::size_t Length() const { return m_nLength; }
    std::size_t First() const { return m_nFirst; }
    const char* Text() const { return m_text; }

    // Where the line at start ends: its line feed, or the text's end.
    std::size_t LineFeedAfter(std::size_t start) const {
        const void* hit = start < m_nLength ? std::memchr(m_text + start, LF, m_nLength - start) : nullptr;
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - m_text) : m_nLength;
    }
    std::size_t NextLine(std::size_t start) const { return LineFeedAfter(start) + 1; }

    // The line without its line end.
    std::string_view Body(std::size_t start) const {
        std::size_t end = LineFeedAfter(start);
        if (end > start && m_text[end - 1] == CR)
            --end;
        return std::string_view(m_text + start, end - start);
    }

    // Blank: spaces, tabs and carriage returns only (a form feed makes a form-feed line).
    bool IsBlank(std::size_t start) const {
        for (std::size_t i = start; i < m_nLength && m_text[i] != LF; ++i)
            if (!IsSpaceOrTab(m_text[i]) && m_text[i] != CR)
                return false;
        return true;
    }
    bool HasText(std::size_t start) const {
        for (std::size_t i = start; i < m_nLength && m_text[i] != LF; ++i)
            if (!IsSpaceOrTab(m_text[i]) && m_text[i] != CR && m_text[i] != FF)
                return true;
        return false;
    }
    // The line at start holds the form feed at ff.
    bool HoldsFormFeed(std::size_t start, uint32_t ff) const {
        return ff != kNone && ff >= start && ff < LineFeedAfter(start);
    }

    // The line at start is the footer of the form feed at ffAfter, the first from its start on.
    bool IsFooter(std::size_t start, uint32_t ffAfter) const {
        if (ffAfter == kNone)
            return false;
        std::size_t line = start;
        for (int back = 1; back <= HF_SCAN_LINES_BACK; ++back) {
            line = NextLine(line);
            if (line >= m_nLength)
                return false;
            if (HoldsFormFeed(line, ffAfter))
                return true;
            if (!IsBlank(line))
                return false;
        }
        return false;
    }

    // The line at start is a header line of the form feed at ffBefore, the last before it. The
    // header lines of the last form feed asked about are kept.
    bool IsHeader(std::size_t start, uint32_t ffBefore) {
        if (ffBefore == kNone)
            return false;
        Headers(ffBefore);
        return std::find(m_header.begin(), m_header.begin() + m_nHeaderLines, start) !=
               m_header.begin() + m_nHeaderLines;
    }
    // The line at start comes right after the last header line of the form feed at ffBefore.
    bool FollowsHeader(std::size_t start, uint32_t ffBefore) {
        if (ffBefore == kNone)
            return false;
        Headers(ffBefore);
        return m_nHeaderLines > 0 && m_afterHeader == start;
    }

    // Page furniture: a form-feed line, a footer or a header line.
    bool IsFurniture(std::size_t start, const Mark& around) {
        return HoldsFormFeed(start, around.ffAfter) || IsFooter(start, around.ffAfter) ||
               IsHeader(start, around.ffBefore);
    }

    // The line before the one at start separates it from the text above: there is none, or it is
    // blank, a form-feed line or furniture.
    bool SeparatedAbove(std::size_t start, const Mark& around) {
        if (start <= m_nFirst)
            return true;
        const std::size_t lineFeed = start - 1; // the line before ends here
        for (std::size_t i = lineFeed; i > m_nFirst; --i) {
            const char c = m_text[i - 1];
            if (c == LF || c == FF)
                return true;
            if (IsSpaceOrTab(c) || c == CR)
                continue;
            // A text line: a separator when it holds a form feed or is a header line.
            if (around.ffBefore == kNone)
                return false;
            if (around.ffBefore < lineFeed &&
                std::memchr(m_text + around.ffBefore, LF, lineFeed - around.ffBefore) == nullptr)
                return true;
            return FollowsHeader(start, around.ffBefore);
        }
        return true;
    }

    // The line after the one at start separates it from the text below.
    bool SeparatedBelow(std::size_t start, const Mark& around) const {
        const std::size_t next = NextLine(start);
        if (next >= m_nLength)
            return true;
        return HoldsFormFeed(next, around.ffAfter) || IsBlank(next) || IsFooter(next, around.ffAfter);
    }

private:
    void Headers(uint32_t ff) {
        if (ff == m_nHeaderFF)
            return;
        m_nHeaderFF = ff;
        m_nHeaderLines = 0;
        std::size_t line = ff;
        while (line > 0 && m_text[line - 1] != LF)
            --line;
        if (HasText(line))
            return; // the header shares the form feed's line
        line = NextLine(line);
        if (line < m_nLength && IsBlank(line))
            line = NextLine(line);
        while (m_nHeaderLines < m_header.size() && line < m_nLength && !IsBlank(line)) {
            m_header[m_nHeaderLines++] = line;
            line = NextLine(line);
        }
        m_afterHeader = line;
    }

    const char* m_text;
    std::size_t m_nLength;
    std::size_t m_nFirst;
    uint32_t m_nHeaderFF = kNone;
    std::array<std::size_t, 3> m_header{};
    std::size_t m_nHeaderLines = 0;
    std::size_t m_afterHeader = 0;
};

// A section number at the start of s: digit groups ("4", "4.2.", "10.3.1") or an appendix's letter
// with groups or a dot ("A.", "A.1", "B.2.3."). number gets it without its last dot; returns the
// bytes it takes, 0 when there is none.
std::size_t ReadNumber(std::string_view s, std::string& number) {
    std::size_t k = 0;
    if (!s.empty() && IsUpper(s[0])) {
        if (s.size() < 2 || s[1] != '.')
            return 0;
        k = 2;
        if (k == s.size() || !IsDigit(s[k])) {
            number.assign(1, s[0]);
            return k;
        }
    }
    std::size_t groupDigits = 0;
    const std::size_t first = k;
    while (k < s.size()) {
        if (IsDigit(s[k])) {
            if (++groupDigits > 3)
                return 0;
        } else if (s[k] == '.' && groupDigits > 0) {
            groupDigits = 0;
        } else {
            break;
        }
        ++k;
    }
    if (k == first || (groupDigits == 0 && s[k - 1] != '.'))
        return 0;
    const std::size_t kept = s[k - 1] == '.' ? k - 1 : k;
    number.assign(s.data(), kept);
    return k;
}

// "Appendix A", "APPENDIX B.2", "Annex C": the appendix's number; returns the bytes taken, 0 when none.
std::size_t ReadAppendix(std::string_view s, std::string& number) {
    auto opensWith = [&](std::string_view word) {
        if (s.size() < word.size() + 2)
            return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if ((s[i] | 0x20) != word[i])
                return false;
        return true;
    };
    std::size_t k = opensWith("appendix") ? 8 : opensWith("annex") ? 5 : 0;
    if (k == 0 || s[k] != ' ')
        return 0;
    while (k < s.size() && s[k] == ' ')
        ++k;
    if (k >= s.size() || !IsUpper(s[k]))
        return 0;
    const std::size_t letter = k++;
    if (k < s.size() && !IsSpaceOrTab(s[k]) && s[k] != '.' && s[k] != ':' && s[k] != '-' && s[k] != ',')
        return 0; // a word, not a letter
    number.assign(1, s[letter]);
    if (k + 1 < s.size() && s[k] == '.' && IsDigit(s[k + 1])) {
        std::string rest;
        const std::size_t taken = ReadNumber(s.substr(k + 1), rest);
        if (taken > 0) {
            number += '.';
            number += rest;
            k += 1 + taken;
        }
    }
    return k;
}

// The title after a number: what follows the separating spaces, a dash or a colon.
std::string_view TitleAfter(std::string_view s) {
    s = TrimSpaceOrTab(s);
    while (!s.empty() && (s.front() == '-' || s.front() == ':' || s.front() == '.'))
        s.remove_prefix(1);
    return TrimSpaceOrTab(s);
}

// A page number closing a contents line: digits or a lower-case roman numeral after a dot leader
// or a gap of two spaces. Returns the line without it, or nothing when there is none.
bool StripPageNumber(std::string_view& s) {
    std::string_view t = TrimSpaceOrTab(s);
    std::size_t k = t.size();
    while (k > 0 && IsDigit(t[k - 1]))
        --k;
    if (k == t.size()) {
        while (k > 0 &&
               (t[k - 1] == 'i' || t[k - 1] == 'v' || t[k - 1] == 'x' || t[k - 1] == 'l' || t[k - 1] == 'c'))
            --k;
    }
    const std::size_t digits = t.size() - k;
    if (digits == 0 || digits > 5 || k == 0)
        return false;
    std::size_t m = k;
    while (m > 0 && t[m - 1] == ' ')
        --m;
    const bool dot = m >= 2 && t[m - 1] == '.' && (t[m - 2] == '.' || t[m - 2] == ' ');
    const bool gap = k - m >= 2;
    if (!dot && !gap)
        return false;
    std::string_view rest = t.substr(0, k);
    while (!rest.empty() && (rest.back() == '.' || IsSpaceOrTab(rest.back())))
        rest.remove_suffix(1);
    if (rest.empty())
        return false;
    s = rest;
    return true;
}

// Bytes of figures, code and addresses, which no title holds.
constexpr std::array<bool, 256> kNotInTitles = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("<>=|*[]{}#@\\^~;"))
        table[static_cast<unsigned char>(c)] = true;
    return table;
}();

// A line of the first column read as a heading's title: short, one phrase, no sentence end.
bool ReadsAsTitle(std::string_view s) {
    s = TrimSpaceOrTab(s);
    if (s.size() < 2 || s.size() > 72 || !IsUpper(s[0]))
        return false;
    if (s.size() > 3 && s[0] == 'R' && s[1] == 'F' && s[2] == 'C' && (s[3] == ' ' || s[3] == ':'))
        return false; // "RFC: 793", "RFC 8446   TLS   August 2018"

    const char last = s.back();
    if (last == '.' || last == ',' || last == ';' || last == ':' || last == '-')
        return false;
    int words = 1;
    for (const char c : s)
        if (kNotInTitles[static_cast<unsigned char>(c)])
            return false; // a figure, code or an address
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == ' ' && s[i - 1] != ' ')
            ++words;
        if (i >= 2 && s[i] == ' ' && s[i - 1] == ' ' && s[i - 2] == ' ')
            return false; // columns, as in a header or a title block
        if (s[i] == '.' && s[i - 1] == '.')
            return false;
    }
    return words <= 10;
}

bool IsContentsTitle(std::string_view s) {
    s = TrimSpaceOrTab(s);
    auto equalsFolded = [&](std::string_view word) {
        if (s.size() != word.size())
            return false;
        for (std::size_t i = 0; i < s.size(); ++i)
            if ((s[i] | 0x20) != word[i])
                return false;
        return true;
    };
    return equalsFolded("table of contents") || equalsFolded("contents");
}

bool HasPageNumber(std::string_view s) {
    return StripPageNumber(s);
}

// A line of a dot leader and a page number alone: the end of an entry whose title filled the line
// above ("   6.3 BilaterallyDefined - application/octet-stream\n       ......  29").
bool IsLeaderAlone(std::string_view s) {
    s = TrimSpaceOrTab(s);
    std::size_t k = s.size();
    while (k > 0 && IsDigit(s[k - 1]))
        --k;
    if (k == s.size() || s.size() - k > 5)
        return false;
    const std::string_view leader = TrimSpaceOrTab(s.substr(0, k));
    return leader.size() >= 3 && leader.find_first_not_of(". ") == std::string_view::npos;
}

// Lower-case letters and digits of a title, enough of them to tell titles apart; kept in place,
// as a contents list and the unnumbered entries compare many of them.
class TitleKey {
public:
    static constexpr std::size_t kLength = 24;
    TitleKey() = default;
    explicit TitleKey(std::string_view title) {
        for (const char c : title) {
            if (m_nSize == kLength)
                break;
            Push(c);
        }
    }
    // Adds a byte of the title; false when the key is full.
    bool Push(char c) {
        if (m_nSize == kLength)
            return false;
        if (IsDigit(c) || IsLower(c))
            m_chars[m_nSize++] = c;
        else if (IsUpper(c))
            m_chars[m_nSize++] = static_cast<char>(c - 'A' + 'a');
        return true;
    }
    std::string_view View() const { return std::string_view(m_chars.data(), m_nSize); }
    bool Empty() const { return m_nSize == 0; }
    bool Full() const { return m_nSize == kLength; }
    friend bool operator<(const TitleKey& a, const TitleKey& b) { return a.View() < b.View(); }
    friend bool operator==(const TitleKey& a, const TitleKey& b) { return a.View() == b.View(); }

private:
    std::array<char, kLength> m_chars{};
    std::size_t m_nSize = 0;
};

// A title from a contents list may be cut short or wrapped: the shorter key leads the longer.
bool SameTitle(const TitleKey& a, const TitleKey& b) {
    const std::string_view x = a.View();
    const std::string_view y = b.View();
    const std::size_t n = std::min(x.size(), y.size());
    return n > 0 && x.substr(0, n) == y.substr(0, n);
}

// What the text's own contents list names: numbered entries by number, unnumbered by title, both
// sorted for a binary search.
struct ContentsList {
    uint32_t first = 0;         // the line of its title
    uint32_t last = 0;          // its last entry
    std::size_t lastOffset = 0; // where that entry's line starts
    bool found = false;
    std::vector<std::pair<std::string, TitleKey>> numbered; // the first entry of a number wins
    std::vector<TitleKey> unnumbered;
    std::vector<bool> claimed; // of unnumbered: taken by a line that opens with it
    // Every unnumbered entry in list order, with the identifier its title opens with, if any
    // ("jmJobIndex   (Int32(1..))"): the entries looked for again when no heading gave them.
    std::vector<std::pair<TitleKey, std::string>> named;

    bool Contains(uint32_t line) const { return found && line >= first && line <= last; }

    const TitleKey* Numbered(std::string_view number) const {
        const auto hit = std::lower_bound(numbered.begin(), numbered.end(), number,
                                          [](const auto& e, std::string_view n) { return e.first < n; });
        return hit != numbered.end() && hit->first == number ? &hit->second : nullptr;
    }
    // The index of an unnumbered title, or -1.
    long Unnumbered(const TitleKey& key) const {
        const auto hit = std::lower_bound(unnumbered.begin(), unnumbered.end(), key);
        return hit != unnumbered.end() && *hit == key ? hit - unnumbered.begin() : -1;
    }
    void Unclaim() { claimed.assign(unnumbered.size(), false); }
    void Sort() {
        std::stable_sort(numbered.begin(), numbered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::sort(unnumbered.begin(), unnumbered.end());
        unnumbered.erase(std::unique(unnumbered.begin(), unnumbered.end()), unnumbered.end());
        Unclaim();
    }
};

// The first word of s when it reads as a name of a definition rather than a word of prose: letters,
// digits and hyphens, opening with a letter, with a capital after a small letter ("jmJobIndex",
// "JmFinishingTC"); empty otherwise.
std::string_view Identifier(std::string_view s) {
    std::size_t k = 0;
    bool camel = false;
    while (k < s.size() && (text_chars::IsAlnum(s[k]) || s[k] == '-')) {
        camel = camel || (k > 0 && IsUpper(s[k]) && IsLower(s[k - 1]));
        ++k;
    }
    if (k == 0 || !camel || !(IsUpper(s[0]) || IsLower(s[0])) || (k < s.size() && s[k] != ' '))
        return {};
    return s.substr(0, k);
}

// Reads one line of a contents list into the list; false when the line is none. A forced line is
// an entry whose title goes on in the next line.
bool ReadContentsLine(std::string_view s, bool pageless, bool forced, ContentsList& list) {
    const bool indented = !s.empty() && IsSpaceOrTab(s[0]);
    std::string_view body = s;
    const bool paged = StripPageNumber(body);
    if (!paged && !(pageless && indented) && !forced)
        return false;
    body = TrimSpaceOrTab(body);
    std::string number;
    std::size_t taken = ReadAppendix(body, number);
    if (taken == 0)
        taken = ReadNumber(body, number);
    if (taken > 0 && taken < body.size() && !IsSpaceOrTab(body[taken]) && body[taken] != '-' &&
        body[taken] != ':')
        taken = 0; // "A.B.C. Jones", "3rd"
    if (taken > 0) {
        list.numbered.emplace_back(std::move(number), TitleKey(TitleAfter(body.substr(taken))));
    } else {
        const TitleKey key(body);
        if (!key.Empty()) {
            list.unnumbered.push_back(key);
            list.named.emplace_back(key, std::string(Identifier(body)));
        }
    }
    return true;
}

// The entries after a title line at mark: up to the first line that is neither an entry, blank nor
// furniture. A list whose lines carry no page number ends at the first line in the first column.
bool ReadContentsAfter(TextLines& lines, const Mark& title, ContentsList& list) {
    const char* text = lines.Text();
    const std::size_t length = lines.Length();
    Mark around = title; // the form feeds around the line being read
    auto nextFormFeed = [&](std::size_t from) {
        const void* hit = from < length ? std::memchr(text + from, FF, length - from) : nullptr;
        return hit ? static_cast<uint32_t>(static_cast<const char*>(hit) - text) : kNone;
    };
    bool pageless = true;
    std::size_t entries = 0;
    uint32_t lineNo = title.line;
    for (std::size_t at = lines.NextLine(title.offset); at < length; at = lines.NextLine(at)) {
        ++lineNo;
        while (around.ffAfter != kNone && around.ffAfter < at) {
            around.ffBefore = around.ffAfter;
            around.ffAfter = nextFormFeed(around.ffAfter + 1);
        }
        if (!lines.HasText(at) || lines.IsFurniture(at, around))
            continue;
        const std::string_view s = lines.Body(at);
        if (entries == 0)
            pageless = !HasPageNumber(s);
        // An indented title too long for one line carries its page number on the next.
        bool wraps = false;
        if (!pageless && IsSpaceOrTab(s[0])) {
            const std::size_t next = lines.NextLine(at);
            if (next < length && lines.HasText(next) && !lines.HoldsFormFeed(next, around.ffAfter) &&
                IsSpaceOrTab(text[next]))
                wraps = HasPageNumber(lines.Body(next)) || IsLeaderAlone(lines.Body(next));
        }
        if (!pageless && entries > 0 && IsLeaderAlone(s))
            continue; // the page of the entry above
        if (!ReadContentsLine(s, pageless, wraps, list))
            break;
        ++entries;
        list.last = lineNo;
        list.lastOffset = at;
    }
    return entries > 0;
}

// The first contents list: a line "Table of Contents" or "Contents" among the marks and the
// entries after it.
ContentsList FindContentsList(TextLines& lines, const std::vector<Mark>& marks) {
    ContentsList list;
    for (const Mark& mark : marks) {
        const std::string_view s = lines.Body(mark.offset);
        if (s.empty() || s.size() > 80 || (s.back() | 0x20) != 's' || !IsContentsTitle(s))
            continue;
        if (ReadContentsAfter(lines, mark, list)) {
            list.first = mark.line;
            list.found = true;
            list.Sort();
            return list;
        }
        list = ContentsList();
    }
    return list;
}

// A line of the first column that opens with words the contents list names alone, as a definition
// opens with its name ("JmJobStringTC ::= TEXTUAL-CONVENTION"). Each name is taken once.
bool StartsWithNamedTitle(std::string_view s, ContentsList& contents) {
    constexpr int kWords = 6;
    TitleKey key;
    int words = 0;
    // A name longer than the key ("JmJobSourcePlatformTypeTC") is looked up by its first bytes at
    // the word's end, as the list keeps it; the words after a full key add nothing.
    for (std::size_t i = 0; i <= s.size() && words < kWords; ++i) {
        if (i == s.size() || s[i] == ' ') {
            ++words;
            if (key.Empty())
                continue;
            const long at = contents.Unnumbered(key);
            if (at >= 0 && !contents.claimed[static_cast<std::size_t>(at)]) {
                contents.claimed[static_cast<std::size_t>(at)] = true;
                return true;
            }
            if (key.Full())
                return false;
            continue;
        }
        key.Push(s[i]);
    }
    return false;
}

// "N.0" counts as "N": a last group of zero after the first is dropped.
std::string_view ParentKey(std::string_view number) {
    if (number.size() > 2 && number.substr(number.size() - 2) == ".0")
        number.remove_suffix(2);
    return number;
}

int GroupsOf(std::string_view number) {
    return number.empty() ? 0 : 1 + static_cast<int>(std::count(number.begin(), number.end(), '.'));
}

class ContentsBuilder {
public:
    ContentsBuilder(const char* text, std::size_t length) : m_text(text), m_nLength(length) {}

    void Reserve(std::size_t n) { m_entries.reserve(n); }

    void Add(uint32_t lineNo, std::size_t start, std::string number) {
        FullContentsEntry& entry = m_entries.emplace_back();
        entry.line = lineNo;
        entry.number = std::move(number);
        entry.level = std::max(1, GroupsOf(ParentKey(entry.number)));
        const std::size_t limit = std::min<std::size_t>(m_nLength - start, SECTION_LINE_MAX);
        const void* lf = std::memchr(m_text + start, LF, limit);
        const std::size_t kept =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - (m_text + start)) + 1 : limit;
        entry.text.assign(m_text + start, kept);
    }

    void AddHeading(const SectionHeading& heading) {
        FullContentsEntry& entry = m_entries.emplace_back();
        entry.line = heading.line;
        ReadNumber(heading.text, entry.number);
        if (entry.number.empty()) // "1 apple", "12 Twelve"
            entry.number.assign(heading.text, 0, heading.text.find(' '));
        entry.level = std::max(1, GroupsOf(ParentKey(entry.number)));
        entry.text = heading.text;
    }

    // Unnumbered titles that come back page after page are running headers that the furniture
    // marking left in the text, not sections.
    void DropRepeatedTitles() {
        std::vector<std::pair<TitleKey, std::size_t>> keys; // of the unnumbered entries
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].number.empty())
                keys.emplace_back(TitleKey(m_entries[i].text), i);
        if (keys.size() < 3)
            return;
        std::vector<bool> dropped(m_entries.size(), false);
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        bool any = false;
        for (std::size_t a = 0; a < keys.size();) {
            std::size_t b = a;
            while (b < keys.size() && keys[b].first == keys[a].first)
                ++b;
            if (b - a >= 3) {
                for (std::size_t k = a; k < b; ++k)
                    dropped[keys[k].second] = true;
                any = true;
            }
            a = b;
        }
        if (!any)
            return;
        std::size_t w = 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (!dropped[i]) {
                if (w != i)
                    m_entries[w] = std::move(m_entries[i]);
                ++w;
            }
        m_entries.resize(w);
    }

    // An entry hangs under the nearest earlier entry whose number is a prefix of its own. The last
    // entry of each number is kept by number, so that each prefix of an entry's number is one
    // look-up however many entries of other numbers came between ("6", "6.1", a stray "1", "6.2").
    void LinkParents() {
        std::unordered_map<std::string_view, int> last;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            FullContentsEntry& entry = m_entries[i];
            if (entry.number.empty())
                continue;
            const std::string_view own = ParentKey(entry.number);
            for (std::size_t dot = own.find('.'); dot != std::string_view::npos;
                 dot = own.find('.', dot + 1)) {
                const auto hit = last.find(own.substr(0, dot));
                if (hit != last.end())
                    entry.parent = std::max(entry.parent, hit->second);
            }
            last.insert_or_assign(own, static_cast<int>(i));
        }
    }

    // Every numbered entry that the list names is among the entries. Its unnumbered ones are not
    // asked for: a list's wrapped titles read as entries of their own ("and dialogs"), which no
    // heading ever holds.
    bool CoversNumbers(const ContentsList& contents) const {
        std::vector<std::string_view> numbers;
        for (const FullContentsEntry& entry : m_entries)
            if (!entry.number.empty())
                numbers.emplace_back(entry.number);
        std::sort(numbers.begin(), numbers.end());
        for (const auto& entry : contents.numbered)
            if (!std::binary_search(numbers.begin(), numbers.end(), std::string_view(entry.first)))
                return false;
        return true;
    }

    const std::vector<FullContentsEntry>& Entries() const { return m_entries; }

    // The entries from first on were added out of text order: all go back into it.
    void MergeFrom(std::size_t first) {
        const auto byLine = [](const FullContentsEntry& a, const FullContentsEntry& b) {
            return a.line < b.line;
        };
        std::sort(m_entries.begin() + static_cast<std::ptrdiff_t>(first), m_entries.end(), byLine);
        std::inplace_merge(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(first),
                           m_entries.end(), byLine);
    }

    std::vector<FullContentsEntry> Take() { return std::move(m_entries); }

private:
    const char* m_text;
    std::size_t m_nLength;
    std::vector<FullContentsEntry> m_entries;
};

// Reads the entries at the marks into builder, the indented lines only when indented is set.
void ReadEntries(TextLines& lines, const std::vector<Mark>& marks,
                 const std::vector<SectionHeading>& headings, ContentsList& contents, bool indented,
                 ContentsBuilder& builder) {
    std::size_t nextHeading = 0;
    for (const Mark& mark : marks) {
        const uint32_t i = mark.line;
        const std::size_t start = mark.offset;
        if (!indented && lines.Text()[start] == ' ')
            continue;
        while (nextHeading < headings.size() && headings[nextHeading].line < i)
            ++nextHeading;
        if (contents.Contains(i))
            continue;
        if (nextHeading < headings.size() && headings[nextHeading].line == i) {
            if (!lines.IsFurniture(start, mark))
                builder.AddHeading(headings[nextHeading]);
            continue;
        }
        const std::string_view s = lines.Body(start);
        if (s.empty())
            continue;
        std::string number;
        if (IsUpper(s[0])) {
            std::size_t taken = ReadAppendix(s, number);
            if (taken > 0) {
                if (!lines.IsFurniture(start, mark))
                    builder.Add(i, start, std::move(number));
                continue;
            }
            taken = ReadNumber(s, number);
            if (taken == 0 && s.size() > 3 && s[1] == ' ' && s[2] == ' ') {
                number.assign(1, s[0]); // "A   Options Considered"
                taken = 1;
            }
            if (taken > 0 && taken < s.size() && s[taken] == ' ') {
                const std::string_view title = TitleAfter(s.substr(taken));
                // "A. Smith" in prose has one space; a heading has two, or groups and a line to itself.
                const bool wide = taken + 1 < s.size() && s[taken + 1] == ' ';
                if (!title.empty() && (IsUpper(title[0]) || IsDigit(title[0])) &&
                    (number.size() > 1 || ReadsAsTitle(title)) && !lines.IsFurniture(start, mark) &&
                    (wide || (number.size() > 1 && lines.SeparatedBelow(start, mark) &&
                              lines.SeparatedAbove(start, mark)))) {
                    builder.Add(i, start, std::move(number));
                    continue;
                }
            }
            if (taken > 0)
                continue; // initials, not a title
            if (ReadsAsTitle(s)) {
                if (lines.IsFurniture(start, mark))
                    continue;
                if ((lines.SeparatedBelow(start, mark) && lines.SeparatedAbove(start, mark)) ||
                    contents.Unnumbered(TitleKey(s)) >= 0) {
                    builder.Add(i, start, std::string());
                    continue;
                }
            }
            if (contents.found && i > contents.last && StartsWithNamedTitle(s, contents) &&
                !lines.IsFurniture(start, mark))
                builder.Add(i, start, std::string());
            continue;
        }
        if (!IsSpaceOrTab(s[0]))
            continue;
        const std::string_view body = TrimSpaceOrTab(s);
        if (body.empty() || (!IsDigit(body[0]) && !IsUpper(body[0])))
            continue; // prose, most indented lines are
        std::size_t taken = ReadAppendix(body, number);
        const bool appendix = taken > 0;
        if (taken == 0)
            taken = ReadNumber(body, number);
        if (taken == 0) {
            // Old RFCs centre their unnumbered chapters ("PREFACE", "GLOSSARY").
            if (contents.found && lines.SeparatedBelow(start, mark) &&
                contents.Unnumbered(TitleKey(body)) >= 0 && ReadsAsTitle(body) &&
                !lines.IsFurniture(start, mark) && lines.SeparatedAbove(start, mark))
                builder.Add(i, start, std::string());
            continue;
        }
        if (taken < body.size() && !IsSpaceOrTab(body[taken]) && !(appendix && body[taken] == ':'))
            continue; // "Appendix D: Title" is a heading's form, "3.2a" is none
        // An indented heading follows a blank line; a number alone on its line stands alone, unlike
        // a reference ("see\n   Appendix A.1.") that a sentence wrapped. A number without a dot
        // is a heading only with its title or the word "Appendix": alone, it is a value ("Type\n\n      1").
        const std::string_view title = TitleAfter(body.substr(taken));
        const bool dotted = number.find('.') != std::string::npos || body[taken - 1] == '.';
        if (contents.found) {
            const TitleKey* named = contents.Numbered(number);
            if (named == nullptr || (!title.empty() && !SameTitle(*named, TitleKey(title))) ||
                (title.empty() && !dotted && !appendix))
                continue;
        } else if (!dotted) {
            continue;
        } else if (!ReadsAsTitle(title)) {
            continue;
        }
        if (lines.IsFurniture(start, mark) || !lines.SeparatedAbove(start, mark))
            continue;
        if ((title.empty() || !contents.found) && !lines.SeparatedBelow(start, mark))
            continue;
        builder.Add(i, start, std::move(number));
    }
}

// A contents-list entry that no heading gave, and the line that may stand for it.
struct Wanted {
    TitleKey key;
    std::string number;    // the list's; empty when unnumbered
    std::string_view name; // the identifier an unnumbered title opens with, or empty
    bool taken = false;
};

// The entries of the list that the reading found no line for: numbered ones by number,
// unnumbered ones by title as a title's key leads another's.
std::vector<Wanted> WantedEntries(const ContentsList& contents, const ContentsBuilder& builder) {
    std::vector<std::string_view> numbers;
    std::vector<TitleKey> titles;
    for (const FullContentsEntry& entry : builder.Entries()) {
        std::string_view title = TrimSpaceOrTab(entry.text);
        if (!entry.number.empty()) {
            numbers.emplace_back(entry.number);
            std::string number;
            std::size_t taken = ReadAppendix(title, number);
            if (taken == 0)
                taken = ReadNumber(title, number);
            title = TitleAfter(title.substr(taken));
        }
        titles.emplace_back(title);
    }
    std::sort(numbers.begin(), numbers.end());
    std::sort(titles.begin(), titles.end());
    std::vector<Wanted> wanted;
    for (std::size_t k = 0; k < contents.numbered.size(); ++k) {
        const auto& [number, key] = contents.numbered[k];
        if (k > 0 && contents.numbered[k - 1].first == number)
            continue; // the first entry of a number is the one looked for
        if (!key.Empty() && !std::binary_search(numbers.begin(), numbers.end(), std::string_view(number)))
            wanted.push_back(Wanted{key, number, {}});
    }
    for (const auto& [key, name] : contents.named) {
        // Found when a title leads the key or the key leads a title: the titles that the key leads
        // sort right from it on; a title that leads the key is one of its prefixes.
        const auto from = std::lower_bound(titles.begin(), titles.end(), key);
        bool found = from != titles.end() && SameTitle(*from, key);
        for (std::size_t n = key.View().size(); n > 0 && !found; --n)
            found = std::binary_search(titles.begin(), titles.end(), TitleKey(key.View().substr(0, n)));
        if (!found)
            wanted.push_back(Wanted{key, {}, name});
    }
    return wanted;
}

// Lines that stand for the entries that the list names and no heading gave, looked for only
// after the list and only when there are such entries, so that no prose comes in by them:
// a comment line "-- Title" (MIB modules head their groups so), a line of the first column that
// opens with the identifier the entry's title opens with ("jmJobIndex OBJECT-TYPE"), and a line
// "Label: Title" of the first column whose label is one short word (a catalogue's records). The
// title must be the entry's, as far as the list's key of it goes; each entry is taken once, by its
// first such line. The entry keeps the list's number: a comment holds no number of its own.
void AddListedLeftovers(TextLines& lines, const std::vector<Mark>& marks, const ContentsList& contents,
                        ContentsBuilder& builder) {
    std::vector<Wanted> wanted = WantedEntries(contents, builder);
    if (wanted.empty())
        return;
    std::vector<std::size_t> byKey(wanted.size());
    for (std::size_t k = 0; k < wanted.size(); ++k)
        byKey[k] = k;
    std::stable_sort(byKey.begin(), byKey.end(),
                     [&](std::size_t a, std::size_t b) { return wanted[a].key < wanted[b].key; });
    std::unordered_map<std::string_view, std::size_t> byName;
    for (std::size_t k = wanted.size(); k-- > 0;)
        if (!wanted[k].name.empty())
            byName.insert_or_assign(wanted[k].name, k);
    // The first entry of this title not yet taken, or none.
    auto takeTitle = [&](std::string_view title) -> Wanted* {
        const TitleKey key(title);
        auto at = std::lower_bound(byKey.begin(), byKey.end(), key,
                                   [&](std::size_t k, const TitleKey& t) { return wanted[k].key < t; });
        for (; at != byKey.end() && wanted[*at].key == key; ++at)
            if (!wanted[*at].taken)
                return &wanted[*at];
        return nullptr;
    };

    std::vector<uint32_t> entryLines;
    for (const FullContentsEntry& entry : builder.Entries())
        entryLines.push_back(entry.line);
    auto isEntry = [&](uint32_t line) {
        return std::binary_search(entryLines.begin(), entryLines.end(), line);
    };

    // The comment lines after the list, with their lines.
    struct Comment {
        std::size_t offset;
        uint32_t line;
        std::string_view title;
    };
    std::vector<Comment> comments;
    const char* text = lines.Text();
    // A vector search for two hyphens and a blank after a blank or a line feed, counting the line
    // feeds on the way: a figure's border ("+----+") has none, and the few hits are each looked at
    // on their own line, where only blanks may stand before them.
    const std::size_t length = lines.Length();
    std::size_t q = lines.NextLine(contents.lastOffset); // the byte before it is a line feed
    uint32_t lineNo = contents.last + 1;                 // the line at q
    auto dashesAt = [&](std::size_t at, uint32_t line) {
        const std::size_t dashes = at;
        while (IsSpaceOrTab(text[at - 1]))
            --at;
        if (text[at - 1] != LF)
            return;
        const std::string_view title = TrimSpaceOrTab(lines.Body(at).substr(dashes + 2 - at));
        if (!title.empty())
            comments.push_back(Comment{at, line, title});
    };
#if SCRIVOLO_SSE2
    using namespace simd;
    const __m128i dash = _mm_set1_epi8('-');
    const __m128i lf = _mm_set1_epi8(LF);
    // 64 bytes a step: only two hyphens in a row stop the round, and that step is looked at byte by
    // byte.
    const auto dashPairs = [dash](const char* block, __m128i bytes, __m128i) {
        return _mm_and_si128(_mm_cmpeq_epi8(bytes, dash), _mm_cmpeq_epi8(Load(block + 1), dash));
    };
    while (q + 66 <= length) {
        const std::size_t steps = std::min((length - q - 2) / 64, LANE_STEPS);
        if (!CountLineFeedsToMark(text, q, steps, lineNo, dashPairs))
            continue;
        __m128i isLineFeed[4];
        __m128i pairs[4];
        for (int b = 0; b < 4; ++b) {
            const char* p = text + q + 16 * b;
            const __m128i cur = Load(p);
            isLineFeed[b] = _mm_cmpeq_epi8(cur, lf);
            pairs[b] = dashPairs(p, cur, isLineFeed[b]);
        }
        const uint64_t lineFeeds = Mask64(isLineFeed[0], isLineFeed[1], isLineFeed[2], isLineFeed[3]);
        for (uint64_t m = Mask64(pairs[0], pairs[1], pairs[2], pairs[3]); m != 0; m &= m - 1) {
            const auto bit = static_cast<unsigned>(std::countr_zero(m));
            const std::size_t at = q + bit;
            if (IsSpaceOrTab(text[at + 2]) && (IsSpaceOrTab(text[at - 1]) || text[at - 1] == LF))
                dashesAt(at, lineNo + CountBits(lineFeeds & ((uint64_t{1} << bit) - 1)));
        }
        lineNo += CountBits(lineFeeds);
        q += 64;
    }
#endif
    for (; q + 2 < length; ++q) {
        if (text[q] == '-' && text[q + 1] == '-' && IsSpaceOrTab(text[q + 2]) &&
            (IsSpaceOrTab(text[q - 1]) || text[q - 1] == LF))
            dashesAt(q, lineNo);
        lineNo += text[q] == LF ? 1 : 0;
    }

    const std::size_t first = builder.Entries().size();
    auto add = [&](Wanted* w, uint32_t line, std::size_t offset) {
        w->taken = true;
        builder.Add(line, offset, w->number);
    };
    std::size_t c = 0;
    for (const Mark& mark : marks) {
        for (; c < comments.size() && comments[c].offset < mark.offset; ++c)
            if (Wanted* w = takeTitle(comments[c].title); w != nullptr && !isEntry(comments[c].line))
                add(w, comments[c].line, comments[c].offset);
        if (mark.line <= contents.last || !(IsUpper(text[mark.offset]) || IsLower(text[mark.offset])))
            continue;
        if (isEntry(mark.line))
            continue;
        const std::string_view s = lines.Body(mark.offset);
        Wanted* w = nullptr;
        if (const std::string_view name = Identifier(s); !name.empty()) {
            const auto hit = byName.find(name);
            if (hit != byName.end() && !wanted[hit->second].taken)
                w = &wanted[hit->second];
        }
        const std::size_t colon = s.find(": ");
        if (w == nullptr && colon != std::string_view::npos && colon > 0 && colon <= 16 && IsUpper(s[0]) &&
            std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(colon),
                        [](char ch) { return IsUpper(ch) || IsLower(ch); }))
            w = takeTitle(TrimSpaceOrTab(s.substr(colon + 1)));
        if (w != nullptr && !lines.IsFurniture(mark.offset, mark))
            add(w, mark.line, mark.offset);
    }
    for (; c < comments.size(); ++c)
        if (Wanted* w = takeTitle(comments[c].title); w != nullptr && !isEntry(comments[c].line))
            add(w, comments[c].line, comments[c].offset);
    builder.MergeFrom(first);
}

} // namespace

std::vector<FullContentsEntry> BuildFullContents(const char* text, std::size_t length,
                                                 const std::vector<SectionHeading>& headings) {
    length = std::min(length, RFC_BUFFER_SIZE);
    TextLines lines(text, length, FirstLineStart(text, length));
    ContentsBuilder builder(text, length);
    // The first column holds the headings of most RFCs, and their contents list. The indented lines
    // after a blank line are read only where they are needed: without a list, those that open like
    // a heading; when the list names numbers that the first column lacks, as in old RFCs that
    // indent their headings, every one of them.
    std::vector<Mark> marks = FindMarks<Indented::Openings>(text, length);
    ContentsList contents = FindContentsList(lines, marks);
    builder.Reserve(headings.size() + 16);
    ReadEntries(lines, marks, headings, contents, !contents.found, builder);
    if (contents.found && !builder.CoversNumbers(contents)) {
        marks = FindMarks<Indented::All>(text, length);
        contents.Unclaim();
        builder = ContentsBuilder(text, length);
        builder.Reserve(headings.size() + 16);
        ReadEntries(lines, marks, headings, contents, true, builder);
    }
    builder.DropRepeatedTitles();
    if (contents.found)
        AddListedLeftovers(lines, marks, contents, builder);
    builder.LinkParents();
    return builder.Take();
}
