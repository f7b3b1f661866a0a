// The record of the lines a view was sent to, Back and Forward through the command route, and the
// fresh start that every display update makes.
#include "view_harness.h"

namespace {

// Drives one view of an 800-line plain text through jumps, scrolls, commands and mode switches,
// and after each step compares the record, the first visible line and which commands are enabled.
// Jumps scroll first and then record. Back and Forward run as commands of the main window, so a
// refused command shows up as a false result. The toolbar-side actions hold a copy of the command
// state, so tests read them only after a command update or an idle update.
class HistoryTest : public view_test::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check Open could run with no template or main window.
        if (HasFatalFailure())
            return;
        m_view = Open(view_test::PlainLines(800));
        ASSERT_NE(m_view, nullptr);
    }
    long FirstVisible() { return m_view->GetRichEditCtrl().GetFirstVisibleLine(); }
    bool Back() { return m_main->ExecuteCommand(ID_HISTORY_BACK); }
    bool Forward() { return m_main->ExecuteCommand(ID_HISTORY_FORWARD); }

    CQuilletView* m_view = nullptr;
};

using Lines = std::vector<uint32_t>;

TEST_F(HistoryTest, AfterOpeningOnlyLineZeroAndBothButtonsDisabled) {
    EXPECT_EQ(History(m_view), Lines{0});
    EXPECT_EQ(m_view->History().m_nHistoryPos, 0);
    EXPECT_FALSE(Enabled(ID_HISTORY_BACK));
    EXPECT_FALSE(Enabled(ID_HISTORY_FORWARD));
    m_main->UpdateAllCommands();
    EXPECT_FALSE(m_main->GetAction(ID_HISTORY_BACK)->isEnabled());
    EXPECT_FALSE(m_main->GetAction(ID_HISTORY_FORWARD)->isEnabled());
}

TEST_F(HistoryTest, BackAndForwardWalkTheRecord) {
    Jump(m_view, 100);
    Jump(m_view, 200);
    EXPECT_EQ(History(m_view), (Lines{0, 100, 200}));
    EXPECT_EQ(FirstVisible(), 200);
    EXPECT_TRUE(Enabled(ID_HISTORY_BACK));
    EXPECT_FALSE(Enabled(ID_HISTORY_FORWARD));
    EXPECT_FALSE(Forward()) << "a disabled command does not run";
    EXPECT_EQ(FirstVisible(), 200);

    ASSERT_TRUE(Back());
    EXPECT_EQ(FirstVisible(), 100);
    EXPECT_TRUE(Enabled(ID_HISTORY_BACK));
    EXPECT_TRUE(Enabled(ID_HISTORY_FORWARD));

    // This moves to index 0, where nothing lies behind, so the further Back below must be refused.
    ASSERT_TRUE(Back());
    EXPECT_EQ(FirstVisible(), 0);
    EXPECT_FALSE(Enabled(ID_HISTORY_BACK));
    EXPECT_TRUE(Enabled(ID_HISTORY_FORWARD));
    EXPECT_FALSE(Back());

    ASSERT_TRUE(Forward());
    ASSERT_TRUE(Forward());
    EXPECT_EQ(FirstVisible(), 200);
    EXPECT_FALSE(Enabled(ID_HISTORY_FORWARD));
    EXPECT_EQ(History(m_view), (Lines{0, 100, 200})) << "stepping records nothing";
}

TEST_F(HistoryTest, JumpAfterStepBackDropsTheEntriesAhead) {
    Jump(m_view, 100);
    Jump(m_view, 200);
    ASSERT_TRUE(Back());
    // The position is 1 here, so the push cuts 200 off and puts 300 at index 2.
    Jump(m_view, 300);
    EXPECT_EQ(History(m_view), (Lines{0, 100, 300}));
    EXPECT_EQ(m_view->History().m_nHistoryPos, 2);
    EXPECT_FALSE(Enabled(ID_HISTORY_FORWARD));
    ASSERT_TRUE(Back());
    EXPECT_EQ(FirstVisible(), 100);
}

TEST_F(HistoryTest, ScrollingByHandRecordsNothing) {
    Jump(m_view, 100);
    Jump(m_view, 200);
    m_view->GetRichEditCtrl().LineScroll(300); // by hand, to line 500
    ASSERT_EQ(FirstVisible(), 500);
    ASSERT_TRUE(Back());
    EXPECT_EQ(FirstVisible(), 100) << "Back goes to the entry before the current one, not to 200";

    // With only line 0 recorded, Back stays disabled after a manual scroll.
    m_view->GetDocument()->SetDisplayMode(DisplayMode::Original);
    m_view->GetRichEditCtrl().LineScroll(300);
    EXPECT_FALSE(Back());
    EXPECT_EQ(FirstVisible(), 300);
}

TEST_F(HistoryTest, DuplicateEntriesAreKept) {
    Jump(m_view, 100);
    Jump(m_view, 100);
    EXPECT_EQ(History(m_view), (Lines{0, 100, 100}));
    ASSERT_TRUE(Back());
    EXPECT_EQ(FirstVisible(), 100);
    EXPECT_TRUE(Enabled(ID_HISTORY_BACK));
}

TEST_F(HistoryTest, ModeSwitchLeavesLineZeroAloneAtTheTop) {
    Jump(m_view, 100);
    Jump(m_view, 400);
    ASSERT_TRUE(Back());
    // Entries on both sides of the position and a selection away from the top give the switch
    // something to clear in each check below.
    m_view->GetRichEditCtrl().SetSel(m_view->GetRichEditCtrl().LineIndex(150),
                                     m_view->GetRichEditCtrl().LineIndex(151));

    m_view->GetDocument()->SetDisplayMode(DisplayMode::NoHeaderFooter);
    EXPECT_EQ(m_view->GetMode(), DisplayMode::NoHeaderFooter);
    EXPECT_EQ(History(m_view), Lines{0});
    EXPECT_EQ(m_view->History().m_nHistoryPos, 0);
    EXPECT_EQ(FirstVisible(), 0);
    EXPECT_EQ(m_view->textCursor().position(), 0);
    EXPECT_FALSE(m_view->textCursor().hasSelection());
    EXPECT_FALSE(Enabled(ID_HISTORY_BACK));
    EXPECT_FALSE(Enabled(ID_HISTORY_FORWARD));
    m_main->UpdateAllCommands();
    EXPECT_FALSE(m_main->GetAction(ID_HISTORY_BACK)->isEnabled());
    EXPECT_FALSE(m_main->GetAction(ID_HISTORY_FORWARD)->isEnabled());
}

TEST_F(HistoryTest, ActionStateFollowsTheRecordAtIdleTime) {
    QAction* back = m_main->GetAction(ID_HISTORY_BACK);
    Jump(m_view, 250);
    m_main->RequestIdleUpdate();
    EXPECT_TRUE(gui_test::WaitFor([&] { return back->isEnabled(); }));
    back->trigger();
    // The scroll is complete when trigger returns, while the action's state changes only once the
    // event loop runs, hence the wait that follows.
    EXPECT_EQ(FirstVisible(), 0);
    EXPECT_TRUE(gui_test::WaitFor([&] { return !back->isEnabled(); }));
    EXPECT_TRUE(m_main->GetAction(ID_HISTORY_FORWARD)->isEnabled());
}

} // namespace
