// A remembered session: the main window's geometry, the width of the index panes and the place in
// each document come back after a restart, whichever way the document is opened again; a few hundred
// places are kept, the oldest dropped; reopening the documents of the last session is off until asked.
#include "gui_test_support.h"

#include "reading_settings.h"
#include "session.h"

#include <QFileInfo>
#include <QMdiSubWindow>

namespace {

using gui_test::AppTest;

class SessionTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        StoreFlags(1, 0);
        m_rfc = gui_test::MakeRfc({8, 40, 8, true});
    }
    static long TopLine(CChildFrame* frame) { return ViewOf(frame)->GetRichEditCtrl().GetFirstVisibleLine(); }
    bool TopLineIs(long line) {
        return gui_test::WaitFor([&] { return ActiveFrame() != nullptr && TopLine(ActiveFrame()) == line; });
    }
    gui_test::RfcFixture m_rfc;
};

TEST_F(SessionTest, WindowAndPaneWidthComeBackAfterARestart) {
    const QString path = m_files.Write(QStringLiteral("rfc9999.txt"), m_rfc.bytes);
    // A first run leaves its window even when nobody moved it.
    ASSERT_TRUE(Start());
    Quit();
    EXPECT_FALSE(CProfile::GetProfileBinary(QStringLiteral("Session"), QStringLiteral("Geometry")).isEmpty());
    ASSERT_TRUE(Start({path}));
    CChildFrame* frame = ActiveFrame();
    ASSERT_TRUE(gui_test::WaitFor([&] { return frame->GetShownBarWidth() > 0; }));
    EXPECT_NEAR(frame->GetShownBarWidth(), PANE_WIDTH_DEFAULT, 2) << "a first start";
    Main()->resize(900, 640);
    frame->resizeDocks({&frame->m_wndSectionIndexBar}, {330}, Qt::Horizontal);
    ASSERT_TRUE(gui_test::WaitFor([&] { return std::abs(frame->GetShownBarWidth() - 330) <= 2; }));
    const QSize size = Main()->size();
    Quit();

    ASSERT_TRUE(Start({path}));
    EXPECT_EQ(Main()->size(), size);
    frame = ActiveFrame();
    ASSERT_TRUE(gui_test::WaitFor([&] { return std::abs(frame->GetShownBarWidth() - 330) <= 2; }))
        << frame->GetShownBarWidth();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(SessionTest, EachDocumentReopensWhereTheReaderLeftItWhicheverWayItIsOpened) {
    const QString path = m_files.Write(QStringLiteral("rfc9999.txt"), m_rfc.bytes);
    const QString other = m_files.Write(QStringLiteral("other.txt"), m_rfc.bytes);
    ASSERT_TRUE(Start({path}));
    ViewOf(ActiveFrame())->GetRichEditCtrl().LineScroll(123);
    ASSERT_EQ(TopLine(ActiveFrame()), 123);
    // Scrolling records nothing: Back stays unavailable.
    EXPECT_EQ(ViewOf(ActiveFrame())->History().m_arHistory.size(), 1u);
    ASSERT_TRUE(CloseActiveWindow());

    // Open again in the same run.
    ASSERT_NE(OpenFile(path), nullptr);
    EXPECT_TRUE(TopLineIs(123));
    // The caret with it, so that paging by key goes on from there.
    EXPECT_EQ(ViewOf(ActiveFrame())->GetRichEditCtrl().LineFromChar(-1), 123);
    EXPECT_EQ(ViewOf(ActiveFrame())->History().m_arHistory.size(), 1u);
    ViewOf(ActiveFrame())->GetRichEditCtrl().LineScroll(77 - 123);
    ASSERT_NE(OpenFile(other), nullptr);
    EXPECT_EQ(TopLine(ActiveFrame()), 0) << "a document never read starts at the top";
    Quit();

    // From the command line after a restart: the place at exit.
    ASSERT_TRUE(Start({path}));
    EXPECT_TRUE(TopLineIs(77));
    ASSERT_TRUE(CloseActiveWindow());
    // From the recent-file list.
    QMenu* file = PrepareMenu(QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    QAction* recent = nullptr;
    for (QAction* action : file->actions())
        if (action->text().endsWith(QStringLiteral("rfc9999.txt")))
            recent = action;
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    EXPECT_TRUE(TopLineIs(77));

    // A place counted in the other mode brings its mode back with it, whatever the setting says.
    Quit();
    StoreFlags(0, 0);
    ASSERT_TRUE(Start({path}));
    EXPECT_EQ(ViewOf(ActiveFrame())->GetMode(), DisplayMode::Original);
    EXPECT_TRUE(TopLineIs(77));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(SessionTest, EachDocumentReopensInTheModeItWasReadInAtItsPlaceWithTheBarsOfThatMode) {
    struct Case {
        const char* name;
        int settingOriginal; // the mode the setting gives a document at its opening
        long line;           // where the reader left it, in the mode switched to
    };
    const Case cases[] = {
        {"setting original, read without headers", 1, 100},
        {"setting without headers, read as printed", 0, 100},
        {"setting original, left at the top without headers", 1, 0},
        {"setting without headers, left at the top as printed", 0, 0},
    };
    const QString path = m_files.Write(QStringLiteral("rfc9999.txt"), m_rfc.bytes);
    const auto bars = [](CChildFrame* frame) {
        return std::vector<bool>{frame->m_wndPageIndexBar.IsWindowVisible(),
                                 frame->m_wndSectionIndexBarNoHF.IsWindowVisible(),
                                 frame->m_wndSectionIndexBar.IsWindowVisible()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFlags(c.settingOriginal, 0);
        const DisplayMode setting = c.settingOriginal ? DisplayMode::Original : DisplayMode::NoHeaderFooter;
        const DisplayMode read = c.settingOriginal ? DisplayMode::NoHeaderFooter : DisplayMode::Original;
        ASSERT_TRUE(Start({path}));
        ASSERT_EQ(ViewOf(ActiveFrame())->GetMode(), setting);
        ASSERT_TRUE(Main()->ExecuteCommand(ID_RESERVE_HEADER_FOOTER));
        ASSERT_EQ(ViewOf(ActiveFrame())->GetMode(), read);
        const std::vector<bool> switched = bars(ActiveFrame());
        ViewOf(ActiveFrame())->GetRichEditCtrl().LineScroll(c.line);
        ASSERT_EQ(TopLine(ActiveFrame()), c.line);

        // Closed and opened again in the same run, then after a restart.
        ASSERT_TRUE(CloseActiveWindow());
        ASSERT_NE(OpenFile(path), nullptr);
        EXPECT_EQ(ViewOf(ActiveFrame())->GetMode(), read) << "opened again";
        EXPECT_TRUE(TopLineIs(c.line)) << TopLine(ActiveFrame());
        EXPECT_EQ(bars(ActiveFrame()), switched);
        Quit();

        ASSERT_TRUE(Start({path}));
        EXPECT_EQ(ViewOf(ActiveFrame())->GetMode(), read) << "after a restart";
        EXPECT_TRUE(TopLineIs(c.line)) << TopLine(ActiveFrame());
        EXPECT_EQ(bars(ActiveFrame()), switched);
        // The caret with it, so that the keys read on from there.
        EXPECT_EQ(ViewOf(ActiveFrame())->GetRichEditCtrl().LineFromChar(-1), c.line);
        // A document never read keeps the mode of the setting.
        ASSERT_NE(OpenFile(m_files.Write(QStringLiteral("unread.txt"), m_rfc.bytes)), nullptr);
        EXPECT_EQ(ViewOf(ActiveFrame())->GetMode(), setting);
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
        Quit();
        CProfile::WriteProfileBinary(QStringLiteral("Session"), QStringLiteral("Positions"), QByteArray());
    }
}

TEST_F(SessionTest, APlaceRememberedAgainMovesToTheFrontAndTheOldestGoBeyondTheCap) {
    CSession session;
    for (int i = 0; i < CSession::MAX_POSITIONS + 5; ++i)
        session.Remember(m_files.Path(QStringLiteral("f%1.txt").arg(i)), 0, static_cast<uint32_t>(i));
    session.Remember(m_files.Path(QStringLiteral("f10.txt")), 1, 999);
    session.SavePositions();

    CSession loaded;
    loaded.Load();
    ASSERT_EQ(loaded.Positions().size(), static_cast<std::size_t>(CSession::MAX_POSITIONS));
    EXPECT_EQ(loaded.Positions().front().path, CSession::Key(m_files.Path(QStringLiteral("f10.txt"))));
    EXPECT_EQ(loaded.Positions().front().line, 999u);
    EXPECT_EQ(loaded.Positions().front().mode, 1);
    for (int i : {0, 1, 2, 3, 4})
        EXPECT_FALSE(loaded.Find(m_files.Path(QStringLiteral("f%1.txt").arg(i)))) << i;
    for (int i : {5, 150, CSession::MAX_POSITIONS + 4}) {
        const auto found = loaded.Find(m_files.Path(QStringLiteral("f%1.txt").arg(i)));
        ASSERT_TRUE(found) << i;
        EXPECT_EQ(found->line, static_cast<uint32_t>(i));
    }
    // Damaged or foreign bytes read as no places, never as more than the cap.
    static const char kDamaged[] = "\x00\x00\x00\x01\xff\xff\xff\xff garbage";
    EXPECT_TRUE(CSession::Deserialize(QByteArray(kDamaged, sizeof kDamaged - 1)).empty());
    EXPECT_TRUE(CSession::Deserialize(QByteArray("not a list")).empty());
}

TEST_F(SessionTest, ReopeningTheLastDocumentsIsOffUntilAskedFor) {
    const QString a = m_files.Write(QStringLiteral("a.txt"), m_rfc.bytes);
    const QString b = m_files.Write(QStringLiteral("b.txt"), m_rfc.bytes);
    ASSERT_TRUE(Start({a, b}));
    ASSERT_EQ(Template()->GetDocuments().size(), 2u);
    Main()->UpdateCommand(ID_REOPEN_DOCUMENTS);
    QAction* reopen = Main()->GetAction(ID_REOPEN_DOCUMENTS);
    ASSERT_TRUE(reopen->isEnabled());
    EXPECT_FALSE(reopen->isChecked());
    Quit();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Template()->GetDocuments().empty());

    ASSERT_NE(OpenFile(a), nullptr);
    ASSERT_NE(OpenFile(b), nullptr);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_REOPEN_DOCUMENTS));
    Main()->UpdateCommand(ID_REOPEN_DOCUMENTS);
    EXPECT_TRUE(Main()->GetAction(ID_REOPEN_DOCUMENTS)->isChecked());
    Quit();
    ASSERT_TRUE(Start());
    QStringList open;
    for (const auto& doc : Template()->GetDocuments())
        open << QFileInfo(doc->GetPathName()).fileName();
    open.sort();
    EXPECT_EQ(open, (QStringList{"a.txt", "b.txt"}));
    Quit();
    // A file gone since is left out without a word; files named on the command line win.
    ASSERT_TRUE(QFile::remove(b));
    ASSERT_TRUE(Start());
    ASSERT_EQ(Template()->GetDocuments().size(), 1u);
    Quit();
    const QString c = m_files.Write(QStringLiteral("c.txt"), m_rfc.bytes);
    ASSERT_TRUE(Start({c}));
    ASSERT_EQ(Template()->GetDocuments().size(), 1u);
    EXPECT_EQ(QFileInfo(Template()->GetDocuments().front()->GetPathName()).fileName(),
              QStringLiteral("c.txt"));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

} // namespace
