// Builds small RFC-shaped texts for the tests, and remembers where it put each line so that a test
// can state what the loader, the marking and the scanners must find in them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rfc_fixture {

struct RfcShape {
    int pages = 3;
    // Lines of a page from its first line (the header from page 2 on) to its footer, both included.
    int linesPerPage = 56;
    // A heading is written every this many body lines; levels run 1, 2, 3, 2, 1, 2, 3, 2, ...
    int headingEvery = 9;
    std::string eol = "\n";
};

struct ExpectedHeading {
    uint32_t line = 0;     // in the original text
    uint32_t lineNoHF = 0; // in the text without headers and footers
    int level = 0;
    std::string text; // without the line end
};

struct GeneratedRfc {
    std::string file;                // the bytes of the file
    std::string original;            // the original text, every line end CR LF
    std::string noHF;                // the text without headers and footers
    std::vector<uint32_t> pageLines; // line of each form feed in the original text
    std::vector<ExpectedHeading> headings;
};

// Every page break is laid out the usual way: the page's last text line, three blank lines, the
// footer "[Page N]", a line holding only a form feed, the next page's header, one blank line, the
// next page's first text line. With LF line ends everything between the two text lines goes; with
// CR LF line ends only the footer, form-feed and header lines go (a blank line there ends in CR LF,
// so the scans stop at the text's own blank lines). The first page opens with a title page that
// holds a numbered line ("2. ...") standing before the first heading, which is not a heading.
inline GeneratedRfc MakeRfc(const RfcShape& shape) {
    enum class Keep { Always, OnlyWithCrLf, Never };
    GeneratedRfc g;
    uint32_t line = 0;
    uint32_t lineNoHF = 0;
    const bool crlf = shape.eol == "\r\n";
    auto emit = [&](const std::string& text, Keep keep) {
        g.file += text;
        g.file += shape.eol;
        g.original += text;
        g.original += "\r\n";
        ++line;
        if (keep == Keep::Always || (keep == Keep::OnlyWithCrLf && crlf)) {
            g.noHF += text;
            g.noHF += "\r\n";
            ++lineNoHF;
        }
    };

    std::vector<int> numbers; // section number of the last heading, one entry per level
    int bodyLines = 0;
    const int levels[] = {1, 2, 3, 2};
    int nextLevel = 0;
    auto bodyLine = [&](const std::string& fallback) {
        if (bodyLines++ % shape.headingEvery != 0) {
            emit(fallback, Keep::Always);
            return;
        }
        const int level = levels[nextLevel++ % 4];
        numbers.resize(static_cast<std::size_t>(level), 0);
        ++numbers.back();
        std::string text;
        for (const int n : numbers)
            text += std::to_string(n) + ".";
        text += "  Section " + text.substr(0, text.size() - 1) + " of the generated document";
        g.headings.push_back(ExpectedHeading{line, lineNoHF, level, text});
        emit(text, Keep::Always);
    };

    for (int page = 1; page <= shape.pages; ++page) {
        int used = 0;
        if (page == 1) {
            for (const char* title :
                 {"Network Working Group                                       T. Tester",
                  "Request for Comments: 9999                            Scrivolo Tests",
                  "Category: Informational                                    May 2024", "",
                  "                       A Generated Test Document", "", "Status of This Memo", "",
                  "2. This numbered line stands before the first heading.", ""}) {
                emit(title, Keep::Always);
                ++used;
            }
        } else {
            emit("RFC 9999               A Generated Test Document                May 2024", Keep::Never);
            emit("", Keep::OnlyWithCrLf);
            used += 2;
        }
        // Three blank lines and the footer close the page.
        const int body = shape.linesPerPage - used - 4;
        for (int i = 0; i < body; ++i) {
            // A blank line inside the body, but never first or last on the page.
            if (i > 0 && i + 1 < body && i % 7 == 3)
                emit("", Keep::Always);
            else
                bodyLine("   Body text, page " + std::to_string(page) + ", line " + std::to_string(i) + ".");
        }
        const bool last = page == shape.pages;
        for (int i = 0; i < 3; ++i)
            emit("", last || crlf ? Keep::Always : Keep::Never);
        emit("Tester                        Informational                     [Page " + std::to_string(page) +
                 "]",
             last ? Keep::Always : Keep::Never);
        if (!last) {
            g.pageLines.push_back(line);
            emit("\f", Keep::Never);
        }
    }
    return g;
}

} // namespace rfc_fixture
