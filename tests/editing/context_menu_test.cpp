// The view's right-click menu: the same seven entries whatever is selected, each one the main
// window's own command, carried out in the window that was clicked.
#include "editing_fixture.h"

namespace {

using editing_test::EditingTest;

const QStringList kEntries = {QStringLiteral("&Copy"),
                              QStringLiteral("Select A&ll"),
                              QStringLiteral("-"),
                              QStringLiteral("&Find..."),
                              QStringLiteral("F&ind Next"),
                              QStringLiteral("-"),
                              QStringLiteral("Reserve header and footer")};

TEST_F(EditingTest, ContextMenuHasTheSameSevenEntriesWhateverIsSelected) {
    CQuilletView* view = StartOn(gui_test::MakeRfc().bytes);
    ASSERT_NE(view, nullptr);
    CRichEditCtrl& ctrl = view->GetRichEditCtrl();
    const long word = ctrl.LineIndex(1);

    struct Selection {
        const char* name;
        long start;
        long end;
    };
    const Selection selections[] = {{"caret only", 0, 0}, {"a word", word, word + 7}, {"everything", 0, -1}};
    for (const Selection& s : selections) {
        SCOPED_TRACE(s.name);
        ctrl.SetSel(s.start, s.end);
        QList<QAction*> shown;
        EXPECT_EQ(RightClick(view, QString(), &shown), kEntries);
        ASSERT_EQ(shown.size(), kEntries.size());
        // The states are brought up to date before the menu shows.
        EXPECT_EQ(shown[0]->isEnabled(), s.start != s.end) << "Copy";
        EXPECT_TRUE(shown[1]->isEnabled());
        EXPECT_TRUE(shown[3]->isEnabled());
        EXPECT_TRUE(shown[6]->isEnabled());
        EXPECT_TRUE(shown[6]->isChecked()) << "the original text is shown";
    }
}

// Two documents open: the menu's commands go to the view that was right-clicked, not to the window
// that happened to be active, and the mode switch goes through that view's window, which swaps its
// section trees.
TEST_F(EditingTest, ContextMenuCommandsRunInTheClickedWindow) {
    const gui_test::RfcFixture rfc = gui_test::MakeRfc();
    CQuilletView* first = StartOn(rfc.bytes, 1, QStringLiteral("first.txt"));
    ASSERT_NE(first, nullptr);
    CChildFrame* firstFrame = ActiveFrame();
    CChildFrame* secondFrame = OpenFixture(QStringLiteral("second.txt"), rfc.bytes);
    ASSERT_NE(secondFrame, nullptr);
    CQuilletView* second = ViewOf(secondFrame);
    ASSERT_EQ(ActiveFrame(), secondFrame);
    const QString originalText = second->toPlainText();

    EXPECT_EQ(RightClick(first, QStringLiteral("Select A&ll")), kEntries);
    EXPECT_EQ(ActiveFrame(), firstFrame);
    const QTextCursor all = first->textCursor();
    EXPECT_EQ(all.selectionStart(), 0);
    EXPECT_EQ(all.selectionEnd(), first->document()->characterCount() - 1);
    EXPECT_FALSE(second->textCursor().hasSelection());

    ASSERT_TRUE(firstFrame->m_wndSectionIndexBar.IsWindowVisible());
    ASSERT_FALSE(firstFrame->m_wndSectionIndexBarNoHF.IsWindowVisible());
    EXPECT_EQ(RightClick(first, QStringLiteral("Reserve header and footer")), kEntries);
    EXPECT_EQ(first->GetMode(), DisplayMode::NoHeaderFooter);
    EXPECT_EQ(first->toPlainText(), gui_test::ShownLines(NoHFBytes(first->GetDocument())).join(u'\n'));
    EXPECT_FALSE(firstFrame->m_wndSectionIndexBar.IsWindowVisible());
    EXPECT_TRUE(firstFrame->m_wndSectionIndexBarNoHF.IsWindowVisible());
    EXPECT_EQ(second->GetMode(), DisplayMode::Original);
    EXPECT_EQ(second->toPlainText(), originalText);

    // The entry shows the new state, and choosing it again switches back.
    Main()->UpdateAllCommands();
    EXPECT_FALSE(Main()->GetAction(ID_RESERVE_HEADER_FOOTER)->isChecked());
    EXPECT_EQ(RightClick(first, QStringLiteral("Reserve header and footer")), kEntries);
    EXPECT_EQ(first->GetMode(), DisplayMode::Original);
    EXPECT_EQ(first->toPlainText(), originalText);
    EXPECT_TRUE(firstFrame->m_wndSectionIndexBar.IsWindowVisible());
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

} // namespace
