// Find on a large text: the match is selected and the matches in sight marked at once, and the count
// of all matches follows in the status bar, counted a part at a time; a new search, a switch of the
// text or the window closing while it counts leave no wrong count behind.
#include "view_harness.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>

namespace {

using view_test::ViewTest;

class FindCountTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        const std::string text = rfc_gen::SizedText(1'600'000);
        m_view = Open(QByteArray::fromStdString(text), QStringLiteral("rfc9998.txt"));
        ASSERT_NE(m_view, nullptr);
        QObject::connect(m_main->statusBar(), &QStatusBar::messageChanged, m_main.get(),
                         [this](const QString& message) { m_status << message; });
    }

    static FindState Search(const char* what) {
        FindState state;
        state.strFind = QString::fromLatin1(what);
        return state;
    }

    // The matches as Find Next steps through them, counted without the program's search: neither
    // word overlaps itself.
    qsizetype Total(const char* what) const {
        return m_view->document()->toPlainText().count(QString::fromLatin1(what), Qt::CaseInsensitive);
    }

    QStringList Counts() const { return m_status.filter(QStringLiteral("Match ")); }

    CQuilletView* m_view = nullptr;
    QStringList m_status;
};

TEST_F(FindCountTest, TheMatchAndItsMarksComeFirstAndTheCountFollowsBetweenOtherEvents) {
    const qsizetype total = Total("the");
    ASSERT_GT(total, 1000);
    ASSERT_TRUE(m_view->FindNext(Search("the")));
    EXPECT_EQ(m_view->textCursor().selectedText().toLower(), QStringLiteral("the"));
    EXPECT_FALSE(m_view->Highlights(HighlightLayer::FindMatches).isEmpty());
    EXPECT_TRUE(m_view->IsCountingMatches());
    EXPECT_TRUE(Counts().isEmpty()) << "counted before the paint";

    // Other events are handled while the count runs.
    bool otherEvent = false;
    bool countingThen = false;
    QTimer::singleShot(0, [&] {
        otherEvent = true;
        countingThen = m_view->IsCountingMatches();
    });
    ASSERT_TRUE(gui_test::WaitFor([&] { return otherEvent; }));
    EXPECT_TRUE(countingThen) << "the whole text was counted in one step";

    ASSERT_TRUE(gui_test::WaitFor([&] { return !m_view->IsCountingMatches(); }));
    EXPECT_EQ(Counts(), QStringList{CRichEditView::MatchText(1, static_cast<int>(total))});

    // The next search of the same words on the same text says its place at once, from the count made.
    m_status.clear();
    ASSERT_TRUE(m_view->FindNext(Search("the")));
    EXPECT_FALSE(m_view->IsCountingMatches());
    EXPECT_EQ(Counts(), QStringList{CRichEditView::MatchText(2, static_cast<int>(total))});
}

TEST_F(FindCountTest, ASearchDuringTheCountGetsItsOwnCount) {
    const qsizetype theTotal = Total("the");
    const qsizetype sectionTotal = Total("section");
    ASSERT_GT(sectionTotal, 0);
    ASSERT_NE(theTotal, sectionTotal);

    // The same search again while it counts: the one count, for the match reached last.
    ASSERT_TRUE(m_view->FindNext(Search("the")));
    ASSERT_TRUE(m_view->FindNext(Search("the")));
    ASSERT_TRUE(gui_test::WaitFor([&] { return !m_view->IsCountingMatches(); }));
    EXPECT_EQ(Counts(), QStringList{CRichEditView::MatchText(2, static_cast<int>(theTotal))});

    // Another search while the first counts: only the second's count is said.
    m_status.clear();
    m_view->GetRichEditCtrl().SetSel(0, 0);
    m_view->ShowFindHighlights({QStringLiteral("RFC")}, false, false); // forgets the count made
    ASSERT_TRUE(m_view->FindNext(Search("the")));
    ASSERT_TRUE(m_view->IsCountingMatches());
    ASSERT_TRUE(m_view->FindNext(Search("section")));
    ASSERT_TRUE(gui_test::WaitFor([&] { return !m_view->IsCountingMatches(); }));
    EXPECT_EQ(Counts(), QStringList{CRichEditView::MatchText(1, static_cast<int>(sectionTotal))});
}

TEST_F(FindCountTest, AnotherTextOrAClosedWindowEndsTheCount) {
    // The other text: the count for the text it began on is dropped, and the next search counts anew.
    ASSERT_TRUE(m_view->FindNext(Search("the")));
    ASSERT_TRUE(m_view->IsCountingMatches());
    m_view->GetDocument()->SetDisplayMode(DisplayMode::NoHeaderFooter);
    ASSERT_TRUE(gui_test::WaitFor([&] { return !m_view->IsCountingMatches(); }));
    EXPECT_TRUE(Counts().isEmpty());
    ASSERT_TRUE(m_view->FindNext(Search("the")));
    ASSERT_TRUE(gui_test::WaitFor([&] { return !m_view->IsCountingMatches(); }));
    EXPECT_EQ(Counts(), QStringList{CRichEditView::MatchText(1, static_cast<int>(Total("the")))});

    // The window goes while it counts.
    m_status.clear();
    m_view->GetRichEditCtrl().SetSel(0, 0);
    m_view->ShowFindHighlights({}, false, false);
    ASSERT_TRUE(m_view->FindNext(Search("the")));
    ASSERT_TRUE(m_view->IsCountingMatches());
    QPointer<CQuilletView> view(m_view);
    delete FrameOf(m_view)->GetSubWindow();
    ASSERT_TRUE(gui_test::WaitFor([&] { return view.isNull(); }));
    bool settled = false;
    QTimer::singleShot(0, [&settled] { settled = true; });
    ASSERT_TRUE(gui_test::WaitFor([&] { return settled; }));
    EXPECT_TRUE(Counts().isEmpty());
}

} // namespace
