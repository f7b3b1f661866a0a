// Zoom: the keys, the View menu and Ctrl with the wheel scale every line class of every open view
// together, the zoom comes back after a restart from its own profile section, and Ctrl+0 returns to
// the configured size.
#include "gui_test_support.h"

#include "reading_settings.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

namespace {

using gui_test::AppTest;

// Runs the program on a generated RFC and changes the zoom by key, menu command and wheel. Every
// route ends in the one global g_nZoom, which all views follow and which the profile keeps for the
// next start. The checks compare that number with the point sizes the text really shows in, taking
// 10 points as 100 percent. Sample lines from three line classes stand for the whole document.
class ZoomTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_rfc = gui_test::MakeRfc({});
    }

    // The size that line shows in: its format's, or where that leaves it open the document's.
    static double PointSizeAt(CQuilletView* view, uint32_t line) {
        // Reads the first fragment of the block only. Resolving against the default font fills in
        // a size just where the fragment's format sets none.
        const QTextBlock block = view->document()->findBlockByNumber(static_cast<int>(line));
        const QTextCharFormat format = block.begin().fragment().charFormat();
        return format.font().resolve(view->document()->defaultFont()).pointSizeF();
    }
    // Ordinary text, a section heading and a page footer.
    std::vector<uint32_t> SampleLines() const { return {10, m_rfc.headings[1].line, m_rfc.footerLines[0]}; }
    void ExpectAllAt(CQuilletView* view, double points) {
        for (uint32_t line : SampleLines()) {
            SCOPED_TRACE(line);
            EXPECT_DOUBLE_EQ(PointSizeAt(view, line), points);
        }
    }
    static double LineHeight(CQuilletView* view) {
        // Measures whichever line is at the top, so two heights compare fairly only while the view
        // has not scrolled between them.
        const QTextBlock block =
            view->document()->findBlockByNumber(view->GetRichEditCtrl().GetFirstVisibleLine());
        return view->document()->documentLayout()->blockBoundingRect(block).height();
    }
    // The delta is in eighths of a degree, 120 to a usual wheel notch; positive zooms in and
    // negative out. sendEvent delivers at once, so the new zoom can be checked on return.
    static void CtrlWheel(CQuilletView* view, int delta) {
        const QPointF at(20, 20);
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // A missing entry reads as 0, which matches no zoom the tests expect.
    static int StoredZoom() {
        return static_cast<int>(
            CProfile::GetProfileInt(QString::fromLatin1(PROFILE_VIEW), QString::fromLatin1(ENTRY_ZOOM), 0));
    }

    gui_test::RfcFixture m_rfc;
};

TEST_F(ZoomTest, KeysMenuAndWheelScaleEveryLineOfEveryViewTogether) {
    StoreFlags(1, 0);
    const QString path = m_files.Write(QStringLiteral("rfc9999.txt"), m_rfc.bytes);
    ASSERT_TRUE(Start({path}));
    ASSERT_TRUE(Activate());
    CQuilletView* view = ViewOf(ActiveFrame());
    ExpectAllAt(view, 10);
    const double normalHeight = LineHeight(view);

    // A second window on the document follows the zoom as well.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_WINDOW_NEW));
    // The new window must be there before ActiveFrame is asked for it, or the first view would
    // come back.
    ASSERT_TRUE(gui_test::WaitFor([&] { return Frames().size() == 2; }));
    CQuilletView* second = ViewOf(ActiveFrame());
    ASSERT_NE(second, view);

    // The steps are uneven: 100 goes to 110 and then to 125, where 10 points become 12.5.
    QTest::keyClick(second, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(g_nZoom, 110);
    // Ctrl with the equals key zooms in too, as plus needs Shift on many keyboards.
    QTest::keyClick(second, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(g_nZoom, 125);
    for (CQuilletView* v : {view, second})
        ExpectAllAt(v, 12.5);
    EXPECT_GT(LineHeight(second), normalHeight * 1.1);

    QTest::keyClick(second, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(g_nZoom, 110);
    // Half a notch does nothing yet; the second half completes the step.
    CtrlWheel(second, 60);
    EXPECT_EQ(g_nZoom, 110);
    CtrlWheel(second, 60);
    EXPECT_EQ(g_nZoom, 125);
    // One event worth three notches must climb three steps, from 125 to 200, not just one.
    CtrlWheel(second, 3 * QWheelEvent::DefaultDeltasPerStep);
    EXPECT_EQ(g_nZoom, 200);
    // The wheel turned over the second window; the first must have followed to 20 points.
    ExpectAllAt(view, 20);

    QMenu* menu = PrepareMenu(QStringLiteral("&View"));
    ASSERT_NE(menu, nullptr);
    QAction* normal = Main()->GetAction(ID_VIEW_ZOOM_NORMAL);
    ASSERT_TRUE(menu->actions().contains(normal));
    ASSERT_TRUE(normal->isEnabled());
    normal->trigger();
    EXPECT_EQ(g_nZoom, 100);
    ExpectAllAt(second, 10);
    // The height must return exactly, with nothing left over from the steps up and down.
    EXPECT_DOUBLE_EQ(LineHeight(second), normalHeight);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(ZoomTest, ScrollingWithoutCtrlStillScrollsAndTheEndsOfTheLadderHold) {
    StoreFlags(1, 0);
    ASSERT_TRUE(Start({m_files.Write(QStringLiteral("rfc9999.txt"), m_rfc.bytes)}));
    CQuilletView* view = ViewOf(ActiveFrame());
    const QPointF at(20, 20);
    QWheelEvent plain(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &plain);
    EXPECT_GT(view->GetRichEditCtrl().GetFirstVisibleLine(), 0);
    EXPECT_EQ(g_nZoom, 100);

    // Twenty steps are more than the ladder has, so the surplus ones must leave the zoom at its
    // end.
    for (int i = 0; i < 20; ++i)
        Main()->ExecuteCommand(ID_VIEW_ZOOM_IN);
    EXPECT_EQ(g_nZoom, ZOOM_MAX);
    // Brings the action's enabled state up to date before it is checked.
    Main()->UpdateCommand(ID_VIEW_ZOOM_IN);
    EXPECT_FALSE(Main()->GetAction(ID_VIEW_ZOOM_IN)->isEnabled());
    for (int i = 0; i < 20; ++i)
        CtrlWheel(view, -QWheelEvent::DefaultDeltasPerStep);
    EXPECT_EQ(g_nZoom, ZOOM_MIN);
    // Half of 10 points, so the lowest step is 50 percent.
    ExpectAllAt(view, 5);
}

TEST_F(ZoomTest, ZoomSurvivesARestartOutsideConfigAndKeepsTheTopLine) {
    StoreFlags(1, 0);
    const QString path = m_files.Write(QStringLiteral("rfc9999.txt"), m_rfc.bytes);
    ASSERT_TRUE(Start({path}));
    CQuilletView* view = ViewOf(ActiveFrame());
    // Scrolled well away from the start, since a top line of 0 would stay put whatever the zoom
    // did to the layout.
    view->GetRichEditCtrl().LineScroll(60);
    const long top = view->GetRichEditCtrl().GetFirstVisibleLine();
    ASSERT_GT(top, 0);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_VIEW_ZOOM_IN));
    ASSERT_TRUE(Main()->ExecuteCommand(ID_VIEW_ZOOM_IN));
    EXPECT_EQ(view->GetRichEditCtrl().GetFirstVisibleLine(), top);
    // Read before Quit: the zoom is stored when it changes, not only at exit.
    EXPECT_EQ(StoredZoom(), 125);
    EXPECT_FALSE(CProfile::HasEntry(QString::fromLatin1(PROFILE_CONFIG), QString::fromLatin1(ENTRY_ZOOM)));
    Quit();

    ASSERT_TRUE(Start({path}));
    EXPECT_EQ(g_nZoom, 125);
    ExpectAllAt(ViewOf(ActiveFrame()), 12.5);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_VIEW_ZOOM_NORMAL));
    Quit();
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_nZoom, 100);
    // As a missing entry would read as 0, this shows that the normal size is stored explicitly.
    EXPECT_EQ(StoredZoom(), 100);
}

} // namespace
