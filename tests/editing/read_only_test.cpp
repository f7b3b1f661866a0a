// The text is read-only to every way a user has of changing it, while the keys that move and
// select still work.
#include "editing_fixture.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>

namespace {

using editing_test::EditingTest;

// Each attempt is made twice, over a selection and at a bare caret, in a session showing the
// original text and again in one without headers and footers. The screen text is compared after
// each attempt, the document's bytes once at the end of a session.
TEST_F(EditingTest, TypingPastingDeletingCuttingAndDroppingChangeNothing) {
    const gui_test::RfcFixture rfc = gui_test::MakeRfc();
    for (const int showOriginal : {1, 0}) {
        SCOPED_TRACE(showOriginal ? "original" : "without headers and footers");
        CQuilletView* view = StartOn(rfc.bytes, showOriginal);
        ASSERT_NE(view, nullptr);
        CQuilletDoc* doc = view->GetDocument();
        const QByteArray original = OriginalBytes(doc);
        const QByteArray noHF = NoHFBytes(doc);
        const QString shown = view->toPlainText();
        ASSERT_EQ(shown, gui_test::ShownLines(showOriginal ? original : noHF).join(u'\n'));
        ASSERT_TRUE(Activate());
        view->setFocus();
        // No input method is offered the text, and one that composes anyway changes nothing (below).
        EXPECT_FALSE(view->inputMethodQuery(Qt::ImEnabled).toBool());
        CRichEditCtrl& ctrl = view->GetRichEditCtrl();
        // With an empty clipboard, Ctrl+V and Shift+Insert would change nothing even in an
        // editable view, and their attempts would prove nothing.
        QApplication::clipboard()->setText(QStringLiteral("pasted text"));

        // Each way in, with a selection (which an editor would replace) and without one.
        const long line = ctrl.LineIndex(7);
        const std::function<void()> attempts[] = {
            [&] { QTest::keyClicks(view, QStringLiteral("typed over")); },
            [&] { QTest::keyClick(view, Qt::Key_Return); },
            [&] { QTest::keyClick(view, Qt::Key_Tab); },
            [&] { QTest::keyClick(view, Qt::Key_Delete); },
            [&] { QTest::keyClick(view, Qt::Key_Backspace); },
            [&] { QTest::keyClick(view, Qt::Key_Backspace, Qt::ControlModifier); },
            [&] { QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier); },
            [&] { QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier); },
            [&] { QTest::keyClick(view, Qt::Key_Insert, Qt::ShiftModifier); },
            [&] { QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier); },
            [&] { QTest::keyClick(view, Qt::Key_Delete, Qt::ShiftModifier); },
            [&] { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); },
            [&] {
                // The event goes straight to the view, so it arrives although the view has just
                // answered that it takes no input method.
                QInputMethodEvent compose;
                compose.setCommitString(QStringLiteral("composed"));
                QCoreApplication::sendEvent(view, &compose);
            },
            [&] {
                // The three events only point to the mime data, so it has to outlive them all.
                // They go out in the order of a real drag: enter, move, drop.
                QMimeData mime;
                mime.setText(QStringLiteral("dropped text"));
                const QPoint at = view->viewport()->rect().center();
                const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
                QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(view->viewport(), &enter);
                QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(view->viewport(), &move);
                QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(view->viewport(), &drop);
                // Accepting the drop would tell the source that its data was taken, and after a
                // move the source may delete its own copy.
                EXPECT_FALSE(drop.isAccepted());
            },
        };
        int n = 0;
        for (const auto& attempt : attempts) {
            for (const bool selected : {true, false}) {
                SCOPED_TRACE(testing::Message() << "attempt " << n << (selected ? " over a selection" : ""));
                ctrl.SetSel(line + 3, selected ? line + 12 : line + 3);
                attempt();
                // Work that an attempt has queued runs now, so that a late change is blamed on the
                // right attempt.
                QCoreApplication::processEvents();
                ASSERT_EQ(view->toPlainText(), shown);
            }
            ++n;
        }
        // The screen shows only one of the two forms of the text, so both are checked in the
        // document itself.
        EXPECT_EQ(OriginalBytes(doc), original);
        EXPECT_EQ(NoHFBytes(doc), noHF);
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();

        // The keys did reach the text: the ones that select still select.
        ctrl.SetSel(line, line);
        QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(view->textCursor().selectedText(), view->document()->findBlockByNumber(7).text());
        Quit();
    }
}

} // namespace
