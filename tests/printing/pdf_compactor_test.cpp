// The compacted PDF shows exactly what the engine's own file shows: the same words at the same
// places as pdftotext reads them, the same pixels as pdftoppm draws them, in fewer bytes; a file it
// does not understand comes back unchanged.
#include "pdf_compactor.h"
#include "print_engine.h"
#include "rfc_generator.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

QByteArray RunTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Lines of an RFC page in the fixed-pitch face, headers grey and headings bold, some lines with
// characters beyond Latin-1 and one with a tab; wide adds lines of several hundred different
// characters, more glyphs than one byte can number.
std::unique_ptr<QTextDocument> MakeDocument(int pages, bool wide) {
    QStringList wideLines;
    if (wide) {
        QString many;
        for (char16_t c = 0x100; c < 0x250; ++c)
            many += QChar(c);
        for (char16_t c = 0x391; c < 0x3C9; ++c)
            many += QChar(c);
        wideLines << many.left(60) << many.mid(60, 60) << many.mid(120, 60) << many.mid(180, 60)
                  << many.mid(240, 60) << many.mid(300);
    }
    const QStringList tail = {QString(), QStringLiteral("   After a blank line."), QString(), QString(),
                              QStringLiteral("   After two.")};
    constexpr int kTextLines = 40;
    rfc_gen::Shape shape;
    shape.pages = pages;
    shape.header = "RFC 9999            A Compact Document             May 2024";
    shape.titleLines = {shape.header, ""};
    shape.footerGap = 1;
    shape.footerLead = "Writer                      Informational                  ";
    shape.formFeeds = false;
    shape.bodyLinesPerPage = 1 + kTextLines + static_cast<int>(tail.size() + wideLines.size());
    shape.headingEvery = std::numeric_limits<int>::max();
    shape.headingText = [](const rfc_gen::HeadingInfo& h) {
        return QStringLiteral("%1.  Section (%1) with \\ and )( marks").arg(h.page).toStdString();
    };
    shape.bodyText = [&](int page, int index) {
        const int i = index - 1;
        if (i >= kTextLines + tail.size())
            return wideLines[i - kTextLines - tail.size()].toStdString();
        if (i >= kTextLines)
            return tail[i - kTextLines].toStdString();
        return QStringLiteral("   Line %1 of page %2: na\u00efve caf\u00e9, \u20ac%1, \u2014 and%3more.")
            .arg(i)
            .arg(page)
            .arg(i % 5 == 0 ? QStringLiteral("\t") : QStringLiteral(" "))
            .toStdString();
    };
    QStringList lines;
    for (const rfc_gen::Line& line : rfc_gen::Generate(shape).lines)
        lines << QString::fromStdString(line.text);
    auto doc = std::make_unique<QTextDocument>();
    doc->setPlainText(lines.join(QLatin1Char('\n')));
    QTextCharFormat base;
    base.setFontFamilies({QStringLiteral("Liberation Mono")});
    base.setFontPointSize(10);
    QTextCursor all(doc.get());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(base);
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextCharFormat format;
        if (block.text().startsWith(QStringLiteral("RFC")) ||
            block.text().startsWith(QStringLiteral("Writer")))
            format.setForeground(QColor(128, 128, 128));
        else if (!block.text().isEmpty() && block.text()[0].isDigit())
            format.setFontWeight(QFont::Bold);
        else
            continue;
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    return doc;
}

class PdfCompactorTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            GTEST_SKIP() << "pdftotext and pdftoppm are needed to read the files back";
        ASSERT_TRUE(dir.isValid());
    }

    // The engine's own file and its compacted copy.
    void Print(int pages, bool wide) {
        const auto doc = MakeDocument(pages, wide);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Path("engine.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVector<int> breaks;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            if (block.text().startsWith(QStringLiteral("RFC")) && block.position() > 0)
                breaks << block.position();
        ASSERT_TRUE(PrintDocument(printer, *doc, breaks));
        engine = ReadFile(Path("engine.pdf"));
        ASSERT_FALSE(engine.isEmpty());
        compact = CompactPdfText(engine);
        WriteFile(Path("compact.pdf"), compact);
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QByteArray engine;
    QByteArray compact;
};

TEST_P(PdfCompactorTest, ShowsTheSameWordsAndPixelsInFewerBytes) {
    ASSERT_NO_FATAL_FAILURE(Print(12, GetParam()));
    // Fonts and page objects are the same in both; the text gains less with two bytes a glyph.
    EXPECT_LT(compact.size(), engine.size() * (GetParam() ? 19 : 17) / 20);
    // The word list names the file in its title; everything else must match to the last digit.
    auto words = [](const QString& path) {
        QByteArray html =
            RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        html.remove(0, html.indexOf("<doc>"));
        return html;
    };
    const QByteArray want = words(Path("engine.pdf"));
    ASSERT_TRUE(want.contains("na\xc3\xafve"));
    // Compared whole: gtest would print every byte of two files that differ.
    EXPECT_TRUE(words(Path("compact.pdf")) == want) << "the words or their places differ";
    for (const char* page : {"1", "7", "12"}) {
        auto pixels = [page](const QString& path) {
            return RunTool(QStringLiteral("pdftoppm"),
                           {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                            QString::fromLatin1(page), QStringLiteral("-l"), QString::fromLatin1(page),
                            path});
        };
        const QByteArray drawn = pixels(Path("engine.pdf"));
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_TRUE(pixels(Path("compact.pdf")) == drawn) << "page " << page << " looks different";
    }
}

// The font programs are packed anew: each stays embedded under its name, and a reader finds
// nothing in them to complain of (a font it cannot read it replaces from the system, which would
// still look the same).
TEST_P(PdfCompactorTest, KeepsEveryFontEmbeddedAndReadable) {
    ASSERT_NO_FATAL_FAILURE(Print(3, GetParam()));
    // Name, whether embedded, whether mapped to the text; the encoding and the object numbers change.
    auto fonts = [](const QString& path) {
        QStringList rows;
        const QList<QByteArray> lines = RunTool(QStringLiteral("pdffonts"), {path}).split('\n');
        for (const QByteArray& line : lines.mid(2)) {
            const QStringList f = QString::fromLatin1(line).simplified().split(u' ');
            if (f.size() >= 6)
                rows << f.front() + u' ' + f[f.size() - 5] + u' ' + f[f.size() - 3];
        }
        return rows;
    };
    const QStringList want = fonts(Path("engine.pdf"));
    ASSERT_GE(want.size(), 2) << "the fixture prints a plain and a bold face";
    for (const QString& row : want)
        ASSERT_TRUE(row.endsWith(QStringLiteral(" yes yes"))) << row.toStdString();
    EXPECT_EQ(fonts(Path("compact.pdf")), want);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("30"), Path("compact.pdf"), Path("page")});
    ASSERT_TRUE(render.waitForFinished(120000));
    EXPECT_EQ(render.exitCode(), 0);
    EXPECT_EQ(render.readAllStandardError(), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(GlyphCodes, PdfCompactorTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("TwoBytes") : std::string("OneByte");
                         });

TEST(PdfCompactor, LeavesWhatItDoesNotKnowAsItIs) {
    const QByteArray notPdf = "plain text, no PDF at all\n";
    EXPECT_EQ(CompactPdfText(notPdf), notPdf);
    EXPECT_EQ(CompactPdfText(QByteArray()), QByteArray());
    const QByteArray badTable =
        "%PDF-1.4\n1 0 obj\n<<>>\nendobj\nxref\n0 2\ngarbage\ntrailer\n<<>>\nstartxref\n27\n%%EOF\n";
    EXPECT_EQ(CompactPdfText(badTable), badTable);
}

} // namespace
