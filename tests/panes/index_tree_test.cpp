// Choosing an entry of an index tree: the view scrolls its line to the top and records it; Back and
// Forward on the toolbar retrace the jumps and move the tree's selection along; the tree's menu acts
// on the item it was opened over.
#include "panes_fixture.h"

#include "index_model.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

namespace {

using gui_test::AppTest;
using panes_test::FindItem;

// Runs the index trees inside a started application on a generated 14-page RFC and compares what
// the view shows with line numbers taken from the fixture or from the tree items. SetUp writes the
// file, opens it and keeps the frame and view that the small accessors read through, so they work
// only after it has succeeded. A test acts on a tree, a toolbar button or the menu, then checks
// the first visible line, the recorded history or the selection. Once the file is open the history
// holds a single 0, which is why expected lists begin with 0.
class IndexTreeTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A failed ASSERT in the base SetUp leaves that function but not this one, so the failure
        // has to be tested for before the application is used.
        if (HasFatalFailure())
            return;
        gui_test::RfcShape shape;
        shape.pages = 14;
        m_rfc = gui_test::MakeRfc(shape);
        StoreFlags(1, 1);
        ASSERT_TRUE(Start({m_files.Write(QStringLiteral("rfc9999.txt"), m_rfc.bytes)}));
        m_frame = ActiveFrame();
        ASSERT_NE(m_frame, nullptr);
        m_view = ViewOf(m_frame);
    }

    CIndexTree& Sections() { return m_frame->m_wndSectionIndexBar.Tree(); }
    CIndexTree& Pages() { return m_frame->m_wndPageIndexBar.Tree(); }
    long FirstVisible() { return m_view->GetRichEditCtrl().GetFirstVisibleLine(); }
    // Returns a copy, so a list taken before an action stays as it was and can be compared with
    // the list after it.
    std::vector<uint32_t> History() { return m_view->History().m_arHistory; }

    // Runs an entry of the tree's own menu for the selected item, as the user picks it.
    static void RunMenuEntry(CIndexTree& tree, const QString& text) {
        // Needs a selection: with none, the invalid index yields no menu and the null check below
        // fails. After a scroll, pass the item instead, since the selection may have moved.
        RunMenuEntry(tree, tree.GetSelectedItem(), text);
    }
    // The same for the menu opened over an item.
    static void RunMenuEntry(CIndexTree& tree, const QModelIndex& item, const QString& text) {
        // The menu belongs to the caller, and unique_ptr deletes it on each way out. It is not
        // shown: triggering the action runs the entry without a popup to wait for.
        std::unique_ptr<QMenu> menu(tree.CreateContextMenu(item));
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == text) {
                action->trigger();
                return;
            }
        FAIL() << "no menu entry " << text.toStdString();
    }

    // A left click on the item, as the reader makes it.
    static void Click(CIndexTree& tree, const QModelIndex& item) {
        ASSERT_TRUE(item.isValid());
        // Brings the item into the viewport and opens its collapsed ancestors; otherwise
        // visualRect could be empty or lie outside the part that takes clicks.
        tree.scrollTo(item);
        const QPoint at = tree.visualRect(item).center();
        ASSERT_TRUE(tree.viewport()->rect().contains(at));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    }

    QToolButton* ToolbarButton(UINT id) {
        return qobject_cast<QToolButton*>(Main()->GetToolBar()->widgetForAction(Main()->GetAction(id)));
    }

    gui_test::RfcFixture m_rfc;
    CChildFrame* m_frame = nullptr;
    CQuilletView* m_view = nullptr;
};

TEST_F(IndexTreeTest, SelectingAnItemPutsItsLineAtTheTopAndRecordsIt) {
    struct Case {
        const char* label;
        bool pageTree;
        uint32_t line;
    };
    const Case cases[] = {
        {"3.  Section 3", false, m_rfc.headings[6].line},
        {"1.2.  Topic 1.2", false, m_rfc.headings[2].line},
        {"Page 5", true, m_rfc.PageStart(5)},
        {"Page 1", true, 0},
        {"Page 9", true, m_rfc.PageStart(9)},
    };
    ASSERT_EQ(m_rfc.headings[6].text, QByteArray("3.  Section 3"));
    std::vector<uint32_t> expected{0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CIndexTree& tree = c.pageTree ? Pages() : Sections();
        // The lookup is by prefix, so "Page 1" also fits "Page 10"; the first match in display
        // order is taken, and the line check below confirms which item it is.
        const QModelIndex item = FindItem(tree, QString::fromUtf8(c.label));
        ASSERT_TRUE(item.isValid());
        EXPECT_EQ(CIndexTree::GetItemData(item), c.line);
        tree.setCurrentIndex(item);
        EXPECT_EQ(FirstVisible(), static_cast<long>(c.line));
        // Asks the laid-out text which block lies just inside the top left corner, a second source
        // beside the line that the edit control reports.
        EXPECT_EQ(m_view->cursorForPosition(QPoint(4, 2)).blockNumber(), static_cast<int>(c.line));
        expected.push_back(c.line);
        EXPECT_EQ(History(), expected);
    }
}

TEST_F(IndexTreeTest, SelectingByKeyboardJumpsToo) {
    Sections().setFocus();
    Sections().setCurrentIndex(Sections().model()->index(0, 0));
    QTest::keyClick(&Sections(), Qt::Key_Down); // the first heading's first child
    // The expected line comes from whichever item Down reached, so the checks do not depend on its
    // label.
    const QModelIndex current = Sections().currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(FirstVisible(), static_cast<long>(CIndexTree::GetItemData(current)));
    EXPECT_EQ(History().back(), CIndexTree::GetItemData(current));
}

TEST_F(IndexTreeTest, ItemNearTheEndGoesAsFarAsItCanAndIsStillRecorded) {
    // The last heading is a dozen lines from the end, far fewer than the view shows.
    const gui_test::RfcHeading& last = m_rfc.headings.back();
    // Together the two bounds put the heading 6 to 19 line feeds before the end: text follows it,
    // but too little to fill the view.
    ASSERT_GT(m_rfc.lineFeeds - static_cast<int>(last.line), 5);
    ASSERT_LT(m_rfc.lineFeeds - static_cast<int>(last.line), 20);
    QModelIndex item = FindItem(Sections(), QString::fromLatin1(last.text));
    ASSERT_TRUE(item.isValid());
    Sections().setCurrentIndex(item);
    const QScrollBar* bar = m_view->verticalScrollBar();
    // The scroll stops at its limit, so the heading stays below the top line; the bar at its
    // maximum tells this from a jump that fell short for another reason.
    EXPECT_LT(FirstVisible(), static_cast<long>(last.line));
    EXPECT_GT(FirstVisible(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(m_view->cursorForPosition(QPoint(4, m_view->viewport()->height() - 4)).blockNumber(),
              m_view->GetRichEditCtrl().GetLineCount() - 1)
        << "the end of the text is in sight";
    // What is recorded is the line asked for, not the smaller line number the view could reach.
    EXPECT_EQ(History(), (std::vector<uint32_t>{0, last.line}));
}

TEST_F(IndexTreeTest, GoToRecordsTheSameLineAgain) {
    QModelIndex item = FindItem(Sections(), QStringLiteral("2.  Section 2"));
    ASSERT_TRUE(item.isValid());
    const uint32_t line = CIndexTree::GetItemData(item);
    Sections().setCurrentIndex(item);
    m_view->GetRichEditCtrl().LineScroll(-50); // the view scrolled away by hand
    // The menu opened over the entry: the scroll has taken the selection off it.
    RunMenuEntry(Sections(), item, QStringLiteral("Go to..."));
    EXPECT_EQ(FirstVisible(), static_cast<long>(line));
    EXPECT_EQ(History(), (std::vector<uint32_t>{0, line, line}));
}

TEST_F(IndexTreeTest, BackAndForwardThroughTheToolbarButtons) {
    const uint32_t a = m_rfc.headings[3].line;
    const uint32_t b = m_rfc.PageStart(10);
    Sections().setCurrentIndex(FindItem(Sections(), QString::fromLatin1(m_rfc.headings[3].text)));
    Pages().setCurrentIndex(FindItem(Pages(), QStringLiteral("Page 10")));
    ASSERT_EQ(FirstVisible(), static_cast<long>(b));

    QToolButton* back = ToolbarButton(ID_HISTORY_BACK);
    QToolButton* forward = ToolbarButton(ID_HISTORY_FORWARD);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(forward, nullptr);
    // A mouse click on a disabled button does nothing, so the test waits for the state to catch up
    // with the jump before clicking. At the newest entry there is nothing to go forward to.
    ASSERT_TRUE(gui_test::WaitFor([&] { return back->isEnabled() && !forward->isEnabled(); }));

    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(FirstVisible(), static_cast<long>(a));
    ASSERT_TRUE(gui_test::WaitFor([&] { return back->isEnabled() && forward->isEnabled(); }));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(FirstVisible(), 0);
    EXPECT_TRUE(gui_test::WaitFor([&] { return !back->isEnabled(); }));
    QTest::mouseClick(back, Qt::LeftButton); // greyed: nothing happens
    EXPECT_EQ(FirstVisible(), 0);

    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(FirstVisible(), static_cast<long>(a));
    ASSERT_TRUE(gui_test::WaitFor([&] { return forward->isEnabled(); }));
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(FirstVisible(), static_cast<long>(b));
    EXPECT_TRUE(gui_test::WaitFor([&] { return !forward->isEnabled(); }));
    EXPECT_EQ(History(), (std::vector<uint32_t>{0, a, b}));
}

TEST_F(IndexTreeTest, RightClickNeitherSelectsNorJumps) {
    CIndexTree& tree = Sections();
    QModelIndex selected = tree.model()->index(0, 0);
    QModelIndex other = tree.model()->index(2, 0);
    tree.setCurrentIndex(selected);
    // Taken after the selecting jump above, which itself scrolls and records.
    const long top = FirstVisible();
    const std::vector<uint32_t> history = History();

    const QPoint at = tree.visualRect(other).center();
    // The row must already be in sight: a press outside the viewport would let the no-change
    // checks pass without testing anything.
    ASSERT_TRUE(tree.viewport()->rect().contains(at));
    QTest::mousePress(tree.viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(tree.viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(tree.GetSelectedItem(), selected);
    EXPECT_EQ(FirstVisible(), top);
    EXPECT_EQ(History(), history);

    // A left click on the same spot does select, so the spot was on the other item.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(tree.GetSelectedItem(), other);
}

TEST_F(IndexTreeTest, ContextMenuActsOnTheItemUnderThePointer) {
    CIndexTree& tree = Sections();
    QModelIndex selected = tree.model()->index(1, 0);
    QModelIndex under = tree.model()->index(3, 0);
    tree.setCurrentIndex(selected);
    const std::vector<uint32_t> history = History();
    QApplication::clipboard()->setText(QStringLiteral("before"));

    // Opens the menu over the item as a right click does and picks an entry.
    auto pick = [&](const QString& entry, QContextMenuEvent::Reason reason) {
        QStringList entries;
        gui_test::ModalWatch watch([&](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            if (menu == nullptr)
                return;
            // The labels are listed before an entry is triggered, so that what the action does
            // cannot affect the list.
            for (QAction* action : menu->actions())
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            for (QAction* action : menu->actions())
                if (action->text() == entry)
                    action->trigger();
        });
        const QPoint at = tree.visualRect(under).center();
        // The point lies over the same item in both kinds of request; the reason alone decides
        // whether the menu serves that item or the selected one.
        QContextMenuEvent request(reason, at, tree.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree.viewport(), &request);
        QCoreApplication::processEvents();
        return entries;
    };
    EXPECT_EQ(pick(QStringLiteral("Copy"), QContextMenuEvent::Mouse),
              (QStringList{QStringLiteral("Go to..."), QStringLiteral("Expand / Collapse"),
                           QStringLiteral("Copy"), QStringLiteral("-"), QStringLiteral("Hide the Tree")}));
    EXPECT_EQ(QApplication::clipboard()->text(), under.data().toString());
    EXPECT_EQ(tree.GetSelectedItem(), selected) << "the menu selects nothing";
    EXPECT_EQ(History(), history) << "nor does it jump by itself";

    pick(QStringLiteral("Go to..."), QContextMenuEvent::Mouse);
    EXPECT_EQ(FirstVisible(), static_cast<long>(CIndexTree::GetItemData(under)));

    // From the keyboard the menu serves the selected item, and there is none without one.
    pick(QStringLiteral("Copy"), QContextMenuEvent::Keyboard);
    // The clipboard held the other item's label until now, so a match shows that the keyboard
    // request ignored the point it carried.
    EXPECT_EQ(QApplication::clipboard()->text(), selected.data().toString());
    tree.clearSelection();
    EXPECT_TRUE(pick(QStringLiteral("Copy"), QContextMenuEvent::Keyboard).isEmpty());
    EXPECT_EQ(tree.CreateContextMenu(QModelIndex()), nullptr);
}

TEST_F(IndexTreeTest, EveryClickJumpsAndBackAndForwardMoveTheSelection) {
    CIndexTree& tree = Sections();
    QModelIndex a = tree.model()->index(1, 0);
    QModelIndex b = tree.model()->index(3, 0);
    const uint32_t lineA = CIndexTree::GetItemData(a);
    const uint32_t lineB = CIndexTree::GetItemData(b);
    Click(tree, a);
    Click(tree, b);
    EXPECT_EQ(History(), (std::vector<uint32_t>{0, lineA, lineB}));

    // Back marks the entry it goes to and records nothing.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_HISTORY_BACK));
    EXPECT_EQ(FirstVisible(), static_cast<long>(lineA));
    EXPECT_EQ(tree.GetSelectedItem(), a);
    EXPECT_EQ(History(), (std::vector<uint32_t>{0, lineA, lineB}));
    ASSERT_TRUE(Main()->ExecuteCommand(ID_HISTORY_FORWARD));
    EXPECT_EQ(tree.GetSelectedItem(), b);
    // Leaves the position on lineA with lineB still ahead of it, the state the next click needs to
    // show that a new jump drops the forward part.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_HISTORY_BACK));

    // The marked entry, clicked after the reader scrolled away, jumps again and is recorded.
    m_view->GetRichEditCtrl().LineScroll(40);
    // Without a real move, the line check after the click would pass even if the click did
    // nothing.
    ASSERT_NE(FirstVisible(), static_cast<long>(lineA));
    Click(tree, a);
    EXPECT_EQ(FirstVisible(), static_cast<long>(lineA));
    // From {0, lineA, lineB} at position 1, the jump cuts off lineB and appends lineA, giving {0,
    // lineA, lineA} at position 2.
    EXPECT_EQ(History(), (std::vector<uint32_t>{0, lineA, lineA}));

    // Back to line 0, where no section starts: nothing is marked, and the next click jumps.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_HISTORY_BACK));
    ASSERT_TRUE(Main()->ExecuteCommand(ID_HISTORY_BACK));
    EXPECT_EQ(FirstVisible(), 0);
    EXPECT_EQ(tree.GetSelectedItem(), QModelIndex());
    Click(tree, a);
    EXPECT_EQ(FirstVisible(), static_cast<long>(lineA));
    // Made at position 0 after two steps back, the jump cuts off both lineA entries and appends
    // one.
    EXPECT_EQ(History(), (std::vector<uint32_t>{0, lineA}));
}

// After a jump by mouse or by Enter the reader goes on in the text, so that Page Down pages the
// text; the arrow keys walk the tree, jumping as they go, and leave the keys in the tree.
TEST_F(IndexTreeTest, AClickOrEnterHandsTheKeysToTheTextAndTheArrowsKeepThemInTheTree) {
    // A widget has the keyboard focus only while its window is active, so the focus checks below
    // need this first.
    ASSERT_TRUE(Activate());
    CIndexTree& tree = Sections();
    struct Case {
        const char* how;
        int row; // the top-level entry the reader goes to
        std::function<void(const QModelIndex&)> choose;
        bool textHasTheKeys;
    };
    const Case cases[] = {
        {"a click", 2, [&](const QModelIndex& item) { Click(tree, item); }, true},
        {"a click on the entry already selected", 2, [&](const QModelIndex& item) { Click(tree, item); },
         true},
        {"Enter", 3,
         [&](const QModelIndex& item) {
             tree.setFocus();
             // NoUpdate moves the current index and leaves the selection alone, so this call does
             // not select the entry before Enter acts on it.
             tree.selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
             QTest::keyClick(&tree, Qt::Key_Return);
         },
         true},
        {"Down", 1,
         [&](const QModelIndex& item) {
             tree.setFocus();
             // With the entries closed, Down from row 0 lands on row 1; were row 0 open, it would
             // land on its first child.
             tree.collapseAll();
             tree.setCurrentIndex(item.siblingAtRow(0));
             QTest::keyClick(&tree, Qt::Key_Down);
         },
         false},
        {"Up", 1,
         [&](const QModelIndex& item) {
             tree.setFocus();
             // Up from row 2 would otherwise stop on the last visible descendant of an open row 1.
             tree.collapseAll();
             tree.setCurrentIndex(item.siblingAtRow(2));
             QTest::keyClick(&tree, Qt::Key_Up);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        tree.setFocus();
        ASSERT_TRUE(gui_test::WaitFor([&] { return tree.hasFocus(); }));
        const QModelIndex item = tree.model()->index(c.row, 0);
        ASSERT_TRUE(item.isValid());
        c.choose(item);
        EXPECT_EQ(FirstVisible(), static_cast<long>(CIndexTree::GetItemData(item)));
        EXPECT_EQ(History().back(), CIndexTree::GetItemData(item));
        if (c.textHasTheKeys) {
            EXPECT_TRUE(gui_test::WaitFor([&] { return m_view->hasFocus(); }));
            // Page Down pages the text from the line reached.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
            // LineFromChar(-1) gives the caret's line. The jump put the caret on the item's line,
            // so a greater number means the key reached the text and moved on from there.
            EXPECT_GT(m_view->GetRichEditCtrl().LineFromChar(-1),
                      static_cast<long>(CIndexTree::GetItemData(item)));
        } else {
            EXPECT_TRUE(tree.hasFocus());
            EXPECT_FALSE(m_view->hasFocus());
        }
    }
}

// Scrolling the text moves the tree's one mark, the bold entry of the section at the top; a
// selection that an earlier jump left on another entry goes with it, and the keys go on from the mark.
TEST_F(IndexTreeTest, AfterScrollingTheTreeShowsOneMark) {
    CIndexTree& tree = Sections();
    CIndexModel& model = tree.Model();
    const QModelIndex first = tree.model()->index(1, 0);
    Click(tree, first);
    ASSERT_EQ(FirstVisible(), static_cast<long>(CIndexTree::GetItemData(first)));
    EXPECT_EQ(tree.GetSelectedItem(), first);
    EXPECT_EQ(model.Mark(), first) << "the jump's entry is the mark and the selection";

    struct Scroll {
        const char* how;
        std::function<void()> scroll;
    };
    const Scroll scrolls[] = {
        {"LineScroll", [&] { m_view->GetRichEditCtrl().LineScroll(90); }},
        {"scroll bar",
         [&] { m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value() + 60); }},
        {"back to the top", [&] { m_view->GetRichEditCtrl().LineScroll(-FirstVisible()); }},
    };
    for (const Scroll& s : scrolls) {
        SCOPED_TRACE(s.how);
        const QModelIndex before = model.Mark();
        s.scroll();
        // The mark may follow the scroll with a delay. Each scroll has to reach another section,
        // because an unchanged mark makes this wait fail.
        ASSERT_TRUE(gui_test::WaitFor([&] { return model.Mark() != before; }));
        const QModelIndexList selected = tree.selectionModel()->selectedIndexes();
        EXPECT_TRUE(selected.isEmpty() || (selected.size() == 1 && selected.first() == model.Mark()))
            << selected.size() << " selected beside the mark";
        // At the top of the text no section has begun yet, so there may be no mark to compare
        // with.
        if (model.Mark().isValid()) {
            EXPECT_EQ(tree.currentIndex(), model.Mark()) << "the keys go on from the mark";
        }
        EXPECT_EQ(History().size(), 2u) << "scrolling records nothing";
    }
}

TEST_F(IndexTreeTest, AJumpPutsTheCaretAtTheStartOfItsLine) {
    QModelIndex item = FindItem(Pages(), QStringLiteral("Page 6"));
    Pages().setCurrentIndex(item);
    const long line = static_cast<long>(CIndexTree::GetItemData(item));
    CRichEditCtrl& ctrl = m_view->GetRichEditCtrl();
    EXPECT_EQ(FirstVisible(), line);
    EXPECT_FALSE(m_view->textCursor().hasSelection());
    EXPECT_EQ(ctrl.LineFromChar(-1), line);
    EXPECT_EQ(m_view->textCursor().positionInBlock(), 0);
    Main()->OnIdle();
    EXPECT_EQ(Main()->LinePaneText(), QStringLiteral("Line: %1/%2").arg(line + 1).arg(ctrl.GetLineCount()));
}

TEST_F(IndexTreeTest, CopyPutsExactlyTheLabelOnTheClipboard) {
    // The old text differs from the label, so leftover content cannot satisfy the check; the exact
    // comparison also rules out an added line end.
    QApplication::clipboard()->setText(QStringLiteral("something else\r\n"));
    QModelIndex page12 = FindItem(Pages(), QStringLiteral("Page 12"));
    ASSERT_TRUE(page12.isValid());
    Pages().setCurrentIndex(page12);
    RunMenuEntry(Pages(), QStringLiteral("Copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Page 12"));
}

TEST_F(IndexTreeTest, ExpandCollapseTogglesOnlyItemsWithChildren) {
    CIndexTree& tree = Sections();
    QModelIndex parent = tree.model()->index(0, 0);
    ASSERT_GT(tree.model()->rowCount(parent), 0);
    const bool expanded = tree.isExpanded(parent);
    tree.setCurrentIndex(parent);
    RunMenuEntry(tree, QStringLiteral("Expand / Collapse"));
    EXPECT_EQ(tree.isExpanded(parent), !expanded);
    RunMenuEntry(tree, QStringLiteral("Expand / Collapse"));
    EXPECT_EQ(tree.isExpanded(parent), expanded);

    const QModelIndex leaf = tree.model()->index(0, 0, parent);
    ASSERT_EQ(tree.model()->rowCount(leaf), 0);
    tree.setCurrentIndex(leaf); // brings the leaf into sight, its parent opened
    // Read after the leaf is selected, because showing the leaf may have opened the parent. From
    // here on the menu entry must change neither item's state.
    const bool parentOpen = tree.isExpanded(parent);
    RunMenuEntry(tree, QStringLiteral("Expand / Collapse"));
    EXPECT_FALSE(tree.isExpanded(leaf));
    EXPECT_EQ(tree.isExpanded(parent), parentOpen);
}

} // namespace
