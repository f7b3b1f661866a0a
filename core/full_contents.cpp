// The full contents: the section scan's headings widened to what an RFC's own contents list names.
// The text is read once as lines; the page furniture around each form feed and the contents list
// itself are set aside first, the contents list's numbers and titles are kept to recognise the
// indented headings of old RFCs, and every other line is looked at only by its first bytes.
#include "full_contents.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr char LF = '\n';
constexpr char CR = '\r';
constexpr char FF = '\f';

// Blank and form-feed lines separate headings; furniture lines are neither text nor headings.
enum class LineKind : uint8_t { Blank, FormFeed, Text };

struct Line {
    uint32_t start = 0;
    uint32_t end = 0; // before the line end
    LineKind kind = LineKind::Blank;
    bool furniture = false;
};

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
inline bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
inline bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// Each line is looked at up to its first byte other than a space; the rare form feeds are found by
// one search of their own, so that no line is read to its end.
std::vector<Line> SplitLines(const char* text, std::size_t length) {
    std::vector<Line> lines;
    lines.reserve(length / 48 + 1);
    auto nextFormFeed = [&](std::size_t from) {
        const void* hit = from < length ? std::memchr(text + from, FF, length - from) : nullptr;
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text) : length;
    };
    std::size_t formFeed = nextFormFeed(0);
    std::size_t k = FirstLineStart(text, length);
    while (k < length) {
        const void* hit = std::memchr(text + k, LF, length - k);
        const std::size_t lf = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text) : length;
        Line line{static_cast<uint32_t>(k), static_cast<uint32_t>(lf), LineKind::Blank, false};
        if (line.end > line.start && text[line.end - 1] == CR)
            --line.end;
        uint32_t first = line.start;
        while (first < line.end && (IsSpace(text[first]) || text[first] == CR))
            ++first;
        if (formFeed < lf) {
            line.kind = LineKind::FormFeed;
            formFeed = nextFormFeed(lf);
        } else if (first < line.end) {
            line.kind = LineKind::Text;
        }
        lines.push_back(line);
        k = lf + 1;
    }
    return lines;
}

bool HasText(const char* text, const Line& line) {
    for (uint32_t i = line.start; i < line.end; ++i)
        if (!IsSpace(text[i]) && text[i] != FF)
            return true;
    return false;
}

// The footer is the last text line above a form feed, the header the first lines of text after it,
// up to three (old RFCs put the date, the title and the chapter there), or the form feed's own line.
void MarkFurniture(const char* text, std::vector<Line>& lines) {
    const std::size_t n = lines.size();
    for (std::size_t f = 0; f < n; ++f) {
        if (lines[f].kind != LineKind::FormFeed)
            continue;
        lines[f].furniture = true;
        for (std::size_t back = 1; back <= HF_SCAN_LINES_BACK && back <= f; ++back) {
            Line& above = lines[f - back];
            if (above.kind == LineKind::Text) {
                above.furniture = true;
                break;
            }
            if (above.kind == LineKind::FormFeed)
                break;
        }
        if (HasText(text, lines[f]))
            continue; // the header shares the form feed's line
        std::size_t j = f + 1;
        if (j < n && lines[j].kind == LineKind::Blank)
            ++j;
        for (int taken = 0; taken < 3 && j < n && lines[j].kind == LineKind::Text; ++taken, ++j)
            lines[j].furniture = true;
    }
}

// Separates a heading from what is next to it: a blank line, a form feed, furniture or the text's edge.
bool IsSeparator(const std::vector<Line>& lines, std::size_t i) {
    return i >= lines.size() || lines[i].kind != LineKind::Text || lines[i].furniture;
}

// Lower-case letters and digits of a title, enough of them to tell titles apart.
std::string TitleKey(std::string_view title) {
    constexpr std::size_t kKeyLength = 24;
    std::string key;
    for (const char c : title) {
        if (key.size() == kKeyLength)
            break;
        if (IsDigit(c) || IsLower(c))
            key += c;
        else if (IsUpper(c))
            key += static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// A title from a contents list may be cut short or wrapped: the shorter key leads the longer.
bool SameTitle(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    return n > 0 && a.compare(0, n, b, 0, n) == 0;
}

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

// "Appendix A", "APPENDIX B.2": the appendix's number; returns the bytes taken, 0 when none.
std::size_t ReadAppendix(std::string_view s, std::string& number) {
    constexpr std::string_view kWord = "appendix";
    if (s.size() < kWord.size() + 2)
        return 0;
    for (std::size_t i = 0; i < kWord.size(); ++i)
        if ((s[i] | 0x20) != kWord[i])
            return 0;
    std::size_t k = kWord.size();
    if (s[k] != ' ')
        return 0;
    while (k < s.size() && s[k] == ' ')
        ++k;
    if (k >= s.size() || !IsUpper(s[k]))
        return 0;
    const std::size_t letter = k++;
    if (k < s.size() && !IsSpace(s[k]) && s[k] != '.' && s[k] != ':' && s[k] != '-' && s[k] != ',')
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

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// The title after a number: what follows the separating spaces, a dash or a colon.
std::string_view TitleAfter(std::string_view s) {
    s = Trimmed(s);
    while (!s.empty() && (s.front() == '-' || s.front() == ':' || s.front() == '.'))
        s.remove_prefix(1);
    return Trimmed(s);
}

// A page number closing a contents line: digits or a lower-case roman numeral after a dot leader
// or a gap of two spaces. Returns the line without it, or nothing when there is none.
bool StripPageNumber(std::string_view& s) {
    std::string_view t = Trimmed(s);
    std::size_t k = t.size();
    while (k > 0 && IsDigit(t[k - 1]))
        --k;
    if (k == t.size()) {
        while (k > 0 && std::strchr("ivxlc", t[k - 1]) != nullptr && t[k - 1] != '\0')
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
    while (!rest.empty() && (rest.back() == '.' || IsSpace(rest.back())))
        rest.remove_suffix(1);
    if (rest.empty())
        return false;
    s = rest;
    return true;
}

// A line of the first column read as a heading's title: short, one phrase, no sentence end.
bool ReadsAsTitle(std::string_view s) {
    s = Trimmed(s);
    if (s.size() < 2 || s.size() > 72 || !IsUpper(s[0]))
        return false;
    if (s.size() > 3 && s[0] == 'R' && s[1] == 'F' && s[2] == 'C' && (s[3] == ' ' || s[3] == ':'))
        return false; // "RFC: 793", "RFC 8446   TLS   August 2018"

    const char last = s.back();
    if (last == '.' || last == ',' || last == ';' || last == ':' || last == '-')
        return false;
    int words = 1;
    for (const char c : s)
        if (std::strchr("<>=|*[]{}#@\\^~;", c) != nullptr && c != '\0')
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

// What the text's own contents list names: numbered entries by number, unnumbered by title.
struct ContentsList {
    std::size_t first = 0; // the line of its title
    std::size_t last = 0;  // its last entry
    bool found = false;
    std::unordered_map<std::string, std::string> numbered; // number -> title key
    std::unordered_set<std::string> unnumbered;            // title keys
};

bool IsContentsTitle(std::string_view s) {
    s = Trimmed(s);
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

// Reads one line of a contents list into the list; false when the line is none. A forced line is
// an entry whose title goes on in the next line.
bool ReadContentsLine(std::string_view s, bool pageless, bool forced, ContentsList& list) {
    const bool indented = !s.empty() && IsSpace(s[0]);
    std::string_view body = s;
    const bool paged = StripPageNumber(body);
    if (!paged && !(pageless && indented) && !forced)
        return false;
    body = Trimmed(body);
    std::string number;
    std::size_t taken = ReadAppendix(body, number);
    if (taken == 0)
        taken = ReadNumber(body, number);
    if (taken > 0 && taken < body.size() && !IsSpace(body[taken]) && body[taken] != '-' && body[taken] != ':')
        taken = 0; // "A.B.C. Jones", "3rd"
    if (taken > 0) {
        list.numbered.emplace(number, TitleKey(TitleAfter(body.substr(taken))));
    } else {
        const std::string key = TitleKey(body);
        if (!key.empty())
            list.unnumbered.insert(key);
    }
    return true;
}

// The first contents list: a line "Table of Contents" or "Contents" and the entries after it, up to
// the first line that is neither an entry, blank nor furniture. A list whose lines carry no page
// number ends at the first line in the first column.
ContentsList FindContentsList(const char* text, const std::vector<Line>& lines) {
    ContentsList list;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& title = lines[i];
        if (title.kind != LineKind::Text || (text[title.end - 1] | 0x20) != 's' ||
            title.end - title.start > 80 ||
            !IsContentsTitle(std::string_view(text + title.start, title.end - title.start)))
            continue;
        bool pageless = true;
        std::size_t last = i;
        std::size_t entries = 0;
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const Line& line = lines[j];
            if (line.kind != LineKind::Text || line.furniture)
                continue;
            const std::string_view s(text + line.start, line.end - line.start);
            if (entries == 0)
                pageless = !HasPageNumber(s);
            // An indented title too long for one line carries its page number on the next.
            const bool wraps = !pageless && IsSpace(s[0]) && j + 1 < lines.size() &&
                               lines[j + 1].kind == LineKind::Text && IsSpace(text[lines[j + 1].start]) &&
                               HasPageNumber(std::string_view(text + lines[j + 1].start,
                                                              lines[j + 1].end - lines[j + 1].start));
            if (!ReadContentsLine(s, pageless, wraps, list))
                break;
            ++entries;
            last = j;
        }
        if (entries > 0) {
            list.first = i;
            list.last = last;
            list.found = true;
            return list;
        }
        list.numbered.clear();
        list.unnumbered.clear();
    }
    return list;
}

// A line of the first column that opens with words the contents list names alone, as a definition
// opens with its name ("JmJobStringTC ::= TEXTUAL-CONVENTION"). Each name is taken once.
bool StartsWithNamedTitle(std::string_view s, const ContentsList& contents,
                          std::unordered_set<std::string>& claimed) {
    constexpr int kWords = 6;
    std::string key;
    int words = 0;
    for (std::size_t i = 0; i <= s.size() && words < kWords && key.size() < 24; ++i) {
        if (i == s.size() || s[i] == ' ') {
            ++words;
            if (!key.empty() && contents.unnumbered.count(key) > 0 && claimed.insert(key).second)
                return true;
            continue;
        }
        const char c = s[i];
        if (IsDigit(c) || IsLower(c))
            key += c;
        else if (IsUpper(c))
            key += static_cast<char>(c - 'A' + 'a');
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

    void Add(uint32_t lineNo, const Line& line, std::string number) {
        FullContentsEntry entry;
        entry.line = lineNo;
        entry.number = std::move(number);
        entry.level = std::max(1, GroupsOf(ParentKey(entry.number)));
        const std::size_t limit = std::min<std::size_t>(m_nLength - line.start, SECTION_LINE_MAX);
        const void* lf = std::memchr(m_text + line.start, LF, limit);
        const std::size_t kept =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - (m_text + line.start)) + 1 : limit;
        entry.text.assign(m_text + line.start, kept);
        m_entries.push_back(std::move(entry));
    }

    void AddHeading(const SectionHeading& heading) {
        FullContentsEntry entry;
        entry.line = heading.line;
        std::string number;
        ReadNumber(heading.text, number);
        if (number.empty()) // "1 apple", "12 Twelve"
            number.assign(heading.text, 0, heading.text.find(' '));
        entry.number = std::move(number);
        entry.level = std::max(1, GroupsOf(ParentKey(entry.number)));
        entry.text = heading.text;
        m_entries.push_back(std::move(entry));
    }

    // Unnumbered titles that come back page after page are running headers that the furniture
    // marking left in the text, not sections.
    void DropRepeatedTitles() {
        std::unordered_map<std::string, int> seen;
        std::vector<std::string> keys(m_entries.size());
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].number.empty())
                ++seen[keys[i] = TitleKey(m_entries[i].text)];
        std::size_t w = 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (!m_entries[i].number.empty() || seen[keys[i]] < 3) {
                if (w != i)
                    m_entries[w] = std::move(m_entries[i]);
                ++w;
            }
        m_entries.resize(w);
    }

    // Each number's prefixes are looked up among the numbers met so far; the nearest in the text wins.
    void LinkParents() {
        std::unordered_map<std::string_view, int> latest;
        latest.reserve(m_entries.size());
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            FullContentsEntry& entry = m_entries[i];
            if (entry.number.empty())
                continue;
            const std::string_view own = ParentKey(entry.number);
            std::size_t cut = own.size();
            for (int depth = 0; depth < 16; ++depth) {
                cut = own.rfind('.', cut == 0 ? 0 : cut - 1);
                if (cut == std::string_view::npos || cut == 0)
                    break;
                const auto hit = latest.find(ParentKey(own.substr(0, cut)));
                if (hit != latest.end())
                    entry.parent = std::max(entry.parent, hit->second);
            }
            latest[own] = static_cast<int>(i);
        }
    }

    std::vector<FullContentsEntry> Take() { return std::move(m_entries); }

private:
    const char* m_text;
    std::size_t m_nLength;
    std::vector<FullContentsEntry> m_entries;
};

} // namespace

std::vector<FullContentsEntry> BuildFullContents(const char* text, std::size_t length,
                                                 const std::vector<SectionHeading>& headings) {
    length = std::min(length, RFC_BUFFER_SIZE);
    std::vector<Line> lines = SplitLines(text, length);
    MarkFurniture(text, lines);
    const ContentsList contents = FindContentsList(text, lines);
    auto inContents = [&](std::size_t i) {
        return contents.found && i >= contents.first && i <= contents.last;
    };

    ContentsBuilder builder(text, length);
    std::unordered_set<std::string> claimed;
    std::size_t nextHeading = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        while (nextHeading < headings.size() && headings[nextHeading].line < i)
            ++nextHeading;
        const bool isHeading = nextHeading < headings.size() && headings[nextHeading].line == i;
        if (line.kind != LineKind::Text || line.furniture || inContents(i))
            continue;
        if (isHeading) {
            builder.AddHeading(headings[nextHeading]);
            continue;
        }
        const std::string_view s(text + line.start, line.end - line.start);
        const bool alone = IsSeparator(lines, i + 1) && (i == 0 || IsSeparator(lines, i - 1));
        std::string number;
        if (IsUpper(s[0])) {
            std::size_t taken = ReadAppendix(s, number);
            if (taken > 0) {
                builder.Add(static_cast<uint32_t>(i), line, std::move(number));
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
                    (wide || (alone && number.size() > 1)) && (number.size() > 1 || ReadsAsTitle(title))) {
                    builder.Add(static_cast<uint32_t>(i), line, std::move(number));
                    continue;
                }
            }
            if (taken > 0)
                continue; // initials, not a title
            if (ReadsAsTitle(s) && (alone || contents.unnumbered.count(TitleKey(s)) > 0))
                builder.Add(static_cast<uint32_t>(i), line, std::string());
            else if (contents.found && i > contents.last && StartsWithNamedTitle(s, contents, claimed))
                builder.Add(static_cast<uint32_t>(i), line, std::string());
            continue;
        }
        if (!IsSpace(s[0]))
            continue;
        const std::string_view body = Trimmed(s);
        if (!IsDigit(body[0]) && !IsUpper(body[0]))
            continue; // prose, most indented lines are
        std::size_t taken = ReadAppendix(body, number);
        if (taken == 0)
            taken = ReadNumber(body, number);
        if (taken == 0) {
            // Old RFCs centre their unnumbered chapters ("PREFACE", "GLOSSARY").
            if (contents.found && alone && ReadsAsTitle(body) &&
                contents.unnumbered.count(TitleKey(body)) > 0)
                builder.Add(static_cast<uint32_t>(i), line, std::string());
            continue;
        }
        if (taken < body.size() && !IsSpace(body[taken]))
            continue;
        // An indented heading follows a blank line; a number alone on its line stands alone, unlike
        // a reference ("see\n   Appendix A.1.") that a sentence wrapped.
        const std::string_view title = TitleAfter(body.substr(taken));
        if (!IsSeparator(lines, i - 1) || (title.empty() && !alone))
            continue;
        if (contents.found) {
            const auto named = contents.numbered.find(number);
            if (named != contents.numbered.end() &&
                (title.empty() || SameTitle(named->second, TitleKey(title))))
                builder.Add(static_cast<uint32_t>(i), line, std::move(number));
        } else if (number.find('.') != std::string::npos || body[taken - 1] == '.') {
            if (IsSeparator(lines, i + 1) && ReadsAsTitle(title))
                builder.Add(static_cast<uint32_t>(i), line, std::move(number));
        }
    }
    builder.DropRepeatedTitles();
    builder.LinkParents();
    return builder.Take();
}
