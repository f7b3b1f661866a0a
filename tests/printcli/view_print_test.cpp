// The view's own printing inside the program: in the original mode it hands the print engine the
// start of each page break's line as the control counts characters, which differs from the file's
// bytes in a CR LF file with characters of several bytes; in the other mode the text flows.
#include "gui_test_support.h"
#include "print_fixture.h"

#include "afx_ids.h"
#include "reading_settings.h"

#include <QDoubleSpinBox>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QTimer>

#include <functional>

namespace {

using print_test::PdfPage;

// Runs action on the page setup dialog once it shows, from the event loop of its exec(); a dialog that
// does not show within the wait fails the test rather than hanging it.
class WhenPageSetupShows {
public:
    explicit WhenPageSetupShows(std::function<void(QPageSetupDialog&)> action) : m_action(std::move(action)) {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (auto* dialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget())) {
                m_timer.stop();
                m_bShown = true;
                m_action(*dialog);
            }
        });
        m_timer.start(10);
    }
    bool Shown() const { return m_bShown; }

private:
    QTimer m_timer;
    std::function<void(QPageSetupDialog&)> m_action;
    bool m_bShown = false;
};

// The margin fields of the page setup dialog, in millimetres, top, left, right, bottom.
QList<QDoubleSpinBox*> MarginFields(QPageSetupDialog& dialog) {
    QList<QDoubleSpinBox*> fields;
    for (const char* name : {"topMargin", "leftMargin", "rightMargin", "bottomMargin"})
        fields << dialog.findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
    return fields;
}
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

// Page Setup shows the margins that the sheets are printed within, and the print commands print within
// the margins it sets, for the rest of the run; the printer's own margins stay as they were.
TEST_F(ViewPrintTest, PageSetupShowsTheMarginsThatPrintingUsesAndPrintingUsesThoseItSets) {
    // Without headers and footers the text flows, so that every sheet but the last is filled to the margin.
    const print_test::PrintFixture f = print_test::MakePrintFixture({{60, 60, 60}, false, false, false});
    StoreFlags(0, 0);
    ASSERT_TRUE(Start({m_files.Write(QStringLiteral("margins.txt"), f.bytes)}));
    CQuilletView* view = ViewOf(ActiveFrame());
    ASSERT_NE(view, nullptr);
    QPrinter& printer = m_app->GetPrinter();
    const QString pdf = m_files.Path(QStringLiteral("direct.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const QPageLayout printerLayout = printer.pageLayout();

    // What the sheets get without a Page Setup: half an inch, 12.7 mm, on every side.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_FILE_PRINT_DIRECT));
    const QList<PdfPage> before = print_test::ReadPdf(pdf);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(before[0].words.isEmpty());
    EXPECT_NEAR(before[0].words.first().box.left(), 36, 0.5);

    struct Edit {
        const char* name;
        QList<double> shown; // top, left, right, bottom in mm as the dialog opens
        QList<double> typed; // what the user types there, none to cancel
    };
    const Edit edits[] = {
        {"the margins printing uses", {12.7, 12.7, 12.7, 12.7}, {25, 30, 15, 20}},
        {"the margins set last, kept", {25, 30, 15, 20}, {}},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        QList<double> shown;
        WhenPageSetupShows setup([&](QPageSetupDialog& dialog) {
            const QList<QDoubleSpinBox*> fields = MarginFields(dialog);
            for (QDoubleSpinBox* field : fields)
                shown << (field != nullptr ? field->value() : -1);
            if (edit.typed.isEmpty()) {
                dialog.reject();
                return;
            }
            for (qsizetype i = 0; i < fields.size(); ++i)
                if (fields[i] != nullptr)
                    fields[i]->setValue(edit.typed[i]);
            dialog.accept();
        });
        Main()->ExecuteCommand(ID_FILE_PRINT_SETUP);
        ASSERT_TRUE(setup.Shown());
        ASSERT_EQ(shown.size(), edit.shown.size());
        for (qsizetype i = 0; i < shown.size(); ++i)
            EXPECT_NEAR(shown[i], edit.shown[i], 0.01) << "field " << i;
        EXPECT_EQ(printer.pageLayout().margins(), printerLayout.margins());
        EXPECT_EQ(printer.pageLayout().units(), printerLayout.units());
    }

    constexpr double kPointsPerMm = 72.0 / 25.4;
    ASSERT_TRUE(Main()->ExecuteCommand(ID_FILE_PRINT_DIRECT));
    const QList<PdfPage> after = print_test::ReadPdf(pdf);
    ASSERT_FALSE(after.isEmpty());
    ASSERT_GE(after.size(), 2);
    double bottom = 0;
    for (const print_test::PdfWord& word : after[0].words)
        bottom = std::max(bottom, word.box.bottom());
    EXPECT_GT(bottom, after[0].height - 20 * kPointsPerMm - 14) << "a full sheet is filled to the margin";
    for (const PdfPage& page : after) {
        for (const print_test::PdfWord& word : page.words) {
            EXPECT_GE(word.box.left(), 30 * kPointsPerMm - 0.5) << word.text.toStdString();
            EXPECT_GE(word.box.top(), 25 * kPointsPerMm - 0.5) << word.text.toStdString();
            EXPECT_LE(word.box.bottom(), page.height - 20 * kPointsPerMm + 0.5) << word.text.toStdString();
        }
    }
    ASSERT_FALSE(after[0].words.isEmpty());
    EXPECT_NEAR(after[0].words.first().box.left(), 30 * kPointsPerMm, 0.5);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

} // namespace
