// The RFC library: names, the folders looked in, gzip files, and downloads against a local server
// (the file appears whole or not at all, with the messages the user reads).
#include "gui_test_support.h"
#include "gzip_bytes.h"
#include "http_test_server.h"

#include "library_settings.h"
#include "message_box.h"
#include "rfc_download.h"
#include "rfc_fetcher.h"
#include "rfc_library.h"
#include "rfc_text.h"

#include <QDir>
#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>

#include <optional>

namespace {

using http_test::Response;

using gzip_test::Gzip;

// Hidden files are listed as well, so that a temporary file left by a download shows up. A folder
// that does not exist gives an empty list.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The text ends in 80 empty lines, so a comparison with the saved file also shows that trailing
// blank lines are kept.
QByteArray SmallRfc(const QByteArray& title) {
    QByteArray text = title + "\n\n1.  Introduction\n\n   Text.\n";
    for (int i = 0; i < 80; ++i)
        text += "   Line " + QByteArray::number(i) + ".\n";
    text += "2.  Second\n\n   More text.\n";
    for (int i = 0; i < 80; ++i)
        text += "\n";
    return text;
}

TEST(RfcLibraryNames, NormaliseKeepsOnlyWhatNamesADocument) {
    // An empty name means that the text is refused. " rfc0791.txt " shows three steps at once: the
    // spaces, the suffix and the leading zero go, which leaves RFC791.
    const struct {
        const char* text;
        const char* name;
    } cases[] = {{"9110", "RFC9110"},
                 {"RFC9110", "RFC9110"},
                 {"rfc 9110", "RFC9110"},
                 {" rfc0791.txt ", "RFC791"},
                 {"draft-ietf-quic-http-34", "draft-ietf-quic-http-34"},
                 {"draft-ietf-quic-http-34.txt", "draft-ietf-quic-http-34"},
                 {"", ""},
                 {"0", ""},
                 {"123456", ""},
                 {"RFC9110#7.2", ""},
                 {"../rfc1", ""},
                 {"draft-a/../../etc", ""},
                 {"draft-", ""},
                 {"http://x/rfc1", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CRfcLibrary::Normalise(QString::fromLatin1(c.text)), QString::fromLatin1(c.name)) << c.text;
    // The label is for reading: an RFC gets a space before its number, while the name of a draft
    // stays as it is.
    EXPECT_EQ(CRfcLibrary::Label(QStringLiteral("RFC9110")), QStringLiteral("RFC 9110"));
    EXPECT_EQ(CRfcLibrary::Label(QStringLiteral("draft-a-b-01")), QStringLiteral("draft-a-b-01"));
}

// The user's library and the folders of the settings, each test in folders of its own.
class LibraryTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_settings.IsValid() && m_user.isValid() && m_extra.isValid());
        // The user folder is a subfolder that does not exist yet; Put() creates it when a test
        // first writes there.
        CRfcLibrary::SetUserFolder(m_user.filePath(QStringLiteral("rfc")));
        // The settings are loaded, changed in one field and stored again, so the other fields,
        // such as the download addresses, keep their values.
        CLibrarySettings library = CLibrarySettings::Load();
        library.folders = QStringList{m_extra.path()};
        library.Store();
    }
    // The user folder is static state of CRfcLibrary and outlives the test, so it is reset here,
    // before the temporary folder it points into is removed.
    void TearDown() override { CRfcLibrary::SetUserFolder(QString()); }
    QString UserFolder() const { return CRfcLibrary::UserFolder(); }
    void Put(const QString& folder, const QString& name, const QByteArray& bytes) {
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(name));
        // A failed assertion leaves only this function, not the test that called it; the checks
        // that follow then fail for want of the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    gui_test::ScopedSettings m_settings;
    QTemporaryDir m_user;
    QTemporaryDir m_extra;
};

TEST_F(LibraryTest, FindsFilesInTheUserLibraryFirstThenTheSettingsFolders) {
    EXPECT_EQ(CRfcLibrary::Folders(), (QStringList{UserFolder(), m_extra.path()}));
    EXPECT_TRUE(CRfcLibrary::Find(QStringLiteral("RFC1")).isEmpty());
    // Files are only added from here on and none is removed, so each step shows which of the files
    // present wins: the compressed one alone, then the plain text beside it, then the copy in the
    // user library.
    Put(m_extra.path(), QStringLiteral("rfc1.txt.gz"), Gzip("one"));
    EXPECT_EQ(CRfcLibrary::Find(QStringLiteral("RFC1")),
              QDir(m_extra.path()).filePath(QStringLiteral("rfc1.txt.gz")));
    Put(m_extra.path(), QStringLiteral("rfc1.txt"), "one");
    EXPECT_EQ(CRfcLibrary::Find(QStringLiteral("RFC1")),
              QDir(m_extra.path()).filePath(QStringLiteral("rfc1.txt")));
    Put(UserFolder(), QStringLiteral("rfc1.txt"), "one");
    EXPECT_EQ(CRfcLibrary::Find(QStringLiteral("RFC1")),
              QDir(UserFolder()).filePath(QStringLiteral("rfc1.txt")));
    // The user library exists by now but lacks this draft, so the search has to go on to the next
    // folder.
    Put(m_extra.path(), QStringLiteral("draft-a-b-01.txt"), "draft");
    EXPECT_EQ(CRfcLibrary::Find(QStringLiteral("draft-a-b-01")),
              QDir(m_extra.path()).filePath(QStringLiteral("draft-a-b-01.txt")));
    // The path is made from the name alone, in lower case and inside the user library; no such
    // file has to exist.
    EXPECT_EQ(CRfcLibrary::DownloadPath(QStringLiteral("RFC42")),
              QDir(UserFolder()).filePath(QStringLiteral("rfc42.txt")));
}

TEST_F(LibraryTest, DownloadAddressesComeFromTheSettings) {
    // RFCs and drafts have separate base addresses. Only the text of the addresses is compared, so
    // nothing is sent.
    EXPECT_EQ(CRfcLibrary::DownloadUrl(QStringLiteral("RFC9110")).toString(),
              QStringLiteral("https://www.rfc-editor.org/rfc/rfc9110.txt"));
    EXPECT_EQ(CRfcLibrary::DownloadUrl(QStringLiteral("draft-ietf-quic-http-34")).toString(),
              QStringLiteral("https://www.ietf.org/archive/id/draft-ietf-quic-http-34.txt"));
    CLibrarySettings library = CLibrarySettings::Load();
    // The base has no slash at its end, and its last part must survive: resolving "rfc1.txt" as a
    // relative address would replace "mirror" instead of adding to it.
    library.rfcBaseUrl = QStringLiteral("http://127.0.0.1:1/mirror");
    library.Store();
    EXPECT_EQ(CRfcLibrary::DownloadUrl(QStringLiteral("RFC1")).toString(),
              QStringLiteral("http://127.0.0.1:1/mirror/rfc1.txt"));
}

// One download into a folder of its own, against the local server.
class DownloadTest : public testing::Test {
protected:
    // The server has to listen before a test asks for BaseUrl(), which contains the port that the
    // system chose.
    void SetUp() override { ASSERT_TRUE(m_server.Listen() && m_dir.isValid()); }

    // The result stays empty until finished() arrives, which keeps a download that never ended
    // apart from one that failed.
    struct Outcome {
        std::optional<CRfcDownload::Result> result;
        QString message;
    };
    // Serves the response at the path, downloads it to Destination() and turns the event loop
    // until finished() arrives. The path starts with a slash. The tune function runs before
    // Start(), and onProgress runs each time bytes are reported, until there is a result.
    Outcome Run(const QString& path, const Response& response,
                std::function<void(CRfcDownload&)> tune = nullptr,
                std::function<void(CRfcDownload&)> onProgress = nullptr) {
        m_server.Set(path, response);
        // BaseUrl() already ends in a slash, so the one that starts the path is dropped: "/stall1"
        // becomes "stall1" after the port.
        CRfcDownload download(&m_manager, QUrl(m_server.BaseUrl() + path.mid(1)), Destination(),
                              QStringLiteral("RFC 1234"));
        if (tune)
            tune(download);
        Outcome outcome;
        QObject::connect(&download, &CRfcDownload::finished, [&](CRfcDownload::Result r, const QString& m) {
            // The download must report its end exactly once; a second report would overwrite the
            // first result unnoticed.
            EXPECT_FALSE(outcome.result) << "finished twice";
            outcome.result = r;
            outcome.message = m;
        });
        QObject::connect(&download, &CRfcDownload::progress, [&](qint64 received, qint64) {
            // Reports of zero bytes are passed over, so a Cancel() made from here meets a transfer
            // whose body has begun to arrive.
            if (onProgress && received > 0 && !outcome.result)
                onProgress(download);
        });
        download.Start();
        // After 20 seconds without an end the result is still empty, which is why the tests assert
        // that there is one before they read it.
        EXPECT_TRUE(gui_test::WaitFor([&] { return outcome.result.has_value(); }, 20000));
        // Anything the transfer still had to say must not change the outcome.
        QCoreApplication::processEvents();
        return outcome;
    }
    // The fixture does not create the library subfolder, so a save also depends on the download
    // making it. The level above belongs to the test too, so that a file written beside the
    // subfolder can be seen.
    QString Destination() const { return m_dir.filePath(QStringLiteral("library/rfc1234.txt")); }
    QStringList Saved() const { return FilesIn(m_dir.filePath(QStringLiteral("library"))); }

    http_test::CTestHttpServer m_server;
    QNetworkAccessManager m_manager;
    QTemporaryDir m_dir;
};

TEST_F(DownloadTest, SavesTheWholeFileUnderItsOwnName) {
    const QByteArray body = SmallRfc("RFC 1234 title");
    const Outcome o = Run(QStringLiteral("/rfc/rfc1234.txt"), Response{200, body});
    ASSERT_TRUE(o.result);
    EXPECT_EQ(*o.result, CRfcDownload::Result::Saved);
    EXPECT_TRUE(o.message.isEmpty());
    // The exact list shows both that the file has its final name and that no temporary file stays
    // beside it.
    EXPECT_EQ(Saved(), QStringList{"rfc1234.txt"});
    EXPECT_EQ(gui_test::FixtureDir::Read(Destination()), body);
}

TEST_F(DownloadTest, FailuresLeaveNothingBehindAndSayWhy) {
    const QByteArray body(4000, 'x');
    // One byte over the limit is the smallest size that has to be refused.
    const QByteArray big(static_cast<qsizetype>(RFC_READ_LIMIT) + 1, 'y');
    // Truncated declares 4000 bytes and closes after 1500. DeclaredOverTheCap sends no body and
    // keeps the connection open, so the refusal has to come from the header alone. SentOverTheCap
    // declares nothing, so there only the count of the bytes received can show the excess.
    const struct {
        const char* name;
        Response response;
        CRfcDownload::Result result;
        const char* message; // the whole message, or its start when it ends in ": "
    } cases[] = {
        {"NotFound", Response{404, "no such file"}, CRfcDownload::Result::NotFound,
         "RFC 1234 does not exist."},
        {"ServerError", Response{500, "oops"}, CRfcDownload::Result::Failed, "Cannot download RFC 1234: "},
        {"Truncated", Response{200, body, 4000, 1500}, CRfcDownload::Result::Failed,
         "Cannot download RFC 1234: "},
        {"DeclaredOverTheCap", Response{200, body, static_cast<qint64>(RFC_READ_LIMIT) + 1, 0, true},
         CRfcDownload::Result::Failed,
         "Cannot download RFC 1234: the file is larger than the 1999999 bytes that Scrivolo reads."},
        {"SentOverTheCap", Response{200, big, -2}, CRfcDownload::Result::Failed,
         "Cannot download RFC 1234: the file is larger than the 1999999 bytes that Scrivolo reads."},
        {"Empty", Response{200, ""}, CRfcDownload::Result::Failed,
         "Cannot download RFC 1234: the server sent an empty file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = Run(QStringLiteral("/") + QLatin1String(c.name), c.response);
        ASSERT_TRUE(o.result);
        EXPECT_EQ(*o.result, c.result) << o.message.toStdString();
        const QString expected = QString::fromLatin1(c.message);
        // The rest of such a message depends on the error, so only its frame is checked. The start
        // has 26 characters, and a size above 27 leaves at least one for the reason besides the
        // full stop.
        if (expected.endsWith(QLatin1String(": "))) {
            EXPECT_TRUE(o.message.startsWith(expected)) << o.message.toStdString();
            EXPECT_TRUE(o.message.endsWith(QLatin1Char('.'))) << o.message.toStdString();
            EXPECT_GT(o.message.size(), expected.size() + 1) << "a reason is given";
        } else {
            EXPECT_EQ(o.message, expected);
        }
        // All cases share one destination, so this check after each of them also gives the next
        // one an empty folder.
        EXPECT_TRUE(Saved().isEmpty()) << Saved().join(u' ').toStdString();
    }
}

// A document that the RFC index lists exists; when the server answers that it has no such file, the
// message names the server instead of saying the document does not exist.
TEST_F(DownloadTest, NotFoundSaysWhetherTheDocumentOrTheServerLacksIt) {
    const struct {
        const char* name;
        bool listed;
        int status;
        const char* message;
    } cases[] = {
        {"Unlisted404", false, 404, "RFC 1234 does not exist."},
        {"Unlisted410", false, 410, "RFC 1234 does not exist."},
        {"Listed404", true, 404, "RFC 1234 is not on 127.0.0.1."},
        {"Listed410", true, 410, "RFC 1234 is not on 127.0.0.1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The listing is set through the tune function because it has to be known before the
        // transfer starts. The status 410 is expected to read exactly like 404.
        const Outcome o = Run(QStringLiteral("/") + QLatin1String(c.name), Response{c.status, "gone"},
                              [&](CRfcDownload& d) { d.SetListedInIndex(c.listed); });
        ASSERT_TRUE(o.result);
        EXPECT_EQ(*o.result, CRfcDownload::Result::NotFound) << o.message.toStdString();
        EXPECT_EQ(o.message, QString::fromLatin1(c.message));
        EXPECT_TRUE(Saved().isEmpty()) << Saved().join(u' ').toStdString();
    }
}

TEST_F(DownloadTest, SlowServerTimesOutAndCancelStops) {
    const QByteArray body(4000, 'x');
    // A quarter of the declared bytes arrives and the connection stays open, so neither an end nor
    // an error comes from the server; only the timeout or Cancel() can finish the download.
    const Response stalls{200, body, 4000, 1000, true};
    // The timeout of 300 ms is far below the 20 seconds that Run() waits, so the download itself
    // has to give up first.
    const Outcome timedOut =
        Run(QStringLiteral("/stall1"), stalls, [](CRfcDownload& d) { d.SetInactivityTimeout(300); });
    ASSERT_TRUE(timedOut.result);
    EXPECT_EQ(*timedOut.result, CRfcDownload::Result::Failed);
    EXPECT_EQ(timedOut.message, QStringLiteral("Cannot download RFC 1234: the server stopped sending."));
    EXPECT_TRUE(Saved().isEmpty());

    // Cancel() is called from inside the progress signal, while the download is still handling it,
    // and must end as Cancelled, not as Failed.
    const Outcome cancelled =
        Run(QStringLiteral("/stall2"), stalls, nullptr, [](CRfcDownload& d) { d.Cancel(); });
    ASSERT_TRUE(cancelled.result);
    EXPECT_EQ(*cancelled.result, CRfcDownload::Result::Cancelled);
    EXPECT_EQ(cancelled.message, QStringLiteral("Download of RFC 1234 cancelled."));
    EXPECT_TRUE(Saved().isEmpty());
}

// A page of an RFC's text as the format lays it out: header line, text, footer with the page number.
QByteArray PagedText(int pages, const QByteArray& lastPageEnd) {
    QByteArray text;
    for (int page = 1; page <= pages; ++page) {
        // The form feed belongs to the start of a page, not to the end of the one before, so the
        // last form feed marks where the last page begins.
        if (page > 1)
            text += "\fRFC 1234                      A Title                        May 2024\n\n";
        for (int i = 0; i < 50; ++i)
            text += "   Line " + QByteArray::number(i) + " of page " + QByteArray::number(page) + ".\n";
        if (page == pages)
            text += lastPageEnd;
        // Each page closes with its number, so a text that is whole ends in a footer and one that
        // is cut inside a page does not.
        text += "\nAuthor                      Informational                    [Page " +
                QByteArray::number(page) + "]\n";
    }
    return text;
}

// What came must be what was asked for: a portal's error page sent with 200 is no RFC, and a text
// sent without its length is whole only when its end shows it.
TEST_F(DownloadTest, OnlyTheTextOfADocumentIsSavedAndACutOneIsRefused) {
    const QByteArray paged = PagedText(3, "");
    // With p bytes of body and footer per page and h of header from page 2 on, the text has 3p +
    // 2h bytes. Two thirds is 2p + 4h/3, while the first two pages take 2p + h, so the cut falls a
    // third of the way into the header of page 3, and the text does not end in a footer.
    const QByteArray cut = paged.left(paged.size() * 2 / 3);
    // The last page is replaced by an address section without a footer. It counts as a proper end
    // all the same, so the text is saved without a message.
    const QByteArray addresses =
        paged.left(paged.lastIndexOf("\f")) +
        "\fAuthor's Address\n\n   A. Author\n   Somewhere\n\n   Email: a@example.org\n";
    // With neither footers nor a closing section, nothing shows whether this text is whole. It is
    // saved, but with a message that says so.
    QByteArray unpaged = "Internet-Draft   A draft\n\n1.  Introduction\n\n";
    for (int i = 0; i < 300; ++i)
        unpaged += "   Line " + QByteArray::number(i) + ".\n";
    const QByteArray html =
        "<!DOCTYPE html>\n<html><head><title>Not Found</title></head><body>Sorry</body></html>\n";
    // Most rows leave out the length, so that the end of the text has to decide. The second row
    // has blank lines and spaces before its tag and no doctype, and must still be taken for a web
    // page.
    const struct {
        const char* name;
        Response response;
        CRfcDownload::Result result;
        const char* message; // "": none; else what the message contains
    } cases[] = {
        {"error page", Response{200, html}, CRfcDownload::Result::Failed, "web page"},
        {"error page after blank lines", Response{200, "\r\n\r\n  <html lang=en><body>gone</body></html>"},
         CRfcDownload::Result::Failed, "web page"},
        {"error page without length", Response{200, html, -2}, CRfcDownload::Result::Failed, "web page"},
        {"cut without length", Response{200, cut, -2}, CRfcDownload::Result::Failed,
         "the transfer ended before the whole file had come"},
        {"whole without length", Response{200, paged, -2}, CRfcDownload::Result::Saved, ""},
        {"closing section without length", Response{200, addresses, -2}, CRfcDownload::Result::Saved, ""},
        {"no end to check", Response{200, unpaged, -2}, CRfcDownload::Result::Saved, "cannot be checked"},
        {"cut with its length", Response{200, paged, paged.size(), paged.size() / 2},
         CRfcDownload::Result::Failed, "Cannot download RFC 1234: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases save a file, which would otherwise still be there when the next case expects
        // none.
        QFile::remove(Destination());
        // The server splits the request line at spaces and looks the path up as it was sent, so
        // the spaces of the case name become hyphens.
        const Outcome o =
            Run(QStringLiteral("/") + QString::fromLatin1(c.name).replace(u' ', u'-'), c.response);
        ASSERT_TRUE(o.result);
        EXPECT_EQ(*o.result, c.result) << o.message.toStdString();
        // This tests for an empty C string. A saved file may come with a message too, so the
        // message is checked apart from the result.
        if (*c.message == 0)
            EXPECT_TRUE(o.message.isEmpty()) << o.message.toStdString();
        else
            EXPECT_TRUE(o.message.contains(QLatin1String(c.message))) << o.message.toStdString();
        if (c.result == CRfcDownload::Result::Saved) {
            EXPECT_EQ(Saved(), QStringList{"rfc1234.txt"});
            EXPECT_EQ(gui_test::FixtureDir::Read(Destination()), c.response.body);
        } else {
            EXPECT_TRUE(Saved().isEmpty()) << Saved().join(u' ').toStdString();
        }
    }
}

// A new index replaces the old one only when it is an RFC index with entries; else the old one stays.
TEST_F(DownloadTest, AnIndexThatIsNoneLeavesTheOldOne) {
    const QByteArray old =
        "<rfc-index><rfc-entry><doc-id>RFC0001</doc-id><title>Old</title></rfc-entry></rfc-index>";
    // Unlike the old index, this one has an XML declaration and a namespace, and neither may keep
    // it from being recognised.
    const QByteArray good =
        "<?xml version=\"1.0\"?>\n<rfc-index xmlns=\"https://www.rfc-editor.org/rfc-index\">"
        "<rfc-entry><doc-id>RFC0002</doc-id><title>New</title></rfc-entry></rfc-index>";
    // The unfinished index loses 20 of the 24 characters of its two closing tags and ends in
    // "</rf". Its one entry has been read by then, so finding an entry is not enough: the document
    // has to be complete.
    const struct {
        const char* name;
        QByteArray body;
        bool saved;
        const char* message;
    } cases[] = {
        {"not XML", "Service unavailable, try again later\n", false, "no RFC index"},
        {"web page", "<html><body>Maintenance</body></html>", false, "no RFC index"},
        {"unfinished XML", good.left(good.size() - 20), false, "no RFC index"},
        {"no entries", "<rfc-index></rfc-index>", false, "without entries"},
        {"only entries that are no RFCs",
         "<rfc-index><bcp-entry><doc-id>BCP0001</doc-id></bcp-entry></rfc-index>", false, "without entries"},
        {"an index", good, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString index = m_dir.filePath(QStringLiteral("library/rfc-index.xml"));
        QDir().mkpath(QFileInfo(index).path());
        // Each case starts from the old index again, since a case that saves replaces it.
        QFile::remove(index);
        {
            // The inner block closes the file, so the old text is on disk before the download
            // starts.
            QFile file(index);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        m_server.Set(QStringLiteral("/rfc-index.xml"), Response{200, c.body});
        // Run() is not used here because its destination and its label are fixed to those of an
        // RFC.
        CRfcDownload download(&m_manager, QUrl(m_server.BaseUrl() + QStringLiteral("rfc-index.xml")), index,
                              QStringLiteral("the RFC index"));
        // The kind decides that the content is checked as an index, not as the text of a document.
        // Like the size limit, it is set before Start().
        download.SetKind(DownloadKind::RfcIndex);
        // The index gets a limit of its own, 64 MiB, in place of the one that holds for the text
        // of an RFC.
        download.SetMaxBytes(64 * 1024 * 1024);
        std::optional<CRfcDownload::Result> result;
        QString message;
        QObject::connect(&download, &CRfcDownload::finished, [&](CRfcDownload::Result r, const QString& m) {
            result = r;
            message = m;
        });
        download.Start();
        ASSERT_TRUE(gui_test::WaitFor([&] { return result.has_value(); }, 20000));
        // Comparing the two truth values catches both mistakes, a bad index that is saved and a
        // good one that is refused.
        EXPECT_EQ(*result == CRfcDownload::Result::Saved, c.saved) << message.toStdString();
        // On failure the old bytes must be untouched, so the new data may not be written over the
        // file before it has been checked.
        EXPECT_EQ(gui_test::FixtureDir::Read(index), c.saved ? good : old);
        if (!c.saved) {
            EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot download the RFC index: ")))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QLatin1String(c.message))) << message.toStdString();
        }
        // The old index is there in any case, so what this rules out is a temporary file left
        // beside it.
        EXPECT_EQ(FilesIn(QFileInfo(index).path()), QStringList{"rfc-index.xml"});
    }
}

// Every file under the folder, with its path below it.
QStringList TreeOf(const QString& folder) {
    QStringList files;
    // Unlike FilesIn(), this goes into subfolders, so a file that lands outside the library folder
    // is seen as well.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, so the list is sorted to make comparisons stable.
    files.sort();
    return files;
}

// A server that misbehaves: the download ends with a message or with the whole file, never with a
// part of one or a file anywhere but its place, and the program keeps answering while it waits.
TEST_F(DownloadTest, FaultsOfTheServerLeaveNoPartialFileAndNothingElsewhere) {
    const QByteArray paged = PagedText(4, "");
    const QString base = m_server.BaseUrl();
    // The loop redirects to its own path, so only the client's limit on redirects ends it. Two
    // rows lead away from HTTP and must fail, while the one to the-file must be followed. Of the
    // dropped transfers, the first declares no length, so only the text itself shows the cut; the
    // other declares the full size and sends half.
    const struct {
        const char* name;
        Response response;
        CRfcDownload::Result result;
    } cases[] = {
        {"redirect-loop", Response{302, "", -1, -1, false, base.toLatin1() + "redirect-loop"},
         CRfcDownload::Result::Failed},
        {"redirect-to-file", Response{302, "", -1, -1, false, "file:///etc/passwd"},
         CRfcDownload::Result::Failed},
        {"redirect-to-another-scheme", Response{301, "", -1, -1, false, "ftp://127.0.0.1/rfc1234.txt"},
         CRfcDownload::Result::Failed},
        {"redirect-to-the-file", Response{301, "", -1, -1, false, base.toLatin1() + "the-file"},
         CRfcDownload::Result::Saved},
        {"trickle", Response{200, paged, -1, -1, false, {}, 2}, CRfcDownload::Result::Saved},
        {"dropped-halfway", Response{200, paged, -2, paged.size() / 2}, CRfcDownload::Result::Failed},
        {"dropped-halfway-with-length", Response{200, paged, -1, paged.size() / 2},
         CRfcDownload::Result::Failed},
        {"over-the-cap", Response{200, QByteArray(static_cast<qsizetype>(RFC_READ_LIMIT) + 4096, 'z'), -2},
         CRfcDownload::Result::Failed},
        {"server-error", Response{500, "Internal error"}, CRfcDownload::Result::Failed},
    };
    // This is the target of the redirect that has to succeed; it is set once, because every case
    // uses the same server.
    m_server.Set(QStringLiteral("/the-file"), Response{200, paged});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Destination());
        // The event loop turns while the transfer lasts: a timer of the window keeps firing.
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        // The trickled text has 200 lines of at least 21 bytes, so it takes 66 pieces or more at 2
        // ms apart, and this timer of 1 ms has ample time to fire. A download that blocked the
        // event loop would leave the count at zero.
        tick.start(1);
        const Outcome o = Run(QStringLiteral("/") + QLatin1String(c.name), c.response);
        tick.stop();
        ASSERT_TRUE(o.result);
        EXPECT_EQ(*o.result, c.result) << o.message.toStdString();
        EXPECT_GT(ticks, 0);
        if (c.result == CRfcDownload::Result::Saved) {
            // The whole temporary folder is searched, not only the library in it, so a file
            // written to another place fails the test.
            EXPECT_EQ(TreeOf(m_dir.path()), QStringList{"library/rfc1234.txt"});
            EXPECT_EQ(gui_test::FixtureDir::Read(Destination()), paged);
        } else {
            EXPECT_TRUE(o.message.startsWith(QStringLiteral("Cannot download RFC 1234: ")))
                << o.message.toStdString();
            // Only files are listed, so a library folder that an earlier case created does not
            // count.
            EXPECT_TRUE(TreeOf(m_dir.path()).isEmpty()) << TreeOf(m_dir.path()).join(u' ').toStdString();
        }
    }
}

// Names that would climb out of the library name no document, and those that do stay in it.
TEST_F(LibraryTest, NoNameLeadsOutOfTheLibrary) {
    for (const char* text :
         {"../../etc/passwd", "draft-../../etc/passwd", "draft-a/../../b", "rfc1/../../x", "/etc/passwd",
          "draft-a\\..\\..\\b", "draft-..", "RFC1%2f..%2f..", "draft-a b"}) {
        SCOPED_TRACE(text);
        // Either outcome is allowed here: the text names no document, or it gives a name whose
        // path is then checked.
        const QString name = CRfcLibrary::Normalise(QString::fromLatin1(text));
        if (name.isEmpty())
            continue;
        const QString path = QFileInfo(CRfcLibrary::DownloadPath(name)).absoluteFilePath();
        // An absolute path has its ".." parts resolved, so a name that climbed would show a parent
        // other than the user folder.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(UserFolder()).absoluteFilePath())
            << path.toStdString();
        // The name is checked by itself as well, because a backslash separates folders on Windows
        // only and the path check would miss it elsewhere.
        EXPECT_FALSE(name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String("..")))
            << name.toStdString();
    }
}

} // namespace
