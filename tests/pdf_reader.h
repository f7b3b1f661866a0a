// What a printed PDF file holds, read back with pdfinfo and pdftotext: the number of pages, each
// page's words with their boxes, and the words gathered into lines. For every printing test.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace print_test {

inline bool PdfToolsPresent() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

inline QByteArray RunTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed on " << arguments.join(u' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

inline int PdfPageCount(const QString& pdf) {
    const QString info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)\\s*$"), QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

struct PdfWord {
    QRectF box; // points, origin at the top left of the page
    QString text;
};

// One printed line: its words joined by single spaces, and the top of its first word in points.
struct PdfLine {
    QString text;
    double top = 0;
};

struct PdfPage {
    double width = 0; // in points
    double height = 0;
    QList<PdfWord> words; // in the order pdftotext lists them
    QList<PdfLine> lines; // top to bottom

    QStringList Texts() const {
        QStringList texts;
        for (const PdfLine& line : lines)
            texts << line.text;
        return texts;
    }
};

// The pages of a PDF file, their words gathered into lines by their tops and put in order from
// left to right (pdftotext -bbox lists them in its own reading order, by columns of text).
inline QList<PdfPage> ReadPdf(const QString& pdf) {
    const QByteArray xml =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<PdfPage> pages;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes at = reader.attributes();
        auto number = [&at](const char* name) { return at.value(QLatin1String(name)).toDouble(); };
        if (reader.name() == QLatin1String("page")) {
            PdfPage page;
            page.width = number("width");
            page.height = number("height");
            pages << page;
        } else if (reader.name() == QLatin1String("word") && !pages.isEmpty()) {
            const QRectF box(QPointF(number("xMin"), number("yMin")),
                             QPointF(number("xMax"), number("yMax")));
            pages.last().words << PdfWord{box, reader.readElementText()};
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    for (PdfPage& page : pages) {
        QList<PdfWord> ordered = page.words;
        std::stable_sort(ordered.begin(), ordered.end(), [](const PdfWord& a, const PdfWord& b) {
            return std::abs(a.box.top() - b.box.top()) >= 0.5 ? a.box.top() < b.box.top()
                                                              : a.box.left() < b.box.left();
        });
        for (const PdfWord& word : ordered) {
            if (!page.lines.isEmpty() && std::abs(page.lines.last().top - word.box.top()) < 0.5)
                page.lines.last().text += u' ' + word.text;
            else
                page.lines << PdfLine{word.text, word.box.top()};
        }
    }
    return pages;
}

} // namespace print_test
