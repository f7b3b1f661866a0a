// Copy: the selection goes to the clipboard as plain text with the line ends of this system, without
// the file's carriage returns and form feeds; without a selection there is nothing to copy.
#include "editing_fixture.h"

namespace {

using editing_test::EditingTest;

// The fixture with CR LF line ends, as RFCs are published.
QByteArray WithCrLf(QByteArray bytes) {
    return bytes.replace("\n", "\r\n");
}

QString ClipboardText() {
    return QApplication::clipboard()->text();
}

TEST_F(EditingTest, CopyPutsThePlainTextOfTheSelectionOnTheClipboard) {
    const gui_test::RfcFixture rfc = gui_test::MakeRfc();
    const QStringList lines = gui_test::ShownLines(rfc.bytes);
    for (const bool crlf : {true, false}) {
        SCOPED_TRACE(crlf ? "CR LF file" : "LF file");
        CQuilletView* view = StartOn(crlf ? WithCrLf(rfc.bytes) : rfc.bytes);
        ASSERT_NE(view, nullptr);
        CRichEditCtrl& ctrl = view->GetRichEditCtrl();

        // Across a page break: from inside the footer to inside the header, past the form feed's line.
        const long footer = static_cast<long>(rfc.footerLines[0]);
        const long header = static_cast<long>(rfc.formFeedLines[0]) + 1;
        ASSERT_EQ(header, footer + 2);
        ctrl.SetSel(ctrl.LineIndex(footer) + 6, ctrl.LineIndex(header) + 8);
        ASSERT_TRUE(Main()->ExecuteCommand(ID_EDIT_COPY));
        EXPECT_EQ(ClipboardText(), lines[footer].mid(6) + u'\n' + u'\n' + lines[header].left(8));

        // The whole text, chosen with Select All.
        ASSERT_TRUE(Main()->ExecuteCommand(ID_EDIT_SELECT_ALL));
        ASSERT_TRUE(Main()->ExecuteCommand(ID_EDIT_COPY));
        const QString all = ClipboardText();
        EXPECT_FALSE(all.contains(u'\r'));
        EXPECT_FALSE(all.contains(u'\f'));
        EXPECT_EQ(all, lines.join(u'\n'));

        if (!crlf) {
            // Without headers and footers, the last line of one page runs straight on into the first
            // of the next, on screen and on the clipboard.
            ASSERT_TRUE(Main()->ExecuteCommand(ID_RESERVE_HEADER_FOOTER));
            ASSERT_EQ(view->GetMode(), DisplayMode::NoHeaderFooter);
            const QString lastOfPage1 = lines[footer - 4];
            const QString firstOfPage2 = lines[header + 2];
            const int at = static_cast<int>(view->toPlainText().split(u'\n').indexOf(lastOfPage1));
            ASSERT_GE(at, 0);
            const long next = ctrl.LineIndex(at + 1);
            ctrl.SetSel(ctrl.LineIndex(at), next + ctrl.LineLength(next));
            ASSERT_TRUE(Main()->ExecuteCommand(ID_EDIT_COPY));
            EXPECT_EQ(ClipboardText(), lastOfPage1 + u'\n' + firstOfPage2);
        }
        Quit();
    }
}

TEST_F(EditingTest, CopyIsDisabledWithoutASelectionAndTheKeysFollowIt) {
    const gui_test::RfcFixture rfc = gui_test::MakeRfc();
    CQuilletView* view = StartOn(rfc.bytes);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Activate());
    view->setFocus();
    CRichEditCtrl& ctrl = view->GetRichEditCtrl();
    QAction* copy = Main()->GetAction(ID_EDIT_COPY);
    const QString before = QStringLiteral("held before");
    QApplication::clipboard()->setText(before);

    ctrl.SetSel(ctrl.LineIndex(2) + 3, ctrl.LineIndex(2) + 3);
    Main()->UpdateAllCommands();
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(Main()->QueryCommand(ID_EDIT_COPY).m_bEnabled);
    EXPECT_FALSE(Main()->ExecuteCommand(ID_EDIT_COPY));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(ClipboardText(), before);

    // A selection made with the keyboard enables Copy at idle time; both keys copy it.
    const QStringList lines = gui_test::ShownLines(rfc.bytes);
    ctrl.SetSel(ctrl.LineIndex(4), ctrl.LineIndex(4));
    QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_TRUE(gui_test::WaitFor([&] { return copy->isEnabled(); }));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(gui_test::WaitFor([&] { return ClipboardText() == lines[4]; }))
        << ClipboardText().toStdString();

    QApplication::clipboard()->setText(before);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(gui_test::WaitFor([&] { return ClipboardText() == lines[4]; }))
        << ClipboardText().toStdString();
}

} // namespace
