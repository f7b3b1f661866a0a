/*
 * Checks how a text is cut into sheets, drawn line by line and printed to PDF. MakeRfc or
 * MakeDocument builds the text, PlanSheets turns it and its page breaks into ranges of document
 * positions, and FormatRange draws such a range, here onto an image whose pixels can be read.
 * PrintDocument and PrintSheets write real PDFs, which are read back as lines and word boxes;
 * those tests skip when the reading tools are absent. Expected line counts come from the paper and
 * font metrics, so they do not depend on the code under test.
 */
#include "qt_test_environment.h"
#include <cmath>
#include <limits>
#include <memory>

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "pdf_reader.h"
#include "print_engine.h"
#include "rfc_generator.h"

namespace {

// The line counts and the 72-column width check rest on the metrics of this face; another font in
// its place would shift them.
const QString kFace = QStringLiteral("Liberation Mono");
// Its grey level of 128 is what the bounds of 100 and 160 in the colour test are set around.
const QColor kGrey(128, 128, 128);

// Black is set outright so that a line's colour does not depend on the palette; the grey and light
// formats merged later replace it.
QTextCharFormat BaseFormat() {
    QTextCharFormat format;
    format.setFontFamilies({kFace});
    format.setFontPointSize(10);
    format.setForeground(QColor(Qt::black));
    return format;
}

// Merges a format into one line, leaving the properties it does not set, such as face and size, as
// they were.
void FormatLine(QTextDocument& doc, int line, const QTextCharFormat& format) {
    const QTextBlock block = doc.findBlockByNumber(line);
    QTextCursor cursor(&doc);
    cursor.setPosition(block.position());
    // A block's length counts its paragraph separator, hence the - 1: "abc" at position 10 has
    // length 4 and is selected from 10 to 13. Without it the selection would reach into the next
    // line.
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
}

// One block per line, in the fixed-pitch face at 10 points, as the view shows its text.
std::unique_ptr<QTextDocument> MakeDocument(const QStringList& lines, const QList<int>& grey = {},
                                            const QList<int>& bold = {}) {
    auto doc = std::make_unique<QTextDocument>();
    // Each list entry becomes one block, so an index into the list is also a block number; the
    // tests lean on this when they turn lines into positions.
    doc->setPlainText(lines.join(QLatin1Char('\n')));
    QTextCursor all(doc.get());
    all.select(QTextCursor::Document);
    // The base format goes on the whole text first. Merged after the grey and bold formats, it
    // would turn the grey lines black again.
    all.mergeCharFormat(BaseFormat());
    QTextCharFormat greyFormat;
    greyFormat.setForeground(kGrey);
    for (int line : grey)
        FormatLine(*doc, line, greyFormat);
    QTextCharFormat boldFormat;
    boldFormat.setFontWeight(QFont::Bold);
    for (int line : bold)
        FormatLine(*doc, line, boldFormat);
    return doc;
}

// A generated text in its two forms, as lines and as a document, with its page breaks given both
// as line numbers and as document positions.
struct RfcText {
    QStringList lines;
    QList<int> breakLines;
    // The positions in breaks refer to this document and hold as long as its text is not changed.
    std::unique_ptr<QTextDocument> doc;
    QVector<int> breaks; // positions of the page-break lines, as the view takes them from its control

    // The line must exist: an invalid block reports position 0, which would look like the start of
    // the text.
    int LineStart(int line) const { return doc->findBlockByNumber(line).position(); }
};

// Pages of the given lengths. Each page after the first starts with its page-break line, where the
// form feed stood; a grey header follows it, a bold heading comes next, and a grey footer ends the page.
RfcText MakeRfc(const QVector<int>& pageLengths) {
    // Two digits keep the names equally long, p02 as well as p11, so lines can be compared with a
    // fixed pattern.
    const auto pageName = [](int page) { return QStringLiteral("p%1").arg(page, 2, 10, QLatin1Char('0')); };
    const std::string header = "RFC 9999        Printing Fixture        May 2024";
    rfc_gen::Shape s;
    s.pages = static_cast<int>(pageLengths.size());
    // Page 1 holds the header twice where later pages hold the break line and the header.
    for (const int length : pageLengths)
        s.bodyLines.push_back(length - 3);
    // A length of 30 gives 27 body lines, the heading among them; the header, the footer and the
    // break line (or second header on page 1) make up the other three.
    s.titleLines = {header, header};
    s.header = header;
    // No blank lines around header and footer, so that each page adds up to exactly the length
    // asked for.
    s.headerGap = 0;
    s.footerGap = 0;
    s.footerLead = "Tester          Informational           ";
    // Too large a step for a second heading to come up within a page.
    s.headingEvery = std::numeric_limits<int>::max();
    s.headingText = [](const rfc_gen::HeadingInfo& h) {
        return QStringLiteral("%1. Heading of page %1").arg(h.page).toStdString();
    };
    // Each line names its page and its place on the page, which starts two lines above the body.
    s.bodyText = [&pageName](int page, int index) {
        return QStringLiteral("%1 l%2 body text")
            .arg(pageName(page))
            .arg(index + 2, 3, 10, QLatin1Char('0'))
            .toStdString();
    };
    const rfc_gen::Text text = rfc_gen::Generate(s);

    RfcText rfc;
    QList<int> grey;
    QList<int> bold;
    for (const rfc_gen::Line& line : text.lines) {
        // Taken before the line is appended, so it is the index that the line is about to get.
        const int at = static_cast<int>(rfc.lines.size());
        switch (line.kind) {
        case rfc_gen::Kind::FormFeed:
            // The view shows the form feed's line empty; here it gets a name to find it by.
            rfc.lines << QStringLiteral("BREAK %1").arg(pageName(line.page + 1));
            // The form feed carries the number of the page it ends, while its name above uses the
            // page it starts: the one after page 1 becomes "BREAK p02".
            rfc.breakLines << at;
            grey << at;
            break;
        case rfc_gen::Kind::Title:
        case rfc_gen::Kind::Header:
        case rfc_gen::Kind::Footer:
            rfc.lines << QString::fromStdString(line.text);
            grey << at;
            break;
        case rfc_gen::Kind::Heading:
            rfc.lines << QString::fromStdString(line.text);
            bold << at;
            break;
        default:
            rfc.lines << QString::fromStdString(line.text);
            break;
        }
    }
    // The document has to exist before the break lines can be turned into positions, because
    // LineStart looks them up in it.
    rfc.doc = MakeDocument(rfc.lines, grey, bold);
    for (int line : rfc.breakLines)
        rfc.breaks << rfc.LineStart(line);
    return rfc;
}

// Makes a printer that writes to a PDF file, with paper and orientation set outright so that the
// system's defaults play no part. The planning tests use one as well, since the sheets depend on
// its page size and resolution.
std::unique_ptr<QPrinter> PdfPrinter(const QString& path, QPageSize::PageSizeId size = QPageSize::A4) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(size));
    printer->setPageOrientation(QPageLayout::Portrait);
    return printer;
}

// Lines per sheet worked out from the paper and the font alone.
int LinesPerSheet(const QPrinter& printer) {
    QFont font(kFace);
    font.setPointSizeF(10);
    // Measured for the printer, the metrics come out in its device units, the same units that the
    // height is converted to below.
    const QFontMetricsF metrics(font, &printer);
    // A negative leading counts as zero, so lines are not packed closer than ascent plus descent.
    const qreal lineHeight = metrics.ascent() + metrics.descent() + std::max<qreal>(0, metrics.leading());
    // The full sheet less half an inch, 36 points, at top and bottom. A4 is 842 points high, which
    // leaves 770; with lines of 12 points that would be 64.2, rounded down to 64, because a line
    // that does not fit whole goes to the next sheet.
    const qreal heightPoints = printer.pageLayout().fullRect(QPageLayout::Point).height() - 2 * 36.0;
    return static_cast<int>(std::floor(heightPoints * printer.resolution() / 72.0 / lineHeight));
}

// Turns a sheet's start position into a line number, so that it can be compared with counts of
// lines.
int BlockNumber(const QTextDocument& doc, int pos) {
    return doc.findBlock(pos).blockNumber();
}

// --- Reading the PDF back -------------------------------------------------------------------------

bool HavePopplerTools() {
    return print_test::PdfToolsPresent();
}

// The lines of every page.
QList<QStringList> PdfPages(const QString& path) {
    // Keeps the text and drops the places of the words; tests that check margins call ReadPdf
    // themselves.
    QList<QStringList> pages;
    for (const print_test::PdfPage& page : print_test::ReadPdf(path))
        pages << page.Texts();
    return pages;
}

using print_test::PdfPage;
using print_test::PdfWord;

// Gives each test a temporary folder of its own, which is deleted with its PDFs when the fixture
// goes.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString PdfPath(const QString& name) const { return dir.filePath(name + QStringLiteral(".pdf")); }

    QTemporaryDir dir;
};

// --- Planning ----------------------------------------------------------------------------------------

TEST_F(PrintTest, TenPageBreaksGiveElevenSheetsOneForEachPage) {
    const RfcText rfc = MakeRfc(QVector<int>(11, 30));
    // The first page has no break line, so 11 pages have 10 breaks.
    ASSERT_EQ(rfc.breaks.size(), 10);
    auto printer = PdfPrinter(PdfPath(QStringLiteral("unused")));

    const QVector<SheetRange> sheets = PlanSheets(*rfc.doc, *printer, rfc.breaks);

    ASSERT_EQ(sheets.size(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(sheets[i].start, i == 0 ? 0 : rfc.breaks[i - 1]) << "sheet " << i + 1;
        // characterCount includes the final paragraph separator, so the last sheet stops one
        // before it. Sheet 2 runs from breaks[0] to breaks[1], its break line being its first
        // line.
        EXPECT_EQ(sheets[i].stop, i < 10 ? rfc.breaks[i] : rfc.doc->characterCount() - 1)
            << "sheet " << i + 1;
    }
}

TEST_F(PrintTest, WithoutPageBreaksTheTextFlowsOverTheSheetsItNeeds) {
    auto printer = PdfPrinter(PdfPath(QStringLiteral("unused")));
    const int perSheet = LinesPerSheet(*printer);
    ASSERT_GT(perSheet, 40);
    QStringList lines;
    // Two and a half sheets of text: with 64 lines to a sheet, 160 lines fill two and leave 32 for
    // the third.
    for (int i = 0; i < 5 * perSheet / 2; ++i)
        lines << QStringLiteral("line %1").arg(i, 4, 10, QLatin1Char('0'));
    const auto doc = MakeDocument(lines);

    const QVector<SheetRange> sheets = PlanSheets(*doc, *printer, {});

    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0].start, 0);
    for (qsizetype i = 1; i < sheets.size(); ++i)
        EXPECT_EQ(sheets[i].start, sheets[i - 1].stop) << "no line is lost or repeated between sheets";
    EXPECT_EQ(BlockNumber(*doc, sheets[1].start), perSheet);
    EXPECT_EQ(BlockNumber(*doc, sheets[2].start), 2 * perSheet);
    EXPECT_EQ(sheets.last().stop, doc->characterCount() - 1);
}

TEST_F(PrintTest, AnOverlongPageContinuesAndTheNextBreakStillStartsASheet) {
    auto printer = PdfPrinter(PdfPath(QStringLiteral("unused")));
    const int perSheet = LinesPerSheet(*printer);
    // The middle page needs three sheets, two full and one with the last 10 lines, so the whole
    // comes to 1 + 3 + 1 = 5.
    const RfcText rfc = MakeRfc({20, 2 * perSheet + 10, 20});

    const QVector<SheetRange> sheets = PlanSheets(*rfc.doc, *printer, rfc.breaks);

    ASSERT_EQ(sheets.size(), 5);
    EXPECT_EQ(sheets[1].start, rfc.breaks[0]);
    // The break line is itself the first line on its sheet, so the page continues exactly perSheet
    // lines after it.
    EXPECT_EQ(BlockNumber(*rfc.doc, sheets[2].start), rfc.breakLines[0] + perSheet);
    EXPECT_EQ(BlockNumber(*rfc.doc, sheets[3].start), rfc.breakLines[0] + 2 * perSheet);
    EXPECT_EQ(sheets[3].stop, rfc.breaks[1]);
    EXPECT_EQ(sheets[4].start, rfc.breaks[1]);
}

TEST_F(PrintTest, BlankLinesAloneDoNotStartASheet) {
    auto printer = PdfPrinter(PdfPath(QStringLiteral("unused")));
    const int perSheet = LinesPerSheet(*printer);
    QStringList lines;
    // Fills the sheet to its last line, so the blank lines added next have no room left on it.
    for (int i = 0; i < perSheet; ++i)
        lines << QStringLiteral("line %1").arg(i);
    lines << QString() << QStringLiteral("   ") << QString() << QString();
    const QStringList page2 = {QStringLiteral("BREAK p02"), QStringLiteral("last page")};

    const auto flowing = MakeDocument(lines);
    EXPECT_EQ(PlanSheets(*flowing, *printer, {}).size(), 1) << "trailing blank lines after a full sheet";

    const auto paged = MakeDocument(lines + page2);
    // The break line follows directly after the blank lines, so its block number equals their
    // list's size.
    const int breakPos = paged->findBlockByNumber(static_cast<int>(lines.size())).position();
    const QVector<SheetRange> sheets = PlanSheets(*paged, *printer, {breakPos});
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[1].start, breakPos);

    // A text that ends with a page break and its line end still gives that last page its sheet, and
    // a blank page between two breaks has its sheet too, so sheets match the page index.
    const QStringList ending = {QStringLiteral("page 1"), QString(), QStringLiteral("page 3"), QString(),
                                QString()};
    // The lines start at positions 0, 7, 8, 15 and 16, and with breaks at 7, 8 and 15 the second
    // sheet is [7, 8), a single blank line. Blank lines that merely overflow a sheet are dropped,
    // but a page made by a break keeps its sheet.
    const auto ended = MakeDocument(ending);
    const auto lineStart = [&](int line) { return ended->findBlockByNumber(line).position(); };
    const QVector<SheetRange> endedSheets =
        PlanSheets(*ended, *printer, {lineStart(1), lineStart(2), lineStart(3)});
    ASSERT_EQ(endedSheets.size(), 4);
    EXPECT_EQ(endedSheets[1], (SheetRange{lineStart(1), lineStart(2)}));
    EXPECT_EQ(endedSheets[2].start, lineStart(2));
    EXPECT_EQ(endedSheets[3].start, lineStart(3));
}

TEST_F(PrintTest, BreakPositionsOutOfOrderOrRangeStillCoverTheTextOnce) {
    const RfcText rfc = MakeRfc({10, 10, 10});
    auto printer = PdfPrinter(PdfPath(QStringLiteral("unused")));
    const int end = rfc.doc->characterCount() - 1;

    // A break that lies before the one ahead of it is raised to it, and one past the end is
    // brought back to the end. Four breaks thus still make five ranges.
    const QVector<SheetRange> sheets =
        PlanSheets(*rfc.doc, *printer, {rfc.breaks[1], rfc.breaks[0], rfc.breaks[1], end + 500});

    // Pages [0, P2), [P2, P2), [P2, P2), [P2, end), and an empty one at the end.
    ASSERT_EQ(sheets.size(), 5) << "one sheet for each page the breaks make, empty or not";
    EXPECT_EQ(sheets.first().start, 0);
    EXPECT_EQ(sheets.last().stop, end);
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // Together with the fixed ends, ordered ranges that each start where the last one stopped
        // cover the text without a gap or an overlap.
        EXPECT_LE(sheets[i].start, sheets[i].stop);
        if (i > 0) {
            EXPECT_EQ(sheets[i].start, sheets[i - 1].stop);
        }
    }
}

TEST_F(PrintTest, AnEmptyTextPlansOneSheet) {
    // A new document holds one empty block with a character count of 1, so its end is position 0
    // and the one sheet is {0, 0}.
    QTextDocument doc;
    auto printer = PdfPrinter(PdfPath(QStringLiteral("unused")));
    const QVector<SheetRange> sheets = PlanSheets(doc, *printer, {});
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0], (SheetRange{0, 0}));
}

// --- Laying out and drawing lines, on an image ---------------------------------------------------

class FormatRangeTest : public ::testing::Test {
protected:
    // The fill is needed because a new QImage has undefined pixels, which the tests would read as
    // ink.
    FormatRangeTest() : image(600, 400, QImage::Format_RGB32) { image.fill(Qt::white); }

    // Same sum as in LinesPerSheet, but measured for the image, so the result is in pixels and
    // fits the row numbers used below.
    qreal LineHeight() const {
        QFont font(kFace);
        font.setPointSizeF(10);
        const QFontMetricsF metrics(font, &image);
        return metrics.ascent() + metrics.descent() + std::max<qreal>(0, metrics.leading());
    }

    // The darkest grey level (0 black, 255 white) in rows [top, bottom) and columns [left, right).
    int Darkest(int top, int bottom, int left = 0, int right = -1) const {
        int darkest = 255;
        // A negative right edge stands for the full width. The loops below clamp the area to the
        // image, and an area with no pixels in it gives 255, the same as blank paper.
        right = right < 0 ? image.width() : right;
        for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
            for (int x = std::max(0, left); x < std::min(right, image.width()); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
        return darkest;
    }

    // Adds up how dark each pixel is, 0 for white to 255 for black. This tells bold from plain,
    // where the darkest pixel is much the same and only the amount of ink differs.
    int Ink(int top, int bottom) const {
        int ink = 0;
        for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
            for (int x = 0; x < image.width(); ++x)
                ink += 255 - qGray(image.pixel(x, y));
        }
        return ink;
    }

    QImage image;
};

TEST_F(FormatRangeTest, ReturnsTheFirstLineThatDoesNotFitAndDrawsNothingBelowIt) {
    QStringList lines(10, QStringLiteral("HHHHHHHHHHHHHHHHHHHH"));
    const auto doc = MakeDocument(lines);
    const qreal lh = LineHeight();
    // Room for three and a half lines: three fit, and the fourth would be cut, so its start is the
    // position to return.
    const QRectF rect(10, 10, 500, 3.5 * lh);

    QPainter painter(&image);
    // A stop of -1 means the end of the text, and the last argument decides between drawing and
    // measuring. Both must return the same position, or sheets planned by measuring would not
    // match the ones drawn.
    EXPECT_EQ(FormatRange(painter, *doc, rect, 0, -1, false), doc->findBlockByNumber(3).position());
    EXPECT_EQ(Darkest(0, image.height()), 255) << "measuring draws nothing";
    EXPECT_EQ(MeasureRange(image, *doc, rect, 0, -1), doc->findBlockByNumber(3).position());

    EXPECT_EQ(FormatRange(painter, *doc, rect, 0, -1, true), doc->findBlockByNumber(3).position());
    painter.end();
    for (int line = 0; line < 3; ++line) {
        const int top = static_cast<int>(10 + line * lh);
        EXPECT_LT(Darkest(top, static_cast<int>(top + lh)), 64) << "line " << line << " is drawn";
    }
    // The line height is not a whole number of pixels, so the check starts just below the
    // rounded-up edge.
    EXPECT_EQ(Darkest(static_cast<int>(std::ceil(10 + 3 * lh)) + 1, image.height()), 255);
}

TEST_F(FormatRangeTest, DrawsFromStartUpToStop) {
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("line %1 HHHHHHHH").arg(i);
    const auto doc = MakeDocument(lines);
    const qreal lh = LineHeight();
    const QRectF rect(10, 10, 500, 380);
    const int start = doc->findBlockByNumber(5).position();
    const int stop = doc->findBlockByNumber(7).position();

    QPainter painter(&image);
    EXPECT_EQ(FormatRange(painter, *doc, rect, start, stop, true), stop);
    painter.end();
    EXPECT_LT(Darkest(10, static_cast<int>(10 + 2 * lh)), 64);
    EXPECT_EQ(Darkest(static_cast<int>(std::ceil(10 + 2 * lh)) + 1, image.height()), 255)
        << "the line at stop is not drawn";

    EXPECT_EQ(MeasureRange(image, *doc, rect, stop, stop), stop) << "an empty range places nothing";
}

TEST_F(FormatRangeTest, ClipsAtTheRightEdgeAndAlwaysPlacesTheFirstLine) {
    const auto doc = MakeDocument({QString(200, QLatin1Char('H')), QStringLiteral("second")});
    const qreal lh = LineHeight();
    // Half a line high and far narrower than 200 letters, so the first line fits in neither
    // direction. It must be placed all the same: if the start position came back, a loop over the
    // sheets would make no progress.
    const QRectF narrow(10, 10, 200, lh / 2);

    QPainter painter(&image);
    EXPECT_EQ(FormatRange(painter, *doc, narrow, 0, -1, true), doc->findBlockByNumber(1).position())
        << "a line taller than the rectangle still moves the range on";
    painter.end();
    EXPECT_LT(Darkest(10, static_cast<int>(10 + lh / 2)), 64);
    // The rectangle ends at 10 + 200 = 210; starting at 211 leaves one column for a softened edge.
    EXPECT_EQ(Darkest(0, image.height(), 211), 255) << "nothing right of the rectangle";
    EXPECT_EQ(Darkest(static_cast<int>(std::ceil(10 + lh / 2)) + 1, image.height()), 255)
        << "nothing below it";
}

TEST_F(FormatRangeTest, PrintsTheColourAndWeightOfEachLine) {
    const QString text = QStringLiteral("HHHHHHHHHHHHHHHHHHHH");
    const auto doc = MakeDocument({text, text, text}, {1}, {2});
    const qreal lh = LineHeight();

    QPainter painter(&image);
    FormatRange(painter, *doc, QRectF(10, 10, 500, 380), 0, -1, true);
    painter.end();
    // Rows are worked out from the rectangle's top at 10 and the line height, rounded down to
    // whole pixels.
    const auto row = [&](int line) {
        return std::pair(static_cast<int>(10 + line * lh), static_cast<int>(10 + (line + 1) * lh));
    };
    const auto [plainTop, plainBottom] = row(0);
    const auto [greyTop, greyBottom] = row(1);
    const auto [boldTop, boldBottom] = row(2);
    EXPECT_LT(Darkest(plainTop, plainBottom), 40);
    EXPECT_GT(Darkest(greyTop, greyBottom), 100) << "grey is not printed black";
    EXPECT_LT(Darkest(greyTop, greyBottom), 160);
    // At least a quarter more ink is asked for, so small differences in how the letters are
    // smoothed do not pass for bold.
    EXPECT_GT(Ink(boldTop, boldBottom), Ink(plainTop, plainBottom) * 5 / 4) << "bold is heavier";
}

// A screen showing light text on a dark page keeps, in each format, the colour that it prints in.
TEST_F(FormatRangeTest, PrintsTheColourThatAFormatKeepsForPrintingOverTheOneItShows) {
    const QString text = QStringLiteral("HHHHHHHHHHHHHHHHHHHH");
    const auto doc = MakeDocument({text, text});
    QTextCharFormat shownLight;
    shownLight.setForeground(QColor(235, 235, 235));
    // The property takes precedence over the foreground when printing, so this line comes out
    // black although its own colour is nearly white.
    shownLight.setProperty(PRINT_FOREGROUND_PROPERTY, QColor(Qt::black));
    FormatLine(*doc, 0, shownLight);
    QTextCharFormat lightOnly;
    lightOnly.setForeground(QColor(235, 235, 235));
    // The merge replaces the black of the base format, and with no print colour set the light one
    // has to show up on paper, hence a darkest level above 200.
    FormatLine(*doc, 1, lightOnly);
    const qreal lh = LineHeight();

    QPainter painter(&image);
    FormatRange(painter, *doc, QRectF(10, 10, 500, 380), 0, -1, true);
    painter.end();
    EXPECT_LT(Darkest(10, static_cast<int>(10 + lh)), 40) << "the kept colour prints";
    EXPECT_GT(Darkest(static_cast<int>(10 + lh), static_cast<int>(10 + 2 * lh)), 200)
        << "without one, the format's own colour prints";
}

// --- Printing to PDF -----------------------------------------------------------------------------

TEST_F(PrintTest, EachPageBreakStartsAPrintedSheet) {
    if (!HavePopplerTools())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const RfcText rfc = MakeRfc(QVector<int>(11, 30));
    const QString path = PdfPath(QStringLiteral("pages"));
    auto printer = PdfPrinter(path);

    ASSERT_TRUE(PrintDocument(*printer, *rfc.doc, rfc.breaks));

    const QList<QStringList> pages = PdfPages(path);
    ASSERT_EQ(pages.size(), 11);
    // The header has runs of spaces that do not survive reading words back from a PDF, so the
    // expected text is reduced to single spaces as well.
    EXPECT_EQ(pages[0].first(), rfc.lines.first().simplified());
    for (int i = 1; i < 11; ++i) {
        EXPECT_EQ(pages[i].first(), QStringLiteral("BREAK p%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        // Every line of these pages has text, so the count read back equals the page length, break
        // line included.
        EXPECT_EQ(pages[i].size(), 30);
    }
    EXPECT_EQ(pages.last().last(), rfc.lines.last().simplified());
}

TEST_F(PrintTest, FlowingTextPrintsEveryLineOnceInOrder) {
    if (!HavePopplerTools())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString path = PdfPath(QStringLiteral("flowing"));
    auto printer = PdfPrinter(path);
    const int perSheet = LinesPerSheet(*printer);
    QStringList lines;
    // Three full sheets and seven lines more, which makes four.
    for (int i = 0; i < 3 * perSheet + 7; ++i)
        lines << QStringLiteral("line %1 of the flowing text").arg(i, 4, 10, QLatin1Char('0'));
    const auto doc = MakeDocument(lines);

    ASSERT_TRUE(PrintDocument(*printer, *doc, {}));

    const QList<QStringList> pages = PdfPages(path);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_EQ(pages[0].size(), perSheet);
    QStringList printed;
    for (const QStringList& page : pages)
        printed << page;
    // Comparing the joined lists as a whole catches a line that is lost, printed twice or out of
    // order at a sheet's edge.
    EXPECT_EQ(printed, lines);
}

TEST_F(PrintTest, AnOverlongPageIsPrintedWholeWithinTheMargins) {
    if (!HavePopplerTools())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString path = PdfPath(QStringLiteral("long"));
    auto printer = PdfPrinter(path);
    const int perSheet = LinesPerSheet(*printer);
    const RfcText rfc = MakeRfc({20, 2 * perSheet + 10, 20});

    ASSERT_TRUE(PrintDocument(*printer, *rfc.doc, rfc.breaks));

    const QList<QStringList> pages = PdfPages(path);
    // One sheet for each short page and three for the long one.
    ASSERT_EQ(pages.size(), 5);
    EXPECT_EQ(pages[1].first(), QStringLiteral("BREAK p02"));
    EXPECT_EQ(pages[1].size(), perSheet);
    EXPECT_EQ(pages[2].first(), rfc.lines[rfc.breakLines[0] + perSheet]);
    EXPECT_EQ(pages[3].last(), QStringLiteral("Tester Informational [Page 2]"));
    EXPECT_EQ(pages[4].first(), QStringLiteral("BREAK p03"));

    // Read again for the word boxes, because the first reading kept the text alone.
    const QList<PdfPage> words = print_test::ReadPdf(path);
    ASSERT_EQ(words.size(), 5);
    const PdfPage& full = words[1];
    ASSERT_FALSE(full.words.isEmpty());
    qreal bottom = 0;
    for (const PdfWord& word : full.words)
        bottom = std::max(bottom, word.box.bottom());
    // Boxes are in points from the top of the page. On A4, 842 high, the lowest word must end
    // between 842 - 36 - 14 = 792 and 842 - 36 + 0.5 = 806.5; a gap of about a line is allowed,
    // since a line that does not fit whole is moved on.
    EXPECT_LE(bottom, full.height - 36 + 0.5) << "the last line of a full sheet is inside the margin";
    EXPECT_GT(bottom, full.height - 36 - 14) << "a full sheet is filled to the margin";
}

// The name serves as the PDF's file name and as the test's suffix, so it has to be letters, digits
// or underscores, as googletest requires.
struct PaperCase {
    const char* name;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
};

// googletest finds this overload by the argument's type and prints the paper's name in its
// messages instead of the raw bytes.
void PrintTo(const PaperCase& paper, std::ostream* os) {
    *os << paper.name;
}

// Joins the temporary folder of PrintTest with a paper as the parameter.
class PaperTest : public PrintTest, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(PaperTest, TextSitsInsideHalfInchMarginsAtTenPoints) {
    if (!HavePopplerTools())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Without a space the 72 characters come back as one word, whose box gives the width of the
    // whole line, and the differing end "YZ" shows whether the last columns were cut off.
    const QString wide = QStringLiteral("0123456789").repeated(7) + QStringLiteral("YZ");
    ASSERT_EQ(wide.size(), 72);
    QStringList lines = {QStringLiteral("first line"), wide};
    // Enough lines to run over onto further sheets, so the margins are checked there as well as on
    // the first.
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("filler %1 ").arg(i) + QString(60, QLatin1Char('x'));
    const auto doc = MakeDocument(lines, {0}, {1});
    const QString path = PdfPath(QString::fromLatin1(GetParam().name));
    auto printer = PdfPrinter(path, GetParam().size);
    // Replaces the portrait orientation that PdfPrinter sets.
    printer->setPageOrientation(GetParam().orientation);

    ASSERT_TRUE(PrintDocument(*printer, *doc, {}));

    const QList<QStringList> pages = PdfPages(path);
    ASSERT_GE(pages.size(), 2);
    ASSERT_GE(pages[0].size(), 2);
    EXPECT_EQ(pages[0][1], wide) << "the 72-column line is printed to its last character";

    const QList<PdfPage> words = print_test::ReadPdf(path);
    ASSERT_EQ(words.size(), pages.size());
    for (const PdfPage& page : words) {
        for (const PdfWord& word : page.words) {
            EXPECT_GE(word.box.left(), 36 - 0.5) << word.text.toStdString();
            EXPECT_GE(word.box.top(), 36 - 0.5) << word.text.toStdString();
            EXPECT_LE(word.box.right(), page.width - 36 + 0.5) << word.text.toStdString();
            EXPECT_LE(word.box.bottom(), page.height - 36 + 0.5) << word.text.toStdString();
        }
    }
    const PdfWord& first = words[0].words.first();
    // The loop above would also accept text set too far in; this pins the left edge to the margin
    // itself.
    EXPECT_NEAR(first.box.left(), 36, 0.5);
    const auto wideWord = std::find_if(words[0].words.begin(), words[0].words.end(),
                                       [&](const PdfWord& w) { return w.text == wide; });
    ASSERT_NE(wideWord, words[0].words.end());
    // Liberation Mono advances 0.6 em: 72 columns at 10 points are 432 points wide.
    EXPECT_NEAR(wideWord->box.width(), 432, 1.0);
}

// A5 is used in landscape because of its width: 595 - 72 = 523 points hold the 432-point line,
// while upright it would have 420 - 72 = 348.
INSTANTIATE_TEST_SUITE_P(Papers, PaperTest,
                         ::testing::Values(PaperCase{"A4", QPageSize::A4, QPageLayout::Portrait},
                                           PaperCase{"Letter", QPageSize::Letter, QPageLayout::Portrait},
                                           PaperCase{"A5Landscape", QPageSize::A5, QPageLayout::Landscape}),
                         [](const ::testing::TestParamInfo<PaperCase>& info) { return info.param.name; });

TEST_F(PrintTest, PrintsTheChosenPagesInTheChosenOrder) {
    if (!HavePopplerTools())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const RfcText rfc = MakeRfc(QVector<int>(11, 30));
    const QString path = PdfPath(QStringLiteral("range"));
    auto printer = PdfPrinter(path);
    const QVector<SheetRange> sheets = PlanSheets(*rfc.doc, *printer, rfc.breaks);

    // The sheet numbers count from 1 and include both ends, so 3 to 5 gives three pages.
    ASSERT_TRUE(PrintSheets(*printer, *rfc.doc, sheets, 3, 5));
    QList<QStringList> pages = PdfPages(path);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].first(), QStringLiteral("BREAK p03"));
    EXPECT_EQ(pages[2].first(), QStringLiteral("BREAK p05"));

    // A second printer writes to the same path and replaces the first result. Order and range are
    // set on the printer this time, and PrintDocument has to take them from there.
    auto reversed = PdfPrinter(path);
    reversed->setPageOrder(QPrinter::LastPageFirst);
    reversed->setPrintRange(QPrinter::PageRange);
    // The text has 11 sheets, so 10 to 99 is cut down to 10 and 11, which come out last first.
    reversed->setFromTo(10, 99);
    ASSERT_TRUE(PrintDocument(*reversed, *rfc.doc, rfc.breaks));
    pages = PdfPages(path);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].first(), QStringLiteral("BREAK p11"));
    EXPECT_EQ(pages[1].first(), QStringLiteral("BREAK p10"));
}

TEST_F(PrintTest, ReportsAPdfThatCannotBeWritten) {
    const RfcText rfc = MakeRfc({10, 10});
    const QString missingDir = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    // The folder does not exist, so the file cannot be opened, and the failure must come back as
    // false.
    auto printer = PdfPrinter(missingDir);
    EXPECT_FALSE(PrintDocument(*printer, *rfc.doc, rfc.breaks));

    const QString beyond = PdfPath(QStringLiteral("beyond"));
    auto other = PdfPrinter(beyond);
    // Two sheets are planned and 7 to 9 asks for neither. Having nothing to print counts as
    // success, and no file may be left behind.
    EXPECT_TRUE(PrintSheets(*other, *rfc.doc, PlanSheets(*rfc.doc, *other, rfc.breaks), 7, 9));
    EXPECT_FALSE(QFileInfo::exists(beyond)) << "a range past the last sheet starts no job";
}

TEST_F(PrintTest, PrintPreviewShowsTheSameSheets) {
    const RfcText rfc = MakeRfc(QVector<int>(4, 30));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The widget uses the printer without owning it, so the printer is declared first and outlives
    // it.
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                     [&](QPrinter* target) { PrintDocument(*target, *rfc.doc, rfc.breaks); });
    // Emits paintRequested before it returns, so the page count can be read straight away.
    preview.updatePreview();
    EXPECT_EQ(preview.pageCount(), 4);
}

} // namespace
