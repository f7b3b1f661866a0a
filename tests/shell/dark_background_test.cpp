// The dark background: View > "Dark Background" shows every view light on a dark page, each line
// class in its configured colour with the lightness inverted, without touching the stored settings;
// the reader's place stays, the choice comes back after a restart, and sheets print as configured.
#include "gui_test_support.h"

#include "print_engine.h"
#include "reading_settings.h"

#include <QScrollBar>
#include <QTextBlock>

namespace {

using gui_test::AppTest;

// Splits the packed value into its channels, so that a stored colour can be compared with what
// Qt's formats and palettes return: RGB(200, 0, 0) becomes QColor(200, 0, 0).
QColor ToColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Reads the same settings from three sides: the formats in the view's document, the g_cf globals
// and the stored profile. The page may change while the other two must not.
class DarkBackgroundTest : public AppTest {
protected:
    // Takes the format of the line's first fragment, so the line must hold text: an empty block
    // has no fragment to ask. Lines are block numbers counted from 0.
    static QTextCharFormat FormatAt(CQuilletView* view, uint32_t line) {
        return view->document()->findBlockByNumber(static_cast<int>(line)).begin().fragment().charFormat();
    }
    // Ordinary text, a section heading and a page footer, with their configured colours.
    std::vector<std::pair<uint32_t, COLORREF>> Samples() const {
        // The globals are read at each call, so the expected colours are those in force at that
        // moment, also after the restart.
        return {{10, g_cfDefault.crTextColor},
                {m_rfc.headings[1].line, g_cfSection.crTextColor},
                {m_rfc.footerLines[0], g_cfHeaderFooter.crTextColor}};
    }
    static QStringList ConfigValues() {
        // Two strings for each of the three prefixes, font and colour. A colour entry that is
        // absent reads as 7, so one written later shows up as a difference.
        QStringList values;
        for (const char* prefix : {PREFIX_FONT_DEFAULT, PREFIX_FONT_SECTION, PREFIX_FONT_HF})
            values << CProfile::GetProfileString(QString::fromLatin1(PROFILE_CONFIG),
                                                 QString::fromLatin1(prefix) +
                                                     QString::fromLatin1(SUFFIX_FONT))
                   << QString::number(CProfile::GetProfileInt(
                          QString::fromLatin1(PROFILE_CONFIG),
                          QString::fromLatin1(prefix) + QString::fromLatin1(SUFFIX_COLOR), 7));
        return values;
    }

    gui_test::RfcFixture m_rfc = gui_test::MakeRfc({});
};

TEST_F(DarkBackgroundTest, TheMenuCommandDarkensEveryViewAndKeepsThePlaceAndTheSettings) {
    StoreFlags(1, 0);
    // Written before Start, because the test counts its switches from a light page.
    CProfile::WriteProfileInt(QString::fromLatin1(PROFILE_VIEW), QString::fromLatin1(ENTRY_DARK_BACKGROUND),
                              0);
    const QString path = m_files.Write(QStringLiteral("rfc9999.txt"), m_rfc.bytes);
    ASSERT_TRUE(Start({path}));
    CQuilletView* view = ViewOf(ActiveFrame());
    // Both baselines are plain values taken before the first switch, so they outlive the view and
    // still serve after the restart.
    const QStringList stored = ConfigValues();
    const QColor lightBase = view->palette().color(QPalette::Base);
    for (const auto& [line, colour] : Samples())
        EXPECT_EQ(FormatAt(view, line).foreground().color(), ToColor(colour)) << line;

    view->GetRichEditCtrl().LineScroll(50);
    // Read back instead of assuming 50, and required to be above 0: at the top of the text,
    // keeping the place would prove nothing.
    const long top = view->GetRichEditCtrl().GetFirstVisibleLine();
    ASSERT_GT(top, 0);
    // A selection made backwards, from its end to its start.
    const long selStart = view->GetRichEditCtrl().LineIndex(top + 2);
    QTextCursor selection = view->textCursor();
    // The first call sets anchor and position to selStart + 9, the second moves the position alone
    // to selStart + 3. Restoring just the start and end of the selection would swap the two.
    selection.setPosition(static_cast<int>(selStart + 9));
    selection.setPosition(static_cast<int>(selStart + 3), QTextCursor::KeepAnchor);
    view->setTextCursor(selection);
    QMenu* menu = PrepareMenu(QStringLiteral("&View"));
    ASSERT_NE(menu, nullptr);
    QAction* dark = Main()->GetAction(ID_VIEW_DARK_BACKGROUND);
    ASSERT_TRUE(menu->actions().contains(dark));
    EXPECT_EQ(dark->text(), QStringLiteral("&Dark Background"));
    EXPECT_FALSE(dark->isChecked());
    dark->trigger();
    // Brings the check mark up to date before it is read.
    Main()->UpdateAllCommands();
    EXPECT_TRUE(dark->isChecked());

    EXPECT_EQ(view->palette().color(QPalette::Base), ToColor(DARK_BACKGROUND_COLOR));
    EXPECT_LT(view->palette().color(QPalette::Base).lightness(), lightBase.lightness());
    for (const auto& [line, colour] : Samples()) {
        SCOPED_TRACE(line);
        const QTextCharFormat format = FormatAt(view, line);
        EXPECT_EQ(format.foreground().color(), ToColor(DarkTextColor(colour)));
        // The format carries the configured colour beside the one shown, under a property of its
        // own.
        EXPECT_EQ(format.colorProperty(PRINT_FOREGROUND_PROPERTY), ToColor(colour));
    }
    EXPECT_EQ(view->GetRichEditCtrl().GetFirstVisibleLine(), top);
    EXPECT_EQ(view->textCursor().anchor(), selStart + 9);
    EXPECT_EQ(view->textCursor().position(), selStart + 3);
    // Laying the text out anew must not count as a jump of the reader.
    EXPECT_EQ(view->History().m_arHistory.size(), 1u);
    EXPECT_EQ(ConfigValues(), stored);
    EXPECT_EQ(g_cfSection.crTextColor, GetDefaultSet().cfSection.crTextColor);

    // A window opened now is dark from the start; the choice survives a restart.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_WINDOW_NEW));
    ASSERT_TRUE(gui_test::WaitFor([&] { return Frames().size() == 2; }));
    EXPECT_EQ(ViewOf(ActiveFrame())->palette().color(QPalette::Base), ToColor(DARK_BACKGROUND_COLOR));
    // The view belongs to the run that ends here, so the pointer is fetched again after the second
    // Start.
    Quit();
    ASSERT_TRUE(Start({path}));
    view = ViewOf(ActiveFrame());
    EXPECT_EQ(g_bDarkBackground, 1);
    EXPECT_EQ(FormatAt(view, 10).foreground().color(), ToColor(DarkTextColor(g_cfDefault.crTextColor)));

    ASSERT_TRUE(Main()->ExecuteCommand(ID_VIEW_DARK_BACKGROUND));
    EXPECT_EQ(g_bDarkBackground, 0);
    for (const auto& [line, colour] : Samples()) {
        EXPECT_EQ(FormatAt(view, line).foreground().color(), ToColor(colour)) << line;
        // Back on the light page the property must be gone, not merely equal to the text colour.
        EXPECT_FALSE(FormatAt(view, line).hasProperty(PRINT_FOREGROUND_PROPERTY)) << line;
    }
    EXPECT_EQ(view->palette().color(QPalette::Base), lightBase);
    EXPECT_EQ(ConfigValues(), stored);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

// The text is laid out anew in the page's colours: the caret stays where the reader left it and the
// references in sight stay underlined.
TEST_F(DarkBackgroundTest, KeepsTheCaretAndTheUnderlinedReferences) {
    StoreFlags(1, 0);
    CProfile::WriteProfileInt(QString::fromLatin1(PROFILE_VIEW), QString::fromLatin1(ENTRY_DARK_BACKGROUND),
                              0);
    // The third line starts at offset 18 (16 characters, a line end, an empty line), so position
    // 24 below is just behind "See", away from both ends of the text.
    const QString path = m_files.Write(QStringLiteral("refs.txt"),
                                       "1.  Introduction\n\n   See Section 2 and RFC 2119 for the words.\n\n"
                                       "2.  Words\n\n   Text.\n");
    ASSERT_TRUE(Start({path}));
    CQuilletView* view = ViewOf(ActiveFrame());
    auto underlined = [&] {
        QStringList texts;
        for (const QTextEdit::ExtraSelection& mark : view->Highlights(HighlightLayer::References))
            texts << mark.cursor.selectedText();
        return texts;
    };
    const QStringList references{QStringLiteral("Section 2"), QStringLiteral("RFC 2119")};
    // The underlining may arrive after the document opens, so the test waits for it before it
    // switches anything.
    ASSERT_TRUE(gui_test::WaitFor([&] { return underlined() == references; }));
    QTextCursor caret = view->textCursor();
    caret.setPosition(24);
    view->setTextCursor(caret);

    // The command flips the state, so the first pass turns the dark page on and the second turns
    // it off. The caret must be right at once, while the references may take a moment.
    for (int dark : {1, 0}) {
        SCOPED_TRACE(dark);
        ASSERT_TRUE(Main()->ExecuteCommand(ID_VIEW_DARK_BACKGROUND));
        EXPECT_EQ(g_bDarkBackground, dark);
        EXPECT_EQ(view->textCursor().position(), 24);
        EXPECT_TRUE(gui_test::WaitFor([&] { return underlined() == references; }))
            << underlined().join(u',').toStdString();
    }
}

} // namespace
