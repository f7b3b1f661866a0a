// The one generator of RFC-shaped text for the tests, the benchmarks and the fuzzer's seeds. It lays
// pages out as RFCs are laid out (title block, header, body, blank lines, footer "[Page N]", a line
// holding a form feed) and records what every line is, so that each caller can state what the
// loader, the scanners, the view or the printing must make of it. Only the standard library: the
// core tests and the fuzz build have no Qt.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace rfc_gen {

enum class Kind {
    Title,     // the title block that opens page 1
    Header,    // the running header, from page 2 on
    HeaderGap, // the blank lines after the header
    Body,      // a text line of the body
    Blank,     // a blank line inside the body
    Heading,   // a numbered heading in the first column
    FooterGap, // the blank lines before the footer
    Footer,    // "... [Page N]"
    FormFeed,  // the line holding only a form feed
};

struct Line {
    std::string text; // without the line end
    Kind kind = Kind::Body;
    int page = 1;    // 1-based
    int level = 0;   // of a heading
    int parent = -1; // of a heading: the index (in Text::headings) of the heading it nests under
};

struct HeadingAt {
    std::size_t line = 0; // index in Text::lines
    int level = 1;
    std::string text;
    int parent = -1;
};

// What a heading's label is made from.
struct HeadingInfo {
    int page = 1;
    int index = 0;   // body line on its page
    int ordinal = 0; // headings of the page before it
    int level = 1;
    std::string number; // the nested section number without its last dot: "2", "2.1", "2.1.3"
};

struct Shape {
    int pages = 3;
    // Body lines of each page (headings and blank body lines included); when empty, every page has
    // bodyLinesPerPage, or with linesPerPage > 0 what is left of the page after its furniture.
    std::vector<int> bodyLines;
    int bodyLinesPerPage = 40;
    // Lines of a page from its first line (title block or header) to its footer, both included.
    int linesPerPage = 0;
    // With sizeTarget > 0 pages are added until the text holds that many bytes, and the text is cut
    // to exactly that size; pages does not count then.
    std::size_t sizeTarget = 0;
    std::string eol = "\n";

    std::vector<std::string> titleLines;
    std::string header = "RFC 9999               A Generated Document                   May 2024";
    int headerGap = 1;
    int footerGap = 3;
    std::string footerLead = "Writer                        Informational                    ";
    bool trailingFormFeed = false; // a form feed after the last footer too
    bool formFeeds = true;         // false: a page's header follows the footer before it directly

    // A heading at every headingEvery-th text line of the body (blank lines not counted), counted
    // over the whole text or from each page's first body line; the levels repeat in this order.
    int headingEvery = 8;
    bool headingsRestartEachPage = true;
    std::vector<int> levels = {1, 2, 2};
    std::function<std::string(const HeadingInfo&)> headingText = [](const HeadingInfo& h) {
        return h.number + ".  Section " + h.number;
    };
    // A blank body line at index i when blankEvery > 0 and i % blankEvery == blankPhase, never first
    // or last on the page.
    int blankEvery = 0;
    int blankPhase = 0;
    std::function<std::string(int page, int index)> bodyText = [](int page, int index) {
        return "   Body text of page " + std::to_string(page) + ", line " + std::to_string(index) + ".";
    };

    // Instead of the above, the body is a fixed pseudo-random mix of prose, blank lines and headings
    // of three levels set off by blank lines: the same text for the same shape on every run.
    bool randomBody = false;
};

struct Text {
    std::vector<Line> lines;
    std::vector<HeadingAt> headings;
    std::string bytes; // every line with the shape's line end, cut to sizeTarget if one is set

    std::vector<std::size_t> LinesOf(Kind kind) const {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == kind)
                found.push_back(i);
        return found;
    }
};

namespace detail {

// A fixed linear congruential sequence: the text must not change between runs or machines.
class Sequence {
public:
    uint32_t Next(uint32_t bound) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(m_state >> 33) % bound;
    }

private:
    uint64_t m_state = 0x5C21F0110ULL;
};

constexpr std::string_view kWords[] = {"the",       "protocol", "client", "server", "MUST",      "message",
                                       "field",     "value",    "octets", "of",     "is",        "a",
                                       "sent",      "receiver", "SHOULD", "and",    "handshake", "key",
                                       "extension", "to",       "in",     "record", "length",    "with"};

inline std::string ProseLine(Sequence& seq) {
    std::string line = "   ";
    const std::size_t width = 40 + seq.Next(32);
    while (line.size() < width) {
        line += kWords[seq.Next(std::size(kWords))];
        line += ' ';
    }
    line.back() = '.';
    return line;
}

} // namespace detail

inline Text Generate(const Shape& shape) {
    Text t;
    std::size_t size = 0;
    auto addLine = [&](std::string text, Kind kind, int page) {
        size += text.size() + shape.eol.size();
        t.lines.push_back(Line{std::move(text), kind, page, 0, -1});
    };
    std::vector<int> numbers; // the nested section number of the last heading
    std::vector<int> lastAt;  // index of the last heading of each level
    int textLines = 0;        // body text lines so far, for headingEvery
    std::size_t nextLevel = 0;
    detail::Sequence seq;
    auto heading = [&](int page, int index, int ordinal, int level) {
        numbers.resize(static_cast<std::size_t>(std::min<std::size_t>(level, numbers.size() + 1)), 0);
        ++numbers.back();
        lastAt.resize(numbers.size(), -1);
        const int depth = static_cast<int>(numbers.size());
        const int parent = depth > 1 ? lastAt[static_cast<std::size_t>(depth - 2)] : -1;
        lastAt.back() = static_cast<int>(t.headings.size());
        std::string number;
        for (const int n : numbers)
            number += std::to_string(n) + ".";
        number.pop_back();
        std::string text = shape.randomBody
                               ? number + ".  Generated Section Title"
                               : shape.headingText(HeadingInfo{page, index, ordinal, depth, number});
        t.headings.push_back(HeadingAt{t.lines.size(), depth, text, parent});
        addLine(std::move(text), Kind::Heading, page);
        t.lines.back().level = depth;
        t.lines.back().parent = parent;
    };

    for (int page = 1; shape.sizeTarget > 0 ? size < shape.sizeTarget : page <= shape.pages; ++page) {
        const bool last = shape.sizeTarget == 0 && page == shape.pages;
        int used = 0;
        if (page == 1) {
            for (const std::string& line : shape.titleLines)
                addLine(line, Kind::Title, page);
            used = static_cast<int>(shape.titleLines.size());
        } else {
            addLine(shape.header, Kind::Header, page);
            for (int i = 0; i < shape.headerGap; ++i)
                addLine("", Kind::HeaderGap, page);
            used = 1 + shape.headerGap;
        }
        int body = shape.bodyLinesPerPage;
        if (!shape.bodyLines.empty())
            body = shape.bodyLines[static_cast<std::size_t>(page - 1)];
        else if (shape.linesPerPage > 0)
            body = shape.linesPerPage - used - shape.footerGap - 1;

        if (shape.randomBody) {
            const std::size_t end = t.lines.size() + static_cast<std::size_t>(body);
            while (t.lines.size() < end) {
                const uint32_t kind = seq.Next(40);
                if (kind == 0 && t.lines.size() + 3 < end) {
                    // Mostly second and third level, so that the first level stays below 100.
                    const uint32_t pick = seq.Next(20);
                    addLine("", Kind::Blank, page);
                    heading(page, 0, 0, pick == 0 ? 1 : pick < 10 ? 2 : 3);
                    addLine("", Kind::Blank, page);
                } else if (kind < 9) {
                    addLine("", Kind::Blank, page);
                } else {
                    addLine(detail::ProseLine(seq), Kind::Body, page);
                }
            }
        } else {
            if (shape.headingsRestartEachPage)
                textLines = 0;
            int ordinal = 0;
            for (int i = 0; i < body; ++i) {
                if (shape.blankEvery > 0 && i > 0 && i + 1 < body &&
                    i % shape.blankEvery == shape.blankPhase) {
                    addLine("", Kind::Blank, page);
                } else if (textLines++ % shape.headingEvery == 0) {
                    heading(page, i, ordinal++, shape.levels[nextLevel++ % shape.levels.size()]);
                } else {
                    addLine(shape.bodyText(page, i), Kind::Body, page);
                }
            }
        }
        for (int i = 0; i < shape.footerGap; ++i)
            addLine("", Kind::FooterGap, page);
        addLine(shape.footerLead + "[Page " + std::to_string(page) + "]", Kind::Footer, page);
        if (shape.formFeeds && (!last || shape.trailingFormFeed))
            addLine("\f", Kind::FormFeed, page);
    }

    t.bytes.reserve(size);
    for (const Line& line : t.lines) {
        t.bytes += line.text;
        t.bytes += shape.eol;
    }
    if (shape.sizeTarget > 0)
        t.bytes.resize(shape.sizeTarget);
    return t;
}

// Exactly `bytes` bytes of 56-line pages with LF line ends, prose and headings at random: the size
// of the largest RFCs for the benchmarks and the fuzzer's seeds near the caps of the load.
inline std::string SizedText(std::size_t bytes) {
    Shape shape;
    shape.sizeTarget = bytes;
    shape.linesPerPage = 56;
    shape.randomBody = true;
    shape.header = "RFC 9999                 A Generated Document                 May 2024";
    shape.footerLead = "Tester                        Informational                   ";
    return Generate(shape).bytes;
}

} // namespace rfc_gen
