// The placing of errata. Quotes are looked for in the text as printed, where the furniture of a page
// break is passed over between two words; the lines found there are carried over to the text
// without furniture by pairing its lines with those of the other text, which holds the same lines
// with the furniture's taken out. The quote's first word is searched for, and each place it stands
// is compared with the whole quote, whitespace runs counting as one; first inside the erratum's
// section, then anywhere. A budget of comparisons, in proportion to the text, keeps a hostile list
// from making it slow. The text is read as little as the answers need: its lines are counted a
// block at a time and found within a block when asked for, and a word searched for across most of
// the text has its places listed once, for every later reading and erratum that starts with it.
#include "errata_placing.h"

#include "full_contents.h"
#include "reference_finder.h"
#include "simd.h"
#include "text_chars.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace {

using text_chars::AsciiLower;
using text_chars::IsAlnum;
using text_chars::IsWhitespace;
using text_chars::StartsWith;
using text_chars::TrimWhitespace;

constexpr std::size_t npos = std::string_view::npos;
// How far after one piece of a quote the next may begin: text left out with "[...]", and the lines
// between two lines that a submitter picked out of a passage.
constexpr std::size_t kPieceGap = 16 * 1024;
constexpr std::size_t kLineGap = 1024;
// How many lines of the printed text may stand between two lines that follow each other in the
// text without furniture: the furniture of a few close page breaks.
constexpr uint32_t kAlignWindow = 64;

// Whitespace as quotes are compared: a table's column rule counts as space too, since submitters
// often quote a row without its rules.
bool IsBlank(char c) {
    return IsWhitespace(c) || c == '|';
}

// The section number at the start of s: "4.2.10." gives "4.2.10".
std::string NumberAt(std::string_view s) {
    return std::string(text_chars::LeadingNumber(s));
}

// An appendix's name at the start of s: a capital letter alone or followed by ".N" groups.
std::string AppendixAt(std::string_view s) {
    if (s.empty() || s[0] < 'A' || s[0] > 'Z')
        return {};
    if (s.size() > 1 && !IsWhitespace(s[1]) && s[1] != '.' && s[1] != ',' && s[1] != ':')
        return {};
    // "A number of details ..." is a sentence, not appendix A.
    if (s.size() > 1 && IsWhitespace(s[1])) {
        const std::string_view rest = TrimWhitespace(s.substr(1));
        if (!rest.empty() && IsAlnum(rest[0]))
            return {};
    }
    if (s.size() > 1 && s[1] == '.' && s.size() > 2 && !(s[2] >= '0' && s[2] <= '9') && !IsWhitespace(s[2]))
        return {};
    std::string name(1, s[0]);
    if (s.size() > 2 && s[1] == '.') {
        const std::string rest = NumberAt(s.substr(2));
        if (!rest.empty())
            name += '.' + rest;
    }
    return name;
}

// The section a word of s introduces ("section 3.7", "appendix b"), searched case-blind.
std::optional<ErratumSection> AfterWord(std::string_view s, std::string_view lowerWord) {
    const std::string lower = AsciiLower(s);
    const std::size_t at = lower.find(lowerWord);
    if (at == npos || (at > 0 && IsAlnum(lower[at - 1])))
        return std::nullopt;
    std::string_view rest = TrimWhitespace(s.substr(at + lowerWord.size()));
    ErratumSection found;
    if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
        found.kind = ErratumSection::Kind::Number;
        found.name = NumberAt(rest);
    } else if (!rest.empty()) {
        std::string upper(rest.substr(0, std::min<std::size_t>(rest.size(), 12)));
        if (upper[0] >= 'a' && upper[0] <= 'z')
            upper[0] = static_cast<char>(upper[0] - 0x20);
        found.name = AppendixAt(upper);
        found.kind = ErratumSection::Kind::Appendix;
    }
    if (found.name.empty())
        return std::nullopt;
    return found;
}

// The blocks of a quote between the submitter's own lines: "Section 4 says:" and the like start a
// new block, "It should say:" ends the quote.
bool IsIntroLine(std::string_view lower) {
    if (lower.size() > 120 || lower.empty() || lower.back() != ':')
        return false;
    return lower.find("says") != npos || lower.find("reads") != npos || lower.find("states") != npos ||
           lower == "old:" || StartsWith(lower, "original") || StartsWith(lower, "current");
}

bool IsCorrectionStart(std::string_view lower) {
    for (const char* words : {"it should say", "should say", "it should read", "should read",
                              "should be:", "new:", "corrected text", "replace with", "change to"})
        if (StartsWith(lower, words))
            return true;
    return false;
}

// A piece with its whitespace made single spaces and its ends trimmed to a letter or digit, since
// a quote's punctuation at either end is often the submitter's own.
void AddPiece(std::vector<std::string>& pieces, std::string_view text) {
    const std::string piece = text_chars::CollapseRuns(text, [](char c) { return IsBlank(c); });
    const auto firstAlnum = std::find_if(piece.begin(), piece.end(), IsAlnum);
    if (firstAlnum == piece.end())
        return;
    const auto lastAlnum = std::find_if(piece.rbegin(), piece.rend(), IsAlnum).base();
    pieces.emplace_back(firstAlnum, lastAlnum);
}

// Splits a block at the marks of left-out text: "[...]", "[..]", "...", and the ellipsis character.
void SplitBlock(std::vector<std::string>& pieces, std::string_view block) {
    std::size_t from = 0;
    std::size_t k = 0;
    while (k < block.size()) {
        std::size_t mark = 0;
        if (block[k] == '[') {
            std::size_t e = k + 1;
            while (e < block.size() && (block[e] == '.' || block[e] == ' '))
                ++e;
            if (e < block.size() && block[e] == ']' && e - k >= 3 &&
                block.substr(k, e - k).find("..") != npos)
                mark = e + 1 - k;
        } else if (block.substr(k, 3) == "...") {
            mark = 3;
            while (k + mark < block.size() && block[k + mark] == '.')
                ++mark;
        } else if (block.substr(k, 3) == "\xE2\x80\xA6") {
            mark = 3;
        }
        if (mark == 0) {
            ++k;
            continue;
        }
        AddPiece(pieces, block.substr(from, k - from));
        k += mark;
        from = k;
    }
    AddPiece(pieces, block.substr(from));
}

// The line feeds in [p, p + n), sixteen bytes at a time.
uint32_t CountLineFeeds(const char* p, std::size_t n) {
    uint32_t count = 0;
    std::size_t k = 0;
#if SCRIVOLO_SSE2
    const __m128i lf = _mm_set1_epi8('\n');
    while (k + 16 <= n) {
        // A lane takes one compare result a step: added up before it can pass 255.
        __m128i lanes = _mm_setzero_si128();
        for (std::size_t steps = 0; steps < 255 && k + 16 <= n; ++steps, k += 16)
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(simd::Load(p + k), lf));
        count += simd::LaneSum(lanes);
    }
#endif
    for (; k < n; ++k)
        count += p[k] == '\n' ? 1 : 0;
    return count;
}

// Steps of comparison left for the whole document's errata.
struct Budget {
    std::size_t left = 0;
    bool Spend(std::size_t steps) {
        if (steps > left) {
            left = 0;
            return false;
        }
        left -= steps;
        return true;
    }
};

// How many bytes of a and b from their start are the same, up to limit.
std::size_t SameBytes(const char* a, const char* b, std::size_t limit) {
    std::size_t k = 0;
#if SCRIVOLO_SSE2
    for (; k + 16 <= limit; k += 16) {
        const auto differ = static_cast<unsigned>(
            ~_mm_movemask_epi8(_mm_cmpeq_epi8(simd::Load(a + k), simd::Load(b + k))) & 0xFFFF);
        if (differ != 0)
            return k + static_cast<std::size_t>(std::countr_zero(differ));
    }
#endif
    while (k < limit && a[k] == b[k])
        ++k;
    return k;
}

// One text and its lines. The line feeds before every block of kLineBlock bytes are counted once;
// a line's start is then found inside its block, and the last line found is kept, since the
// pairing of lines and the furniture's passing walk the lines one after another.
class LinedText {
public:
    LinedText() = default;
    LinedText(const char* text, std::size_t length, const CDWordArray* pageLines = nullptr)
        : text(text), length(length), pageLines(pageLines) {
        const std::size_t blocks = (length + kLineBlock - 1) / kLineBlock;
        m_arBefore.resize(blocks + 1);
        uint32_t feeds = 0;
        for (std::size_t b = 0; b < blocks; ++b) {
            m_arBefore[b] = feeds;
            const std::size_t from = b * kLineBlock;
            feeds += CountLineFeeds(text + from, std::min(kLineBlock, length - from));
        }
        m_arBefore[blocks] = feeds;
    }

    const char* text = nullptr;
    std::size_t length = 0;
    const CDWordArray* pageLines = nullptr; // the lines of its form feeds, when it has furniture

    // Line feeds plus one: a text that ends with a line feed has an empty last line.
    uint32_t Lines() const { return m_arBefore.empty() ? 1 : m_arBefore.back() + 1; }

    std::string_view Line(uint32_t line) const {
        if (line >= Lines())
            return {};
        const std::size_t start = OffsetOf(line);
        const std::size_t end = OffsetOf(line + 1);
        return std::string_view(text + start, end - start);
    }
    uint32_t LineOf(std::size_t offset) const {
        offset = std::min(offset, length);
        const std::size_t b = offset / kLineBlock;
        if (b + 1 >= m_arBefore.size())
            return Lines() - 1;
        return m_arBefore[b] + CountLineFeeds(text + b * kLineBlock, offset - b * kLineBlock);
    }
    std::size_t OffsetOf(uint32_t line) const {
        if (line >= Lines())
            return length;
        if (line == 0)
            return 0;
        if (line != m_nFoundLine) {
            std::size_t from = 0;
            uint32_t feeds = 0; // the feeds still to pass from there
            if (line == m_nFoundLine + 1) {
                from = m_nFoundOffset;
                feeds = 1;
            } else {
                // The block that holds the line's feed: the last one with fewer feeds before it.
                const auto it = std::lower_bound(m_arBefore.begin(), m_arBefore.end(), line);
                const std::size_t b = static_cast<std::size_t>(it - m_arBefore.begin()) - 1;
                from = b * kLineBlock;
                feeds = line - m_arBefore[b];
            }
            for (; feeds > 0; --feeds)
                from = static_cast<std::size_t>(
                           static_cast<const char*>(std::memchr(text + from, '\n', length - from)) - text) +
                       1;
            m_nFoundLine = line;
            m_nFoundOffset = from;
        }
        return m_nFoundOffset;
    }

private:
    static constexpr std::size_t kLineBlock = 512;
    std::vector<uint32_t> m_arBefore; // line feeds before each block, and in all after the last
    mutable uint32_t m_nFoundLine = 0;
    mutable std::size_t m_nFoundOffset = 0;
};

// Whether the text at t[j] begins with the piece's word at piece[i] (up to its next space).
bool WordAt(std::string_view piece, std::size_t i, const LinedText& text, std::size_t j) {
    std::size_t e = piece.find(' ', i);
    if (e == npos)
        e = piece.size();
    return e - i <= text.length - j && std::memcmp(piece.data() + i, text.text + j, e - i) == 0;
}

// Where a quote that stopped matching at t[j], before the word at piece[i], goes on past the
// furniture of a page break that stands a few lines around: at the first of the lines after the
// form feed that starts with that word. npos when no page break is near or no such line follows.
std::size_t PastFurniture(std::string_view piece, std::size_t i, const LinedText& text, std::size_t j) {
    if (text.pageLines == nullptr || text.pageLines->empty())
        return npos;
    const uint32_t line = text.LineOf(j);
    const uint32_t back = line > HF_SCAN_LINES_BACK + 3 ? line - (HF_SCAN_LINES_BACK + 3) : 0;
    const auto it = std::lower_bound(text.pageLines->begin(), text.pageLines->end(), back);
    if (it == text.pageLines->end() || *it > line + HF_SCAN_LINES_BACK + 1)
        return npos;
    const uint32_t lines = text.Lines();
    for (uint32_t l = *it + 1; l < lines && l <= *it + HF_SCAN_LINES_FORWARD + 4; ++l) {
        std::size_t k = text.OffsetOf(l);
        const std::size_t end = text.OffsetOf(l + 1);
        while (k < end && IsBlank(text.text[k]))
            ++k;
        if (k < end && k > j && WordAt(piece, i, text, k))
            return k;
    }
    return npos;
}

// Compares a piece (whitespace runs made one space) with the text from t[j]: any run of whitespace
// stands for the piece's space, a line broken after a hyphen matches the word unbroken on either
// side, and between two words the furniture of a page break is passed over. Returns the end of the
// text matched, or npos.
std::size_t MatchAt(std::string_view piece, const LinedText& text, std::size_t j, Budget& budget) {
    const char* const t = text.text;
    const std::size_t n = text.length;
    const std::size_t start = j;
    std::size_t i = 0;
    // The last word boundary passed, where the furniture may have stood.
    std::size_t wordI = npos;
    std::size_t wordJ = 0;
    while (i < piece.size()) {
        bool fail = j >= n;
        if (!fail) {
            const char pc = piece[i];
            const char tc = t[j];
            if (pc == ' ') {
                if (IsBlank(tc)) {
                    while (j < n && IsBlank(t[j]))
                        ++j;
                    ++i;
                    wordI = i;
                    wordJ = j;
                    continue;
                }
                if (i > 0 && piece[i - 1] == '-') {
                    ++i;
                    continue;
                }
                fail = true;
            } else if (IsBlank(tc)) {
                if (j > start && t[j - 1] == '-') {
                    while (j < n && IsBlank(t[j]))
                        ++j;
                    continue;
                }
                fail = true;
            } else if (pc != tc) {
                fail = true;
            }
        }
        if (fail) {
            if (wordI == npos)
                break;
            const std::size_t past = PastFurniture(piece, wordI, text, wordJ);
            budget.Spend(j - start + 16);
            if (past == npos)
                break;
            i = wordI;
            j = past;
            wordI = npos;
            continue;
        }
        ++i;
        ++j;
    }
    budget.Spend(j - start + 1);
    return i == piece.size() ? j : npos;
}

// The first place of the word in [from, stop), or stop: the places where the word's first and
// last bytes stand at the right distance, sixteen at a time, compared whole.
const char* Search(const char* from, const char* stop, std::string_view word) {
    const std::size_t n = word.size();
    if (n == 0 || static_cast<std::size_t>(stop - from) < n)
        return stop;
    if (n == 1) {
        const void* hit = std::memchr(from, word[0], static_cast<std::size_t>(stop - from));
        return hit == nullptr ? stop : static_cast<const char*>(hit);
    }
    const char* const last = stop - n; // the last place the word may start
    const char* p = from;
#if SCRIVOLO_SSE2
    const __m128i head = _mm_set1_epi8(word.front());
    const __m128i tail = _mm_set1_epi8(word.back());
    for (; p + 15 <= last; p += 16) {
        const __m128i both =
            _mm_and_si128(_mm_cmpeq_epi8(simd::Load(p), head), _mm_cmpeq_epi8(simd::Load(p + n - 1), tail));
        for (auto m = static_cast<unsigned>(_mm_movemask_epi8(both)); m != 0; m &= m - 1) {
            const char* const at = p + std::countr_zero(m);
            if (std::memcmp(at + 1, word.data() + 1, n - 2) == 0)
                return at;
        }
    }
#endif
    for (; p <= last; ++p)
        if (*p == word.front() && p[n - 1] == word.back() && std::memcmp(p + 1, word.data() + 1, n - 2) == 0)
            return p;
    return stop;
}

// Every place of a word that a search of most of the text asks for, listed the first time it does:
// the readings of one quote and the quotes of many errata start with the same words, and a word
// that the text lacks then costs one pass, not one per search. A search of a short stretch (the
// rest of a quote after its first piece, a section) reads the text itself unless the word is listed.
class WordPlaces {
public:
    explicit WordPlaces(const LinedText& text) : m_text(text) {}

    // The first place of the word in [from, stop), or stop, as Search finds it.
    const char* Find(const char* from, const char* stop, std::string_view word) {
        auto it = m_lists.find(word);
        if (it == m_lists.end()) {
            if (static_cast<std::size_t>(stop - from) < m_text.length / 2)
                return Search(from, stop, word);
            it = m_lists.emplace(std::string(word), List(word)).first;
        }
        const char* const base = m_text.text;
        const std::vector<uint32_t>& places = it->second;
        const auto at = std::lower_bound(places.begin(), places.end(), static_cast<std::size_t>(from - base));
        if (at == places.end() || *at + word.size() > static_cast<std::size_t>(stop - base))
            return stop;
        return base + *at;
    }

private:
    std::vector<uint32_t> List(std::string_view word) const {
        std::vector<uint32_t> places;
        const char* const stop = m_text.text + m_text.length;
        for (const char* p = Search(m_text.text, stop, word); p != stop; p = Search(p + 1, stop, word))
            places.push_back(static_cast<uint32_t>(p - m_text.text));
        return places;
    }

    const LinedText& m_text;
    std::map<std::string, std::vector<uint32_t>, std::less<>> m_lists;
};

// The first place in [from, to) where the piece starts, searched by its first word; its end in end.
std::size_t FindPiece(std::string_view piece, const LinedText& text, WordPlaces& places, std::size_t from,
                      std::size_t to, std::size_t& end, Budget& budget) {
    const std::size_t firstSpace = piece.find(' ');
    std::string_view word = piece.substr(0, firstSpace);
    // A word that a line break may split after its hyphen is looked for up to the hyphen.
    if (const std::size_t hyphen = word.find('-'); hyphen != npos && hyphen > 0)
        word = word.substr(0, hyphen + 1);
    to = std::min(to, text.length);
    if (word.empty() || from >= to)
        return npos;
    const char* const base = text.text;
    const char* const stop = base + std::min(text.length, to + word.size() - 1);
    const char* cursor = base + from;
    while (budget.left > 0) {
        const char* hit = places.Find(cursor, stop, word);
        budget.Spend(static_cast<std::size_t>(hit - cursor) / 4 + 1);
        if (hit == stop)
            return npos;
        const std::size_t at = static_cast<std::size_t>(hit - base);
        const std::size_t matched = MatchAt(piece, text, at, budget);
        if (matched != npos) {
            end = matched;
            return at;
        }
        cursor = hit + 1;
    }
    return npos;
}

// The first place in [from, to) where the quote's first piece starts and every later piece follows
// the one before it; [first, last] are the bytes of the text that it covers.
bool FindQuote(const std::vector<std::string>& pieces, std::size_t gap, const LinedText& text,
               WordPlaces& places, std::size_t from, std::size_t to, std::size_t& first, std::size_t& last,
               Budget& budget) {
    std::size_t pos = from;
    while (pos < to && budget.left > 0) {
        std::size_t end = 0;
        const std::size_t start = FindPiece(pieces[0], text, places, pos, to, end, budget);
        if (start == npos)
            return false;
        bool all = true;
        for (std::size_t k = 1; k < pieces.size() && all; ++k) {
            std::size_t pieceEnd = 0;
            all = FindPiece(pieces[k], text, places, end, end + gap, pieceEnd, budget) != npos;
            end = pieceEnd;
        }
        if (all) {
            first = start;
            last = end - 1;
            return true;
        }
        pos = start + 1;
    }
    return false;
}

// The lines of the printed text paired with those of the text without furniture, walked forward
// from the nearest heading that both texts share, since headings are never furniture: each line of
// the text without furniture pairs with the next printed line that is the same, near enough.
class LineMap {
public:
    LineMap(const CRfcDocument& doc, const LinedText& noHF, const LinedText& original)
        : m_doc(doc), m_noHF(noHF), m_original(original) {
        m_bHeadingsPair = doc.SectionHeadingsNoHF().size() == doc.SectionHeadings().size();
    }

    // The line of the text without furniture that holds the printed line, or the one before it.
    uint32_t ToNoHF(uint32_t line) {
        StartNear(line, m_doc.SectionHeadings(), m_nOriginal);
        const uint32_t lines = m_noHF.Lines();
        while (m_nNoHF + 1 < lines) {
            PassSameLines(line);
            if (m_nNoHF + 1 >= lines || Next() > line)
                break;
            Step();
        }
        return m_nNoHF;
    }

private:
    // The steps over lines that both texts hold alike, taken at once: where the bytes after the two
    // lines of the walk are the same, each of their whole lines pairs with the first printed line
    // after the last pair, as a step would find it, up to the printed line asked for.
    void PassSameLines(uint32_t line) {
        if (line <= m_nOriginal)
            return;
        const std::size_t a = m_noHF.OffsetOf(m_nNoHF + 1);
        const std::size_t b = m_original.OffsetOf(m_nOriginal + 1);
        const std::size_t limit = std::min(m_noHF.length - a, m_original.OffsetOf(line + 1) - b);
        const std::size_t same = SameBytes(m_noHF.text + a, m_original.text + b, limit);
        const uint32_t lines = CountLineFeeds(m_noHF.text + a, same);
        if (lines > 0)
            Set(m_nNoHF + lines, m_nOriginal + lines);
    }
    // Starts the walk again at the nearest shared heading at or before the line, when it lies past
    // the walk or the line lies before the walk.
    void StartNear(uint32_t line, const std::vector<SectionHeading>& headings, uint32_t walked) {
        if (m_bHeadingsPair && !headings.empty()) {
            const auto it = std::upper_bound(headings.begin(), headings.end(), line,
                                             [](uint32_t l, const SectionHeading& h) { return l < h.line; });
            if (it != headings.begin()) {
                const std::size_t k = static_cast<std::size_t>(it - headings.begin()) - 1;
                const uint32_t h = headings[k].line;
                const uint32_t n = m_doc.SectionHeadingsNoHF()[k].line;
                const uint32_t o = m_doc.SectionHeadings()[k].line;
                if ((h > walked || line < walked) && m_noHF.Line(n) == m_original.Line(o)) {
                    Set(n, o);
                    return;
                }
            }
        }
        if (line < walked)
            Set(0, 0);
    }
    void Set(uint32_t n, uint32_t o) {
        m_nNoHF = n;
        m_nOriginal = o;
        m_bNext = false;
    }
    // The printed line that pairs with the next line of the text without furniture.
    uint32_t Next() {
        if (!m_bNext) {
            const uint32_t lines = m_original.Lines();
            const std::string_view want = m_noHF.Line(m_nNoHF + 1);
            m_nNext = std::min(m_nOriginal + 1, lines - 1);
            for (uint32_t o = m_nOriginal + 1; o <= m_nOriginal + kAlignWindow && o < lines; ++o)
                if (m_original.Line(o) == want) {
                    m_nNext = o;
                    break;
                }
            m_bNext = true;
        }
        return m_nNext;
    }
    void Step() {
        const uint32_t o = Next();
        Set(m_nNoHF + 1, o);
    }

    const CRfcDocument& m_doc;
    const LinedText& m_noHF;
    const LinedText& m_original;
    bool m_bHeadingsPair = false;
    uint32_t m_nNoHF = 0;
    uint32_t m_nOriginal = 0;
    bool m_bNext = false;
    uint32_t m_nNext = 0;
};

std::string_view HeadingWords(std::string_view text) {
    return TrimWhitespace(text);
}

// The sections of the printed text: the section scan's headings, and the full contents
// (appendices, unnumbered headings) once an erratum asks for them.
class SectionFinder {
public:
    explicit SectionFinder(const CRfcDocument& doc) : m_doc(doc) {}

    struct Found {
        uint32_t line = 0;
        uint32_t end = 0; // the line of the next heading of the same or an upper level, or past the text
    };

    std::optional<Found> Find(const ErratumSection& section, uint32_t lineCount) {
        std::string name = section.name;
        while (!name.empty()) {
            if (auto found = FindExact(section.kind, name, lineCount))
                return found;
            if (section.kind == ErratumSection::Kind::Named)
                break;
            // A subsection that the text does not hold is placed at its parent.
            const std::size_t dot = name.rfind('.');
            if (dot == npos)
                break;
            name.resize(dot);
        }
        return std::nullopt;
    }

private:
    std::optional<Found> FindExact(ErratumSection::Kind kind, const std::string& name, uint32_t lineCount) {
        const std::vector<SectionHeading>& headings = m_doc.SectionHeadings();
        if (kind == ErratumSection::Kind::Number) {
            if (const auto k = NumberedHeading(name)) {
                Found found{headings[*k].line, lineCount};
                for (std::size_t j = *k + 1; j < headings.size(); ++j)
                    if (headings[j].level <= headings[*k].level) {
                        found.end = headings[j].line;
                        break;
                    }
                return found;
            }
        }
        const std::vector<FullContentsEntry>& entries = Contents();
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const FullContentsEntry& e = entries[k];
            const bool match = kind == ErratumSection::Kind::Named
                                   ? e.number.empty() && AsciiLower(HeadingWords(e.text)) == AsciiLower(name)
                                   : e.number == name;
            if (!match)
                continue;
            Found found{e.line, lineCount};
            for (std::size_t j = k + 1; j < entries.size(); ++j)
                if (entries[j].level <= e.level) {
                    found.end = entries[j].line;
                    break;
                }
            return found;
        }
        return std::nullopt;
    }

    // The first heading that the section scan's rule gives for the number, asked only of the
    // headings whose text starts with it: the headings sorted by their text once, since a list asks
    // for many numbers.
    std::optional<std::size_t> NumberedHeading(const std::string& name) {
        const std::vector<SectionHeading>& headings = m_doc.SectionHeadings();
        if (m_arByText.empty()) {
            for (std::size_t k = 0; k < headings.size(); ++k) {
                std::string_view t = headings[k].text;
                while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
                    t.remove_suffix(1);
                m_arByText.emplace_back(t, k);
            }
            std::sort(m_arByText.begin(), m_arByText.end());
        }
        static const std::vector<uint32_t> kOneLine{0};
        std::optional<std::size_t> first;
        auto it = std::lower_bound(m_arByText.begin(), m_arByText.end(),
                                   std::pair<std::string_view, std::size_t>(name, 0));
        for (; it != m_arByText.end() && it->first.substr(0, name.size()) == name; ++it)
            if ((!first || it->second < *first) && FindSectionHeading(it->first, kOneLine, name))
                first = it->second;
        return first;
    }

    const std::vector<FullContentsEntry>& Contents() {
        if (!m_bContents) {
            const RfcText text = m_doc.Text(DisplayMode::Original);
            m_contents = BuildFullContents(text.text, text.length, text.headings);
            m_bContents = true;
        }
        return m_contents;
    }

    const CRfcDocument& m_doc;
    std::vector<std::pair<std::string_view, std::size_t>> m_arByText; // the headings' texts, line ends cut
    std::vector<FullContentsEntry> m_contents;
    bool m_bContents = false;
};

// A line that names a page of the printed RFC ("p71", "p. 72", "Page 67"): the submitter's note.
bool IsPageNote(std::string_view lower) {
    if (StartsWith(lower, "page"))
        lower.remove_prefix(4);
    else if (StartsWith(lower, "p"))
        lower.remove_prefix(1);
    else
        return false;
    if (!lower.empty() && lower[0] == '.')
        lower.remove_prefix(1);
    lower = TrimWhitespace(lower);
    return !lower.empty() &&
           std::all_of(lower.begin(), lower.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The blocks of a quote between the submitter's own lines, line ends LF: "Section 4 says:" and the
// like start a new block, "It should say:" ends the quote, a page note is dropped.
std::vector<std::string> QuoteBlocks(std::string_view origText) {
    std::vector<std::string> blocks(1);
    std::string lower; // the line, trimmed and in lower case, in one buffer for all lines
    std::size_t k = 0;
    while (k < origText.size()) {
        std::size_t e = origText.find('\n', k);
        if (e == npos)
            e = origText.size();
        const std::string_view line = origText.substr(k, e - k);
        k = e + 1;
        lower.assign(TrimWhitespace(line));
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c | 0x20);
        if (IsCorrectionStart(lower))
            break;
        if (IsIntroLine(lower)) {
            if (!blocks.back().empty())
                blocks.emplace_back();
            continue;
        }
        if (IsPageNote(lower))
            continue;
        blocks.back().append(line);
        blocks.back() += '\n';
    }
    return blocks;
}

// The quote's paragraphs (split at blank lines), each as its pieces.
std::vector<std::vector<std::string>> QuoteParagraphs(const std::vector<std::string>& blocks) {
    std::vector<std::vector<std::string>> paragraphs;
    for (const std::string& block : blocks) {
        std::string paragraph;
        std::size_t k = 0;
        while (k <= block.size()) {
            std::size_t e = block.find('\n', k);
            if (e == npos)
                e = block.size();
            const std::string_view line(block.data() + k, e - k);
            k = e + 1;
            if (TrimWhitespace(line).empty() || k > block.size()) {
                paragraph.append(line);
                std::vector<std::string> pieces;
                SplitBlock(pieces, paragraph);
                if (!pieces.empty())
                    paragraphs.push_back(std::move(pieces));
                paragraph.clear();
                continue;
            }
            paragraph.append(line);
            paragraph += '\n';
        }
    }
    return paragraphs;
}

// The quote's lines, each as its pieces, for a quote that picks lines out of the text.
std::vector<std::string> QuoteLines(const std::vector<std::string>& blocks) {
    std::vector<std::string> pieces;
    for (const std::string& block : blocks) {
        std::size_t k = 0;
        while (k < block.size()) {
            std::size_t e = block.find('\n', k);
            if (e == npos)
                e = block.size();
            SplitBlock(pieces, std::string_view(block).substr(k, e - k));
            k = e + 1;
        }
    }
    return pieces;
}

std::size_t PiecesBytes(const std::vector<std::string>& pieces) {
    std::size_t bytes = 0;
    for (const std::string& p : pieces)
        bytes += p.size();
    return bytes;
}

// The ways a quote is looked for, each tried inside the section, then anywhere, until one is found:
// the quote whole; its leading paragraphs, when they make most of it (submitters add a note after
// it); its lines one by one in order (submitters pick lines out of a long passage).
struct QuoteReading {
    std::vector<std::string> pieces;
    std::size_t gap = kPieceGap;
};

std::vector<QuoteReading> QuoteReadings(std::string_view origText) {
    std::vector<QuoteReading> readings;
    const std::vector<std::string> blocks = QuoteBlocks(origText);
    std::vector<std::string> whole;
    for (const std::string& block : blocks)
        SplitBlock(whole, block);
    if (whole.empty())
        return readings;
    const std::size_t wholeBytes = PiecesBytes(whole);
    readings.push_back(QuoteReading{std::move(whole)});
    std::vector<std::vector<std::string>> paragraphs = QuoteParagraphs(blocks);
    while (paragraphs.size() > 1) {
        paragraphs.pop_back();
        std::vector<std::string> leading;
        for (const auto& p : paragraphs)
            leading.insert(leading.end(), p.begin(), p.end());
        if (PiecesBytes(leading) * 5 < wholeBytes * 3)
            break;
        readings.push_back(QuoteReading{std::move(leading)});
    }
    std::vector<std::string> lines = QuoteLines(blocks);
    if (lines.size() > readings.front().pieces.size())
        readings.push_back(QuoteReading{std::move(lines), kLineGap});
    return readings;
}

} // namespace

const char* ErratumPlacedAtName(ErratumPlacedAt at) {
    switch (at) {
    case ErratumPlacedAt::Text:
        return "text";
    case ErratumPlacedAt::Section:
        return "section";
    case ErratumPlacedAt::Top:
        break;
    }
    return "top";
}

ErratumSection ParseErratumSection(std::string_view section) {
    const std::string_view s = TrimWhitespace(section);
    const std::string lower = AsciiLower(s);
    if (s.empty() || lower == "global")
        return {};
    if (auto found = AfterWord(s, "appendix "))
        return *found;
    if (auto found = AfterWord(s, "section "))
        return *found;
    if (s[0] >= '0' && s[0] <= '9') {
        ErratumSection found{ErratumSection::Kind::Number, NumberAt(s)};
        if (!found.name.empty())
            return found;
        return {};
    }
    if (std::string name = AppendixAt(s); !name.empty())
        return ErratumSection{ErratumSection::Kind::Appendix, name};
    // Words alone name an unnumbered heading: "Abstract", "GLOSSARY".
    const bool words = s.size() <= 60 && std::none_of(s.begin(), s.end(), [](char c) {
                           return (c >= '0' && c <= '9') || c == ':' || c == ',';
                       });
    if (words)
        return ErratumSection{ErratumSection::Kind::Named, std::string(s)};
    return {};
}

std::vector<std::string> QuotedPieces(std::string_view origText) {
    std::vector<std::string> pieces;
    for (const std::string& block : QuoteBlocks(origText))
        SplitBlock(pieces, block);
    return pieces;
}

std::vector<ErratumPlace> PlaceErrata(const CRfcDocument& doc, const std::vector<Erratum>& errata) {
    std::vector<ErratumPlace> places(errata.size());
    if (errata.empty())
        return places;
    const RfcText originalText = doc.Text(DisplayMode::Original);
    const RfcText noHFText = doc.Text(DisplayMode::NoHeaderFooter);
    const LinedText original(originalText.text, originalText.length, &doc.PageLines());
    // Without page breaks there is no furniture, and both texts are one.
    const bool same = doc.PageLines().empty() && noHFText.length == originalText.length;
    LinedText noHF;
    if (!same)
        noHF = LinedText(noHFText.text, noHFText.length);
    const auto lineCount = [](const LinedText& t) { return t.length == 0 ? 0u : t.Lines(); };
    const uint32_t originalLines = lineCount(original);

    Budget budget{64 * (originalText.length + 4096)};
    SectionFinder sections(doc);
    WordPlaces words(original);
    for (std::size_t i = 0; i < errata.size(); ++i) {
        const Erratum& erratum = errata[i];
        ErratumPlace& place = places[i];
        const ErratumSection section = ParseErratumSection(erratum.section);
        std::optional<SectionFinder::Found> found;
        if (section.kind != ErratumSection::Kind::None)
            found = sections.Find(section, originalLines);
        std::size_t first = 0;
        std::size_t last = 0;
        bool atText = false;
        if (originalText.length > 0) {
            // The looser readings look only inside the section when the erratum names one that the text has.
            bool whole = true;
            for (const QuoteReading& reading : QuoteReadings(erratum.origText)) {
                if (found)
                    atText = FindQuote(reading.pieces, reading.gap, original, words,
                                       original.OffsetOf(found->line), original.OffsetOf(found->end), first,
                                       last, budget);
                const bool anywhere = whole || !found;
                whole = false;
                if (!atText && anywhere)
                    atText = FindQuote(reading.pieces, reading.gap, original, words, 0, original.length,
                                       first, last, budget);
                if (atText)
                    break;
            }
        }
        if (atText) {
            place.placed = ErratumPlacedAt::Text;
            const uint32_t a = original.LineOf(first);
            place.original = ErratumLines{a, original.LineOf(last) - a + 1};
        } else if (found) {
            place.placed = ErratumPlacedAt::Section;
            place.original = ErratumLines{found->line, 1};
        } else {
            place.placed = ErratumPlacedAt::Top;
            place.original = ErratumLines{0, originalLines == 0 ? 0u : 1u};
        }
    }

    if (same) {
        for (ErratumPlace& place : places)
            place.noHF = place.original;
        return places;
    }
    // The first and last line of every place, carried over in line order, so that the pairing of
    // lines walks the text once.
    std::vector<std::pair<uint32_t, uint32_t*>> wanted;
    std::vector<uint32_t> ends(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const ErratumLines& at = places[i].original;
        wanted.emplace_back(at.line, &places[i].noHF.line);
        wanted.emplace_back(at.line + (at.lines > 0 ? at.lines - 1 : 0), &ends[i]);
    }
    std::sort(wanted.begin(), wanted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    LineMap map(doc, noHF, original);
    for (auto& [line, out] : wanted)
        *out = map.ToNoHF(line);
    const uint32_t noHFLines = lineCount(noHF);
    for (std::size_t i = 0; i < places.size(); ++i) {
        ErratumPlace& place = places[i];
        if (place.placed == ErratumPlacedAt::Top) {
            place.noHF = ErratumLines{0, noHFLines == 0 ? 0u : 1u};
            continue;
        }
        const uint32_t end = std::max(ends[i], place.noHF.line);
        place.noHF.lines = place.original.lines == 0 ? 0 : end - place.noHF.line + 1;
    }
    return places;
}
