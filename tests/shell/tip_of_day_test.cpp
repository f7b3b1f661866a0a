// The tip of the day: which lines of tips.txt are tips, where the reading goes on, when it starts
// over, what "StartUp" records, and the tip at start-up.
#include "gui_test_support.h"
#include "tip_of_day_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

using gui_test::AppTest;
using gui_test::FixtureDir;
using gui_test::ScopedSettings;

// Drives the tip dialog directly against a tips.txt written by each test, then through whole
// program starts. Constructing a dialog reads one tip and stores the position after it together
// with the file's stamp, so successive dialogs continue from each other through the profile. The
// tests steer the reading by changing those stored values between dialogs. The start-up choice
// takes a separate path and is stored only when the dialog is accepted.
const QString kTip = QStringLiteral("Tip");

// Runs without an application object of the program: settings and tips folder are temporary, and
// message boxes are caught by a hook. The program directory and the hook are global, so both must
// be put back after each test.
class TipOfDayTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_settings.IsValid());
        ASSERT_TRUE(m_dir.IsValid());
        m_savedDir = g_strProgramDir;
        g_strProgramDir = m_dir.Path(QString()) + u'/';
        // Answering Ok at once keeps a message box from blocking the test, and the text is kept
        // for the checks.
        SetMessageBoxHook([this](const QString& text, QMessageBox::Icon) {
            m_messages << text;
            return int(QMessageBox::Ok);
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it must be gone before the fixture is destroyed.
        SetMessageBoxHook(nullptr);
        g_strProgramDir = m_savedDir;
    }
    void WriteTips(const QByteArray& bytes) { m_dir.Write(QStringLiteral("tips.txt"), bytes); }

    // The tip of a new dialog, then the tips that "Next Tip" shows, count in all.
    QStringList Tips(int count) {
        // The constructor already reads the first tip, so only count - 1 calls of OnNextTip
        // follow.
        CTipOfDayDlg dlg;
        QStringList tips{dlg.m_strTip};
        for (int i = 1; i < count; ++i) {
            dlg.OnNextTip();
            tips << dlg.m_strTip;
        }
        return tips;
    }
    // The default of 77777 lies far outside the small files used here, so a missing entry cannot
    // pass for a real position.
    static std::uint32_t FilePos() { return CProfile::GetProfileInt(kTip, QStringLiteral("FilePos"), 77777); }

    ScopedSettings m_settings;
    FixtureDir m_dir;
    QString m_savedDir;
    QStringList m_messages;
};

struct TipsCase {
    const char* name;
    QByteArray file;
    QStringList expected; // the first tip, then each Next Tip
};

TEST_F(TipOfDayTest, WhichLinesAreTipsAndInWhatOrder) {
    // One read yields at most 999 characters, so 1,500 come back as 999 and then 501 with the
    // newline. The second piece counts as a tip because it does not begin with a blank or a
    // semicolon.
    const QByteArray x1500(1500, 'x');
    const std::vector<TipsCase> cases = {
        {"comments, blank-led and empty lines are skipped; the end wraps to the start",
         "; a comment\n\n   indented\n\tafter a tab\nFirst tip.\n;another\nSecond tip.\n",
         {"First tip.\n", "Second tip.\n", "First tip.\n"}},
        {"a line of 1,500 characters reads as two",
         x1500 + "\nShort.\n",
         {QString(999, u'x'), QString(501, u'x') + u'\n', "Short.\n", QString(999, u'x')}},
        {"the rest of a long line that begins with a blank is skipped",
         QByteArray(999, 'y') + "  rest\nNext.\n",
         {QString(999, u'y'), "Next.\n", QString(999, u'y')}},
        {"CR LF line ends read as newlines", "One.\r\n\r\n;c\r\nTwo.\r\n", {"One.\n", "Two.\n", "One.\n"}},
        {"a last line without a newline", "Alpha.\nOmega", {"Alpha.\n", "Omega", "Alpha.\n"}},
        {"UTF-8 text", "Caf\xc3\xa9 \xe2\x80\x94 tip.\n", {QStringLiteral("Caf\u00e9 \u2014 tip.\n")}},
    };
    for (const TipsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the position and stamp of the previous case, so that every file is read from its
        // start.
        CProfile::DeleteSection(kTip);
        WriteTips(c.file);
        // The length of the expected list sets how many tips are read; a list longer than the
        // file's tips tests the wrap to the start.
        EXPECT_EQ(Tips(static_cast<int>(c.expected.size())), c.expected);
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'|').toStdString();
    }
}

TEST_F(TipOfDayTest, AFileWithoutATipEndsTheSearchWithOneMessage) {
    // Neither file can ever yield a tip, so a search that simply wrapped at the end would go round
    // for good.
    for (const QByteArray& file :
         {QByteArray("; only comments\n\n  indented\n\tand tabbed\n"), QByteArray()}) {
        m_messages.clear();
        WriteTips(file);
        CTipOfDayDlg dlg;
        EXPECT_TRUE(dlg.m_strTip.isEmpty());
        EXPECT_EQ(m_messages, QStringList{QStringLiteral("Trouble reading the tips file")});
        dlg.OnNextTip();
        EXPECT_EQ(m_messages.size(), 2) << "each search ends, with its message";
    }
}

TEST_F(TipOfDayTest, EveryConstructionMovesOnByOneTipAndAReplacedFileStartsOver) {
    WriteTips("; tips\nA\nB\nC\n");
    QStringList firsts;
    // Each dialog is a temporary that is never accepted or rejected, so the position must have
    // been stored by the construction alone.
    for (int i = 0; i < 4; ++i)
        firsts << CTipOfDayDlg().m_strTip;
    EXPECT_EQ(firsts, (QStringList{"A\n", "B\n", "C\n", "A\n"}));
    // The fourth dialog wrapped and read the first tip again: 7 bytes for the comment line and 2
    // for "A" with its newline make 9.
    EXPECT_EQ(FilePos(), 9u) << "just after the first tip";
    EXPECT_EQ(CProfile::GetProfileString(kTip, QStringLiteral("TimeStamp")),
              CTipOfDayDlg::FileStamp(m_dir.Path(QStringLiteral("tips.txt"))));

    // Next Tip moves the stored position on as well.
    {
        CTipOfDayDlg dlg; // B
        dlg.OnNextTip();  // C
    }
    EXPECT_EQ(CTipOfDayDlg().m_strTip, QStringLiteral("A\n"));

    // A stamp of another file: the position belongs to that one, and the reading starts over.
    CProfile::WriteProfileString(kTip, QStringLiteral("TimeStamp"),
                                 QStringLiteral("Thu Jan  1 00:00:00 1970"));
    // The stored position was 9, which would have given B; the foreign stamp makes it void.
    EXPECT_EQ(CTipOfDayDlg().m_strTip, QStringLiteral("A\n"));
    // The restart stored the right stamp again, so the reading goes on from the new position.
    EXPECT_EQ(CTipOfDayDlg().m_strTip, QStringLiteral("B\n"));
    // A position past the end of a file edited in place wraps to its start.
    CProfile::WriteProfileInt(kTip, QStringLiteral("FilePos"), 5000);
    // The file has only 13 bytes. The stamp still matches, so it is the end of the file, not a
    // stamp, that sends the reading back.
    EXPECT_EQ(CTipOfDayDlg().m_strTip, QStringLiteral("A\n"));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(TipOfDayTest, APositionThatCannotBeSoughtIsReportedOnce) {
    WriteTips("A\nB\n");
    // With a matching stamp the bad position is really used; otherwise the reading would start
    // over and never try it.
    CTipOfDayDlg().m_strTip; // stores the file's stamp
    CProfile::WriteProfileInt(kTip, QStringLiteral("FilePos"), 0xFFFFFFFFu);
    CTipOfDayDlg dlg;
    EXPECT_TRUE(dlg.m_strTip.isEmpty());
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Trouble reading the tips file")});
    // The file exists, so the user may still try for another tip, unlike when it is missing.
    EXPECT_TRUE(dlg.GetNextTipButton()->isEnabled());
}

TEST_F(TipOfDayTest, WithoutTheFileTheTipSaysSoAndNothingIsStored) {
    // No tips.txt has been written, so the constructor finds an empty folder.
    CTipOfDayDlg dlg;
    EXPECT_EQ(dlg.m_strTip, QStringLiteral("Tips file does not exist in the prescribed directory"));
    EXPECT_EQ(dlg.GetTipLabel()->text(), dlg.m_strTip);
    EXPECT_FALSE(dlg.GetNextTipButton()->isEnabled());
    EXPECT_TRUE(dlg.m_bShowAtStartup) << "no Tip values at all: shown at start-up";
    dlg.reject();
    EXPECT_FALSE(CProfile::HasEntry(kTip, QStringLiteral("FilePos")));
    EXPECT_FALSE(CProfile::HasEntry(kTip, QStringLiteral("StartUp")));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(TipOfDayTest, OnlyCloseStoresTheStartUpChoice) {
    WriteTips("A\nB\n");
    {
        CTipOfDayDlg dlg;
        EXPECT_TRUE(dlg.GetShowCheck()->isChecked());
        dlg.GetShowCheck()->setChecked(false);
        dlg.GetNextTipButton()->click();
        EXPECT_FALSE(dlg.GetShowCheck()->isChecked()) << "Next Tip keeps the box as the user left it";
        // The label shows the tip without the newline that m_strTip keeps.
        EXPECT_EQ(dlg.GetTipLabel()->text(), QStringLiteral("B"));
        dlg.reject(); // Escape or the close box
    }
    EXPECT_FALSE(CProfile::HasEntry(kTip, QStringLiteral("StartUp")));
    {
        CTipOfDayDlg dlg;
        dlg.GetShowCheck()->setChecked(false);
        QTest::mouseClick(dlg.GetCloseButton(), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // The stored value is the reverse of the box: 1 means do not show. The default of 7 tells a
    // missing entry from either choice.
    EXPECT_EQ(CProfile::GetProfileInt(kTip, QStringLiteral("StartUp"), 7), 1u);
    {
        CTipOfDayDlg dlg;
        EXPECT_FALSE(dlg.m_bShowAtStartup);
        EXPECT_FALSE(dlg.GetShowCheck()->isChecked());
        dlg.GetShowCheck()->setChecked(true);
        dlg.accept();
    }
    EXPECT_EQ(CProfile::GetProfileInt(kTip, QStringLiteral("StartUp"), 7), 0u);
}

class StartupTipTest : public AppTest {
protected:
    // StartUp is stored inverted, so showing the tip writes 0.
    void SetTipsAtStartUp(bool show) {
        CProfile::WriteProfileInt(kTip, QStringLiteral("StartUp"), show ? 0 : 1);
    }
};

TEST_F(StartupTipTest, ShownAtStartUpUnlessTurnedOffOrEmbedded) {
    struct Case {
        const char* name;
        bool show;
        QStringList arguments;
        bool expectShown;
    };
    // The last two rows leave the tip turned on, so that only the argument can be what holds it
    // back.
    const std::vector<Case> cases = {
        {"turned on", true, {}, true},
        {"turned off", false, {}, false},
        {"embedding", true, {QStringLiteral("/Embedding")}, false},
        {"automation", true, {QStringLiteral("-automation")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTipsAtStartUp(c.show);
        CProfile::WriteProfileInt(kTip, QStringLiteral("FilePos"), 0);
        // The watch has to exist before Start, since the tip opens as a modal dialog while the
        // program is starting.
        gui_test::ModalWatch watch;
        ASSERT_TRUE(Start(c.arguments));
        EXPECT_EQ(watch.Seen().contains(QStringLiteral("modal:Tip of the Day")), c.expectShown)
            << watch.Seen().join(u',').toStdString();
        Quit();
    }
}

} // namespace
