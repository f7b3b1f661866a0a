// After a Find, the other matches of the search in sight are highlighted and the status bar counts
// those of the whole text; scrolling moves the highlights with the lines, Escape takes them away.
#include "editing_fixture.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>

namespace {

using editing_test::EditingTest;
using editing_test::FindFields;

// Matches as Find Next steps through them, counted another way: a regular expression over each line.
int ReferenceCount(const QStringList& lines, const QString& what, bool matchCase, bool wholeWord) {
    QString pattern = QRegularExpression::escape(what);
    if (wholeWord)
        pattern = QStringLiteral("(?<![\\w])") + pattern + QStringLiteral("(?![\\w])");
    const QRegularExpression re(pattern, matchCase ? QRegularExpression::NoPatternOption
                                                   : QRegularExpression::CaseInsensitiveOption);
    int count = 0;
    for (const QString& line : lines)
        for (auto it = re.globalMatch(line); it.hasNext(); it.next())
            ++count;
    return count;
}

// A view that notes where the lines stood each time what follows the sight ran.
class ScrollCountingView : public CRichEditView {
public:
    QList<int> m_tops;
    int TopLine() const { return firstVisibleBlock().blockNumber(); }

protected:
    void OnViewportScrolled() override {
        m_tops << firstVisibleBlock().blockNumber();
        CRichEditView::OnViewportScrolled();
    }
};

class FindHighlightsTest : public EditingTest {
protected:
    const QList<QTextEdit::ExtraSelection>& Marks(CQuilletView* view) {
        return view->Highlights(HighlightLayer::FindMatches);
    }
    // The lines from the first in sight to the last one partly in sight.
    static std::pair<int, int> LinesInSight(CQuilletView* view) {
        const int first = view->cursorForPosition(QPoint(2, 2)).blockNumber();
        const int last = view->cursorForPosition(QPoint(2, view->viewport()->height() - 1)).blockNumber();
        return {first, last};
    }
    // Every mark covers the search text on a line in sight, and every match on those lines has one.
    void ExpectMarksCoverTheLinesInSight(CQuilletView* view, const QStringList& lines, const QString& what,
                                         bool matchCase, bool wholeWord) {
        // The marks follow a scroll once the events in hand are done: wait until they are all in sight.
        const auto allInSight = [&] {
            const auto [first, last] = LinesInSight(view);
            for (const QTextEdit::ExtraSelection& mark : Marks(view)) {
                const int line = view->document()->findBlock(mark.cursor.selectionStart()).blockNumber();
                if (line < first || line > last + 1)
                    return false;
            }
            return !Marks(view).isEmpty();
        };
        ASSERT_TRUE(gui_test::WaitFor(allInSight));
        const auto [first, last] = LinesInSight(view);
        int expected = 0;
        for (int i = first; i <= last && i < lines.size(); ++i)
            expected += ReferenceCount({lines[i]}, what, matchCase, wholeWord);
        EXPECT_EQ(Marks(view).size(), expected) << "lines " << first << " to " << last;
        for (const QTextEdit::ExtraSelection& mark : Marks(view)) {
            EXPECT_EQ(
                mark.cursor.selectedText().compare(what, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive),
                0);
            const int line = view->document()->findBlock(mark.cursor.selectionStart()).blockNumber();
            EXPECT_GE(line, first);
            EXPECT_LE(line, last + 1);
            EXPECT_TRUE(mark.format.hasProperty(QTextFormat::BackgroundBrush));
        }
    }
};

TEST_F(FindHighlightsTest, MatchesInSightAreHighlightedCountedOverTheTextAndClearedByEscape) {
    const gui_test::RfcFixture rfc = gui_test::MakeRfc({6, 40, 8, true});
    CQuilletView* view = StartOn(rfc.bytes);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Activate());
    const QStringList lines = gui_test::ShownLines(rfc.bytes);
    const QString what = QStringLiteral("reader");
    const int total = ReferenceCount(lines, what, false, false);
    ASSERT_GT(total, 100);

    FindFields fields(*[&] {
        EXPECT_TRUE(Main()->ExecuteCommand(ID_EDIT_FIND));
        return FindDialog();
    }());
    ASSERT_TRUE(fields.Complete());
    fields.TypeFindWhat(what);
    fields.SetOptions(false, false, true);
    FindFields::Press(fields.findNext);
    EXPECT_EQ(view->textCursor().selectedText().toLower(), what);
    // The count of the whole text follows the paint of the match.
    EXPECT_TRUE(gui_test::WaitFor([&] { return !view->IsCountingMatches(); }));
    EXPECT_EQ(Main()->statusBar()->currentMessage(), QStringLiteral("Match 1 of %1").arg(total));
    ExpectMarksCoverTheLinesInSight(view, lines, what, false, false);
    // Only what is in sight is marked, not the whole text.
    EXPECT_LT(Marks(view).size(), total / 2);

    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    ExpectMarksCoverTheLinesInSight(view, lines, what, false, false);

    // Paging by key moves them as well.
    view->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view, Qt::Key_PageDown);
    ExpectMarksCoverTheLinesInSight(view, lines, what, false, false);

    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(Marks(view).isEmpty());
    // Scrolling after Escape brings none back.
    view->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Marks(view).isEmpty());
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(FindHighlightsTest, TheSearchOptionsDecideWhatIsCountedAndMarked) {
    const gui_test::RfcFixture rfc = gui_test::MakeRfc({4, 40, 8, true});
    CQuilletView* view = StartOn(rfc.bytes);
    ASSERT_NE(view, nullptr);
    const QStringList lines = gui_test::ShownLines(rfc.bytes);
    struct Case {
        const char* what;
        bool matchCase;
        bool wholeWord;
    };
    const Case cases[] = {
        {"Page", false, false}, {"Page", true, false}, {"read", false, false},
        {"read", false, true},  {"RFC", true, true},   {"1.", false, false},
    };
    for (const Case& c : cases) {
        const QString what = QString::fromLatin1(c.what);
        SCOPED_TRACE(testing::Message()
                     << c.what << (c.matchCase ? " case" : "") << (c.wholeWord ? " word" : ""));
        const int total = ReferenceCount(lines, what, c.matchCase, c.wholeWord);
        FindState state;
        state.strFind = what;
        state.bMatchCase = c.matchCase;
        state.bWholeWord = c.wholeWord;
        view->ClearFindHighlights();
        m_messages.clear();
        const bool found = view->FindNext(state);
        EXPECT_EQ(found, total > 0);
        if (total == 0) {
            EXPECT_EQ(m_messages.size(), 1);
            EXPECT_FALSE(view->HasFindHighlights());
            continue;
        }
        // The selected match is the one after those that start before it.
        const QTextCursor selected = view->textCursor();
        const int line = selected.blockNumber();
        const int column = selected.selectionStart() - selected.block().position();
        const int before = ReferenceCount(lines.mid(0, line), what, c.matchCase, c.wholeWord) +
                           ReferenceCount({lines[line].left(column)}, what, c.matchCase, c.wholeWord);
        EXPECT_TRUE(gui_test::WaitFor([&] { return !view->IsCountingMatches(); }));
        EXPECT_TRUE(
            Main()->statusBar()->currentMessage().endsWith(CRichEditView::MatchText(before + 1, total)))
            << Main()->statusBar()->currentMessage().toStdString();
        ExpectMarksCoverTheLinesInSight(view, lines, what, c.matchCase, c.wholeWord);
    }
    EXPECT_EQ(CRichEditView::MatchText(12, 61), QStringLiteral("Match 12 of 61"));
}

} // namespace

// A match far below is selected and centred, which scrolls twice on the way: the marks of the sight
// are made once, for the lines where the view comes to rest, and they are the matches of those lines.
TEST_F(FindHighlightsTest, AFindThatScrollsMarksTheSightOnceWhereItComesToRest) {
    ScrollCountingView view;
    view.resize(500, 300);
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << (i % 400 == 399 ? QStringLiteral("line %1 with the needle and a needle").arg(i)
                                 : QStringLiteral("line %1 of filler text").arg(i));
    view.setPlainText(lines.join(u'\n'));
    view.setLineWrapMode(QPlainTextEdit::NoWrap);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    view.m_tops.clear();

    FindState state;
    state.strFind = QStringLiteral("needle");
    ASSERT_TRUE(view.FindNext(state));
    const int matchLine = view.textCursor().block().blockNumber();
    EXPECT_EQ(matchLine, 399);
    const int top = view.TopLine();
    EXPECT_EQ(view.m_tops, QList<int>{top}) << "once, at the place reached";
    // Centred: lines of context above it, not the match on the last line in sight.
    const int lastInSight = view.cursorForPosition(QPoint(2, view.viewport()->height() - 1)).blockNumber();
    EXPECT_GT(matchLine - top, 3);
    EXPECT_GT(lastInSight - matchLine, 3);
    const QList<QTextEdit::ExtraSelection>& marks = view.Highlights(HighlightLayer::FindMatches);
    ASSERT_EQ(marks.size(), 2);
    for (const QTextEdit::ExtraSelection& mark : marks) {
        EXPECT_EQ(mark.cursor.selectedText(), state.strFind);
        EXPECT_EQ(mark.cursor.block().blockNumber(), matchLine);
    }
    // The marks asked for by the scroll were made with the Find's own: none is left to run again.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.m_tops.size(), 1);
    EXPECT_EQ(view.Highlights(HighlightLayer::FindMatches).size(), 2);
}
