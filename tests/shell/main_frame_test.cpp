// The main window: the line and mode panes at idle time, the two menu bars with the tip of the day
// at the top of Help, and the title that stays the product's name.
#include "gui_test_support.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

using gui_test::AppTest;

// 120 lines, the last without a line end, so that the line count is the same whichever way the
// control counts a final line end.
QByteArray Lines(int count, bool trailingLineEnd) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += "   line " + QByteArray::number(i + 1) + " of the text";
        if (i + 1 < count || trailingLineEnd)
            bytes += '\n';
    }
    return bytes;
}

class MainFrameTest : public AppTest {
protected:
    bool PanesRead(const QString& line, const QString& mode) {
        return gui_test::WaitFor(
            [&] { return Main()->GetLinePane()->text() == line && Main()->GetModePane()->text() == mode; });
    }
    QString Panes() const {
        return Main()->GetLinePane()->text() + QStringLiteral(" | ") + Main()->GetModePane()->text();
    }
};

TEST_F(MainFrameTest, PanesWithoutADocument) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(PanesRead(QStringLiteral("Line: "), QStringLiteral("Mode: "))) << Panes().toStdString();
}

TEST_F(MainFrameTest, LinePaneFollowsTheCaretAndCountsTheLines) {
    StoreFlags(1, 1);
    ASSERT_TRUE(Start());
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* atStart;
    };
    const Case cases[] = {
        {"120 lines", Lines(120, false), "Line: 1/120"},
        {"120 lines and a final line end", Lines(120, true), "Line: 1/121"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChildFrame* frame = OpenFixture(QStringLiteral("lines%1.txt").arg(n++), c.bytes);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(PanesRead(QString::fromLatin1(c.atStart), QStringLiteral("Mode: Original")))
            << Panes().toStdString();
    }

    // Keys move the caret; the pane follows without being told.
    ASSERT_TRUE(Activate());
    CQuilletView* view = ViewOf(ActiveFrame());
    view->setFocus();
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    EXPECT_TRUE(PanesRead(QStringLiteral("Line: 11/121"), QStringLiteral("Mode: Original")))
        << Panes().toStdString();
    // A selection counts from its start.
    CRichEditCtrl& ctrl = view->GetRichEditCtrl();
    ctrl.SetSel(ctrl.LineIndex(40) + 2, ctrl.LineIndex(44));
    QTest::keyClick(view, Qt::Key_Shift);
    EXPECT_TRUE(PanesRead(QStringLiteral("Line: 41/121"), QStringLiteral("Mode: Original")))
        << Panes().toStdString();
}

TEST_F(MainFrameTest, ModePaneFollowsTheActiveWindow) {
    StoreFlags(1, 0);
    ASSERT_TRUE(Start());
    CChildFrame* first = OpenFixture(QStringLiteral("first.txt"), Lines(30, true));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_RESERVE_HEADER_FOOTER));
    EXPECT_TRUE(PanesRead(QStringLiteral("Line: 1/31"), QStringLiteral("Mode: No Header and Footer")))
        << Panes().toStdString();

    CChildFrame* second = OpenFixture(QStringLiteral("second.txt"), Lines(50, true));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(PanesRead(QStringLiteral("Line: 1/51"), QStringLiteral("Mode: Original")))
        << Panes().toStdString();

    first->MDIActivate();
    EXPECT_TRUE(PanesRead(QStringLiteral("Line: 1/31"), QStringLiteral("Mode: No Header and Footer")))
        << Panes().toStdString();

    // The last window gone, the panes are empty again.
    ASSERT_TRUE(CloseActiveWindow());
    ASSERT_TRUE(CloseActiveWindow());
    EXPECT_TRUE(PanesRead(QStringLiteral("Line: "), QStringLiteral("Mode: "))) << Panes().toStdString();
}

TEST_F(MainFrameTest, MenuBarsWithAndWithoutDocuments) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Main()->GetMenuId(), IDR_MAINFRAME);
    EXPECT_EQ(MenuTitles(), (QStringList{"&File", "&View", "&Tools", "&Help"}));
    auto helpTexts = [this] {
        QStringList texts;
        for (QAction* action : MenuNamed(QStringLiteral("&Help"))->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    };
    EXPECT_EQ(helpTexts(), (QStringList{"Ti&p of the Day...", "-", "Help &Contents", "&Tutorial", "-",
                                        "&Scrivolo Home Page", "&Support Forum", "-", "&About Scrivolo..."}));

    CChildFrame* frame = OpenFixture(QStringLiteral("doc.txt"), Lines(10, true));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(gui_test::WaitFor([&] { return Main()->GetMenuId() == IDR_QUILLTYPE; }));
    EXPECT_EQ(MenuTitles(), (QStringList{"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}));
    EXPECT_EQ(helpTexts(), (QStringList{"Ti&p of the Day...", "-", "&Scrivolo Home Page", "&Support Forum",
                                        "-", "&About Scrivolo..."}));

    // However often the bars change and the menus open, the tip heads Help once.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(CloseActiveWindow());
        ASSERT_TRUE(gui_test::WaitFor([&] { return Main()->GetMenuId() == IDR_MAINFRAME; }));
        PrepareMenu(QStringLiteral("&Help"));
        PrepareMenu(QStringLiteral("&Help"));
        EXPECT_EQ(helpTexts().count(QStringLiteral("Ti&p of the Day...")), 1);
        EXPECT_EQ(helpTexts().mid(0, 2), (QStringList{"Ti&p of the Day...", "-"}));
        ASSERT_NE(OpenFixture(QStringLiteral("doc.txt"), Lines(10, true)), nullptr);
        ASSERT_TRUE(gui_test::WaitFor([&] { return Main()->GetMenuId() == IDR_QUILLTYPE; }));
        PrepareMenu(QStringLiteral("&Help"));
        EXPECT_EQ(helpTexts().count(QStringLiteral("Ti&p of the Day...")), 1);
        EXPECT_EQ(helpTexts().mid(0, 2), (QStringList{"Ti&p of the Day...", "-"}));
    }
}

TEST_F(MainFrameTest, ChangingTheMenuBarLeavesNoOldMenusBehind) {
    ASSERT_TRUE(Start());
    // The menus that the bar owns, its own untitled overflow menu aside.
    auto menusOfTheBar = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qsizetype count = 0;
        for (QMenu* menu : Main()->menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            count += menu->title().isEmpty() ? 0 : 1;
        return count;
    };
    EXPECT_EQ(menusOfTheBar(), MenuTitles().size());
    for (int round = 0; round < 3; ++round) {
        ASSERT_NE(OpenFixture(QStringLiteral("doc.txt"), Lines(10, true)), nullptr);
        ASSERT_TRUE(gui_test::WaitFor([&] { return Main()->GetMenuId() == IDR_QUILLTYPE; }));
        EXPECT_EQ(menusOfTheBar(), MenuTitles().size());
        ASSERT_TRUE(CloseActiveWindow());
        ASSERT_TRUE(gui_test::WaitFor([&] { return Main()->GetMenuId() == IDR_MAINFRAME; }));
        EXPECT_EQ(menusOfTheBar(), MenuTitles().size());
    }
}

TEST_F(MainFrameTest, TitleStaysTheProductsName) {
    StoreFlags(1, 0);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Main()->windowTitle(), QStringLiteral("Scrivolo"));
    CChildFrame* frame = OpenFixture(QStringLiteral("rfc1234.txt"), Lines(10, true));
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsMaximized());
    EXPECT_TRUE(gui_test::WaitFor([&] { return Main()->windowTitle() == QStringLiteral("Scrivolo"); }))
        << Main()->windowTitle().toStdString();
    EXPECT_EQ(frame->GetSubWindow()->windowTitle(), QStringLiteral("rfc1234.txt"));

    // While a document window is maximised its name follows in brackets.
    frame->GetSubWindow()->showMaximized();
    Main()->RequestIdleUpdate();
    EXPECT_TRUE(gui_test::WaitFor([&] {
        return Main()->windowTitle() == QStringLiteral("Scrivolo - [rfc1234.txt]");
    })) << Main()->windowTitle().toStdString();
    ASSERT_TRUE(Main()->ExecuteCommand(ID_WINDOW_NEW));
    EXPECT_TRUE(gui_test::WaitFor([&] {
        return Main()->windowTitle() == QStringLiteral("Scrivolo - [rfc1234.txt:2]");
    })) << Main()->windowTitle().toStdString();

    ASSERT_TRUE(CloseActiveWindow());
    ASSERT_TRUE(CloseActiveWindow());
    EXPECT_TRUE(gui_test::WaitFor([&] { return Main()->windowTitle() == QStringLiteral("Scrivolo"); }))
        << Main()->windowTitle().toStdString();

    // A display name of the application's own would be appended by the window system to every
    // title ("Scrivolo - [rfc1234.txt] — Scrivolo"); without one, the display name follows the
    // application's name.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    QCoreApplication::setApplicationName(name);
}

TEST_F(MainFrameTest, KeysThatReadersExpect) {
    StoreFlags(1, 0);
    gui_test::RfcShape shape;
    shape.pages = 6;
    ASSERT_TRUE(Start({m_files.Write(QStringLiteral("rfc1234.txt"), gui_test::MakeRfc(shape).bytes)}));
    ASSERT_TRUE(Activate());
    CChildFrame* frame = ActiveFrame();
    ASSERT_NE(frame, nullptr);
    CQuilletView* view = ViewOf(frame);
    CIndexTree& tree = frame->m_wndSectionIndexBar.Tree();
    QModelIndex item = tree.model()->index(tree.model()->rowCount() - 1, 0);
    tree.setCurrentIndex(item);
    const long line = static_cast<long>(CIndexTree::GetItemData(item));
    CRichEditCtrl& ctrl = view->GetRichEditCtrl();
    ASSERT_EQ(ctrl.GetFirstVisibleLine(), line);

    view->setFocus();
    ASSERT_TRUE(gui_test::WaitFor([&] { return Main()->GetAction(ID_HISTORY_BACK)->isEnabled(); }));
    QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(gui_test::WaitFor([&] { return ctrl.GetFirstVisibleLine() == 0; }));
    ASSERT_TRUE(gui_test::WaitFor([&] { return Main()->GetAction(ID_HISTORY_FORWARD)->isEnabled(); }));
    QTest::keyClick(view, Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(gui_test::WaitFor([&] { return ctrl.GetFirstVisibleLine() == line; }));

    // Ctrl+F4 and Ctrl+W each close the active document window, one at a time.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_WINDOW_NEW));
    ASSERT_TRUE(gui_test::WaitFor([&] { return Frames().size() == 2u; }));
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_F4, Qt::CTRL | Qt::Key_W}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        const std::size_t before = Frames().size();
        ASSERT_NE(ActiveFrame(), nullptr);
        ViewOf(ActiveFrame())->setFocus();
        QTest::keyClick(ViewOf(ActiveFrame()), key.key(), key.keyboardModifiers());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gui_test::WaitFor([&] { return Frames().size() + 1 == before; })) << Frames().size();
    }
    EXPECT_TRUE(Template()->GetDocuments().empty());

    QTest::keyClick(Main(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(gui_test::WaitFor([&] { return !Main()->isVisible(); }));
}

TEST_F(MainFrameTest, WindowNumbersFollowTheWindowsLeftOnADocument) {
    StoreFlags(1, 0);
    ASSERT_TRUE(Start());
    CChildFrame* first = OpenFixture(QStringLiteral("rfc1234.txt"), Lines(10, true));
    ASSERT_NE(first, nullptr);
    // Whichever window goes, the one that stays is the document's only window and has no number.
    for (const bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "the first window closes" : "the new window closes");
        ASSERT_TRUE(Main()->ExecuteCommand(ID_WINDOW_NEW));
        ASSERT_TRUE(gui_test::WaitFor([&] { return Frames().size() == 2u; }));
        CChildFrame* second = Frames().back();
        ASSERT_NE(second, first);
        EXPECT_EQ(first->GetSubWindow()->windowTitle(), QStringLiteral("rfc1234.txt:1"));
        EXPECT_EQ(second->GetSubWindow()->windowTitle(), QStringLiteral("rfc1234.txt:2"));

        CChildFrame* closing = closeFirst ? first : second;
        CChildFrame* staying = closeFirst ? second : first;
        closing->MDIActivate();
        ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveFrame() == closing; }));
        ASSERT_TRUE(CloseActiveWindow());
        EXPECT_EQ(staying->GetSubWindow()->windowTitle(), QStringLiteral("rfc1234.txt"));
        EXPECT_EQ(staying->windowTitle(), QStringLiteral("rfc1234.txt"));
        first = staying;
    }
}

TEST_F(MainFrameTest, MaximisedAtOpenWhenTheSettingSaysSo) {
    StoreFlags(1, 1);
    ASSERT_TRUE(Start());
    CChildFrame* frame = OpenFixture(QStringLiteral("rfc1234.txt"), Lines(10, true));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(gui_test::WaitFor([&] { return frame->IsMaximized(); }));
    EXPECT_TRUE(gui_test::WaitFor([&] {
        return Main()->windowTitle() == QStringLiteral("Scrivolo - [rfc1234.txt]");
    })) << Main()->windowTitle().toStdString();
}

// A window left behind a maximised one reads as restored, as the MDI area's rule has it, but keeps
// its size while it cannot be seen, so that its view does not lay out its text for another width;
// it takes its restored size, beneath the window in front, once that window is restored, and it
// comes back restored when the window in front closes.
TEST_F(MainFrameTest, WindowsBehindAMaximisedOneKeepTheirSizeWhileUnseen) {
    StoreFlags(1, 1);
    ASSERT_TRUE(Start());
    CChildFrame* first = OpenFixture(QStringLiteral("first.txt"), Lines(200, true));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(gui_test::WaitFor([&] { return first->IsMaximized(); }));
    const int maximisedWidth = ViewOf(first)->viewport()->width();
    CChildFrame* second = OpenFixture(QStringLiteral("second.txt"), Lines(200, true));
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveFrame() == second && second->IsMaximized(); }));
    EXPECT_FALSE(first->IsMaximized());
    EXPECT_EQ(ViewOf(first)->viewport()->width(), maximisedWidth);

    // Back to the first: it is in front maximised, and the second is behind it as the first was.
    first->MDIActivate();
    ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveFrame() == first && first->IsMaximized(); }));
    EXPECT_FALSE(second->IsMaximized());
    EXPECT_EQ(ViewOf(second)->viewport()->width(), maximisedWidth);

    // The window in front restored: the one behind is restored in fact, and stays behind.
    first->GetSubWindow()->showNormal();
    ASSERT_TRUE(gui_test::WaitFor([&] { return !first->GetSubWindow()->isMaximized(); }));
    EXPECT_FALSE(second->GetSubWindow()->isMaximized());
    EXPECT_LT(ViewOf(second)->viewport()->width(), maximisedWidth);
    const QList<QMdiSubWindow*> stacking = Main()->GetMDIClient()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_FALSE(stacking.isEmpty());
    EXPECT_EQ(stacking.back(), first->GetSubWindow());
    EXPECT_EQ(ActiveFrame(), first);

    // Maximised again, the second in front: closing it brings the first to the front maximised, as
    // the window closed was.
    first->GetSubWindow()->showMaximized();
    second->MDIActivate();
    ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveFrame() == second && second->IsMaximized(); }));
    EXPECT_FALSE(first->IsMaximized());
    ASSERT_TRUE(CloseActiveWindow());
    ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveFrame() == first; }));
    EXPECT_TRUE(first->IsMaximized());
    EXPECT_EQ(ViewOf(first)->viewport()->width(), maximisedWidth);
    EXPECT_TRUE(gui_test::WaitFor([&] {
        return Main()->windowTitle() == QStringLiteral("Scrivolo - [first.txt]");
    })) << Main()->windowTitle().toStdString();
}

// Closing the maximised window in front, one after another, by each of the ways a reader closes one:
// the window that comes to the front is maximised each time, its text as wide as before, its pane
// at the width the reader gave it, and that stored width stays.
TEST_F(MainFrameTest, ClosingTheWindowInFrontKeepsTheNextOneMaximised) {
    StoreFlags(1, 1);
    CProfile::WriteProfileInt(QStringLiteral("Session"), QStringLiteral("PaneWidth"), 250);
    ASSERT_TRUE(Start());
    const QStringList names{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                            QStringLiteral("d.txt")};
    for (const QString& name : names)
        ASSERT_NE(OpenFixture(name, gui_test::MakeRfc().bytes), nullptr);
    ASSERT_TRUE(gui_test::WaitFor([&] { return Frames().size() == 4u && ActiveFrame()->IsMaximized(); }));
    ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveFrame()->GetShownBarWidth() == 250; }))
        << ActiveFrame()->GetShownBarWidth();
    const int textWidth = ViewOf(ActiveFrame())->viewport()->width();

    struct Close {
        const char* how;
        std::function<void()> close;
    };
    const Close closes[] = {
        {"Ctrl+W", [&] { QTest::keyClick(ViewOf(ActiveFrame()), Qt::Key_W, Qt::ControlModifier); }},
        {"Ctrl+F4", [&] { QTest::keyClick(ViewOf(ActiveFrame()), Qt::Key_F4, Qt::ControlModifier); }},
        {"File > Close", [&] { ASSERT_TRUE(Main()->ExecuteCommand(ID_FILE_CLOSE)); }},
    };
    ASSERT_TRUE(Activate());
    for (const Close& c : closes) {
        SCOPED_TRACE(c.how);
        const std::size_t before = Frames().size();
        CChildFrame* closing = ActiveFrame();
        ASSERT_NE(closing, nullptr);
        ASSERT_TRUE(Activate());
        ViewOf(closing)->setFocus();
        Main()->RequestIdleUpdate();
        ASSERT_TRUE(gui_test::WaitFor([&] { return Main()->GetAction(ID_FILE_CLOSE)->isEnabled(); }));
        c.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(
            gui_test::WaitFor([&] { return Frames().size() + 1 == before && ActiveFrame() != nullptr; }));
        CChildFrame* front = ActiveFrame();
        EXPECT_TRUE(front->IsMaximized());
        EXPECT_TRUE(front->GetSubWindow()->isMaximized());
        EXPECT_TRUE(gui_test::WaitFor([&] { return ViewOf(front)->viewport()->width() == textWidth; }))
            << ViewOf(front)->viewport()->width() << " against " << textWidth;
        EXPECT_EQ(front->GetShownBarWidth(), 250);
        EXPECT_EQ(CProfile::GetProfileInt(QStringLiteral("Session"), QStringLiteral("PaneWidth"), 0), 250u);
    }
    // The last window closed, the next document opens as the setting says, not as the last one was.
    ASSERT_TRUE(CloseActiveWindow());
    ASSERT_TRUE(gui_test::WaitFor([&] { return Frames().empty(); }));
    StoreFlags(1, 0);
    Quit();
    ASSERT_TRUE(Start());
    CChildFrame* plain = OpenFixture(QStringLiteral("e.txt"), gui_test::MakeRfc().bytes);
    ASSERT_NE(plain, nullptr);
    CChildFrame* second = OpenFixture(QStringLiteral("f.txt"), gui_test::MakeRfc().bytes);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(CloseActiveWindow());
    ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveFrame() == plain; }));
    EXPECT_FALSE(plain->IsMaximized()) << "a window that was not maximised stays so";
    EXPECT_EQ(CProfile::GetProfileInt(QStringLiteral("Session"), QStringLiteral("PaneWidth"), 0), 250u);
}

class WindowArrangementTest : public MainFrameTest {
protected:
    // Four documents in a main window large enough for tiled windows to hold a pane and a text.
    bool OpenFour() {
        StoreFlags(1, 1);
        CProfile::WriteProfileInt(QStringLiteral("Session"), QStringLiteral("PaneWidth"), 250);
        if (!Start())
            return false;
        Main()->showNormal();
        Main()->resize(1600, 1000);
        if (!gui_test::WaitFor([&] { return Main()->GetMDIClient()->viewport()->width() > 1400; }))
            return false;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            if (OpenFixture(QString::fromLatin1(name), gui_test::MakeRfc().bytes) == nullptr)
                return false;
        return gui_test::WaitFor([&] { return Frames().size() == 4u && ActiveFrame()->IsMaximized(); });
    }
    static int StoredPaneWidth() {
        return static_cast<int>(
            CProfile::GetProfileInt(QStringLiteral("Session"), QStringLiteral("PaneWidth"), 0));
    }
};

TEST_F(WindowArrangementTest, TiledPanesKeepTheirWidthShrinkOnlyAsTheWindowNeedsAndComeBack) {
    ASSERT_TRUE(OpenFour());
    ASSERT_TRUE(Main()->ExecuteCommand(ID_WINDOW_TILE_HORZ));
    for (CChildFrame* frame : Frames()) {
        SCOPED_TRACE(frame->windowTitle().toStdString());
        EXPECT_FALSE(frame->GetSubWindow()->isMaximized());
        EXPECT_LT(frame->width(), 1000) << "tiled";
        EXPECT_TRUE(gui_test::WaitFor([&] { return frame->GetShownBarWidth() == 250; }))
            << frame->GetShownBarWidth() << " in a window " << frame->width() << " wide";
    }

    // A window too narrow for the pane and a text gives the pane what the text can spare.
    CChildFrame* narrow = ActiveFrame();
    narrow->GetSubWindow()->resize(330, 500);
    ASSERT_TRUE(gui_test::WaitFor([&] { return narrow->GetShownBarWidth() < 250; }))
        << narrow->GetShownBarWidth();
    EXPECT_GE(narrow->GetShownBarWidth(), 60);
    EXPECT_GE(ViewOf(narrow)->width(), narrow->width() * 2 / 5) << "the text keeps room to read";

    // Grown again, the pane takes its width back; maximised, too.
    narrow->GetSubWindow()->resize(900, 600);
    EXPECT_TRUE(gui_test::WaitFor([&] { return narrow->GetShownBarWidth() == 250; }))
        << narrow->GetShownBarWidth();
    narrow->GetSubWindow()->resize(300, 400);
    ASSERT_TRUE(gui_test::WaitFor([&] { return narrow->GetShownBarWidth() < 250; }));
    narrow->MDIMaximize();
    EXPECT_TRUE(gui_test::WaitFor([&] { return narrow->GetShownBarWidth() == 250; }))
        << narrow->GetShownBarWidth();

    // No width a layout forced is stored, whichever window closes.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(CloseActiveWindow());
        EXPECT_EQ(StoredPaneWidth(), 250);
    }
    // The width that the reader drags is the one stored.
    CChildFrame* front = ActiveFrame();
    ASSERT_NE(front, nullptr);
    front->MDIMaximize();
    ASSERT_TRUE(gui_test::WaitFor([&] { return front->IsMaximized() && front->GetShownBarWidth() == 250; }));
    front->resizeDocks({&front->m_wndSectionIndexBar}, {310}, Qt::Horizontal);
    ASSERT_TRUE(gui_test::WaitFor([&] { return front->GetShownBarWidth() == 310; }));
    ASSERT_TRUE(CloseActiveWindow());
    EXPECT_EQ(StoredPaneWidth(), 310);
}

TEST_F(WindowArrangementTest, CascadedWindowsKeepTheirTitleBarsInSightAndARoomySize) {
    ASSERT_TRUE(OpenFour());
    CChildFrame* active = ActiveFrame();
    ASSERT_TRUE(Main()->ExecuteCommand(ID_WINDOW_CASCADE));
    const QSize area = Main()->GetMDIClient()->viewport()->size();
    const QList<QMdiSubWindow*> stacking = Main()->GetMDIClient()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stacking.size(), 4);
    EXPECT_EQ(stacking.back(), active->GetSubWindow()) << "the active window stays in front";
    EXPECT_EQ(ActiveFrame(), active);
    for (int i = 0; i < stacking.size(); ++i) {
        QMdiSubWindow* sub = stacking[i];
        SCOPED_TRACE(sub->windowTitle().toStdString());
        EXPECT_FALSE(sub->isMaximized());
        const int title = sub->contentsMargins().top();
        EXPECT_GT(title, 0) << "a window keeps its frame and title bar";
        EXPECT_GE(sub->width(), area.width() * 2 / 3);
        EXPECT_GE(sub->height(), area.height() * 2 / 3);
        EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(sub->geometry()));
        // The corner of its title bar stays in sight beneath every window in front of it.
        const QRect corner(sub->pos(), QSize(title, title));
        for (int j = i + 1; j < stacking.size(); ++j)
            EXPECT_FALSE(stacking[j]->geometry().intersects(corner))
                << "covered by " << stacking[j]->windowTitle().toStdString();
        auto* frame = dynamic_cast<CChildFrame*>(sub->widget());
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(gui_test::WaitFor([&] { return frame->GetShownBarWidth() == 250; }))
            << frame->GetShownBarWidth();
    }
}

// A first start, with no window stored, fills the screen's available area as a stored maximised
// window would.
TEST_F(MainFrameTest, AFirstStartFillsTheScreen) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(gui_test::WaitFor([&] { return Main()->isMaximized(); }));
    Quit();
    // A window the reader restored comes back restored.
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Main()->isMaximized());
    Main()->showNormal();
    ASSERT_TRUE(gui_test::WaitFor([&] { return !Main()->isMaximized(); }));
    Quit();
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Main()->isMaximized());
}

// While no pane width is stored, the pane of a new window is as wide as the longest top-level entry of
// its tree, at least the default and at most a third of the window; an entry nested deeper counts
// for nothing.
TEST_F(MainFrameTest, WithoutAStoredWidthThePaneFitsItsLongestTopLevelEntry) {
    // A wide main window, stored as a reader would leave it.
    ASSERT_TRUE(Start());
    Main()->showNormal();
    Main()->resize(1800, 1000);
    ASSERT_TRUE(gui_test::WaitFor([&] { return Main()->GetMDIClient()->viewport()->width() > 1600; }));
    Quit();
    StoreFlags(1, 1);
    struct Case {
        const char* name;
        QByteArray longest; // the longest top-level heading
        enum { Default, Label, Third } width;
    };
    const Case cases[] = {
        {"short headings", "1.  Scope", Case::Default},
        {"a long heading", "2.  Considerations for Implementations That Carry Several Streams", Case::Label},
        {"a heading longer than a third of the window", "2.  " + QByteArray(" Word").repeated(70).trimmed(),
         Case::Third},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text =
            "1.  Scope\n   Text.\n" + c.longest +
            "\n   Text.\n2.1.  A nested heading that is longer than any top-level heading of "
            "the document by far, and must not widen the pane\n   Text.\n3.  End\n";
        ASSERT_TRUE(Start({m_files.Write(QStringLiteral("rfc1234.txt"), text)}));
        CChildFrame* frame = ActiveFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(gui_test::WaitFor([&] { return frame->IsMaximized() && frame->GetShownBarWidth() > 0; }));
        CIndexTree& tree = frame->m_wndSectionIndexBar.Tree();
        const int label = QFontMetrics(tree.font()).horizontalAdvance(QString::fromLatin1(c.longest));
        const int width = frame->GetShownBarWidth();
        switch (c.width) {
        case Case::Default:
            EXPECT_EQ(width, 200);
            break;
        case Case::Label:
            EXPECT_GT(width, 200);
            EXPECT_LT(width, frame->width() / 3);
            // The label shows whole beside the branch mark and the icon, with little to spare.
            EXPECT_GE(tree.viewport()->width(), tree.indentation() + tree.iconSize().width() + label);
            EXPECT_LE(width, label + 120);
            break;
        case Case::Third:
            EXPECT_GT(label, frame->width() / 3);
            EXPECT_NEAR(width, frame->width() / 3, 8);
            break;
        }
        Quit();
        EXPECT_FALSE(CProfile::HasEntry(QStringLiteral("Session"), QStringLiteral("PaneWidth")))
            << "a width that the reader did not choose is not stored";
    }
}

} // namespace
