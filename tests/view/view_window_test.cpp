// A view as a document window opens it: the starting mode from the setting, read-only and unwrapped
// text, the one-time maximise, and a full-size RFC taken through both modes and the history.
#include "view_harness.h"

#include <QMdiArea>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace {

using view_test::ViewTest;

// Counts up to the terminating null, so the text must be null-terminated. Callers add 1 because
// the editor also has a line after the last feed: "a\nb\n" holds 2 feeds and shows 3 lines.
long LineFeeds(const char* text) {
    return static_cast<long>(std::count(text, text + std::strlen(text), '\n'));
}

TEST_F(ViewTest, StartingModeComesFromTheSetting) {
    const gui_test::RfcFixture rfc = gui_test::MakeRfc();
    for (const int showOriginal : {1, 0}) {
        SCOPED_TRACE(showOriginal);
        // Set before Open, because the view takes its starting mode from the setting while it
        // opens.
        g_bShowOriginal = showOriginal;
        CQuilletView* view = Open(rfc.bytes, QStringLiteral("mode%1.txt").arg(showOriginal));
        ASSERT_NE(view, nullptr);
        CQuilletDoc* doc = view->GetDocument();
        EXPECT_EQ(view->GetMode() == DisplayMode::Original, showOriginal != 0);
        const char* text = showOriginal ? doc->Rfc().OriginalBuffer().data() : doc->Rfc().NoHFBuffer().data();
        EXPECT_EQ(view->GetRichEditCtrl().GetLineCount(), LineFeeds(text) + 1);
        EXPECT_EQ(view->document()->findBlockByNumber(0).text(), gui_test::ShownLines(text).at(0));
        EXPECT_TRUE(view->isReadOnly());
        EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(view->GetRichEditCtrl().GetFirstVisibleLine(), 0);
        EXPECT_EQ(view->textCursor().position(), 0);
        // The opening position is itself an entry of the history, so the first jump already has a
        // line to go back to.
        EXPECT_EQ(History(view), std::vector<uint32_t>{0});
    }
}

TEST_F(ViewTest, TypingDoesNotChangeTheText) {
    CQuilletView* view = Open(view_test::PlainLines(5));
    ASSERT_NE(view, nullptr);
    const QString before = view->document()->toPlainText();
    view->setFocus();
    // Typing, deleting on either side of the caret and splitting a line would each alter an
    // editable text; comparing the whole text afterwards catches any of them.
    QTest::keyClicks(view, QStringLiteral("typed"));
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->document()->toPlainText(), before);
}

struct MaximiseCase {
    const char* name;
    int maximiseAtOpen;
    bool maximised;
};

TEST_F(ViewTest, MaximisesOnceAtTheFirstUpdateWhenTheSettingSaysSo) {
    const MaximiseCase cases[] = {{"setting on", 1, true}, {"setting off", 0, false}};
    int n = 0;
    for (const MaximiseCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_bMaximise = c.maximiseAtOpen;
        CQuilletView* view = Open(view_test::PlainLines(50), QStringLiteral("max%1.txt").arg(n++));
        ASSERT_NE(view, nullptr);
        CMDIChildWnd* frame = FrameOf(view);
        EXPECT_TRUE(gui_test::WaitFor([&] { return frame->GetSubWindow()->isVisible(); }));
        // Lets pending events run before the check, so that the "setting off" case does not pass
        // merely because a maximise is still waiting in the queue.
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->IsMaximized(), c.maximised);

        // Restored by hand, the window stays restored through mode switches, whatever the setting.
        frame->GetSubWindow()->showNormal();
        ASSERT_TRUE(gui_test::WaitFor([&] { return !frame->IsMaximized(); }));
        // Turned on in both cases: a view that consulted the setting again on a mode switch would
        // maximise now and fail the check below.
        g_bMaximise = 1;
        view->GetDocument()->SetDisplayMode(DisplayMode::NoHeaderFooter);
        view->GetDocument()->SetDisplayMode(DisplayMode::Original);
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame->IsMaximized());
    }
}

TEST_F(ViewTest, NewWindowOnTheDocumentMaximisesItsOwnFrameOnce) {
    g_bMaximise = 1;
    CQuilletView* first = Open(view_test::PlainLines(50));
    ASSERT_NE(first, nullptr);
    // Restored first, so that the second window's maximised state has to come from its own opening
    // and is not carried over from the active window.
    FrameOf(first)->GetSubWindow()->showNormal();
    CMDIChildWnd* second = m_template->CreateNewWindow(first->GetDocument(), m_main.get());
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(gui_test::WaitFor([&] { return second->IsMaximized(); }));
    EXPECT_EQ(first->GetDocument()->GetViews().size(), 2u);
}

TEST_F(ViewTest, FullSizeRfcThroughBothModesAndTheHistory) {
    gui_test::RfcShape shape;
    // Asks for 50 × 50 = 2500 body lines; the size bounds below check the fixture itself, so that
    // a change in the generator cannot quietly shrink this test.
    shape.pages = 50;
    shape.bodyLinesPerPage = 50;
    shape.headingEvery = 7;
    const gui_test::RfcFixture rfc = gui_test::MakeRfc(shape);
    ASSERT_GT(rfc.bytes.size(), 180'000);
    ASSERT_LT(rfc.bytes.size(), 300'000);

    CQuilletView* view = Open(rfc.bytes);
    ASSERT_NE(view, nullptr);
    CQuilletDoc* doc = view->GetDocument();
    CRichEditCtrl& ctrl = view->GetRichEditCtrl();
    EXPECT_EQ(ctrl.GetLineCount(), rfc.lineFeeds + 1);
    EXPECT_EQ(doc->Rfc().PageLines(), rfc.formFeedLines);

    // A heading halfway down reaches the top and shows its own line there.
    const gui_test::RfcHeading& middle = rfc.headings[rfc.headings.size() / 2];
    Jump(view, middle.line);
    EXPECT_EQ(ctrl.GetFirstVisibleLine(), middle.line);
    // A point just inside the top left corner of the viewport, so the block found there is the
    // first one in sight. This checks the text shown and not just the scroll position.
    EXPECT_EQ(view->cursorForPosition(QPoint(4, 2)).block().text(), QString::fromLatin1(middle.text));
    // Gives the history an entry beyond the heading, so that one step back must return to the
    // heading and not to the top.
    Jump(view, rfc.PageStart(40));
    ASSERT_TRUE(m_main->ExecuteCommand(ID_HISTORY_BACK));
    EXPECT_EQ(ctrl.GetFirstVisibleLine(), middle.line);

    doc->SetDisplayMode(DisplayMode::NoHeaderFooter);
    EXPECT_EQ(ctrl.GetLineCount(), LineFeeds(doc->Rfc().NoHFBuffer()) + 1);
    EXPECT_LT(ctrl.GetLineCount(), rfc.lineFeeds + 1);
    EXPECT_EQ(ctrl.GetFirstVisibleLine(), 0);
    // The same heading, now at its line in the text without headers and footers.
    const long noHFLine =
        gui_test::ShownLines(doc->Rfc().NoHFBuffer()).indexOf(QString::fromLatin1(middle.text));
    // indexOf gives -1 for a heading it does not find, so this must hold before the jump. The line
    // is smaller than in the original because the headers and footers of the pages before it are
    // gone.
    ASSERT_GE(noHFLine, 0);
    EXPECT_LT(noHFLine, static_cast<long>(middle.line));
    Jump(view, noHFLine);
    EXPECT_EQ(view->cursorForPosition(QPoint(4, 2)).block().text(), QString::fromLatin1(middle.text));
    // Back lands on 0 and not on middle.line: the entry before this jump is the top of the new
    // text, since line numbers of the original text mean nothing here.
    ASSERT_TRUE(m_main->ExecuteCommand(ID_HISTORY_BACK));
    EXPECT_EQ(ctrl.GetFirstVisibleLine(), 0);
    ASSERT_TRUE(m_main->ExecuteCommand(ID_HISTORY_FORWARD));
    EXPECT_EQ(ctrl.GetFirstVisibleLine(), noHFLine);

    doc->SetDisplayMode(DisplayMode::Original);
    EXPECT_EQ(ctrl.GetLineCount(), rfc.lineFeeds + 1);
    // The last page cannot reach the top; the view goes as far as it can.
    const long lastPage = rfc.PageStart(shape.pages);
    Jump(view, ctrl.GetLineCount() - 2);
    EXPECT_LT(ctrl.GetFirstVisibleLine(), ctrl.GetLineCount() - 2);
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    // Scrolls back up from the maximum. The check needs the text from this page's start onwards to
    // fill the viewport; a much taller test window would break it.
    Jump(view, lastPage);
    EXPECT_EQ(ctrl.GetFirstVisibleLine(), lastPage);
}

} // namespace
