// The view's own printing inside the program: in the original mode it hands the print engine the
// start of each page break's line as the control counts characters, which differs from the file's
// bytes in a CR LF file with characters of several bytes; in the other mode the text flows.
#include "gui_test_support.h"
#include "print_fixture.h"

#include "afx_ids.h"
#include "reading_settings.h"

#include <QPageSize>
#include <QPrinter>

namespace {

using print_test::PdfPage;
using print_test::Squeezed;

class ViewPrintTest : public gui_test::AppTest {
protected:
    void SetUp() override {
        if (!print_test::PdfToolsPresent())
            GTEST_SKIP() << "pdfinfo and pdftotext are needed to read the printed files";
        AppTest::SetUp();
    }

    QList<PdfPage> Print(CQuilletView* view, const QString& name) {
        const QString pdf = m_files.Path(name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        EXPECT_TRUE(view->OnPrint(printer));
        const QList<PdfPage> sheets = print_test::ReadPdf(pdf);
        EXPECT_EQ(print_test::PdfPageCount(pdf), sheets.size());
        return sheets;
    }
};

TEST_F(ViewPrintTest, OnPrintStartsASheetAtEachPageBreakOfTheShownTextOrLetsItFlow) {
    const print_test::PrintFixture f =
        print_test::MakePrintFixture({{40, 40, 40, 40, 40}, false, true, true});
    StoreFlags(1, 0);
    ASSERT_TRUE(Start({m_files.Write(QStringLiteral("accents.txt"), f.bytes)}));
    ASSERT_NE(ActiveFrame(), nullptr);
    CQuilletView* view = ViewOf(ActiveFrame());
    ASSERT_EQ(view->GetMode(), DisplayMode::Original);
    ASSERT_EQ(view->GetDocument()->Rfc().PageLines().size(), 4u);

    const QList<PdfPage> sheets = Print(view, QStringLiteral("original.pdf"));
    ASSERT_EQ(sheets.size(), 5);
    for (int p = 1; p <= 5; ++p) {
        SCOPED_TRACE(p);
        if (p == 1)
            EXPECT_EQ(sheets[0].lines.value(0).text, Squeezed(f.titleLines[0]));
        else
            print_test::ExpectPageStart(sheets, p - 1, f, p);
        EXPECT_EQ(print_test::FootersOn(sheets[p - 1], f), QList<int>{p});
        EXPECT_TRUE(print_test::AppearInOrder(sheets[p - 1].Texts(), f.body[p - 1]));
        EXPECT_EQ(sheets[p - 1].lines.value(sheets[p - 1].lines.size() - 1).text, Squeezed(f.footers[p - 1]));
    }

    ASSERT_TRUE(Main()->ExecuteCommand(ID_RESERVE_HEADER_FOOTER));
    ASSERT_EQ(view->GetMode(), DisplayMode::NoHeaderFooter);
    const QList<PdfPage> flowing = Print(view, QStringLiteral("flowing.pdf"));
    ASSERT_FALSE(flowing.isEmpty());
    EXPECT_LT(flowing.size(), sheets.size());
    const QStringList printed = print_test::LinesOf(flowing);
    EXPECT_FALSE(printed.contains(Squeezed(print_test::kHeader)));
    QStringList body;
    for (const QStringList& page : f.body)
        body << page;
    EXPECT_TRUE(print_test::AppearInOrder(printed, body));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

// The zoom is the screen's: sheets keep the configured size, line for line, in both modes.
TEST_F(ViewPrintTest, AZoomedViewPrintsAtTheConfiguredSize) {
    const print_test::PrintFixture f = print_test::MakePrintFixture({{40, 40, 40}, false, false, false});
    StoreFlags(1, 0);
    ASSERT_TRUE(Start({m_files.Write(QStringLiteral("plain.txt"), f.bytes)}));
    CQuilletView* view = ViewOf(ActiveFrame());
    for (bool original : {true, false}) {
        SCOPED_TRACE(original ? "original" : "without headers and footers");
        if (!original) {
            ASSERT_TRUE(Main()->ExecuteCommand(ID_RESERVE_HEADER_FOOTER));
        }
        CQuilletView::SetZoomOfAllViews(100);
        const QList<PdfPage> normal = Print(view, QStringLiteral("normal.pdf"));
        CQuilletView::SetZoomOfAllViews(250);
        ASSERT_EQ(g_nZoom, 250);
        const double screenSize = view->document()->defaultFont().pointSizeF();
        const QList<PdfPage> zoomed = Print(view, QStringLiteral("zoomed.pdf"));
        // The screen stays zoomed after printing.
        EXPECT_DOUBLE_EQ(view->document()->defaultFont().pointSizeF(), screenSize);
        ASSERT_EQ(zoomed.size(), normal.size());
        for (qsizetype p = 0; p < normal.size(); ++p) {
            SCOPED_TRACE(p);
            ASSERT_EQ(zoomed[p].lines.size(), normal[p].lines.size());
            for (qsizetype i = 0; i < normal[p].lines.size(); ++i) {
                EXPECT_EQ(zoomed[p].lines[i].text, normal[p].lines[i].text);
                EXPECT_NEAR(zoomed[p].lines[i].top, normal[p].lines[i].top, 0.01);
            }
        }
    }
}

} // namespace
