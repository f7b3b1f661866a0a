// RFC-shaped texts for the printing tests, and what to look for in the printed PDF files that
// pdf_reader.h reads back.
#pragma once

#include "pdf_reader.h"
#include "rfc_generator.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

// Failures show the text itself.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace print_test {

inline const QString kHeader =
    QStringLiteral("RFC 9999               A Generated Document                   May 2024");

struct PrintFixtureShape {
    std::vector<int> bodyLines = {40, 40, 40}; // per RFC page
    bool trailingFormFeed = false;             // a form feed after the last footer too
    bool crlf = false;
    bool accents = false; // body lines with characters of two and three bytes in UTF-8
};

struct PrintFixture {
    QByteArray bytes;
    QStringList titleLines;  // the first lines of page 1
    QList<QStringList> body; // each page's body lines, headings among them
    QStringList footers;     // each page's footer
    int formFeeds = 0;
    int lines = 0; // lines of the text (line feeds)
};

inline PrintFixture MakePrintFixture(const PrintFixtureShape& shape) {
    PrintFixture f;
    f.titleLines = {
        QStringLiteral("Network Working Group                                          A. Writer"),
        QStringLiteral("Request for Comments: 9999                                  Example Works")};
    rfc_gen::Shape s;
    s.pages = static_cast<int>(shape.bodyLines.size());
    s.bodyLines = shape.bodyLines;
    s.eol = shape.crlf ? "\r\n" : "\n";
    s.trailingFormFeed = shape.trailingFormFeed;
    for (const QString& line : f.titleLines)
        s.titleLines.push_back(line.toStdString());
    s.titleLines.emplace_back();
    s.header = kHeader.toStdString();
    s.headingEvery = 10;
    s.headingText = [](const rfc_gen::HeadingInfo& h) {
        return QStringLiteral("%1.%2.  Topic %1.%2").arg(h.page).arg(h.ordinal + 1).toStdString();
    };
    const bool accents = shape.accents;
    s.bodyText = [accents](int page, int index) {
        if (accents)
            return QStringLiteral(
                       "   Body line %1 of page %2 \u2014 na\u00efve caf\u00e9 \u00fcber \u20ac%3.")
                .arg(index)
                .arg(page)
                .arg(index)
                .toStdString();
        return QStringLiteral("   Body line %1 of page %2, words that a reader reads.")
            .arg(index)
            .arg(page)
            .toStdString();
    };
    const rfc_gen::Text text = rfc_gen::Generate(s);

    f.bytes = QByteArray::fromStdString(text.bytes);
    f.lines = static_cast<int>(text.lines.size());
    f.body.resize(s.pages);
    for (const rfc_gen::Line& line : text.lines) {
        if (line.kind == rfc_gen::Kind::Body || line.kind == rfc_gen::Kind::Heading)
            f.body[line.page - 1] << QString::fromStdString(line.text);
        else if (line.kind == rfc_gen::Kind::Footer)
            f.footers << QString::fromStdString(line.text);
        else if (line.kind == rfc_gen::Kind::FormFeed)
            ++f.formFeeds;
    }
    return f;
}

// Compared as pdftotext gives them back, which does not keep runs of spaces.
inline QString Squeezed(const QString& line) {
    return line.simplified();
}

// The distance between the tops of two lines that follow each other on a page.
inline double LineHeight(const PdfPage& page) {
    for (qsizetype i = 0; i + 1 < page.lines.size(); ++i) {
        const double step = page.lines[i + 1].top - page.lines[i].top;
        if (step > 1)
            return step;
    }
    return 0;
}

// The lines that fit on a sheet inside the half-inch margins.
inline int LinesPerSheet(const PdfPage& page) {
    const double height = LineHeight(page);
    return height > 0 ? static_cast<int>(std::floor((page.height - 72.0) / height + 1e-6)) : 0;
}

// Where each of wanted appears in printed (each at most once, in order); the first missing one is
// reported.
inline ::testing::AssertionResult AppearInOrder(const QStringList& printed, const QStringList& wanted) {
    qsizetype from = 0;
    for (const QString& line : wanted) {
        const qsizetype at = printed.indexOf(Squeezed(line), from);
        if (at < 0)
            return ::testing::AssertionFailure()
                   << "\"" << line.toStdString() << "\" not printed (in order) after line " << from;
        if (printed.indexOf(Squeezed(line), at + 1) >= 0)
            return ::testing::AssertionFailure() << "\"" << line.toStdString() << "\" printed twice";
        from = at + 1;
    }
    return ::testing::AssertionSuccess();
}

// All the lines of the given pages, in order.
inline QStringList LinesOf(const QList<PdfPage>& pages, qsizetype first = 0, qsizetype last = -1) {
    QStringList lines;
    if (last < 0)
        last = pages.size() - 1;
    for (qsizetype i = first; i <= last && i < pages.size(); ++i)
        lines << pages[i].Texts();
    return lines;
}

// Which footers a sheet shows, by page number.
inline QList<int> FootersOn(const PdfPage& sheet, const PrintFixture& f) {
    QList<int> pages;
    for (int p = 0; p < f.footers.size(); ++p)
        if (sheet.Texts().contains(Squeezed(f.footers[p])))
            pages << p + 1;
    return pages;
}

// Sheets after the first begin at the page break's own line, the form feed's, which prints as a blank
// line: the header stands one line below the top of the text on the first sheet.
inline void ExpectPageStart(const QList<PdfPage>& sheets, qsizetype s, const PrintFixture& f, int page) {
    SCOPED_TRACE(testing::Message() << "sheet " << s + 1 << ", RFC page " << page);
    const PdfPage& sheet = sheets[s];
    ASSERT_GE(sheet.lines.size(), 2);
    EXPECT_EQ(sheet.lines[0].text, Squeezed(kHeader));
    EXPECT_EQ(sheet.lines[1].text, Squeezed(f.body[page - 1].first()));
    const double top = sheets[0].lines[0].top;
    const double height = LineHeight(sheets[0]);
    EXPECT_NEAR(sheet.lines[0].top, top + height, height / 4);
}

} // namespace print_test
