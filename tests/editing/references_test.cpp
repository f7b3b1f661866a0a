// Live references in the text: the pointer and the tooltip over them, a click that follows one and a
// drag that still selects, the underline of the lines in sight, the context menu's entry, and the
// status bar when a target is missing.
#include "editing_fixture.h"
#include "open_link.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

namespace {

using editing_test::EditingTest;
using editing_test::FindFields;

QByteArray ReferenceFixture() {
    // The header names the document itself (the file is rfc9999.txt): no reference.
    QByteArray text = "RFC 9999               Test Document                   October 2026\n"
                      "\n"
                      "1.  Introduction\n"
                      "\n"
                      "   See Section 3.1 for the rules, Appendix A for the grammar and\n"
                      "   [HTTP] for the protocol.  Section 9 is missing; so is [NOPE],\n"
                      "   and Appendix Z too.  See <https://example.org/spec>.\n"
                      "\n";
    // The filler keeps the targets out of the first screen, so that following a reference has to
    // scroll. Its word "Filler" is also what the search in the Back test looks for.
    for (int i = 0; i < 120; ++i)
        text += "   Filler line " + QByteArray::number(i) + " of the introduction.\n";
    text += "2.  Terms\n"
            "\n"
            "   Words.\n"
            "\n"
            "3.  Rules\n"
            "\n"
            "3.1.  Details\n"
            "\n"
            "   The details.\n"
            "\n";
    // This filler sets Appendix A and the references apart from Section 3.1. Its "filler" is the
    // match that a search starting from Section 3.1 would meet first.
    for (int i = 0; i < 120; ++i)
        text += "   More filler " + QByteArray::number(i) + ".\n";
    text += "Appendix A.  Grammar\n"
            "\n"
            "   The grammar.\n"
            "\n"
            "   See [HTTP] again.\n"
            "\n"
            "4.  References\n"
            "\n"
            "   [HTTP]     Fielding, R., \"HTTP Semantics\", June 2022.\n";
    // A view cannot scroll past its end. The blank lines leave room below the [HTTP] entry for it
    // to become the first visible line, as the jump tests expect.
    for (int i = 0; i < 60; ++i)
        text += "\n";
    return text;
}

using Lines = std::vector<uint32_t>;

// Each test starts with the fixture text open at its top and the references in sight already
// found. The helpers turn a piece of text into a point of the viewport, where mouse, tooltip and
// menu events are then sent, and read back the first visible line, the history and the status bar.
class ReferencesTest : public editing_test::EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
        // asked for here before the session is used.
        if (HasFatalFailure())
            return;
        m_view = StartOn(ReferenceFixture());
        ASSERT_NE(m_view, nullptr);
        m_lines = gui_test::ShownLines(ReferenceFixture());
        // The references may be found only after the view has opened, so a test that clicked at
        // once could find none under the pointer.
        ASSERT_TRUE(gui_test::WaitFor([&] { return !m_view->References().VisibleReferences().empty(); }));
    }

    // The middle of the character that the n-th occurrence of what starts with, plus offset.
    QPoint PointOf(const QString& what, int offset = 1, int occurrence = 0) const {
        // In the plain text each line end counts as one character, just as in the document, so an
        // index into it serves as a cursor position.
        const QString text = m_view->toPlainText();
        int pos = -1;
        for (int i = 0; i <= occurrence; ++i)
            pos = text.indexOf(what, pos + 1);
        EXPECT_GE(pos, 0) << what.toStdString();
        QTextCursor cursor(m_view->document());
        cursor.setPosition(pos + offset);
        // The rectangles of the cursor before and after the character give its two edges, and the
        // point halfway lies on that character and no other. They are in viewport coordinates, so
        // a point holds only until the view scrolls, and the text has to be in sight.
        const QRect left = m_view->cursorRect(cursor);
        cursor.setPosition(pos + offset + 1);
        const QRect right = m_view->cursorRect(cursor);
        return QPoint((left.left() + right.left()) / 2, left.center().y());
    }
    int LineOf(const QString& what) const {
        return editing_test::FirstLineWith(m_lines, what, Qt::CaseSensitive);
    }
    long FirstVisible() const { return m_view->GetRichEditCtrl().GetFirstVisibleLine(); }
    QString Status() const { return Main()->statusBar()->currentMessage(); }
    Lines History() const { return m_view->History().m_arHistory; }

    // A move names no button as its cause, while a press or release names the left one. The last
    // argument is the set of buttons held after the event, so a release passes none.
    void SendMouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, m_view->viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view->viewport(), &event);
    }

    // The entries of the menu that a right click at the point shows, choosing the one named.
    QStringList RightClickAt(const QPoint& at, const QString& choose = QString()) {
        QStringList entries;
        // The watch has to stand before the request is sent, because the entries are returned as
        // soon as sendEvent comes back.
        gui_test::ModalWatch watch([&](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            if (menu == nullptr)
                return;
            // The texts are gathered before anything is clicked, since a click may close the menu.
            // With no choice given, or a disabled entry, nothing is clicked.
            for (QAction* action : menu->actions())
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            for (QAction* action : menu->actions())
                if (!choose.isEmpty() && action->text() == choose && action->isEnabled())
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, m_view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(m_view->viewport(), &request);
        return entries;
    }

    CQuilletView* m_view = nullptr;
    QStringList m_lines;
};

TEST_F(ReferencesTest, ClickFollowsWithinTheDocumentAndBackReturns) {
    struct Case {
        const char* reference;
        const char* targetLine;
    };
    const Case cases[] = {{"Section 3.1", "3.1.  Details"},
                          {"Appendix A for", "Appendix A.  Grammar"},
                          {"[HTTP] for", "   [HTTP]     Fielding"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        // The references can be clicked only while the top of the text is in sight, so each case
        // depends on Back having returned there in the case before.
        ASSERT_EQ(FirstVisible(), 0);
        const int target = LineOf(QString::fromLatin1(c.targetLine));
        // A target already on the first screen would not prove that the click scrolled.
        ASSERT_GT(target, 100);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                          PointOf(QString::fromLatin1(c.reference), 2));
        EXPECT_EQ(FirstVisible(), target);
        // From the second case on, the history still holds the last target ahead of the current
        // place. The new jump replaces it, so there are two entries again: 0 and 134 first, then 0
        // and 258.
        EXPECT_EQ(History(), (Lines{0, static_cast<uint32_t>(target)}));
        EXPECT_EQ(m_view->document()->findBlock(m_view->textCursor().position()).blockNumber(), target)
            << "the caret goes with the jump";
        if (std::string(c.reference) == "Section 3.1") {
            // Only this case leads to a numbered section. The tree keeps the line of the heading
            // as the data of its item, which makes it comparable with the target.
            const CIndexTree& tree = ActiveFrame()->m_wndSectionIndexBar.Tree();
            ASSERT_TRUE(tree.GetSelectedItem().isValid());
            EXPECT_EQ(CIndexTree::GetItemData(tree.GetSelectedItem()), static_cast<uint32_t>(target))
                << "the section tree marks the section reached";
        }
        EXPECT_TRUE(Main()->QueryCommand(ID_HISTORY_BACK).m_bEnabled);
        ASSERT_TRUE(Main()->ExecuteCommand(ID_HISTORY_BACK));
        EXPECT_EQ(FirstVisible(), 0);
    }
}

// After Back the caret stands at the start of the line reached, not at the line left: Down goes on
// from there, and so does Find.
TEST_F(ReferencesTest, BackLeavesTheCaretOnTheLineReached) {
    const int target = LineOf(QStringLiteral("3.1.  Details"));
    const int filler = LineOf(QStringLiteral("Filler line 0 "));
    ASSERT_GT(target, filler);
    auto caretLine = [&] {
        return m_view->document()->findBlock(m_view->textCursor().position()).blockNumber();
    };
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, PointOf(QStringLiteral("Section 3.1"), 2));
    ASSERT_EQ(FirstVisible(), target);
    ASSERT_EQ(caretLine(), target);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_HISTORY_BACK));
    ASSERT_EQ(FirstVisible(), 0);
    EXPECT_EQ(caretLine(), 0);
    EXPECT_EQ(m_view->textCursor().positionInBlock(), 0);

    m_view->setFocus();
    QTest::keyClick(m_view, Qt::Key_Down);
    EXPECT_EQ(caretLine(), 1) << "Down moves one line below the line reached";
    EXPECT_EQ(FirstVisible(), 0);

    ASSERT_TRUE(Main()->ExecuteCommand(ID_EDIT_FIND));
    auto* dialog = Main()->findChild<CFindReplaceDialog*>();
    ASSERT_NE(dialog, nullptr);
    const FindFields fields(*dialog);
    ASSERT_TRUE(fields.Complete());
    fields.TypeFindWhat(QStringLiteral("iller"));
    FindFields::Press(fields.findNext);
    EXPECT_EQ(caretLine(), filler) << "the search starts below the caret, not below the line left";
    EXPECT_EQ(m_view->textCursor().selectedText(), QStringLiteral("iller"));
    dialog->close();
}

TEST_F(ReferencesTest, ClickOnAnAddressOpensItOutside) {
    QStringList opened;
    SetDesktopOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                      PointOf(QStringLiteral("https://example.org"), 9));
    SetDesktopOpener(nullptr);
    // The click falls on one letter of the host, yet the whole address is opened, without the
    // angle brackets around it.
    EXPECT_EQ(opened, QStringList{"https://example.org/spec"});
    EXPECT_EQ(History(), Lines{0});
}

TEST_F(ReferencesTest, DragOverAReferenceSelectsIt) {
    const QPoint from = PointOf(QStringLiteral("Section 3.1"), 0);
    const QPoint to = PointOf(QStringLiteral("Section 3.1"), 10);
    SendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The pointer travels in small steps, as a hand would move it. The steps may miss the end
    // point, so one more move goes exactly there before the release.
    for (int x = from.x(); x <= to.x(); x += 4)
        SendMouse(QEvent::MouseMove, QPoint(x, from.y()), Qt::LeftButton);
    SendMouse(QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    // Both points lie mid-character and count as the place before it: the drag runs from position
    // 0 to 10 of the eleven characters, leaving out the last "1".
    EXPECT_EQ(m_view->textCursor().selectedText(), QStringLiteral("Section 3."));
    // The release also falls on the reference, so the unmoved view and history show that a drag is
    // not taken for a click.
    EXPECT_EQ(FirstVisible(), 0);
    EXPECT_EQ(History(), Lines{0});
}

TEST_F(ReferencesTest, MissingTargetSaysSoAndChangesNothing) {
    const struct {
        const char* reference;
        const char* message;
    } cases[] = {{"Section 9", "Section 9 is not in this document."},
                 // A tag that the references do not list is no reference at all: nothing is said.
                 {"[NOPE]", "Ready"},
                 {"Appendix Z", "Appendix Z is not in this document."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        // Otherwise the message about Section 9 would still stand when the [NOPE] case reads the
        // bar.
        Main()->statusBar()->clearMessage();
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                          PointOf(QString::fromLatin1(c.reference), 2));
        EXPECT_EQ(Status(), QString::fromLatin1(c.message));
        EXPECT_EQ(FirstVisible(), 0);
        EXPECT_EQ(History(), Lines{0});
    }
}

TEST_F(ReferencesTest, PointerAndTooltipShowTheTarget) {
    QWidget* viewport = m_view->viewport();
    const QPoint over = PointOf(QStringLiteral("Section 3.1"), 4);
    const QPoint beside = PointOf(QStringLiteral("for the rules"), 2);
    SendMouse(QEvent::MouseMove, over, Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
    // Leaving the reference has to bring the text cursor back, or the hand would promise a link
    // over plain words.
    SendMouse(QEvent::MouseMove, beside, Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::IBeamCursor);

    const struct {
        const char* reference;
        const char* tip;
    } cases[] = {// A place of this text shows its heading; one that is missing shows as written.
                 {"Section 3.1", "Section 3.1 \u2014 Details"},
                 {"Appendix A for", "Appendix A \u2014 Grammar"},
                 {"Section 9", "Section 9"},
                 {"[HTTP] for", "[HTTP]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        const QPoint at = PointOf(QString::fromLatin1(c.reference), 2);
        // Sending the help event directly spares the wait for the pointer to rest.
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &help);
        EXPECT_TRUE(gui_test::WaitFor([&] { return QToolTip::isVisible(); }));
        // The dash in the tips takes several bytes in UTF-8, and fromLatin1 would turn each into a
        // character of its own.
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.tip));
    }
    QHelpEvent help(QEvent::ToolTip, beside, viewport->mapToGlobal(beside));
    QCoreApplication::sendEvent(viewport, &help);
    EXPECT_TRUE(gui_test::WaitFor([&] { return !QToolTip::isVisible(); }));
}

// Only the lines in sight are underlined, through marks laid over the text: the text's own formats
// stay as configured.
TEST_F(ReferencesTest, UnderlinesTheReferencesOfTheVisibleLines) {
    // The marks are read anew at each call, so the same lambda serves before and after scrolling.
    // They come in the order of the text.
    auto marked = [&] {
        QStringList texts;
        for (const QTextEdit::ExtraSelection& mark : m_view->Highlights(HighlightLayer::References)) {
            EXPECT_TRUE(mark.format.fontUnderline());
            texts << mark.cursor.selectedText();
        }
        return texts;
    };
    // "[NOPE]" has no entry in the references: it is no reference.
    EXPECT_EQ(marked(), (QStringList{"Section 3.1", "Appendix A", "[HTTP]", "Section 9", "Appendix Z",
                                     "https://example.org/spec"}));
    // This is the line that names Section 3.1 and Appendix A. An underline written into the
    // document itself would show up in the formats of its fragments.
    const QTextBlock line = m_view->document()->findBlockByNumber(4);
    for (auto it = line.begin(); !it.atEnd(); ++it)
        EXPECT_FALSE(it.fragment().charFormat().fontUnderline());

    const int entry = LineOf(QStringLiteral("   [HTTP]     Fielding"));
    m_view->GetRichEditCtrl().LineScroll(entry - 5 - FirstVisible());
    EXPECT_TRUE(gui_test::WaitFor([&] { return marked() == QStringList{"[HTTP]"}; }))
        << marked().join(", ").toStdString();
}

// A reference that wraps onto the next line is underlined under its own characters: not under the
// spaces that end the first line, nor under the next line's indent.
TEST_F(EditingTest, AWrappedReferenceIsUnderlinedUnderItsCharactersOnly) {
    // Both kinds of wrap are here: a section number parted from its word by trailing spaces and an
    // indent, and an address broken after a slash.
    QByteArray text = "1.  Introduction\n"
                      "\n"
                      "   The rules of Section  \n"
                      "      3.1 apply, and so does the list at\n"
                      "   <https://example.org/a/\n"
                      "      b/c>.\n"
                      "\n"
                      "3.  Rules\n"
                      "\n"
                      "3.1.  Details\n"
                      "\n"
                      "   The details.\n";
    CQuilletView* view = StartOn(text);
    ASSERT_NE(view, nullptr);
    const QStringList expected{"Section", "3.1", "https://example.org/a/", "b/c"};
    QStringList marked;
    ASSERT_TRUE(gui_test::WaitFor([&] {
        // The check is repeated until it holds, so each round has to start from an empty list; the
        // last round is what a failure prints.
        marked.clear();
        for (const QTextEdit::ExtraSelection& mark : view->Highlights(HighlightLayer::References))
            if (mark.format.fontUnderline())
                marked << mark.cursor.selectedText();
        return marked == expected;
    })) << marked.join(QStringLiteral(" | ")).toStdString();
    // Still one reference each: the two pieces follow and describe the same target.
    const std::vector<CViewReference>& refs = view->References().VisibleReferences();
    // Four underlined pieces belong to two references. The address is joined again without the
    // line end or the indent between "a/" and "b/c".
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].TargetText(), "3.1");
    EXPECT_EQ(refs[1].TargetText(), "https://example.org/a/b/c");
}

// Lines brought into sight by an index tree's jump are marked as any others.
TEST_F(ReferencesTest, MarksFollowATreeJump) {
    // The caret goes first: bringing it into sight scrolls the view without the scroll bar's signal.
    const int line = LineOf(QStringLiteral("   See [HTTP] again."));
    CRichEditCtrl& ctrl = m_view->GetRichEditCtrl();
    ctrl.SetSel(ctrl.LineIndex(line), ctrl.LineIndex(line));
    m_view->ensureCursorVisible();
    // The jump is asked for by line, since this line is no heading that an item of the tree could
    // stand for.
    ActiveFrame()->m_wndSectionIndexBar.Tree().GoToLine(static_cast<uint32_t>(line));
    ASSERT_EQ(FirstVisible(), line);
    EXPECT_TRUE(gui_test::WaitFor([&] {
        const auto& marks = m_view->Highlights(HighlightLayer::References);
        return marks.size() == 1 && marks.front().cursor.selectedText() == QStringLiteral("[HTTP]");
    }));
}

TEST_F(ReferencesTest, ContextMenuOffersFollowReferenceOnAReference) {
    // The menu over plain words gives the usual entries, the measure for the menu over a
    // reference.
    const QStringList plain = RightClickAt(PointOf(QStringLiteral("for the rules"), 2));
    EXPECT_EQ(plain.size(), 7);
    EXPECT_FALSE(plain.contains(QStringLiteral("Follow Reference")));

    const QStringList entries =
        RightClickAt(PointOf(QStringLiteral("Section 3.1"), 3), QStringLiteral("Follow Reference"));
    // The usual seven entries follow unchanged after the new one and its separator, which makes
    // nine.
    ASSERT_EQ(entries.size(), 9);
    EXPECT_EQ(entries.mid(0, 2), (QStringList{"Follow Reference", "-"}));
    EXPECT_EQ(entries.mid(2), plain);
    EXPECT_TRUE(gui_test::WaitFor([&] { return FirstVisible() == LineOf(QStringLiteral("3.1.  Details")); }));
    EXPECT_EQ(History().size(), 2u);
}

} // namespace
