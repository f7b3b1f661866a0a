// The compacted PDF shows exactly what the engine's own file shows: the same words at the same
// places as pdftotext reads them, the same pixels as pdftoppm draws them, in fewer bytes; a file it
// does not understand comes back unchanged.
#include "pdf_compactor.h"
#include "print_engine.h"
#include "rfc_generator.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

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

QByteArray Unpack(const QByteArray& data) {
    QByteArray framed(4, '\0');
    framed[0] = 0x10; // room enough for any test file: qUncompress grows past it as it must
    return qUncompress(framed + data);
}

// A stream's data that begins at "N 0 obj" at offset, its dictionary returned through dict.
QByteArray StreamAt(const QByteArray& pdf, qsizetype offset, QByteArray& dict) {
    const qsizetype keyword = pdf.indexOf(">>\nstream\n", offset);
    dict = pdf.mid(offset, keyword + 2 - offset);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("/Length (\\d+) >>$")).match(QString::fromLatin1(dict));
    return m.hasMatch() ? pdf.mid(keyword + 10, m.captured(1).toLongLong()) : QByteArray();
}

// Reads the packed table of objects as a strict reader does and checks each entry: an object at an
// offset begins there, one in an object stream is listed by that stream under its number, and every
// reference in the file names an object that the table holds. Viewers quietly rebuild a table that is
// wrong, so reading the file back with them would not show it.
void ExpectEveryObjectWhereTheTableSays(const QByteArray& pdf) {
    ASSERT_TRUE(pdf.startsWith("%PDF-1.5\n"));
    const qsizetype startXref = pdf.lastIndexOf("startxref\n");
    ASSERT_GT(startXref, 0);
    const qsizetype tableAt = pdf.mid(startXref + 10).split('\n').value(0).toLongLong();
    QByteArray dict;
    const QByteArray packed = StreamAt(pdf, tableAt, dict);
    ASSERT_TRUE(dict.contains("/Type /XRef")) << dict.toStdString();
    const auto w = QRegularExpression(QStringLiteral("/W \\[1 (\\d) 2\\]")).match(QString::fromLatin1(dict));
    const auto size = QRegularExpression(QStringLiteral("/Size (\\d+)")).match(QString::fromLatin1(dict));
    ASSERT_TRUE(w.hasMatch() && size.hasMatch()) << dict.toStdString();
    const int widths[3] = {1, w.captured(1).toInt(), 2};
    const int row = widths[0] + widths[1] + widths[2];
    const int count = size.captured(1).toInt();
    const QByteArray rows = Unpack(packed);
    ASSERT_EQ(rows.size(), qsizetype{count} * (row + 1));
    struct Entry {
        quint64 field[3];
    };
    std::vector<Entry> entries;
    QByteArray previous(row, '\0');
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(rows[i * (row + 1)], '\2') << "row " << i;
        QByteArray bytes = rows.mid(i * (row + 1) + 1, row);
        for (int b = 0; b < row; ++b)
            bytes[b] = static_cast<char>(bytes[b] + previous[b]);
        previous = bytes;
        Entry e{};
        int at = 0;
        for (int f = 0; f < 3; ++f)
            for (int b = 0; b < widths[f]; ++b)
                e.field[f] = (e.field[f] << 8) | static_cast<uchar>(bytes[at++]);
        entries.push_back(e);
    }
    EXPECT_EQ(entries[0].field[0], 0u);
    QByteArray everything = pdf;
    for (int i = 1; i < count; ++i) {
        const Entry& e = entries[static_cast<std::size_t>(i)];
        const QByteArray head = QByteArray::number(i) + " 0 obj";
        if (e.field[0] == 1) {
            EXPECT_EQ(pdf.mid(static_cast<qsizetype>(e.field[1]), head.size()), head);
            continue;
        }
        ASSERT_EQ(e.field[0], 2u) << "object " << i << " is in no place";
        ASSERT_LT(e.field[1], entries.size());
        const Entry& holder = entries[e.field[1]];
        ASSERT_EQ(holder.field[0], 1u);
        const QByteArray data = StreamAt(pdf, static_cast<qsizetype>(holder.field[1]), dict);
        ASSERT_TRUE(dict.contains("/Type /ObjStm")) << dict.toStdString();
        const QByteArray objects = Unpack(data);
        const QList<QByteArray> pairs = objects.simplified().split(' ');
        ASSERT_LT(2 * e.field[2] + 1, static_cast<quint64>(pairs.size()));
        EXPECT_EQ(pairs[static_cast<qsizetype>(2 * e.field[2])].toInt(), i) << "object " << i;
        everything += objects;
    }
    static const QRegularExpression reference(QStringLiteral("\\b(\\d+) 0 R\\b"));
    for (auto it = reference.globalMatch(QString::fromLatin1(everything)); it.hasNext();) {
        const int n = it.next().captured(1).toInt();
        EXPECT_TRUE(n > 0 && n < count && entries[static_cast<std::size_t>(n)].field[0] != 0)
            << "a reference to object " << n;
    }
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
    ASSERT_NO_FATAL_FAILURE(ExpectEveryObjectWhereTheTableSays(compact));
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
