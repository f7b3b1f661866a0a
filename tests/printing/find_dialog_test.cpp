/*
 * Drives a find and replace dialog through its own widgets and checks the signals and state that
 * come back, then checks a separate function that moves a window off a match. The fixture gathers
 * the widgets first; a test then opens the dialog with ShowDialog, types or clicks, and reads the
 * result from signals, GetState or the widgets. Both modes share one dialog object, so what is
 * typed or ticked in one opening is still there in the next. The placement test needs no dialog
 * and works on plain rectangles.
 */
#include "qt_test_environment.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "find_dialog.h"
#include "find_fields.h"

namespace {

class FindDialogTest : public ::testing::Test {
protected:
    // The dialog is driven through the widgets a user sees, found by their captions.
    void SetUp() override {
        // The finder is a local, so its pointers are copied to members before it goes. If a widget
        // is missing, the fatal assertion ends SetUp and googletest skips the test body, which
        // therefore needs no null checks.
        const gui_test::FindFields f(dialog);
        ASSERT_TRUE(f.Complete());
        findWhat = f.findWhat;
        replaceWith = f.replaceWith;
        findNext = f.findNext;
        replace = f.replace;
        replaceAll = f.replaceAll;
        cancel = f.cancel;
        wholeWord = f.wholeWord;
        matchCase = f.matchCase;
        up = f.up;
        down = f.down;
        direction = f.direction;
    }

    // googletest builds a new fixture for each test, so text and ticks carry over between openings
    // within a test but not from one test to another.
    CFindReplaceDialog dialog;
    // These point at widgets that belong to the dialog; the fixture does not delete them.
    QLineEdit* findWhat = nullptr;
    QLineEdit* replaceWith = nullptr;
    QPushButton* findNext = nullptr;
    QPushButton* replace = nullptr;
    QPushButton* replaceAll = nullptr;
    QPushButton* cancel = nullptr;
    QCheckBox* wholeWord = nullptr;
    QCheckBox* matchCase = nullptr;
    QRadioButton* up = nullptr;
    QRadioButton* down = nullptr;
    QGroupBox* direction = nullptr;
};

TEST_F(FindDialogTest, FindModeOffersDirectionAndEnablesButtonsOnlyWithText) {
    dialog.ShowDialog(false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Find"));
    EXPECT_FALSE(dialog.isModal());
    EXPECT_TRUE(findNext->isDefault());
    // isVisible is false for every child of a hidden window, so the checks for hidden replace
    // fields below mean something only because ShowDialog has run and this one is true.
    EXPECT_TRUE(direction->isVisible());
    EXPECT_TRUE(down->isChecked());
    EXPECT_FALSE(replaceWith->isVisible());
    EXPECT_FALSE(replace->isVisible());
    EXPECT_FALSE(replaceAll->isVisible());

    // The button has to follow the text both ways: off while empty, on after "x", off again once
    // Backspace empties the field.
    EXPECT_FALSE(findNext->isEnabled());
    QTest::keyClicks(findWhat, QStringLiteral("x"));
    EXPECT_TRUE(findNext->isEnabled());
    QTest::keyClick(findWhat, Qt::Key_Backspace);
    EXPECT_FALSE(findNext->isEnabled());

    // Enter with nothing to find must not search.
    QSignalSpy spy(&dialog, &CFindReplaceDialog::findNext);
    QTest::keyClick(findWhat, Qt::Key_Return);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(FindDialogTest, FindNextCarriesTheFields) {
    dialog.ShowDialog(false);
    FindState seen;
    int nSignals = 0;
    // The state is read inside the handler, which runs during the emit, so it must already be up
    // to date when the signal goes out, not just after the click returns.
    QObject::connect(&dialog, &CFindReplaceDialog::findNext, [&] {
        seen = dialog.GetState();
        ++nSignals;
    });

    QTest::keyClicks(findWhat, QStringLiteral("Beta"));
    QTest::mouseClick(findNext, Qt::LeftButton);
    ASSERT_EQ(nSignals, 1);
    EXPECT_EQ(seen.strFind, QStringLiteral("Beta"));
    EXPECT_FALSE(seen.bMatchCase);
    EXPECT_FALSE(seen.bWholeWord);
    EXPECT_TRUE(seen.bForward);

    // Each option is flipped from the value checked above, so the second search has to differ from
    // the first in all three flags.
    matchCase->click();
    wholeWord->click();
    up->click();
    QTest::keyClick(findWhat, Qt::Key_Return); // Find Next is the default button
    ASSERT_EQ(nSignals, 2);
    EXPECT_TRUE(seen.bMatchCase);
    EXPECT_TRUE(seen.bWholeWord);
    EXPECT_FALSE(seen.bForward);
    // The single getters must agree with the state seen in the handler.
    EXPECT_EQ(dialog.GetFindString(), QStringLiteral("Beta"));
    EXPECT_TRUE(dialog.MatchCase());
    EXPECT_TRUE(dialog.MatchWholeWord());
    EXPECT_FALSE(dialog.SearchDown());
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open between searches";
}

TEST_F(FindDialogTest, ReplaceModeEmitsItsOwnSignalsAndAlwaysSearchesDown) {
    // Up is chosen before the first opening so that Replace mode has a backward direction to
    // override; with the default Down the checks at the end would prove nothing.
    up->click();
    dialog.ShowDialog(true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Replace"));
    EXPECT_TRUE(dialog.IsReplaceMode());
    EXPECT_TRUE(replaceWith->isVisible());
    EXPECT_FALSE(direction->isVisible());
    EXPECT_FALSE(replace->isEnabled());
    EXPECT_FALSE(replaceAll->isEnabled());

    QTest::keyClicks(findWhat, QStringLiteral("old"));
    QTest::keyClicks(replaceWith, QStringLiteral("new"));
    // Replace is clicked once and Replace All twice, so the counts 0, 1 and 2 would show a signal
    // wired to the wrong button or sent along with another.
    QSignalSpy spyNext(&dialog, &CFindReplaceDialog::findNext);
    QSignalSpy spyReplace(&dialog, &CFindReplaceDialog::replaceCurrent);
    QSignalSpy spyAll(&dialog, &CFindReplaceDialog::replaceAll);
    QTest::mouseClick(replace, Qt::LeftButton);
    QTest::mouseClick(replaceAll, Qt::LeftButton);
    QTest::mouseClick(replaceAll, Qt::LeftButton);
    EXPECT_EQ(spyNext.count(), 0);
    EXPECT_EQ(spyReplace.count(), 1);
    EXPECT_EQ(spyAll.count(), 2);
    EXPECT_EQ(dialog.GetReplaceString(), QStringLiteral("new"));
    EXPECT_TRUE(dialog.SearchDown());
    EXPECT_TRUE(dialog.GetState().bForward);

    // Replace mode reports a downward search without touching the radio button, so going back to
    // Find mode brings the earlier Up into force again.
    dialog.ShowDialog(false);
    EXPECT_FALSE(dialog.SearchDown()) << "Find mode shows the direction chosen before";
}

TEST_F(FindDialogTest, ClosingKeepsTheLastSearchForTheNextOpening) {
    dialog.ShowDialog(false);
    QTest::keyClicks(findWhat, QStringLiteral("needle"));
    wholeWord->click();
    QTest::keyClick(findWhat, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());

    // Opening without a selection keeps the old text and selects it, so Enter repeats the search
    // and typing starts a new one.
    dialog.ShowDialog(false);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(findWhat->text(), QStringLiteral("needle"));
    EXPECT_EQ(findWhat->selectedText(), QStringLiteral("needle")) << "typing replaces the old text";
    EXPECT_TRUE(wholeWord->isChecked());
    EXPECT_TRUE(findNext->isEnabled());

    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());

    // A text passed to ShowDialog replaces the search text only if it is a single line; with a
    // line break in it, "needle" stays. The second call comes while the dialog is already open and
    // must still take the new text.
    dialog.ShowDialog(false, QStringLiteral("two\nlines"));
    EXPECT_EQ(findWhat->text(), QStringLiteral("needle")) << "a multi-line selection is not taken";
    dialog.ShowDialog(false, QStringLiteral("selected"));
    EXPECT_EQ(findWhat->text(), QStringLiteral("selected"));

    // bWholeWord is left at its default although the box was ticked earlier in this test, so
    // SetState must write every field and not just those that were changed here. The dialog is in
    // Find mode, which matters for bForward: Replace mode would report true whatever was set.
    FindState state;
    state.strFind = QStringLiteral("again");
    state.strReplace = QStringLiteral("with");
    state.bMatchCase = true;
    state.bForward = false;
    dialog.SetState(state);
    const FindState back = dialog.GetState();
    EXPECT_EQ(back.strFind, state.strFind);
    EXPECT_EQ(back.strReplace, state.strReplace);
    EXPECT_EQ(back.bMatchCase, state.bMatchCase);
    EXPECT_EQ(back.bWholeWord, state.bWholeWord);
    EXPECT_EQ(back.bForward, state.bForward);
    EXPECT_TRUE(up->isChecked());
}

// Where the dialog goes when a match would be under it. The screen's free area is 1024x738 (a panel
// below), the dialog's frame 400x150, a match one line of 16 pixels.
TEST(PlaceClearOfTest, MovesAFrameThatCoversTheMatchTheShorterWayThatFitsOnTheScreen) {
    const QRect screen(0, 0, 1024, 738);
    struct Case {
        const char* name;
        QRect frame;
        QRect match;
        QRect available;
        QPoint expected;
    };
    // The expected places leave 8 pixels between frame and match. A match at 320 to 336 gives 336
    // + 8 = 344 below, a move of 44, against 320 - 8 - 150 = 162 above, a move of 138, so below
    // wins. Off the right edge, x becomes 1024 - 400 = 624. In the last case neither side holds
    // 150 pixels; below has 144 against 140 above, and staying on the screen gives 300 - 150 =
    // 150, which still overlaps the match.
    const Case cases[] = {
        {"clear of the match: stays", {600, 500, 400, 150}, {100, 100, 80, 16}, screen, {600, 500}},
        {"touching its line: stays", {0, 0, 400, 150}, {10, 150, 80, 16}, screen, {0, 0}},
        {"nothing selected: stays", {100, 300, 400, 150}, {}, screen, {100, 300}},
        {"match near its top: below it", {100, 300, 400, 150}, {150, 320, 80, 16}, screen, {100, 344}},
        {"match near its bottom: above it", {100, 300, 400, 150}, {150, 430, 80, 16}, screen, {100, 272}},
        {"no room below: above", {100, 600, 400, 150}, {150, 700, 80, 16}, screen, {100, 542}},
        {"no room above: below", {100, 0, 400, 150}, {150, 40, 80, 16}, screen, {100, 64}},
        {"partly off the right edge: brought in",
         {900, 300, 400, 150},
         {950, 320, 60, 16},
         screen,
         {624, 344}},
        {"on a second screen",
         {1200, 300, 400, 150},
         {1250, 430, 80, 16},
         {1024, 0, 1280, 1024},
         {1200, 272}},
        {"room on neither side: the larger, inside the screen",
         {100, 100, 400, 150},
         {150, 140, 80, 16},
         {0, 0, 1024, 300},
         {100, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = PlaceClearOf(c.frame, c.match, c.available);
        EXPECT_EQ(at, c.expected);
        // The frame may move but must keep its size. Room on the screen means more than 2 * 150 +
        // 16 = 316 pixels of height, so the 300-pixel screen is left out of the two checks below.
        const QRect placed(at, c.frame.size());
        // Where the screen has room for the dialog beside the match, it is clear of it and on the screen.
        if (c.frame.topLeft() != c.expected &&
            c.available.height() > 2 * c.frame.height() + c.match.height()) {
            EXPECT_FALSE(placed.intersects(c.match))
                << "a move that the screen has room for clears the match";
            EXPECT_TRUE(c.available.contains(placed));
        }
    }
}

} // namespace
