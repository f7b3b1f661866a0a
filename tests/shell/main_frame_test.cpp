// The main window: the line and mode panes at idle time, the two menu bars with the tip of the day
// at the top of Help, and the title that stays the product's name.
#include "gui_test_support.h"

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

    // Maximised again, the second in front: closing it brings the first back restored.
    first->GetSubWindow()->showMaximized();
    second->MDIActivate();
    ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveFrame() == second && second->IsMaximized(); }));
    EXPECT_FALSE(first->IsMaximized());
    ASSERT_TRUE(CloseActiveWindow());
    ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveFrame() == first; }));
    EXPECT_FALSE(first->IsMaximized());
    EXPECT_FALSE(first->GetSubWindow()->isMaximized());
    EXPECT_TRUE(gui_test::WaitFor([&] { return Main()->windowTitle() == QStringLiteral("Scrivolo"); }))
        << Main()->windowTitle().toStdString();
}

} // namespace
