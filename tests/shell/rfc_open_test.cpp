// Opening RFCs by number in the whole program: from the library folders (plain and gzip files), by a
// click on a reference, from the command line, downloaded from a local server into the library, and
// the RFC index read from a fixture in the index's own format: the dialog's list, the tab's tooltip
// and the bar of obsoleting RFCs with its links.
#include "gui_test_support.h"
#include "library/gzip_bytes.h"
#include "library/http_test_server.h"
#include "library/rfc_index_fixture.h"

#include "library_settings.h"
#include "open_file_tabs.h"
#include "open_rfc_dlg.h"
#include "rfc_fetcher.h"
#include "rfc_index.h"
#include "rfc_library.h"
#include "rfc_notice_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

using gzip_test::Gzip;
using rfc_index_fixture::kIndex;

// An RFC-like text whose sections stand far enough apart for a jump to show.
QByteArray Rfc(int number, const QByteArray& extra = {}) {
    QByteArray text =
        "Request for Comments: " + QByteArray::number(number) + "\n\n1.  Introduction\n\n" + extra;
    for (int i = 0; i < 100; ++i)
        text += "   Line " + QByteArray::number(i) + " of RFC " + QByteArray::number(number) + ".\n";
    text += "2.  Second Section\n\n   Text.\n";
    // The blank lines leave room to scroll below the second heading. Without them the view would
    // reach its end before the heading became the first visible line, and the comparisons of
    // FirstVisible with LineOf would fail.
    for (int i = 0; i < 100; ++i)
        text += "\n";
    return text;
}

// Each test starts the program itself, so it can put files into the folders or answers on the
// server first. A local find and a download are told apart by the requests the server has
// recorded.
class RfcOpenTest : public gui_test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The server has to listen before its base URL is taken for the settings below. A fatal
        // failure here also keeps the test body from running.
        ASSERT_TRUE(m_user.isValid() && m_extra.isValid() && m_server.Listen());
        // This is a subfolder that nobody has created yet, so a test also covers a library whose
        // own folder is missing at the start.
        CRfcLibrary::SetUserFolder(m_user.filePath(QStringLiteral("rfc")));
        CLibrarySettings library = CLibrarySettings::Load();
        library.folders = QStringList{m_extra.path()};
        library.rfcBaseUrl = m_server.BaseUrl() + QStringLiteral("rfc/");
        library.draftBaseUrl = m_server.BaseUrl() + QStringLiteral("id/");
        // The settings are stored before any test calls Start, so the program starts with these
        // folders and with the local server in place of the real archives.
        library.Store();
    }
    void TearDown() override {
        AppTest::TearDown();
        // The folder is set through a static call and so would outlive the test. Left as it is, it
        // would point later tests in the same process at a temporary directory that is gone.
        CRfcLibrary::SetUserFolder(QString());
    }
    // The assertion inside returns from Put only. The calling test goes on after a failed write
    // and is still reported as failed. The file is closed when Put returns, so its bytes are there
    // for the program to read.
    void Put(const QString& folder, const QString& name, const QByteArray& bytes) {
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    CQuilletView* ActiveView() const { return ActiveFrame() != nullptr ? ViewOf(ActiveFrame()) : nullptr; }
    QString ActiveName() const {
        return ActiveFrame() != nullptr ? QFileInfo(ActiveFrame()->GetDocument()->GetPathName()).fileName()
                                        : QString();
    }
    // Needs an open document: ActiveView gives null without an active frame, and nothing here
    // checks for it. Tests therefore assert ActiveName or the view first.
    long FirstVisible() const { return ActiveView()->GetRichEditCtrl().GetFirstVisibleLine(); }
    // Gives the first line that begins with the text, leading spaces included, or -1 if there is
    // none. The result can be compared with FirstVisible because each line of the file is one text
    // block and both count from zero.
    static int LineOf(CQuilletView* view, const QString& text) {
        for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
            if (b.text().startsWith(text))
                return b.blockNumber();
        return -1;
    }
    // Waits for the download that is under way to end.
    bool WaitDownload() {
        // True means only that no download is running: a failed or cancelled one ends too, and so
        // does one that never began. What came of it has to be checked through the active
        // document, the messages or the folder.
        CRfcFetcher* fetcher = m_app->RfcFetcher();
        return gui_test::WaitFor([&] { return fetcher->CurrentDownload() == nullptr; }, 15000);
    }

    QTemporaryDir m_user;
    QTemporaryDir m_extra;
    http_test::CTestHttpServer m_server;
};

TEST_F(RfcOpenTest, OpensFromTheLibraryFoldersPlainOrCompressedAndJumpsToTheSection) {
    ASSERT_TRUE(Start());
    const QByteArray rfc = Rfc(1234);
    Put(m_extra.path(), QStringLiteral("rfc1234.txt.gz"), Gzip(rfc));
    // The three values are the number, the name and the section. An RFC is given by its number
    // with an empty name, a draft by 0 and its full name, and an empty section asks for no jump.
    ASSERT_TRUE(m_app->OpenDocumentByName(CNamedDocument{1234, QString(), QStringLiteral("2")}, nullptr));
    ASSERT_EQ(ActiveName(), QStringLiteral("rfc1234.txt.gz"));
    const QString shown = ActiveView()->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Request for Comments: 1234\n\n1.  Introduction")));
    // For this text that is 4 + 100 + 3 + 100 = 207 line ends, so a text cut short in
    // decompression would show here.
    EXPECT_EQ(shown.count(u'\n'), rfc.count('\n')) << "the text the file holds, every line";
    EXPECT_EQ(FirstVisible(), LineOf(ActiveView(), QStringLiteral("2.  Second Section")));
    // One entry is the place the document opened at, the other the jump to the section.
    EXPECT_EQ(ActiveView()->History().m_arHistory.size(), 2u);
    EXPECT_TRUE(m_server.Requests().isEmpty()) << "nothing downloaded";

    // Sections that are not there are said so; the document still opens.
    Put(m_extra.path(), QStringLiteral("rfc1235.txt"), Rfc(1235));
    // The fetcher takes the name as text, here "rfc1235" and further down the bare "4321". It
    // reports success although the section is missing, because the document itself was opened.
    ASSERT_TRUE(m_app->RfcFetcher()->Open(QStringLiteral("rfc1235"), QStringLiteral("9.9")));
    EXPECT_EQ(ActiveName(), QStringLiteral("rfc1235.txt"));
    EXPECT_EQ(Main()->statusBar()->currentMessage(), QStringLiteral("Section 9.9 is not in RFC 1235."));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();

    // A damaged compressed file is refused with the reason, like any unreadable file.
    QByteArray damaged = Gzip(rfc);
    // Only the second half is cut off, so the file is still found under its name and the failure
    // comes from reading its content.
    damaged.chop(damaged.size() / 2);
    Put(m_extra.path(), QStringLiteral("rfc1236.txt.gz"), damaged);
    m_app->OpenDocumentByName(CNamedDocument{1236, QString(), QString()}, nullptr);
    EXPECT_NE(ActiveName(), QStringLiteral("rfc1236.txt.gz"));
    // Exactly one message in the whole test: neither the good file nor the missing section before
    // it raised one.
    EXPECT_EQ(m_messages.size(), 1);
}

TEST_F(RfcOpenTest, ClickOnAnRfcReferenceOpensItFromTheLibrary) {
    ASSERT_TRUE(Start());
    Put(m_extra.path(), QStringLiteral("rfc3986.txt"), Rfc(3986));
    CChildFrame* frame =
        OpenFixture(QStringLiteral("reader.txt"), Rfc(1, "   See Section 2 of RFC 3986 here.\n"));
    ASSERT_NE(frame, nullptr);
    CQuilletView* view = ViewOf(frame);
    // The references in sight are not there at once but are found while the event loop runs.
    // Taking front() before that would read from an empty list.
    ASSERT_TRUE(gui_test::WaitFor([&] { return !view->References().VisibleReferences().empty(); }));
    const CViewReference ref = view->References().VisibleReferences().front();
    EXPECT_EQ(ref.TargetText(), "RFC3986#2");
    view->References().FollowReference(ref);
    ASSERT_EQ(ActiveName(), QStringLiteral("rfc3986.txt"));
    EXPECT_EQ(FirstVisible(), LineOf(ActiveView(), QStringLiteral("2.  Second Section")));

    // An RFC open from elsewhere is shown again, not looked up or downloaded.
    CChildFrame* elsewhere = OpenFixture(QStringLiteral("saved-copy.txt"), Rfc(8446));
    ASSERT_NE(elsewhere, nullptr);
    // With the reader in front again, the check that the other frame is active proves that the
    // call switched windows.
    frame->MDIActivate();
    ASSERT_TRUE(m_app->OpenDocumentByName(CNamedDocument{8446, QString(), QStringLiteral("2")}, nullptr));
    EXPECT_EQ(ActiveFrame(), elsewhere);
    EXPECT_EQ(FirstVisible(), LineOf(ActiveView(), QStringLiteral("2.  Second Section")));
    EXPECT_TRUE(m_server.Requests().isEmpty());
}

// "Section 2 of [HTTP]" opens the RFC that the entry of [HTTP] names, at that section; Back at the
// start of its history returns to the citing window where it was, Forward comes back again.
TEST_F(RfcOpenTest, ASectionCitedThroughATagOpensTheNamedRfcAndBackReturnsAcrossDocuments) {
    ASSERT_TRUE(Start());
    Put(m_extra.path(), QStringLiteral("rfc9110.txt"), Rfc(9110));
    QByteArray reader = Rfc(1);
    reader += "3.  References\n\n   [HTTP]  Fielding, R., \"HTTP Semantics\", STD 97, RFC 9110,\n"
              "           June 2022.\n";
    CChildFrame* frame = OpenFixture(QStringLiteral("reader.txt"), reader);
    ASSERT_NE(frame, nullptr);
    CQuilletView* citing = ViewOf(frame);
    const int refLine = LineOf(citing, QStringLiteral("   Line 60 "));
    citing->GoToLine(static_cast<uint32_t>(refLine), LineJump::ToReference);
    // The reference in sight, as the viewer finds it there.
    citing->References().FollowReference([&] {
        CViewReference ref;
        ref.kind = ReferenceKind::Citation;
        ref.document.kind = ReferencedDocument::Kind::Citation;
        ref.document.name = "HTTP";
        ref.anchor.kind = ReferenceAnchor::Kind::Section;
        ref.anchor.number = "2";
        return ref;
    }());
    ASSERT_EQ(ActiveName(), QStringLiteral("rfc9110.txt"));
    CQuilletView* cited = ActiveView();
    const long section = LineOf(cited, QStringLiteral("2.  Second Section"));
    EXPECT_EQ(FirstVisible(), section);
    EXPECT_TRUE(m_server.Requests().isEmpty());

    // Back: one step returns to the citing window at the line it showed, since the reader came from
    // there and never saw the top of the other document; the citing view's own history is as it was.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_HISTORY_BACK));
    // The change of window may need some passes of the event loop, so the test waits for the view
    // before it reads the line.
    ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveView() == citing; }));
    EXPECT_EQ(FirstVisible(), refLine);
    EXPECT_EQ(citing->History().m_arHistory.size(), 2u);

    // Forward: the cited document again, at the section where it was left.
    EXPECT_TRUE(Main()->QueryCommand(ID_HISTORY_FORWARD).m_bEnabled);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_HISTORY_FORWARD));
    ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveView() == cited; }));
    EXPECT_EQ(FirstVisible(), section);

    // A jump of the reader's own in the cited document comes first when going back, then the citing
    // window again.
    cited->GoToLine(0, LineJump::ToReference);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_HISTORY_BACK));
    EXPECT_EQ(ActiveView(), cited);
    EXPECT_EQ(FirstVisible(), section);

    // A jump of the citing view's own ends the way forward to the other document.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_HISTORY_BACK));
    ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveView() == citing; }));
    citing->GoToLine(0, LineJump::ToReference);
    EXPECT_FALSE(Main()->QueryCommand(ID_HISTORY_FORWARD).m_bEnabled);
}

// A section cited through a tag whose entry names no document goes to the entry and says where the
// section is; a tag without an entry is no reference.
TEST_F(RfcOpenTest, ASectionOfAnUnnamedDocumentGoesToTheEntryAndSaysSo) {
    ASSERT_TRUE(Start());
    // Both citations have the same form and differ only in that [OSPF] has an entry below and
    // [NOPE] has none.
    QByteArray reader = Rfc(1, "   The database ([OSPF] Section 10.5) and [NOPE] Section 2.\n");
    // The entry gives an STD number but no RFC number, unlike the [HTTP] entry of the test before,
    // and so names no document to open.
    reader += "3.  References\n\n   [OSPF] Moy, J., \"OSPF Version 2\", STD 54, April 1998.\n";
    CChildFrame* frame = OpenFixture(QStringLiteral("reader.txt"), reader);
    ASSERT_NE(frame, nullptr);
    CQuilletView* view = ViewOf(frame);
    ASSERT_TRUE(gui_test::WaitFor([&] { return !view->References().VisibleReferences().empty(); }));
    std::vector<std::string> targets;
    for (const CViewReference& ref : view->References().VisibleReferences())
        targets.push_back(ref.TargetText());
    // Comparing the whole list shows two things at once: [NOPE] yields no reference, and [OSPF]
    // yields one and not two.
    EXPECT_EQ(targets, std::vector<std::string>{"OSPF#10.5"});
    view->References().FollowReference(view->References().VisibleReferences().front());
    EXPECT_EQ(view->textCursor().blockNumber(), LineOf(view, QStringLiteral("   [OSPF] Moy")));
    EXPECT_EQ(Main()->statusBar()->currentMessage(),
              QStringLiteral("Section 10.5 is in [OSPF], not in this document."));
    EXPECT_EQ(ActiveView(), view);
}

TEST_F(RfcOpenTest, CommandLineOpensAnRfcByNumber) {
    Put(m_extra.path(), QStringLiteral("rfc42.txt"), Rfc(42));
    ASSERT_TRUE(Start({QStringLiteral("--rfc"), QStringLiteral("42")}));
    // Start can return before the document named on the command line is open, hence the wait.
    ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveFrame() != nullptr; }));
    EXPECT_EQ(ActiveName(), QStringLiteral("rfc42.txt"));
    // Only the parser is called here, no second program is started. A value that is neither a
    // number nor a document name has to end in an error text and not be taken as a path.
    const CCommandLineInfo bad = CCommandLineInfo::Parse(QStringList{"--rfc", "../etc/passwd"});
    EXPECT_FALSE(bad.m_strError.isEmpty());
}

TEST_F(RfcOpenTest, DownloadsWhatTheLibraryLacksOnceAndOpensIt) {
    ASSERT_TRUE(Start());
    const QByteArray rfc = Rfc(4321);
    m_server.Set(QStringLiteral("/rfc/rfc4321.txt"), http_test::Response{200, rfc});
    // True here means that the download has begun. The document opens only when it ends, so the
    // test has to wait before it looks at the active name.
    ASSERT_TRUE(m_app->OpenDocumentByName(CNamedDocument{4321, QString(), QStringLiteral("2")}, nullptr));
    ASSERT_TRUE(WaitDownload());
    ASSERT_EQ(ActiveName(), QStringLiteral("rfc4321.txt"));
    // The slash added to the folder makes QFileInfo take all of it as the path. Without it the
    // last part would count as a file name and the result would be the parent folder.
    EXPECT_EQ(QFileInfo(ActiveFrame()->GetDocument()->GetPathName()).absolutePath(),
              QFileInfo(CRfcLibrary::UserFolder() + "/").absolutePath());
    // The library keeps the bytes exactly as the server sent them.
    EXPECT_EQ(gui_test::FixtureDir::Read(CRfcLibrary::DownloadPath(QStringLiteral("RFC4321"))), rfc);
    EXPECT_EQ(FirstVisible(), LineOf(ActiveView(), QStringLiteral("2.  Second Section")));
    EXPECT_EQ(m_server.Requests(), QStringList{"/rfc/rfc4321.txt"});

    // Offline afterwards: the library serves it without asking the server.
    ASSERT_TRUE(CloseActiveWindow());
    ASSERT_TRUE(m_app->RfcFetcher()->Open(QStringLiteral("4321"), QString()));
    EXPECT_EQ(ActiveName(), QStringLiteral("rfc4321.txt"));
    EXPECT_EQ(m_server.Requests().size(), 1);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(RfcOpenTest, DraftsAreDownloadedFromTheirOwnArchive) {
    ASSERT_TRUE(Start());
    m_server.Set(QStringLiteral("/id/draft-ietf-quic-http-34.txt"), http_test::Response{200, Rfc(1)});
    ASSERT_TRUE(m_app->OpenDocumentByName(
        CNamedDocument{0, QStringLiteral("draft-ietf-quic-http-34"), QString()}, nullptr));
    ASSERT_TRUE(WaitDownload());
    EXPECT_EQ(ActiveName(), QStringLiteral("draft-ietf-quic-http-34.txt"));
    EXPECT_EQ(m_server.Requests(), QStringList{"/id/draft-ietf-quic-http-34.txt"});
    // No answer is set for this draft. The call still returns true, since the failure is known
    // only when the download ends.
    ASSERT_TRUE(m_app->OpenDocumentByName(
        CNamedDocument{0, QStringLiteral("draft-ietf-quic-http-99"), QString()}, nullptr));
    ASSERT_TRUE(WaitDownload());
    EXPECT_EQ(m_messages, QStringList{"draft-ietf-quic-http-99 does not exist."});
}

TEST_F(RfcOpenTest, MissingRfcIsSaidAndNothingIsLeft) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(m_app->OpenDocumentByName(CNamedDocument{99999, QString(), QString()}, nullptr));
    ASSERT_TRUE(WaitDownload());
    EXPECT_EQ(m_messages, QStringList{"RFC 99999 does not exist."});
    EXPECT_TRUE(ActiveFrame() == nullptr);
    // Hidden files are listed as well, so that a partial download under a hidden name would be
    // noticed too.
    EXPECT_TRUE(QDir(CRfcLibrary::UserFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    for (QPushButton* button : Main()->statusBar()->findChildren<QPushButton*>())
        EXPECT_NE(button->text(), QStringLiteral("Cancel")) << "the Cancel button goes with the download";
}

TEST_F(RfcOpenTest, MissingRfcThatTheIndexListsNamesTheServer) {
    Put(CRfcLibrary::UserFolder(), QStringLiteral("rfc-index.xml"), kIndex);
    ASSERT_TRUE(Start());
    CRfcFetcher* fetcher = m_app->RfcFetcher();
    // The index is read while the program already runs. A request made before it is there would be
    // answered as in the test above, with "does not exist" for both numbers.
    ASSERT_TRUE(gui_test::WaitFor([&] { return fetcher->Index() != nullptr; }));
    ASSERT_TRUE(m_app->OpenDocumentByName(CNamedDocument{9110, QString(), QString()}, nullptr));
    ASSERT_TRUE(WaitDownload());
    ASSERT_TRUE(m_app->OpenDocumentByName(CNamedDocument{8888, QString(), QString()}, nullptr));
    ASSERT_TRUE(WaitDownload());
    EXPECT_EQ(m_messages, (QStringList{"RFC 9110 is not on 127.0.0.1.", "RFC 8888 does not exist."}))
        << "the index lists RFC 9110, not RFC 8888";
    EXPECT_EQ(m_server.Requests(), (QStringList{"/rfc/rfc9110.txt", "/rfc/rfc8888.txt"}));
    EXPECT_TRUE(ActiveFrame() == nullptr);
    // The index put there at the start is the only file left, so neither failed download added
    // one.
    EXPECT_EQ(QDir(CRfcLibrary::UserFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"rfc-index.xml"});
}

TEST_F(RfcOpenTest, CancelInTheStatusBarStopsTheDownload) {
    ASSERT_TRUE(Start());
    m_server.Set(QStringLiteral("/rfc/rfc777.txt"),
                 http_test::Response{200, QByteArray(5000, 'x'), 5000, 100, true});
    ASSERT_TRUE(m_app->OpenDocumentByName(CNamedDocument{777, QString(), QString()}, nullptr));
    // The button is looked for without a wait, so it has to be in the status bar as soon as the
    // call that begins the download returns.
    QPushButton* cancel = nullptr;
    for (QPushButton* button : Main()->statusBar()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Cancel"))
            cancel = button;
    ASSERT_NE(cancel, nullptr);
    // The click comes only after the server has seen the request, so a transfer under way is
    // cancelled and not one still to be sent.
    ASSERT_TRUE(gui_test::WaitFor([&] { return m_server.Requests().size() == 1; }));
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(WaitDownload());
    EXPECT_EQ(Main()->statusBar()->currentMessage(), QStringLiteral("Download of RFC 777 cancelled."));
    // Cancelling is the reader's own wish, so it is told in the status bar and raises no message.
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(ActiveFrame() == nullptr);
    EXPECT_TRUE(QDir(CRfcLibrary::UserFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(RfcOpenTest, IndexGivesTheTitleAndTheObsoletedBarWithLiveLinks) {
    Put(CRfcLibrary::UserFolder(), QStringLiteral("rfc-index.xml"), kIndex);
    Put(m_extra.path(), QStringLiteral("rfc2616.txt"), Rfc(2616));
    Put(m_extra.path(), QStringLiteral("rfc7230.txt"), Rfc(7230));
    ASSERT_TRUE(Start());
    CRfcFetcher* fetcher = m_app->RfcFetcher();
    ASSERT_TRUE(gui_test::WaitFor([&] { return fetcher->Index() != nullptr; }));
    ASSERT_TRUE(m_app->OpenDocumentByName(CNamedDocument{2616, QString(), QString()}, nullptr));
    CChildFrame* frame = ActiveFrame();
    ASSERT_NE(frame, nullptr);

    auto* bar = frame->findChild<CRfcNoticeBar*>();
    ASSERT_NE(bar, nullptr);
    // Visibility is asked relative to the frame, so the answer does not depend on whether the
    // windows around it are shown.
    EXPECT_TRUE(bar->isVisibleTo(frame));
    // The labels hold HTML with links. Passing it through a text document leaves the words the
    // reader sees.
    QTextDocument html;
    html.setHtml(bar->GetObsoletedLabel()->text());
    EXPECT_EQ(html.toPlainText(), QStringLiteral("Obsoleted by RFC 7230, RFC 7231"));
    html.setHtml(bar->GetUpdatedLabel()->text());
    EXPECT_EQ(html.toPlainText(), QStringLiteral("Updated by RFC 2817, STD0097"));
    EXPECT_EQ(frame->GetSubWindow()->property(RFC_TITLE_PROPERTY).toString(),
              QStringLiteral("RFC 2616: Hypertext Transfer Protocol -- HTTP/1.1"));
    COpenFileTabs* tabs = Main()->GetFileTabs();
    // Idle processing is run by hand before the tooltips are read, so the test need not wait for
    // the event loop to become idle.
    Main()->OnIdle();
    bool tipShown = false;
    // The tab's position is not assumed, and only the end of the tooltip is compared because the
    // title follows other text on a line of its own.
    for (int i = 0; i < tabs->count(); ++i)
        tipShown |= tabs->tabToolTip(i).endsWith(
            QStringLiteral("\nRFC 2616: Hypertext Transfer Protocol -- HTTP/1.1"));
    EXPECT_TRUE(tipShown);

    EXPECT_EQ(m_app->GetDocumentTitle(QStringLiteral("RFC9110")), QStringLiteral("HTTP Semantics"))
        << "what the tooltip over a reference to RFC 9110 adds";
    EXPECT_EQ(m_app->GetDocumentTitle(QStringLiteral("RFC9999")), QString());

    // The link opens the RFC it names; that one is not obsoleted and shows no bar.
    Q_EMIT bar->GetObsoletedLabel()->linkActivated(QStringLiteral("RFC7230"));
    ASSERT_EQ(ActiveName(), QStringLiteral("rfc7230.txt"));
    auto* otherBar = ActiveFrame()->findChild<CRfcNoticeBar*>();
    // Both ways of showing no bar are accepted: none created, or one that is hidden.
    EXPECT_TRUE(otherBar == nullptr || !otherBar->isVisibleTo(ActiveFrame()));

    // The dialog lists the index, filtered as one types, and opens the one chosen.
    COpenRfcDlg dialog(fetcher->Index(), Main());
    ASSERT_NE(dialog.GetList(), nullptr);
    EXPECT_EQ(dialog.GetList()->topLevelItemCount(), 3);
    // Typed in lower case, the words still find "HTTP Semantics", and the list shrinks from three
    // rows to one. That row counts as chosen without being clicked.
    QTest::keyClicks(dialog.GetEdit(), QStringLiteral("http semantics"));
    ASSERT_EQ(dialog.GetList()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.GetList()->topLevelItem(0)->text(1), QStringLiteral("HTTP Semantics"));
    EXPECT_EQ(dialog.GetList()->topLevelItem(0)->text(2), QStringLiteral("June 2022"));
    EXPECT_EQ(dialog.GetList()->topLevelItem(0)->text(3), QStringLiteral("INTERNET STANDARD"));
    EXPECT_EQ(dialog.GetChosenName(), QStringLiteral("RFC9110"));
    dialog.GetEdit()->setText(QStringLiteral("7230"));
    EXPECT_EQ(dialog.GetChosenName(), QStringLiteral("RFC7230"));
    dialog.GetEdit()->setText(QStringLiteral("8888"));
    EXPECT_EQ(dialog.GetChosenName(), QStringLiteral("RFC8888")) << "a number the index lacks still opens";
    dialog.GetEdit()->setText(QStringLiteral("draft-ietf-quic-http-34"));
    // A draft name is passed on as typed, while a bare number gets "RFC" put before it.
    EXPECT_EQ(dialog.GetChosenName(), QStringLiteral("draft-ietf-quic-http-34"));
}

TEST_F(RfcOpenTest, UpdateRfcIndexDownloadsAndReadsIt) {
    ASSERT_TRUE(Start());
    CRfcFetcher* fetcher = m_app->RfcFetcher();
    // The user folder is still empty, so there is no index file to read at the start.
    EXPECT_EQ(fetcher->Index(), nullptr) << "no index, nothing read";
    m_server.Set(QStringLiteral("/rfc/rfc-index.xml"), http_test::Response{200, kIndex});
    ASSERT_TRUE(Main()->ExecuteCommand(ID_UPDATE_RFC_INDEX));
    ASSERT_TRUE(WaitDownload());
    EXPECT_EQ(Main()->statusBar()->currentMessage(),
              QStringLiteral("The RFC index downloaded into the library."));
    // The end of the download and the end of reading the index are two events, so each has its own
    // wait.
    ASSERT_TRUE(gui_test::WaitFor([&] { return fetcher->Index() != nullptr; }));
    EXPECT_EQ(fetcher->Index()->Entries().size(), 3u);
    // The file is stored unchanged under the path from which the index is read at later starts.
    EXPECT_EQ(gui_test::FixtureDir::Read(CRfcFetcher::IndexPath()), QByteArray(kIndex));
}

} // namespace
