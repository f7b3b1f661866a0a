// The library's panes in the whole program, on a library of generated RFCs in a folder of the
// test's own: the index filled in the background after start-up, the search pane's results after
// the typing pause, the keys into them, a hit opened at its section with its words marked, the
// "Hide obsoleted" toggle, the Related pane with its relations, citations and a missing RFC
// downloaded from a local server, and a damaged database that costs one message and nothing else.
#include "gui_test_support.h"
#include "library/http_test_server.h"
#include "library_index/library_fixture.h"

#include "library_indexer.h"
#include "library_panes.h"
#include "library_search_bar.h"
#include "library_settings.h"
#include "related_bar.h"
#include "resource.h"
#include "rfc_library.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTreeWidget>

namespace {

using library_fixture::Document;
using library_fixture::Filler;

// The tests here share one pattern. A fixture points the library at a temporary folder and a local
// server, files are written before Start(), and WaitIndexed holds the test until the background
// update has taken them in. Only then do synthetic keys and clicks drive the panes. Searches and
// downloads finish later, so their results are polled with WaitFor, while checks made without a
// wait expect an immediate effect or none yet. The three base documents refer to one another: RFC
// 8446 obsoletes 5246 and cites both 5246 and 793, and the expected hits and relations rest on
// that.
QByteArray Bytes(const std::string& text) {
    // The explicit length keeps zero bytes inside the text, where a plain C string would end at
    // the first.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

class LibrarySearchTest : public gui_test::AppTest {
protected:
    // A failed assertion here makes GoogleTest skip the test body, though TearDown still runs.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(m_user.isValid() && m_server.Listen());
        // Only a name so far: Put creates the folder with the first file. It lies one level below
        // m_user because the tests look for library.sqlite beside it, in m_user itself.
        m_folder = m_user.filePath(QStringLiteral("rfc"));
        CRfcLibrary::SetUserFolder(m_folder);
        CLibrarySettings library = CLibrarySettings::Load();
        // No further folders may add documents, since WaitIndexed compares the document count
        // exactly.
        library.folders.clear();
        // The trailing slash matters: with a file name added, the request path becomes
        // /rfc/rfc5077.txt, the one the download test serves.
        library.rfcBaseUrl = m_server.BaseUrl() + QStringLiteral("rfc/");
        library.draftBaseUrl = m_server.BaseUrl() + QStringLiteral("id/");
        library.Store();
    }
    // The folder is set through a static function and would outlive this test, so it is reset, but
    // only after the base class has finished its own tear-down.
    void TearDown() override {
        AppTest::TearDown();
        CRfcLibrary::SetUserFolder(QString());
    }
    // An existing file is overwritten. The file is closed on return, so its bytes are written out
    // before a later Start(). A failed assertion leaves only this helper; the calling test carries
    // on.
    void Put(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(m_folder);
        QFile file(QDir(m_folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static Document Tls() {
        Document tls{
            8446, "The Transport Layer Security Protocol Version 1.3", "August 2018", "Standards Track", {}};
        // The Obsoletes list runs on into an indented second line, so RFC 6961 shows up in the
        // Related pane only if continuation lines are read as well.
        tls.header = {"Obsoletes: 5077, 5246,", "           6961", "Updates: 5705"};
        // The filler sections put text before and after 4.1.4, so that opening a hit there has to
        // scroll and leaves room to bring the heading to the top. Sections 9.1 and 9.2 supply one
        // citation of each kind.
        tls.sections = {
            {"1.  Introduction", Filler(60)},
            {"4.1.4.  Hello Retry Request",
             {"   The server will send this message in response to a ClientHello",
              "   message if it is able to find an acceptable set of parameters."}},
            {"4.2.  Extensions", Filler(60)},
            {"9.1.  Normative References",
             {"   [RFC5246]  Dierks, T., \"The TLS Protocol Version 1.2\", RFC 5246."}},
            {"9.2.  Informative References",
             {"   [RFC793]   Postel, J., \"Transmission Control\", RFC 793."}},
        };
        return tls;
    }
    // Three documents, hence WaitIndexed(3) in the tests. RFC 5246 and RFC 793 each carry text for
    // one search: "Oldtlsword" in the former, "congestion window" in section 3.7 of the latter.
    // RFC 5246 has no header lines of its own, so whatever is shown about its being obsoleted must
    // come from RFC 8446.
    void PutLibrary() {
        Put(QStringLiteral("rfc8446.txt"), Bytes(Text(Tls())));
        Document old{5246,
                     "The TLS Protocol Version 1.2",
                     "August 2008",
                     "Standards Track",
                     {{"1.  Introduction", {"   Oldtlsword stands in this section alone."}}}};
        Put(QStringLiteral("rfc5246.txt"), Bytes(Text(old)));
        Document tcp{
            793,
            "Transmission Control Protocol",
            "September 1981",
            "Standards Track",
            {{"1.  Introduction", Filler(3)},
             {"3.  Functional Description", Filler(20)},
             {"3.7.  Data Communication", {"   The congestion window limits what a sender transmits."}}}};
        Put(QStringLiteral("rfc793.txt"), Bytes(Text(tcp)));
    }
    CLibraryPanes* Panes() const { return m_app->LibraryPanes(); }
    // Dereferences Panes() unchecked; WaitIndexed tests that for null first.
    CLibraryIndexer* Indexer() const { return Panes()->Indexer(); }
    // Both conditions are needed: before an update begins nothing is updating but the count is
    // still short, and the count may be reached while the update is still running. Gives up after
    // 15 seconds and returns false.
    bool WaitIndexed(std::size_t documents) {
        return gui_test::WaitFor(
            [&] {
                return Panes() != nullptr && !Indexer()->IsUpdating() &&
                       Indexer()->Reader().DocumentCount() == documents;
            },
            15000);
    }
    // Goes through the menu action as a reader would. A missing action is recorded as a failure
    // and gives null, so callers check the result before using it. The pane may still need a
    // moment to become visible.
    CLibrarySearchBar* OpenSearch() {
        QAction* action = Main()->GetAction(ID_SEARCH_LIBRARY);
        EXPECT_NE(action, nullptr);
        if (action == nullptr)
            return nullptr;
        action->trigger();
        return Panes()->SearchBar();
    }
    // Joins document and section of each hit, as in "RFC8446#4.1.4", in the order shown, so that a
    // comparison covers the ranking too.
    static QStringList Places(const QListWidget* results) {
        QStringList places;
        for (int i = 0; i < results->count(); ++i)
            places << results->item(i)->data(CLibrarySearchBar::kDocumentRole).toString() + u'#' +
                          results->item(i)->data(CLibrarySearchBar::kAnchorRole).toString();
        return places;
    }
    // Empty when no document window is active, so that a comparison fails instead of dereferencing
    // null.
    QString ActiveName() const {
        return ActiveFrame() != nullptr ? QFileInfo(ActiveFrame()->GetDocument()->GetPathName()).fileName()
                                        : QString();
    }
    // Matches by prefix because a label may end in a count, as "Cited by (0)" does. "Obsoletes"
    // and "Obsoleted by" differ in their ninth letter, so neither finds the other. Returns null
    // when no item matches.
    static QTreeWidgetItem* Group(QTreeWidget* tree, const QString& prefix) {
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            if ((*it)->text(0).startsWith(prefix))
                return *it;
        return nullptr;
    }
    // A null group gives an empty list, so a missing group shows up as a failed comparison and not
    // as a crash.
    static QStringList Children(QTreeWidgetItem* group) {
        QStringList texts;
        for (int i = 0; group != nullptr && i < group->childCount(); ++i)
            texts << group->child(i)->text(0);
        return texts;
    }
    // The item must be scrolled into view first, because its rectangle is in viewport coordinates
    // and the click has to land inside the viewport, which is the widget that receives the mouse
    // events.
    static void Click(QTreeWidget* tree, QTreeWidgetItem* item) {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }

    // Declared before the server and so destroyed after it; the directory and everything in it go
    // with this object, after TearDown.
    QTemporaryDir m_user;
    QString m_folder;
    http_test::CTestHttpServer m_server;
};

TEST_F(LibrarySearchTest, BackgroundIndexTypingPauseKeysAndOpeningAtTheSectionWithHighlights) {
    PutLibrary();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitIndexed(3));
    EXPECT_TRUE(QFileInfo::exists(QDir(m_user.path()).filePath(QStringLiteral("library.sqlite"))))
        << "beside the rfc folder";

    QAction* action = Main()->GetAction(ID_SEARCH_LIBRARY);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    CLibrarySearchBar* bar = OpenSearch();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(gui_test::WaitFor([&] { return bar->isVisible(); }));
    EXPECT_EQ(Main()->dockWidgetArea(bar), Qt::RightDockWidgetArea);
    QLineEdit* field = bar->GetQueryField();
    QListWidget* results = bar->GetResults();

    // Keys alone search nothing yet: the search waits for the pause.
    QTest::keyClicks(field, QStringLiteral("hello retry request"));
    EXPECT_EQ(results->count(), 0);
    ASSERT_TRUE(gui_test::WaitFor([&] { return results->count() > 0; }));
    EXPECT_EQ(Places(results).front(), QStringLiteral("RFC8446#4.1.4"));
    EXPECT_TRUE(results->item(0)->text().startsWith(
        QStringLiteral("RFC 8446: The Transport Layer Security Protocol Version 1.3")));

    // More words change the results after the next pause.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("\"congestion window\""));
    // The old hits stay listed while the new query waits for its pause.
    EXPECT_EQ(Places(results).front(), QStringLiteral("RFC8446#4.1.4"));
    // Waits for the whole list and not for a count, since the old hits would already satisfy a
    // count above zero.
    ASSERT_TRUE(gui_test::WaitFor([&] { return Places(results) == QStringList{"RFC793#3.7"}; }))
        << Places(results).join(u' ').toStdString();

    field->clear();
    QTest::keyClicks(field, QStringLiteral("acceptable parameters"));
    // value(0) gives an empty string for an empty list, where front() would need at least one hit.
    // The words stand apart in the text, "acceptable set of parameters", so an unquoted query must
    // match without their being adjacent.
    ASSERT_TRUE(
        gui_test::WaitFor([&] { return Places(results).value(0) == QStringLiteral("RFC8446#4.1.4"); }));
    const QStringList words = results->item(0)->data(CLibrarySearchBar::kWordsRole).toStringList();
    EXPECT_TRUE(words.contains(QStringLiteral("acceptable"), Qt::CaseInsensitive))
        << words.join(' ').toStdString();

    // Down goes into the results, Enter opens the hit at its section with the words marked.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_TRUE(results->hasFocus());
    EXPECT_EQ(results->currentRow(), 0);
    QTest::keyClick(results, Qt::Key_Return);
    ASSERT_EQ(ActiveName(), QStringLiteral("rfc8446.txt"));
    CQuilletView* view = ViewOf(ActiveFrame());
    // The control's first visible line is used as a block number of the document, to read the
    // heading at the top of the view.
    const long top = view->GetRichEditCtrl().GetFirstVisibleLine();
    EXPECT_TRUE(view->document()
                    ->findBlockByNumber(static_cast<int>(top))
                    .text()
                    .startsWith(QStringLiteral("4.1.4.  Hello Retry Request")));
    // The marks may arrive after the document has opened, so they are waited for.
    ASSERT_TRUE(gui_test::WaitFor([&] { return !view->Highlights(HighlightLayer::FindMatches).isEmpty(); }));
    QStringList marked;
    for (const QTextEdit::ExtraSelection& s : view->Highlights(HighlightLayer::FindMatches))
        marked << s.cursor.selectedText().toLower();
    EXPECT_TRUE(marked.contains(QStringLiteral("acceptable"))) << marked.join(' ').toStdString();
    EXPECT_TRUE(view->HasFindHighlights());
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(LibrarySearchTest, HideObsoletedAndTheDetailsOfSkippedFiles) {
    PutLibrary();
    // Written before the start so that the first update meets it. It does not count as a document:
    // four files, but WaitIndexed(3).
    Put(QStringLiteral("rfc12.txt"), QByteArray());
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitIndexed(3));
    CLibrarySearchBar* bar = OpenSearch();
    ASSERT_NE(bar, nullptr);
    QTest::keyClicks(bar->GetQueryField(), QStringLiteral("oldtlsword"));
    ASSERT_TRUE(gui_test::WaitFor([&] { return bar->GetResults()->count() == 1; }));
    EXPECT_TRUE(bar->GetResults()->item(0)->text().endsWith(QStringLiteral("(obsoleted)")));
    EXPECT_TRUE(bar->GetResults()
                    ->item(0)
                    ->data(CLibrarySearchBar::kHtmlRole)
                    .toString()
                    .contains(QStringLiteral("Obsoleted by RFC 8446")));
    // The toggle refilters at once, without the typing pause, so the counts are read without
    // waiting.
    bar->GetHideObsoleted()->click();
    EXPECT_EQ(bar->GetResults()->count(), 0);
    bar->GetHideObsoleted()->click();
    EXPECT_EQ(bar->GetResults()->count(), 1);

    // The empty file is skipped with its reason, in the details and not in a box.
    bar->GetQueryField()->clear();
    // Runs the empty query directly instead of waiting for the pause; the summary then tells of
    // the skipped file.
    bar->RunSearch();
    EXPECT_TRUE(bar->GetSummary()->text().contains(QStringLiteral("1 files skipped")))
        << bar->GetSummary()->text().toStdString();
    EXPECT_TRUE(bar->GetDetails()->toPlainText().contains(QStringLiteral("rfc12.txt: ")));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(LibrarySearchTest, RelatedPaneListsRelationsAndCitationsAndOpensOrDownloads) {
    PutLibrary();
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitIndexed(3));
    ASSERT_TRUE(m_app->OpenDocumentByName(CNamedDocument{8446, QString(), QString()}, nullptr));
    Main()->GetAction(ID_VIEW_RELATED)->trigger();
    CRelatedBar* related = Panes()->RelatedBar();
    ASSERT_NE(related, nullptr);
    ASSERT_TRUE(gui_test::WaitFor([&] { return related->isVisible(); }));
    EXPECT_EQ(related->Document(), QStringLiteral("RFC8446"));
    QTreeWidget* tree = related->GetTree();
    // RFC 5246 has a file in the library and shows title and date; the other two are known only by
    // number from the header of RFC 8446.
    EXPECT_EQ(Children(Group(tree, QStringLiteral("Obsoletes"))),
              (QStringList{QStringLiteral("RFC 5077 \u2014 not in the library"),
                           QStringLiteral("RFC 5246: The TLS Protocol Version 1.2 (August 2008)"),
                           QStringLiteral("RFC 6961 \u2014 not in the library")}));
    EXPECT_EQ(Children(Group(tree, QStringLiteral("Updates"))),
              QStringList{QStringLiteral("RFC 5705 \u2014 not in the library")});
    // A relation without entries has no group at all, whereas "Cited by" is there even with a
    // count of zero.
    EXPECT_EQ(Group(tree, QStringLiteral("Obsoleted by")), nullptr);
    EXPECT_EQ(Children(Group(tree, QStringLiteral("Normative"))),
              QStringList{QStringLiteral("RFC 5246: The TLS Protocol Version 1.2 (August 2008)")});
    EXPECT_EQ(Children(Group(tree, QStringLiteral("Informative"))),
              QStringList{QStringLiteral("RFC 793: Transmission Control Protocol (September 1981)")});
    EXPECT_EQ(Group(tree, QStringLiteral("Cited by"))->text(0), QStringLiteral("Cited by (0)"));

    // A click opens the entry, and the pane follows the RFC now in front.
    QTreeWidgetItem* group = Group(tree, QStringLiteral("Obsoletes"));
    // Child 1 is RFC 5246, the second entry in the list checked above. Groups are looked up afresh
    // after each change of document instead of keeping item pointers.
    Click(tree, group->child(1));
    ASSERT_EQ(ActiveName(), QStringLiteral("rfc5246.txt"));
    EXPECT_EQ(related->Document(), QStringLiteral("RFC5246"));
    EXPECT_EQ(
        Children(Group(tree, QStringLiteral("Obsoleted by"))),
        QStringList{QStringLiteral("RFC 8446: The Transport Layer Security Protocol Version 1.3 (August "
                                   "2018)")});
    EXPECT_EQ(Group(tree, QStringLiteral("Cited by"))->text(0), QStringLiteral("Cited by (1)"));

    // One that is not in the library is downloaded as a reference is, then indexed.
    Document fresh{5077,
                   "Session Resumption without Server-Side State",
                   "January 2008",
                   "Standards Track",
                   {{"1.  Introduction", {"   Freshword of a downloaded RFC."}}}};
    // The answer has to be in place before the click that asks for it.
    m_server.Set(QStringLiteral("/rfc/rfc5077.txt"), http_test::Response{200, Bytes(Text(fresh))});
    ASSERT_TRUE(m_app->OpenDocumentByName(CNamedDocument{8446, QString(), QString()}, nullptr));
    ASSERT_EQ(related->Document(), QStringLiteral("RFC8446"));
    Click(tree, Group(tree, QStringLiteral("Obsoletes"))->child(0));
    ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveName() == QStringLiteral("rfc5077.txt"); }, 15000));
    EXPECT_TRUE(m_server.Requests().contains(QStringLiteral("/rfc/rfc5077.txt")));
    // The download alone must raise the count from three to four; the test does not ask for an
    // update.
    ASSERT_TRUE(WaitIndexed(4));
    CLibrarySearchBar* bar = OpenSearch();
    QTest::keyClicks(bar->GetQueryField(), QStringLiteral("freshword"));
    ASSERT_TRUE(gui_test::WaitFor([&] { return bar->GetResults()->count() == 1; }));
    // The anchor is the section number without its final dot: "1.  Introduction" becomes "1".
    EXPECT_EQ(Places(bar->GetResults()), QStringList{QStringLiteral("RFC5077#1")});
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(LibrarySearchTest, DamagedDatabaseGivesOneMessageAndAWorkingReader) {
    PutLibrary();
    {
        QFile damaged(QDir(m_user.path()).filePath(QStringLiteral("library.sqlite")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        // The file starts with the signature of an SQLite database, but what follows is no valid
        // content. The zero byte that ends the signature is appended separately, because the
        // constructor stops at the end of the C string.
        damaged.write(QByteArray("SQLite format 3").append('\0').append(QByteArray(4000, '\x5A')));
    }
    ASSERT_TRUE(Start());
    // All three documents are indexed again from their files, so nothing depends on the damaged
    // database.
    ASSERT_TRUE(WaitIndexed(3));
    ASSERT_EQ(m_messages.size(), 1) << m_messages.join(u'\n').toStdString();
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("moved aside"))) << m_messages[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(m_user.path()).filePath(QStringLiteral("library.sqlite.damaged"))));

    CLibrarySearchBar* bar = OpenSearch();
    ASSERT_NE(bar, nullptr);
    QTest::keyClicks(bar->GetQueryField(), QStringLiteral("hello retry request"));
    ASSERT_TRUE(gui_test::WaitFor([&] { return bar->GetResults()->count() > 0; }));
    // Return in the query field itself opens the first hit, without going into the list first.
    QTest::keyClick(bar->GetQueryField(), Qt::Key_Return);
    EXPECT_EQ(ActiveName(), QStringLiteral("rfc8446.txt"));
    EXPECT_TRUE(bar->GetDetails()->toPlainText().contains(QStringLiteral("moved aside")));
    // A second update says nothing more.
    Indexer()->Update();
    ASSERT_TRUE(WaitIndexed(3));
    EXPECT_EQ(m_messages.size(), 1);
}

} // namespace
