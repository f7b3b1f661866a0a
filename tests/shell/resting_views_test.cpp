// Views out of sight rest: behind the maximised window in front or minimised, a view gives up its
// laid-out text after the frame's rest delay and shows it again, at the same place with the same
// selection, before its window is seen; windows side by side never rest, and what the program keeps
// of a resting view (its place at exit, the zoom, a jump into it) is what it would be awake.
#include "gui_test_support.h"

#include "reading_settings.h"

#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTextBlock>

namespace {

using gui_test::AppTest;
using gui_test::WaitFor;

class RestingViewsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_rfc = gui_test::MakeRfc({6});
        ForgetPlaces();
    }

    // A window of its own on a document of its own, each with the generated text.
    CChildFrame* Open(const QString& name) { return OpenFixture(name, m_rfc.bytes); }

    // What the view shows and where: its text, the first line in sight, the selection.
    struct Shown {
        QString text;
        int top = 0;
        int anchor = 0;
        int position = 0;
        bool operator==(const Shown&) const = default;
    };
    static Shown ShownBy(CQuilletView* view) {
        return {view->document()->toPlainText(), view->verticalScrollBar()->value(),
                view->textCursor().anchor(), view->textCursor().position()};
    }
    // The view at that line with a selection of a few characters there.
    static void PlaceAt(CQuilletView* view, uint32_t line) {
        view->GoToLine(line, LineJump::FromIndex);
        CRichEditCtrl& ctrl = view->GetRichEditCtrl();
        const long start = ctrl.LineIndex(static_cast<long>(line) + 2);
        ctrl.SetSel(start + 7, start + 3);
    }
    static bool Rests(CQuilletView* view) {
        return view->IsResting() && view->document()->characterCount() <= 1;
    }
    // Passes of the event loop with a rest delay of nothing: a view that was to rest has rested.
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    gui_test::RfcFixture m_rfc;
};

TEST_F(RestingViewsTest, BehindTheMaximisedWindowAViewRestsAndWakesWhereItWas) {
    StoreFlags(1, 1);
    ASSERT_TRUE(Start());
    CChildFrame* first = Open(QStringLiteral("rfc9001.txt"));
    ASSERT_NE(first, nullptr);
    CQuilletView* firstView = ViewOf(first);
    PlaceAt(firstView, 60);
    const Shown before = ShownBy(firstView);
    ASSERT_EQ(before.top, 60);
    const int section = firstView->GetSectionAtTop();
    const int page = firstView->GetPageAtTop();
    ASSERT_GT(section, 0);

    CChildFrame* second = Open(QStringLiteral("rfc9002.txt"));
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->IsMaximized());
    EXPECT_FALSE(Main()->IsInSight(first->GetSubWindow()));
    EXPECT_TRUE(Main()->IsInSight(second->GetSubWindow()));
    EXPECT_FALSE(firstView->IsResting()) << "nothing rests before the delay is out";

    Main()->SetRestDelay(0);
    ASSERT_TRUE(WaitFor([&] { return Rests(firstView); }));
    EXPECT_FALSE(ViewOf(second)->IsResting()) << "the window in front stays awake";
    // What the window tells of its place stays as it was.
    EXPECT_EQ(firstView->TopLine(), 60);
    EXPECT_EQ(firstView->GetSectionAtTop(), section);
    EXPECT_EQ(firstView->GetPageAtTop(), page);

    // Brought to the front, it is awake at once, before any paint.
    first->MDIActivate();
    EXPECT_FALSE(firstView->IsResting());
    EXPECT_TRUE(ShownBy(firstView) == before);
    EXPECT_EQ(firstView->GetSectionAtTop(), section);
    // The window now behind rests in its turn.
    ASSERT_TRUE(WaitFor([&] { return Rests(ViewOf(second)); }));
    Settle();
    EXPECT_FALSE(firstView->IsResting());
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(RestingViewsTest, WindowsInSightNeverRestAndAMinimisedOneDoes) {
    StoreFlags(1, 0);
    ASSERT_TRUE(Start());
    std::vector<CChildFrame*> frames;
    for (const char* name : {"rfc9001.txt", "rfc9002.txt", "rfc9003.txt"}) {
        frames.push_back(Open(QString::fromLatin1(name)));
        ASSERT_NE(frames.back(), nullptr);
    }
    Main()->SetRestDelay(0);
    Settle();
    for (CChildFrame* frame : frames)
        EXPECT_FALSE(ViewOf(frame)->IsResting()) << "side by side, every window is in sight";

    CQuilletView* minimised = ViewOf(frames[0]);
    PlaceAt(minimised, 45);
    const Shown before = ShownBy(minimised);
    frames[0]->GetSubWindow()->showMinimized();
    ASSERT_TRUE(WaitFor([&] { return Rests(minimised); }));
    EXPECT_FALSE(ViewOf(frames[1])->IsResting());
    EXPECT_FALSE(ViewOf(frames[2])->IsResting());

    frames[0]->GetSubWindow()->showNormal();
    EXPECT_FALSE(minimised->IsResting());
    EXPECT_TRUE(ShownBy(minimised) == before);

    // Maximised, the others go out of sight; tiled, they all come back.
    frames[2]->MDIActivate();
    frames[2]->MDIMaximize();
    ASSERT_TRUE(WaitFor([&] { return Rests(ViewOf(frames[0])) && Rests(ViewOf(frames[1])); }));
    Main()->MDITile();
    for (CChildFrame* frame : frames) {
        EXPECT_FALSE(ViewOf(frame)->IsResting());
        EXPECT_EQ(ViewOf(frame)->document()->toPlainText(), ViewOf(frames[2])->document()->toPlainText());
    }
    Settle();
    for (CChildFrame* frame : frames)
        EXPECT_FALSE(ViewOf(frame)->IsResting());
}

TEST_F(RestingViewsTest, WhatChangesWhileAViewRestsReachesItAsItWakes) {
    StoreFlags(1, 1);
    ASSERT_TRUE(Start());
    CChildFrame* first = Open(QStringLiteral("rfc9001.txt"));
    ASSERT_NE(first, nullptr);
    CQuilletView* firstView = ViewOf(first);
    PlaceAt(firstView, 30);
    CChildFrame* second = Open(QStringLiteral("rfc9002.txt"));
    ASSERT_NE(second, nullptr);
    Main()->SetRestDelay(0);
    ASSERT_TRUE(WaitFor([&] { return Rests(firstView); }));

    // The zoom changes meanwhile: the resting view keeps its place and shows the new size on waking.
    ReadingSettings().SetZoom(150);
    EXPECT_EQ(firstView->TopLine(), 30);
    ASSERT_TRUE(firstView->IsResting());
    first->MDIActivate();
    EXPECT_EQ(firstView->font().pointSizeF(), ViewOf(second)->font().pointSizeF());
    EXPECT_EQ(firstView->verticalScrollBar()->value(), 30);

    // A jump into a resting view (a reference's, Back from another document) lands as in an awake one.
    second->MDIActivate();
    ASSERT_TRUE(WaitFor([&] { return Rests(firstView); }));
    firstView->GoToLine(80, LineJump::ToReference);
    EXPECT_FALSE(firstView->IsResting());
    EXPECT_EQ(firstView->GetRichEditCtrl().GetFirstVisibleLine(), 80);
    EXPECT_EQ(firstView->textCursor().blockNumber(), 80);
}

TEST_F(RestingViewsTest, TheClosingSessionKeepsTheRestingViewsPlace) {
    StoreFlags(1, 1);
    ASSERT_TRUE(Start());
    CChildFrame* first = Open(QStringLiteral("rfc9001.txt"));
    ASSERT_NE(first, nullptr);
    const QString path = first->GetDocument()->GetPathName();
    PlaceAt(ViewOf(first), 70);
    ASSERT_NE(Open(QStringLiteral("rfc9002.txt")), nullptr);
    Main()->SetRestDelay(0);
    ASSERT_TRUE(WaitFor([&] { return Rests(ViewOf(first)); }));
    Quit();

    ASSERT_TRUE(Start({path}));
    CQuilletView* view = ViewOf(ActiveFrame());
    ASSERT_TRUE(WaitFor([&] { return view->GetRichEditCtrl().GetFirstVisibleLine() == 70; }))
        << view->GetRichEditCtrl().GetFirstVisibleLine();
}

} // namespace
