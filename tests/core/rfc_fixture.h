// Small RFC-shaped texts for the core tests, with where each line went in the two texts the loader
// builds, so that a test can state what the loader, the marking and the scanners must find in them.
#pragma once

#include "rfc_generator.h"

#include <cstdint>
#include <string>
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
    rfc_gen::Shape s;
    s.pages = shape.pages;
    s.linesPerPage = shape.linesPerPage;
    s.eol = shape.eol;
    s.titleLines = {"Network Working Group                                       T. Tester",
                    "Request for Comments: 9999                            Scrivolo Tests",
                    "Category: Informational                                    May 2024",
                    "",
                    "                       A Generated Test Document",
                    "",
                    "Status of This Memo",
                    "",
                    "2. This numbered line stands before the first heading.",
                    ""};
    s.header = "RFC 9999               A Generated Test Document                May 2024";
    s.footerLead = "Tester                        Informational                     ";
    s.headingEvery = shape.headingEvery;
    s.headingsRestartEachPage = false;
    s.levels = {1, 2, 3, 2};
    s.headingText = [](const rfc_gen::HeadingInfo& h) {
        return h.number + ".  Section " + h.number + " of the generated document";
    };
    s.blankEvery = 7;
    s.blankPhase = 3;
    s.bodyText = [](int page, int index) {
        return "   Body text, page " + std::to_string(page) + ", line " + std::to_string(index) + ".";
    };
    const rfc_gen::Text text = rfc_gen::Generate(s);

    GeneratedRfc g;
    g.file = text.bytes;
    const bool crlf = shape.eol == "\r\n";
    std::vector<uint32_t> lineNoHF;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < text.lines.size(); ++i) {
        const rfc_gen::Line& line = text.lines[i];
        const bool last = line.page == shape.pages;
        bool keep = true;
        switch (line.kind) {
        case rfc_gen::Kind::Header:
        case rfc_gen::Kind::FormFeed:
            keep = false;
            break;
        case rfc_gen::Kind::HeaderGap:
            keep = crlf;
            break;
        case rfc_gen::Kind::FooterGap:
            keep = last || crlf;
            break;
        case rfc_gen::Kind::Footer:
            keep = last;
            break;
        default:
            break;
        }
        g.original += line.text + "\r\n";
        lineNoHF.push_back(kept);
        if (keep) {
            g.noHF += line.text + "\r\n";
            ++kept;
        }
        if (line.kind == rfc_gen::Kind::FormFeed)
            g.pageLines.push_back(i);
    }
    for (const rfc_gen::HeadingAt& h : text.headings)
        g.headings.push_back(
            ExpectedHeading{static_cast<uint32_t>(h.line), lineNoHF[h.line], h.level, h.text});
    return g;
}

} // namespace rfc_fixture
