// The placing of errata as it stood before its text index: every quote looked for with its own
// search of the text, the line starts of both texts listed in full. Kept word for word as the
// reference that the real placing must agree with on every text and list, budget included.
#include "errata_placing_literal.h"

#include "full_contents.h"
#include "reference_finder.h"
#include "simd.h"
#include "text_chars.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

namespace errata_literal {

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

// The start of each line of a text, found sixteen bytes at a time.
std::vector<uint32_t> LineStarts(const char* text, std::size_t length) {
    std::vector<uint32_t> starts;
    starts.reserve(length / 48 + 1);
    starts.push_back(0);
    std::size_t k = 0;
#if SCRIVOLO_SSE2
    const __m128i lf = _mm_set1_epi8('\n');
    for (; k + 16 <= length; k += 16) {
        auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(simd::Load(text + k), lf)));
        while (m != 0) {
            starts.push_back(static_cast<uint32_t>(k + static_cast<unsigned>(std::countr_zero(m)) + 1));
            m &= m - 1;
        }
    }
#endif
    for (; k < length; ++k)
        if (text[k] == '\n')
            starts.push_back(static_cast<uint32_t>(k + 1));
    return starts;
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

// One text and its lines.
struct LinedText {
    const char* text = nullptr;
    std::size_t length = 0;
    std::vector<uint32_t> starts;
    const CDWordArray* pageLines = nullptr; // the lines of its form feeds, when it has furniture

    std::string_view Line(uint32_t line) const {
        if (line >= starts.size())
            return {};
        const std::size_t end = line + 1 < starts.size() ? starts[line + 1] : length;
        return std::string_view(text + starts[line], end - starts[line]);
    }
    uint32_t LineOf(std::size_t offset) const {
        return static_cast<uint32_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() -
                                     1);
    }
    std::size_t OffsetOf(uint32_t line) const { return line < starts.size() ? starts[line] : length; }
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
    const uint32_t lines = static_cast<uint32_t>(text.starts.size());
    for (uint32_t l = *it + 1; l < lines && l <= *it + HF_SCAN_LINES_FORWARD + 4; ++l) {
        std::size_t k = text.starts[l];
        const std::size_t end = l + 1 < lines ? text.starts[l + 1] : text.length;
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

// The first place of the word in [from, stop), or stop. The C library's search where it has one,
// which runs many times faster than a generic one on long texts.
const char* Search(const char* from, const char* stop, std::string_view word) {
#if defined(__GLIBC__)
    const void* hit = memmem(from, static_cast<std::size_t>(stop - from), word.data(), word.size());
    return hit == nullptr ? stop : static_cast<const char*>(hit);
#else
    return std::search(from, stop, std::boyer_moore_horspool_searcher(word.begin(), word.end()));
#endif
}

// The first place in [from, to) where the piece starts, searched by its first word; its end in end.
std::size_t FindPiece(std::string_view piece, const LinedText& text, std::size_t from, std::size_t to,
                      std::size_t& end, Budget& budget) {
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
        const char* hit = Search(cursor, stop, word);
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
               std::size_t from, std::size_t to, std::size_t& first, std::size_t& last, Budget& budget) {
    std::size_t pos = from;
    while (pos < to && budget.left > 0) {
        std::size_t end = 0;
        const std::size_t start = FindPiece(pieces[0], text, pos, to, end, budget);
        if (start == npos)
            return false;
        bool all = true;
        for (std::size_t k = 1; k < pieces.size() && all; ++k) {
            std::size_t pieceEnd = 0;
            all = FindPiece(pieces[k], text, end, end + gap, pieceEnd, budget) != npos;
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
        const uint32_t lines = static_cast<uint32_t>(m_noHF.starts.size());
        while (m_nNoHF + 1 < lines && Next() <= line)
            Step();
        return m_nNoHF;
    }

private:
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
            const uint32_t lines = static_cast<uint32_t>(m_original.starts.size());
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
            if (m_headingText.empty() && !headings.empty()) {
                for (const SectionHeading& h : headings) {
                    std::string_view t = h.text;
                    while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
                        t.remove_suffix(1);
                    m_headingText.append(t);
                    m_headingText += '\n';
                    m_headingIndex.push_back(static_cast<uint32_t>(m_headingIndex.size()));
                }
            }
            if (const auto k = FindSectionHeading(m_headingText, m_headingIndex, name)) {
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

    const std::vector<FullContentsEntry>& Contents() {
        if (!m_bContents) {
            const RfcText text = m_doc.Text(DisplayMode::Original);
            m_contents = BuildFullContents(text.text, text.length, text.headings);
            m_bContents = true;
        }
        return m_contents;
    }

    const CRfcDocument& m_doc;
    std::string m_headingText;
    std::vector<uint32_t> m_headingIndex;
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
    std::size_t k = 0;
    while (k < origText.size()) {
        std::size_t e = origText.find('\n', k);
        if (e == npos)
            e = origText.size();
        const std::string_view line = origText.substr(k, e - k);
        k = e + 1;
        const std::string lower = AsciiLower(TrimWhitespace(line));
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
std::vector<std::vector<std::string>> QuoteParagraphs(std::string_view origText) {
    std::vector<std::vector<std::string>> paragraphs;
    for (const std::string& block : QuoteBlocks(origText)) {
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
std::vector<std::string> QuoteLines(std::string_view origText) {
    std::vector<std::string> pieces;
    for (const std::string& block : QuoteBlocks(origText)) {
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
    std::vector<std::string> whole = QuotedPieces(origText);
    if (whole.empty())
        return readings;
    const std::size_t wholeBytes = PiecesBytes(whole);
    readings.push_back(QuoteReading{std::move(whole)});
    std::vector<std::vector<std::string>> paragraphs = QuoteParagraphs(origText);
    while (paragraphs.size() > 1) {
        paragraphs.pop_back();
        std::vector<std::string> leading;
        for (const auto& p : paragraphs)
            leading.insert(leading.end(), p.begin(), p.end());
        if (PiecesBytes(leading) * 5 < wholeBytes * 3)
            break;
        readings.push_back(QuoteReading{std::move(leading)});
    }
    std::vector<std::string> lines = QuoteLines(origText);
    if (lines.size() > readings.front().pieces.size())
        readings.push_back(QuoteReading{std::move(lines), kLineGap});
    return readings;
}

} // namespace

// The section field and the quote are read as the real placing reads them (ParseErratumSection,
// QuotedPieces): only the search differs.
std::vector<ErratumPlace> PlaceErrata(const CRfcDocument& doc, const std::vector<Erratum>& errata) {
    std::vector<ErratumPlace> places(errata.size());
    if (errata.empty())
        return places;
    const RfcText originalText = doc.Text(DisplayMode::Original);
    const RfcText noHFText = doc.Text(DisplayMode::NoHeaderFooter);
    LinedText original{originalText.text, originalText.length,
                       LineStarts(originalText.text, originalText.length), &doc.PageLines()};
    // Without page breaks there is no furniture, and both texts are one.
    const bool same = doc.PageLines().empty() && noHFText.length == originalText.length;
    LinedText noHF;
    if (!same)
        noHF = LinedText{noHFText.text, noHFText.length, LineStarts(noHFText.text, noHFText.length)};
    const auto lineCount = [](const LinedText& t) {
        return t.length == 0 ? 0u : static_cast<uint32_t>(t.starts.size());
    };
    const uint32_t originalLines = lineCount(original);

    Budget budget{64 * (originalText.length + 4096)};
    SectionFinder sections(doc);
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
                    atText = FindQuote(reading.pieces, reading.gap, original, original.OffsetOf(found->line),
                                       original.OffsetOf(found->end), first, last, budget);
                const bool anywhere = whole || !found;
                whole = false;
                if (!atText && anywhere)
                    atText = FindQuote(reading.pieces, reading.gap, original, 0, original.length, first, last,
                                       budget);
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

} // namespace errata_literal
