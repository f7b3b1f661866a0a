// The rich edit control as the view uses it: lines and positions come from the control, scrolling
// stops at the ends of the text, and painting can be suspended around a batch of changes.
#include "gui_test_support.h"

#include "rich_edit.h"

#include <QEvent>
#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives a CRichEditView through its control and through Qt events, and compares what the control
// reports with the document, the screen geometry and the paints that arrive. RichEditTest covers
// positions, scrolling, selection, formats and suspended painting. ScrollHookTest covers the
// scroll hook, whose calls ScrollHookView records. Both use this counter as an event filter on the
// viewport: a test sets the count to zero, causes a change and then looks for paints, so the
// filter must be installed before the wait begins.
class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        // False passes the event on, so the viewport still paints while it is being counted.
        return false;
    }
};

// Puts eol between the lines, and after the last one only with trailingEol. A count of 3 thus
// gives two line ends, or three with trailingEol, which the control shows as a fourth, empty line.
std::string NumberedLines(int count, const char* eol = "\r\n", bool trailingEol = false) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "Line %03d of the text", i);
        text += line;
        if (i + 1 < count || trailingEol)
            text += eol;
    }
    return text;
}

class RichEditTest : public testing::Test {
protected:
    void SetUp() override {
        m_view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_view.resize(420, 300);
        // Without wrapping, a line of text takes one row however narrow the view is, so scrolling
        // by lines and the block numbers read from the screen count the same thing.
        Ctrl().SetNoWrap();
        ASSERT_TRUE(gui_test::WaitExposed(&m_view));
    }

    CRichEditCtrl& Ctrl() { return m_view.GetRichEditCtrl(); }
    void SetText(const std::string& text) { Ctrl().SetWindowText(text.data(), text.size()); }
    // The line that the control shows at the top of its viewport, from its geometry.
    int TopLineOnScreen() { return m_view.cursorForPosition(QPoint(4, 2)).blockNumber(); }
    // Probes two pixels above the lower edge, so a last line that is only partly in sight can
    // count.
    int BottomLineOnScreen() {
        return m_view.cursorForPosition(QPoint(4, m_view.viewport()->height() - 2)).blockNumber();
    }

    CRichEditView m_view;
};

TEST_F(RichEditTest, LineIndexAndLineLengthComeFromTheControlsLines) {
    SetText("ab\r\ncde\r\n\r\nf");
    struct IndexCase {
        long line;
        long index;
    };
    for (const IndexCase& c : {IndexCase{0, 0}, IndexCase{1, 3}, IndexCase{2, 7}, IndexCase{3, 8},
                               IndexCase{4, -1}, IndexCase{100, -1}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Ctrl().LineIndex(c.line), c.index);
    }
    struct LengthCase {
        long pos;
        long length; // of the whole line holding pos, line end excluded
    };
    // Position 5 is the e of "cde" and still gives 3, not the one character left from there.
    // Position 7 is the empty line.
    for (const LengthCase& c : {LengthCase{0, 2}, LengthCase{1, 2}, LengthCase{3, 3}, LengthCase{5, 3},
                                LengthCase{7, 0}, LengthCase{8, 1}}) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(Ctrl().LineLength(c.pos), c.length);
    }
    EXPECT_EQ(Ctrl().GetLineCount(), 4);
}

TEST_F(RichEditTest, LineCountCountsTheLineAfterAFinalLineEnd) {
    SetText(NumberedLines(120));
    EXPECT_EQ(Ctrl().GetLineCount(), 120);
    SetText(NumberedLines(120, "\r\n", true));
    EXPECT_EQ(Ctrl().GetLineCount(), 121);
    SetText(NumberedLines(120, "\n", true));
    EXPECT_EQ(Ctrl().GetLineCount(), 121);
}

TEST_F(RichEditTest, LineScrollMovesTheFirstVisibleLineAndStopsAtTheEnds) {
    SetText(NumberedLines(100));
    ASSERT_EQ(Ctrl().GetFirstVisibleLine(), 0);
    Ctrl().SetSel(Ctrl().LineIndex(5), Ctrl().LineIndex(5) + 4);

    // LineScroll takes a distance, not a target: 0 + 30 gives 30, then -10 gives 20. Each stop is
    // checked twice, by the control's own answer and by the geometry.
    Ctrl().LineScroll(30);
    EXPECT_EQ(Ctrl().GetFirstVisibleLine(), 30);
    EXPECT_EQ(TopLineOnScreen(), 30);
    Ctrl().LineScroll(-10);
    EXPECT_EQ(Ctrl().GetFirstVisibleLine(), 20);
    EXPECT_EQ(TopLineOnScreen(), 20);

    // Line 98 cannot reach the top: the view stops with the last line in sight.
    Ctrl().LineScroll(98 - Ctrl().GetFirstVisibleLine());
    const long bottomFirst = Ctrl().GetFirstVisibleLine();
    EXPECT_LT(bottomFirst, 98);
    // More than 50 of 100 lines above the top means that the view holds fewer than 50, so the stop
    // comes from the end of the text and not from a scroll that fell far short.
    EXPECT_GT(bottomFirst, 50);
    EXPECT_EQ(TopLineOnScreen(), bottomFirst);
    EXPECT_EQ(BottomLineOnScreen(), 99);
    // Already at the stop, so a far larger distance must change nothing.
    Ctrl().LineScroll(1000);
    EXPECT_EQ(Ctrl().GetFirstVisibleLine(), bottomFirst);

    Ctrl().LineScroll(-1000);
    EXPECT_EQ(Ctrl().GetFirstVisibleLine(), 0);
    EXPECT_EQ(TopLineOnScreen(), 0);

    long start = -1;
    long end = -1;
    Ctrl().GetSel(start, end);
    EXPECT_EQ(start, Ctrl().LineIndex(5)) << "scrolling leaves the selection alone";
    EXPECT_EQ(end, Ctrl().LineIndex(5) + 4);
}

TEST_F(RichEditTest, LineFromCharGivesTheCaretLineOrTheSelectionStart) {
    SetText(NumberedLines(60));
    // Reads the control's current text, so the cases can be built only after SetText.
    const auto at = [this](long line, long column) { return Ctrl().LineIndex(line) + column; };
    struct Case {
        const char* name;
        long selStart;
        long selEnd;
        long line;
    };
    const Case cases[] = {
        {"caret at a line start", at(7, 0), at(7, 0), 7},
        {"caret inside a line", at(12, 6), at(12, 6), 12},
        {"caret on the last line", at(59, 3), at(59, 3), 59},
        {"selection over several lines", at(3, 2), at(9, 4), 3},
        {"selection within a line", at(40, 1), at(40, 8), 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ctrl().SetSel(c.selStart, c.selEnd);
        EXPECT_EQ(Ctrl().LineFromChar(-1), c.line);
    }
    EXPECT_EQ(Ctrl().LineFromChar(at(42, 3)), 42);
    Ctrl().SetSel(0, -1);
    EXPECT_EQ(Ctrl().LineFromChar(-1), 0);
}

TEST_F(RichEditTest, SelectEverythingAndFormatTheSelection) {
    SetText(NumberedLines(5));
    CHARFORMAT cf;
    // The mask names the attributes to set and dwEffects those to turn on. Underline is only in
    // the mask, so it is set to off, which the loop below checks.
    cf.dwMask = CFM_BOLD | CFM_COLOR | CFM_UNDERLINE;
    cf.dwEffects = CFE_BOLD;
    cf.crTextColor = RGB(10, 20, 200);
    // The format goes to the selection alone, so everything is selected first; the end given as -1
    // is read back as the text length.
    Ctrl().SetSel(0, -1);
    Ctrl().SetSelectionCharFormat(cf);
    long start = -1;
    long end = -1;
    Ctrl().GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, Ctrl().GetTextLength());
    // A fragment is a run of characters with one format, so going through the fragments of each
    // block finds even a short stretch that was missed.
    for (QTextBlock block = m_view.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            EXPECT_EQ(format.fontWeight(), QFont::Bold);
            EXPECT_EQ(format.foreground().color(), QColor(10, 20, 200));
            EXPECT_FALSE(format.fontUnderline());
        }
}

TEST_F(RichEditTest, SetRedrawSuspendsPaintingUntilResumed) {
    SetText(NumberedLines(50));
    PaintCounter paints;
    m_view.viewport()->installEventFilter(&paints);
    m_view.viewport()->update();
    // Shows that paints are seen here; without this, a count of zero while redraw is off would
    // prove nothing.
    ASSERT_TRUE(gui_test::WaitFor([&] { return paints.count > 0; })) << "the control paints at all";

    Ctrl().SetRedraw(false);
    // Reset only after redraw is off, so that paints from before do not count.
    paints.count = 0;
    SetText(NumberedLines(80));
    CHARFORMAT bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    Ctrl().SetSel(Ctrl().LineIndex(2), Ctrl().LineIndex(3));
    Ctrl().SetSelectionCharFormat(bold);
    Ctrl().SetSel(Ctrl().LineIndex(4), Ctrl().LineIndex(4));
    m_view.viewport()->update();
    // Handling one event can post another, so several rounds give a delayed repaint the chance to
    // show up.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(paints.count, 0);

    Ctrl().SetRedraw(true);
    EXPECT_TRUE(gui_test::WaitFor([&] { return paints.count > 0; }));
    EXPECT_EQ(m_view.document()->blockCount(), 80);
    EXPECT_EQ(m_view.textCursor().position(), Ctrl().LineIndex(4)) << "the selection made meanwhile stays";
    QTextCursor probe(m_view.document());
    probe.setPosition(static_cast<int>(Ctrl().LineIndex(2)) + 1);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(Ctrl().GetFirstVisibleLine(), 0);
    m_view.viewport()->removeEventFilter(&paints);
}

// Records each call of the scroll hook with the top line that the call reads.
class ScrollHookView : public CRichEditView {
public:
    std::vector<long> topLines;
    // The same line as the control lays it out, which what follows the lines in sight reads.
    std::vector<long> topBlocks;

protected:
    // Adds one entry to each list per call, so the length tells how often the hook ran and the
    // value what it could read at that moment.
    void OnViewportScrolled() override {
        CRichEditView::OnViewportScrolled();
        topLines.push_back(GetRichEditCtrl().GetFirstVisibleLine());
        topBlocks.push_back(firstVisibleBlock().blockNumber());
    }
};

class ScrollHookTest : public testing::Test {
public:
    void SetUp() override {
        m_view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_view.resize(420, 300);
        m_view.GetRichEditCtrl().SetNoWrap();
        // One wide line, so that the text can move sideways too.
        const std::string text = std::string(300, 'w') + "\r\n" + NumberedLines(400);
        m_view.GetRichEditCtrl().SetWindowText(text.data(), text.size());
        m_view.GetRichEditCtrl().SetSel(0, 0);
        m_view.viewport()->installEventFilter(&m_paints);
        ASSERT_TRUE(gui_test::WaitExposed(&m_view));
        Settle();
        // Drops the calls made while the view was first filled and shown.
        m_view.topLines.clear();
    }
    // m_paints is declared after m_view and therefore destroyed first, so the filter is taken off
    // while both still exist.
    void TearDown() override { m_view.viewport()->removeEventFilter(&m_paints); }

    // Lets the repaint that follows a move happen, and whatever it calls with it.
    void Settle() {
        // Set to zero before the update is requested, or an earlier paint would end the wait at
        // once.
        m_paints.count = 0;
        m_view.viewport()->update();
        ASSERT_TRUE(gui_test::WaitFor([&] { return m_paints.count > 0; }));
        QCoreApplication::processEvents();
    }
    long Top() { return m_view.GetRichEditCtrl().GetFirstVisibleLine(); }
    // A negative delta moves towards the end of the text, a positive one towards its start. The
    // event is sent, not posted, so it has been handled on return.
    void Wheel(int delta) {
        const QPointF at(20, 20);
        QWheelEvent wheel(at, m_view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_view.viewport(), &wheel);
    }

    ScrollHookView m_view;
    PaintCounter m_paints;
};

TEST_F(ScrollHookTest, EachMoveCallsTheHookOnceWithTheTopLineItReached) {
    struct Case {
        const char* name;
        std::function<void(ScrollHookTest&)> move;
    };
    const Case cases[] = {
        {"scroll bar", [](ScrollHookTest& t) { t.m_view.verticalScrollBar()->setValue(40); }},
        {"scroll bar step",
         [](ScrollHookTest& t) {
             t.m_view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         }},
        {"wheel step down", [](ScrollHookTest& t) { t.Wheel(-QWheelEvent::DefaultDeltasPerStep); }},
        {"wheel step up", [](ScrollHookTest& t) { t.Wheel(QWheelEvent::DefaultDeltasPerStep); }},
        {"Page Down", [](ScrollHookTest& t) { QTest::keyClick(&t.m_view, Qt::Key_PageDown); }},
        {"Page Down again", [](ScrollHookTest& t) { QTest::keyClick(&t.m_view, Qt::Key_PageDown); }},
        {"Page Up", [](ScrollHookTest& t) { QTest::keyClick(&t.m_view, Qt::Key_PageUp); }},
        {"LineScroll down", [](ScrollHookTest& t) { t.m_view.GetRichEditCtrl().LineScroll(25); }},
        {"LineScroll up", [](ScrollHookTest& t) { t.m_view.GetRichEditCtrl().LineScroll(-7); }},
        {"caret beyond the bottom",
         [](ScrollHookTest& t) {
             QTextCursor cursor = t.m_view.textCursor();
             cursor.setPosition(static_cast<int>(t.m_view.GetRichEditCtrl().LineIndex(300)));
             t.m_view.setTextCursor(cursor);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = Top();
        m_view.topLines.clear();
        m_view.topBlocks.clear();
        c.move(*this);
        // Settling before the check lets a second call caused by the repaint show up as an extra
        // entry.
        Settle();
        const long after = Top();
        ASSERT_NE(after, before) << "the case moves the text";
        EXPECT_EQ(m_view.topLines, std::vector<long>{after}) << "one call, reading the line reached";
        EXPECT_EQ(m_view.topBlocks, std::vector<long>{after});
    }
}

TEST_F(ScrollHookTest, NothingMovedCallsNothing) {
    struct Case {
        const char* name;
        std::function<void(ScrollHookTest&)> action;
    };
    const Case cases[] = {
        {"LineScroll by nothing", [](ScrollHookTest& t) { t.m_view.GetRichEditCtrl().LineScroll(0); }},
        {"LineScroll up at the top", [](ScrollHookTest& t) { t.m_view.GetRichEditCtrl().LineScroll(-5); }},
        {"Page Up at the top", [](ScrollHookTest& t) { QTest::keyClick(&t.m_view, Qt::Key_PageUp); }},
        {"wheel up at the top", [](ScrollHookTest& t) { t.Wheel(QWheelEvent::DefaultDeltasPerStep); }},
        {"caret in sight",
         [](ScrollHookTest& t) {
             QTextCursor cursor = t.m_view.textCursor();
             cursor.setPosition(static_cast<int>(t.m_view.GetRichEditCtrl().LineIndex(3)));
             t.m_view.setTextCursor(cursor);
         }},
        {"scrolled sideways",
         [](ScrollHookTest& t) {
             // Makes sure that 30 is within reach, so the text really moves sideways while the
             // hook stays silent.
             ASSERT_GT(t.m_view.horizontalScrollBar()->maximum(), 30);
             t.m_view.horizontalScrollBar()->setValue(30);
         }},
        {"repainted", [](ScrollHookTest& t) { t.m_view.viewport()->repaint(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must start at the top, since the ones that scroll up move nothing only from
        // there.
        ASSERT_EQ(Top(), 0);
        m_view.topLines.clear();
        c.action(*this);
        Settle();
        EXPECT_EQ(Top(), 0);
        EXPECT_EQ(m_view.topLines, std::vector<long>{});
    }
}

} // namespace
