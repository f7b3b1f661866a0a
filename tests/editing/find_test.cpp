// Find through the modeless dialog, Find Next by key and command, and Replace, which the read-only
// text refuses.
#include "editing_fixture.h"

#include <QProcess>

namespace {

using editing_test::EditingTest;
using editing_test::FindFields;

// Opens the find dialog as Ctrl+F would and hands back its fields.
FindFields OpenFind(CMainFrame* main) {
    // EXPECT is used rather than ASSERT because ASSERT can only stand in a function that returns
    // void. The dialog is modeless, so the command comes back with it still open and the lookup
    // can follow at once; it is found because it is a child of the main window.
    EXPECT_TRUE(main->ExecuteCommand(ID_EDIT_FIND));
    auto* dialog = main->findChild<CFindReplaceDialog*>();
    EXPECT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog == nullptr || dialog->isVisible());
    return FindFields(*dialog);
}

// The last search is the run's, not a window's: whether Find Next starts disabled can only be seen
// in a process that has searched nothing yet, so that test runs in a process of its own.
constexpr char kFreshProcess[] = "SCRIVOLO_EDITING_FRESH_PROCESS";

// Runs the calling test again, alone, in a second copy of this program. The result is false only
// when that process has not finished in time; a test that fails in there is recorded by the
// expectations below, and the result is still true.
bool RunInFreshProcess() {
    // Only set while a test is running, so this has to be called from a test's body.
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is passed on unchanged. This one variable tells the child to run
    // the test's body; without it the child would start a child of its own, and so on.
    env.insert(QString::fromLatin1(kFreshProcess), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter names just the running test, for example
    // --gtest_filter=EditingTest.FindNextIsDisabledUntilASearchTextIsEnteredThenRepeatsIt.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()))});
    // The limit is two minutes. After the kill a second wait lets the process end before the
    // QProcess object goes out of scope.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        ADD_FAILURE() << "the test's own process did not finish";
        return false;
    }
    const QByteArray output = child.readAll();
    // The exit code means something only after a normal exit, so a crash is checked for
    // separately.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A filter that matches no test can also end with exit code 0, so the summary must show that
    // exactly one test ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    return true;
}

TEST_F(EditingTest, FindNextIsDisabledUntilASearchTextIsEnteredThenRepeatsIt) {
    // The first process only starts the child and returns before it opens any document; the child
    // finds the variable set and goes on to the real test.
    if (!qEnvironmentVariableIsSet(kFreshProcess)) {
        RunInFreshProcess();
        return;
    }
    const gui_test::RfcFixture rfc = gui_test::MakeRfc();
    CQuilletView* view = StartOn(rfc.bytes);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Activate());
    view->setFocus();
    QAction* findNext = Main()->GetAction(ID_EDIT_REPEAT);
    ASSERT_NE(findNext, nullptr);
    EXPECT_EQ(findNext->shortcut(), QKeySequence(Qt::Key_F3));

    // Brings the action's state up to date now instead of waiting for idle time. The action, the
    // command and the key are then each tried, and none of them may select anything or raise a
    // message.
    Main()->UpdateAllCommands();
    EXPECT_FALSE(findNext->isEnabled());
    EXPECT_FALSE(Main()->ExecuteCommand(ID_EDIT_REPEAT));
    QTest::keyClick(view, Qt::Key_F3);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->textCursor().hasSelection());
    EXPECT_TRUE(m_messages.isEmpty());

    // An empty field searches nothing either.
    FindFields fields = OpenFind(Main());
    ASSERT_TRUE(fields.Complete());
    EXPECT_TRUE(fields.findWhat->text().isEmpty());
    EXPECT_FALSE(fields.findNext->isEnabled());

    const QString what = QStringLiteral("line 5:");
    const QStringList lines = gui_test::ShownLines(rfc.bytes);
    // Three matches are needed because three searches follow, each by another route: the dialog's
    // button, F3 and the command.
    QList<int> expected;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(what))
            expected << i;
    ASSERT_EQ(expected.size(), 3); // one on each page

    fields.TypeFindWhat(what);
    FindFields::Press(fields.findNext);
    EXPECT_EQ(SelectedLine(view), expected[0]);
    EXPECT_EQ(view->textCursor().selectedText(), what);
    // The action is enabled at idle time, not by the search itself, so this has to wait. F3 would
    // do nothing while the action is still disabled.
    EXPECT_TRUE(gui_test::WaitFor([&] { return findNext->isEnabled(); }));

    // F3 repeats the search with the dialog closed; so does the command itself.
    FindDialog()->close();
    // The dialog may have held the activation, and a shortcut works only in the active window, so
    // the main window is activated again before the key is sent.
    ASSERT_TRUE(Activate());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F3);
    EXPECT_TRUE(gui_test::WaitFor([&] { return SelectedLine(view) == expected[1]; })) << SelectedLine(view);
    EXPECT_EQ(view->textCursor().selectedText(), what);
    // The command runs before the call returns, so the next line can check its result without
    // waiting.
    EXPECT_TRUE(Main()->ExecuteCommand(ID_EDIT_REPEAT));
    EXPECT_EQ(SelectedLine(view), expected[2]);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(EditingTest, FindGoesForwardAndBackwardFromTheSelectionAndGoesRound) {
    const gui_test::RfcFixture rfc = gui_test::MakeRfc();
    CQuilletView* view = StartOn(rfc.bytes);
    ASSERT_NE(view, nullptr);
    const QString what = QStringLiteral("line 3:");
    const QStringList lines = gui_test::ShownLines(rfc.bytes);
    QList<int> at;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(what))
            at << i;
    ASSERT_EQ(at.size(), 3);

    FindFields fields = OpenFind(Main());
    ASSERT_TRUE(fields.Complete());
    EXPECT_EQ(FindDialog()->parentWidget(), Main());
    fields.TypeFindWhat(what);
    fields.SetOptions(false, false, true);

    struct Step {
        bool down;
        int line;
        const char* status; // what the status bar says after the step, or null for nothing new
    };
    // Each step starts from the selection the one before it left, so the order matters. Three
    // steps down reach the last match and the fourth goes round to at[0]; the first step up from
    // there goes round to at[2] instead of finding at[0] again. The last step turns round in
    // mid-text, without passing either end.
    const Step steps[] = {
        {true, at[0], nullptr},
        {true, at[1], nullptr},
        {true, at[2], nullptr},
        {true, at[0], "Passed the end of the document"},
        {false, at[2], "Passed the start of the document"},
        {false, at[1], nullptr},
        {false, at[0], nullptr},
        {true, at[1], nullptr},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        // Cleared so that a "Passed" notice left by an earlier step can't be taken for this one's.
        Main()->statusBar()->clearMessage();
        (step.down ? fields.down : fields.up)->click();
        FindFields::Press(fields.findNext);
        EXPECT_EQ(SelectedLine(view), step.line);
        EXPECT_EQ(view->textCursor().selectedText(), what);
        // Only the beginning is compared, since the number of the match may follow the notice.
        const QString status = Main()->statusBar()->currentMessage();
        if (step.status != nullptr)
            EXPECT_TRUE(status.startsWith(QString::fromLatin1(step.status))) << status.toStdString();
        else
            EXPECT_FALSE(status.startsWith(QStringLiteral("Passed"))) << status.toStdString();
    }
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(EditingTest, FindAfterATreeJumpGoesOnBelowTheEntry) {
    gui_test::RfcShape shape;
    // With six pages the same text also stands on pages above the heading, so a search that
    // ignored the jump would stop at a different line.
    shape.pages = 6;
    const gui_test::RfcFixture rfc = gui_test::MakeRfc(shape);
    CQuilletView* view = StartOn(rfc.bytes);
    ASSERT_NE(view, nullptr);
    // A heading on page 4, and the first "line 5:" below it.
    const gui_test::RfcHeading* heading = nullptr;
    for (const gui_test::RfcHeading& h : rfc.headings)
        if (heading == nullptr && h.line > rfc.PageStart(4))
            heading = &h;
    ASSERT_NE(heading, nullptr);
    const QStringList lines = gui_test::ShownLines(rfc.bytes);
    const QString what = QStringLiteral("line 5:");
    int below = -1;
    // Starts at the heading's own line and ends at the first hit, because below is then no longer
    // negative.
    for (int i = static_cast<int>(heading->line); i < lines.size() && below < 0; ++i)
        if (lines[i].contains(what))
            below = i;
    ASSERT_GT(below, 0);

    // The match descends into nested entries and stops at the first one whose text begins with the
    // heading's.
    CIndexTree& tree = ActiveFrame()->m_wndSectionIndexBar.Tree();
    const QModelIndexList items =
        tree.model()->match(tree.model()->index(0, 0), Qt::DisplayRole, QString::fromLatin1(heading->text), 1,
                            Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_FALSE(items.isEmpty());
    // Making the entry current is the jump; the Find that follows must start from where it leaves
    // the caret.
    tree.setCurrentIndex(items.first());

    FindFields fields = OpenFind(Main());
    ASSERT_TRUE(fields.Complete());
    fields.TypeFindWhat(what);
    fields.SetOptions(false, false, true);
    FindFields::Press(fields.findNext);
    EXPECT_EQ(SelectedLine(view), below);
}

TEST_F(EditingTest, FindHonoursMatchCaseAndWholeWordAndSaysWhenNothingIsFound) {
    const gui_test::RfcFixture rfc = gui_test::MakeRfc();
    CQuilletView* view = StartOn(rfc.bytes);
    ASSERT_NE(view, nullptr);
    const QStringList lines = gui_test::ShownLines(rfc.bytes);
    FindFields fields = OpenFind(Main());
    ASSERT_TRUE(fields.Complete());

    struct Case {
        const char* what;
        bool matchCase;
        bool wholeWord;
        bool found;
    };
    // The title says "Reader's"; body lines say "Body text ... a reader reads".
    const Case cases[] = {
        {"BODY TEXT", false, false, true},      {"BODY TEXT", true, false, false},
        {"Body text", true, false, true},       {"read", false, false, true},
        {"read", false, true, false},           {"reads", false, true, true},
        {"Reader", true, true, true},           {"reader", true, false, true},
        {"no such words", false, false, false},
    };
    for (const Case& c : cases) {
        const QString what = QString::fromLatin1(c.what);
        SCOPED_TRACE(testing::Message() << c.what << " case " << c.matchCase << " word " << c.wholeWord);
        const long start = view->GetRichEditCtrl().LineIndex(2);
        view->GetRichEditCtrl().SetSel(start, start);
        m_messages.clear();
        fields.TypeFindWhat(what);
        fields.SetOptions(c.matchCase, c.wholeWord, true);
        FindFields::Press(fields.findNext);
        if (c.found) {
            const int line = editing_test::FirstLineWith(
                lines.mid(2), what, c.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
            ASSERT_GE(line, 0);
            EXPECT_EQ(SelectedLine(view), line + 2);
            EXPECT_EQ(view->textCursor().selectedText().compare(what, c.matchCase ? Qt::CaseSensitive
                                                                                  : Qt::CaseInsensitive),
                      0);
            EXPECT_TRUE(m_messages.isEmpty());
        } else {
            // ASSERT, because the next lines read the first message. A failed search must also
            // leave the caret where it was, with nothing selected.
            ASSERT_EQ(m_messages.size(), 1);
            EXPECT_TRUE(m_messages[0].contains(QStringLiteral("Cannot find"))) << m_messages[0].toStdString();
            EXPECT_TRUE(m_messages[0].contains(what)) << m_messages[0].toStdString();
            EXPECT_FALSE(view->textCursor().hasSelection());
            EXPECT_EQ(view->textCursor().position(), start);
        }
    }
}

// The selection as the screen shows it, found another way than the view does: the boxes of its two
// ends' characters.
QRect SelectionOnScreen(const CQuilletView* view) {
    // The position is set on copies, so the view's own selection is untouched. The united box
    // covers the match only when both ends are on one line, as they are for the searches here.
    QTextCursor start = view->textCursor();
    start.setPosition(view->textCursor().selectionStart());
    QTextCursor end = view->textCursor();
    end.setPosition(view->textCursor().selectionEnd());
    const QRect box = view->cursorRect(start).united(view->cursorRect(end));
    // The box is in viewport coordinates; its corner is mapped to the screen so that it can be
    // compared with the dialog's frame.
    return QRect(view->viewport()->mapToGlobal(box.topLeft()), box.size());
}

TEST_F(EditingTest, TheDialogMovesOffEachMatchItSelectsAndTheStatusBarSaysWhichMatchItIs) {
    gui_test::RfcShape shape;
    shape.pages = 5;
    const gui_test::RfcFixture rfc = gui_test::MakeRfc(shape);
    CQuilletView* view = StartOn(rfc.bytes);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Activate());
    const QString what = QStringLiteral("line 5:");
    const QStringList lines = gui_test::ShownLines(rfc.bytes);
    QList<int> at;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(what))
            at << i;
    ASSERT_GE(at.size(), 4);

    FindFields fields = OpenFind(Main());
    ASSERT_TRUE(fields.Complete());
    CFindReplaceDialog* dialog = FindDialog();
    ASSERT_TRUE(gui_test::WaitExposed(dialog));
    fields.TypeFindWhat(what);
    fields.SetOptions(false, false, true);
    const QRect available = dialog->screen()->availableGeometry();
    const QPoint middle = view->viewport()->mapToGlobal(view->viewport()->rect().center());

    // Each search starts with the dialog over the middle of the text, where a match brought into
    // sight stands; the last one goes round to the first match.
    for (qsizetype n = 0; n <= at.size(); ++n) {
        // One search more than there are matches: with five, n runs from 0 to 5 and the last gives
        // 5 % 5 = 0, the first match again.
        const qsizetype expected = n % at.size();
        SCOPED_TRACE(testing::Message() << "search " << n + 1);
        dialog->move(middle - dialog->rect().center());
        // The window system may carry out a move later, so the search waits until the dialog
        // really covers the middle. Otherwise the dialog might have no reason to move.
        ASSERT_TRUE(gui_test::WaitFor([&] { return dialog->frameGeometry().contains(middle); }));
        FindFields::Press(fields.findNext);
        ASSERT_EQ(SelectedLine(view), at[expected]);
        // The count runs on after the match is selected, and the status text is complete only when
        // it is done.
        EXPECT_TRUE(gui_test::WaitFor([&] { return !view->IsCountingMatches(); }));
        EXPECT_TRUE(Main()->statusBar()->currentMessage().endsWith(
            QStringLiteral("Match %1 of %2").arg(expected + 1).arg(at.size())))
            << Main()->statusBar()->currentMessage().toStdString();
        if (n == at.size()) {
            EXPECT_TRUE(Main()->statusBar()->currentMessage().startsWith(QStringLiteral("Passed the end")));
        }
        const QRect match = SelectionOnScreen(view);
        // A match out of sight would be clear of the dialog without the dialog having moved, so
        // the match must be in the viewport first.
        ASSERT_TRUE(view->viewport()->rect().contains(view->viewport()->mapFromGlobal(match.center())));
        EXPECT_TRUE(gui_test::WaitFor([&] { return !dialog->frameGeometry().intersects(match); }))
            << "the dialog still covers the match";
        EXPECT_TRUE(available.contains(dialog->frameGeometry())) << "the dialog left the screen";
        EXPECT_TRUE(dialog->isVisible());
    }

    // A dialog clear of the match stays where the user put it.
    const QPoint corner = available.bottomRight() -
                          QPoint(dialog->frameGeometry().width() - 1, dialog->frameGeometry().height() - 1);
    // QRect's bottom right is the last pixel inside, hence the 1 taken off the size: if the last
    // column is 999 and the dialog is 300 wide, it goes to 999 - 299 = 700 and fills 700 to 999.
    dialog->move(corner);
    ASSERT_TRUE(gui_test::WaitFor([&] { return dialog->frameGeometry().topLeft() == corner; }));
    // The last search ended on the first match; from the top of the text the next one finds that
    // match again, not the second.
    view->GetRichEditCtrl().SetSel(0, 0);
    FindFields::Press(fields.findNext);
    ASSERT_EQ(SelectedLine(view), at[0]);
    ASSERT_FALSE(QRect(corner, dialog->frameGeometry().size()).intersects(SelectionOnScreen(view)))
        << "the first match is at the top of the text, far from the corner";
    EXPECT_EQ(dialog->frameGeometry().topLeft(), corner);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(EditingTest, ReplaceIsRefusedAndTheTextStaysAsLoaded) {
    const gui_test::RfcFixture rfc = gui_test::MakeRfc();
    CQuilletView* view = StartOn(rfc.bytes);
    ASSERT_NE(view, nullptr);
    CQuilletDoc* doc = view->GetDocument();
    // Both buffers are copied here, so the comparisons at the end are with the bytes as they were
    // before the Replace attempts.
    const QByteArray original = OriginalBytes(doc);
    const QByteArray noHF = NoHFBytes(doc);
    const QString shown = view->toPlainText();
    ASSERT_TRUE(Activate());
    view->setFocus();

    QTest::keyClick(view, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(gui_test::WaitFor([&] { return FindDialog() != nullptr && FindDialog()->isVisible(); }));
    CFindReplaceDialog* dialog = FindDialog();
    EXPECT_TRUE(dialog->IsReplaceMode());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Replace"));
    FindFields fields(*dialog);
    ASSERT_TRUE(fields.Complete());
    EXPECT_TRUE(fields.replaceWith->isVisible());
    fields.TypeFindWhat(QStringLiteral("Body"));
    QTest::keyClicks(fields.replaceWith, QStringLiteral("Nobody"));

    // Selects a match first, so that Replace has something it could change when it is refused.
    FindFields::Press(fields.findNext);
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("Body"));
    FindFields::Press(fields.replace);
    FindFields::Press(fields.replaceAll);
    // One message for each of the two buttons, and none from the search before them.
    ASSERT_EQ(m_messages.size(), 2);
    for (const QString& message : m_messages)
        EXPECT_TRUE(message.contains(QStringLiteral("read-only"))) << message.toStdString();
    EXPECT_EQ(view->toPlainText(), shown);
    EXPECT_FALSE(view->toPlainText().contains(QStringLiteral("Nobody")));
    EXPECT_EQ(OriginalBytes(doc), original);
    EXPECT_EQ(NoHFBytes(doc), noHF);
}

} // namespace
