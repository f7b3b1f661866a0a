// RFC-shaped texts with a contents list of their own, and a reader of such lists: the tests write a
// document from a list of sections (numbered, appendices, unnumbered, indented as old RFCs indent
// them), with its "Table of Contents" and page furniture, and read the list back from the bytes
// alone, so that the full contents can be compared with what the document itself says it holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace contents_fixture {

enum class ListStyle {
    DotLeaders, // "   4.2.  Title . . . . . . . .  12", as the newer RFCs
    Dotted,     // "   4.2. Title ..................12"
    Pageless,   // "   4.2.  Title", as RFCs without pages list them
};

struct Section {
    std::string number; // "2", "2.1", "A", "A.1"; empty for an unnumbered section
    std::string title;
    int indent = 0;               // columns before the heading in the body
    bool appendixWord = false;    // the heading says "Appendix A.  Title"
    std::string hiddenTitle = {}; // when set, the body's heading reads this title instead
};

struct Layout {
    ListStyle style = ListStyle::DotLeaders;
    std::string eol = "\n";
    int linesPerPage = 48; // a footer, a form feed and a header after this many lines of a page
    int bodyLines = 6;     // prose lines after each heading
    bool contentsList = true;
};

struct Document {
    std::string bytes;
    std::vector<uint32_t> headingLines; // of each section, in the order of the sections
    uint32_t contentsFirst = 0;         // the list's title line
    uint32_t contentsLast = 0;          // its last entry
};

inline std::string Heading(const Section& s) {
    std::string line(static_cast<std::size_t>(s.indent), ' ');
    const std::string& title = s.hiddenTitle.empty() ? s.title : s.hiddenTitle;
    if (s.number.empty())
        return line + title;
    if (s.appendixWord)
        return line + "Appendix " + s.number + ".  " + title;
    return line + s.number + ".  " + title;
}

inline std::string ContentsLine(const Section& s, ListStyle style, int page) {
    const std::size_t depth =
        s.number.empty() ? 0 : static_cast<std::size_t>(std::count(s.number.begin(), s.number.end(), '.'));
    std::string line(3 + 3 * depth, ' ');
    if (s.appendixWord)
        line += "Appendix ";
    line += s.number.empty() ? s.title : s.number + ".  " + s.title;
    if (style == ListStyle::Pageless)
        return line;
    const std::string number = std::to_string(page);
    if (style == ListStyle::Dotted) {
        line += ' ';
        while (line.size() + number.size() < 72)
            line += '.';
        return line + number;
    }
    line += ' ';
    if (line.size() % 2 == 1)
        line += ' ';
    while (line.size() < 66)
        line += ". ";
    while (line.size() + number.size() < 72)
        line += ' ';
    return line + number;
}

// The lines of the document, a title page, the contents list, then each section's heading with
// prose; pages break every linesPerPage lines with a footer, a form-feed line and a header.
inline Document Write(const std::vector<Section>& sections, const Layout& layout) {
    std::vector<std::string> lines = {
        "Internet Engineering Task Force (IETF)                         T. Tester",
        "Request for Comments: 9999                                Scrivolo Tests",
        "Category: Informational                                        May 2024",
        "",
        "",
        "                      A Document of Generated Sections",
        "",
    };
    Document doc;
    if (layout.contentsList) {
        doc.contentsFirst = static_cast<uint32_t>(lines.size());
        lines.push_back("Table of Contents");
        lines.push_back("");
        for (std::size_t i = 0; i < sections.size(); ++i)
            lines.push_back(ContentsLine(sections[i], layout.style, 2 + static_cast<int>(i) / 4));
        doc.contentsLast = static_cast<uint32_t>(lines.size() - 1);
        lines.push_back("");
    }
    for (const Section& s : sections) {
        lines.push_back("");
        doc.headingLines.push_back(static_cast<uint32_t>(lines.size()));
        lines.push_back(Heading(s));
        lines.push_back("");
        for (int k = 0; k < layout.bodyLines; ++k)
            lines.push_back("   Prose of the section that runs on for a while, line " + std::to_string(k) +
                            ",");
        lines.push_back("   and ends here.");
    }
    // Page breaks go in afterwards; each moves every later line down by the furniture it adds.
    std::vector<std::string> paged;
    std::vector<uint32_t> movedTo(lines.size());
    int page = 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0 && i % static_cast<std::size_t>(layout.linesPerPage) == 0) {
            paged.insert(paged.end(),
                         {"", "",
                          "Tester                        Informational                  [Page " +
                              std::to_string(page) + "]",
                          "\f", "RFC 9999              Generated Sections                  May 2024", ""});
            ++page;
        }
        movedTo[i] = static_cast<uint32_t>(paged.size());
        paged.push_back(lines[i]);
    }
    for (uint32_t& line : doc.headingLines)
        line = movedTo[line];
    if (layout.contentsList) {
        doc.contentsFirst = movedTo[doc.contentsFirst];
        doc.contentsLast = movedTo[doc.contentsLast];
    }
    for (const std::string& line : paged)
        doc.bytes += line + layout.eol;
    return doc;
}

// One entry of a contents list, as the list itself gives it.
struct ListedEntry {
    std::string number; // without its last dot; empty when unnumbered
    std::string title;
    uint32_t line = 0; // where the list names it
};

// Reads the first contents list of a text: the entries after a line "Table of Contents", up to the
// first line that is neither an entry, blank nor page furniture. An entry is an indented line, with
// or without a dot leader and a page number; its number is what comes before the first gap.
inline std::vector<ListedEntry> ReadContentsList(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        at = end + 1;
    }
    std::vector<ListedEntry> entries;
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != "Table of Contents")
        ++i;
    bool afterFormFeed = false;
    for (++i; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.find_first_not_of(' ') == std::string_view::npos ||
            line.find("[Page ") != std::string_view::npos)
            continue;
        if (line == "\f") {
            afterFormFeed = true;
            continue;
        }
        if (afterFormFeed) { // the header
            afterFormFeed = false;
            continue;
        }
        if (line[0] != ' ')
            break;
        line.remove_prefix(line.find_first_not_of(' '));
        // The page number and the dot leader before it.
        const std::size_t leader = line.find(" .");
        if (leader != std::string_view::npos)
            line = line.substr(0, leader);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        ListedEntry entry;
        entry.line = static_cast<uint32_t>(i);
        if (line.substr(0, 9) == "Appendix ")
            line.remove_prefix(9);
        const std::size_t gap = line.find("  ");
        if (gap != std::string_view::npos) {
            entry.number = std::string(line.substr(0, gap));
            if (!entry.number.empty() && entry.number.back() == '.')
                entry.number.pop_back();
            entry.title = std::string(line.substr(gap + 2));
        } else {
            entry.title = std::string(line);
        }
        entries.push_back(entry);
    }
    return entries;
}

// The index in entries of the nearest earlier entry whose number leads this one's, or -1.
inline int ListedParent(const std::vector<ListedEntry>& entries, std::size_t k) {
    const std::string& own = entries[k].number;
    for (std::size_t j = k; j-- > 0;) {
        const std::string& candidate = entries[j].number;
        if (!candidate.empty() && candidate.size() < own.size() &&
            own.compare(0, candidate.size(), candidate) == 0 && own[candidate.size()] == '.')
            return static_cast<int>(j);
    }
    return -1;
}

} // namespace contents_fixture
