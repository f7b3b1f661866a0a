// The library index on small libraries of generated RFC texts: what an update reads again and
// what it leaves, the forms of a query, the weight of titles and headings, the relations of the
// RFC index and the citations, and the database's safety (damaged, foreign, newer, two writers).
#include "library_fixture.h"

#include "library_index.h"
#include "library_locations.h"
#include "library_names.h"
#include "rfc_digest.h"
#include "rfc_file.h"
#include "rfc_index_xml.h"

#include "core/temp_dir_test.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using library_fixture::Document;
using library_fixture::Filler;
using library_fixture::Section;

namespace {

// Three RFCs and a draft whose sections each hold words that no other section holds.
std::vector<std::pair<std::string, std::string>> SampleLibrary() {
    // Later tests lean on this exact content. "acceptable", "parameters" and "hello retry" occur
    // only in 4.1.4, and the two reference sections cite one RFC each, so a normative citation can
    // be told from an informative one. A change of wording here can break a query case far below.
    Document tls{
        8446, "The Transport Layer Security Protocol Version 1.3", "August 2018", "Standards Track", {}};
    tls.sections = {
        {"1.  Introduction", Filler(30)},
        {"4.1.4.  Hello Retry Request",
         {"   The server will send this message in response to a ClientHello",
          "   message if it is able to find an acceptable set of parameters but",
          "   the ClientHello does not contain sufficient information to proceed."}},
        {"4.2.  Extensions", Filler(60)},
        {"9.1.  Normative References",
         {"   [RFC5246]  Dierks, T., \"The TLS Protocol Version 1.2\", RFC 5246."}},
        {"9.2.  Informative References",
         {"   [RFC793]   Postel, J., \"Transmission Control Protocol\", RFC 793."}},
        {"Appendix B.  Protocol Data Structures", {"   Appendixword marks the appendix body."}},
    };
    // Sections 3.7 and 3.8 both hold "congestion" and "window", but only 3.7 has them side by
    // side. That pair lets a test tell a phrase query from a query of two words.
    Document tcp{793, "Transmission Control Protocol", "September 1981", "Standards Track", {}};
    tcp.sections = {
        {"1.  Introduction", Filler(3)},
        {"3.  Functional Description", Filler(20)},
        {"3.7.  Data Communication",
         {"   The congestion window limits what a sender transmits; segments",
          "   that are not acknowledged are retransmitted after a timeout."}},
        {"3.8.  Interfaces", {"   A window of congestion is not what this section is about."}},
    };
    // This text is stored compressed, so finding its word "configure" shows that the packed file
    // was unpacked. "Retransmission" shares the prefix "retransmi" with "retransmitted" in RFC
    // 793, which the prefix query needs.
    Document ppp{1661, "The Point-to-Point Protocol (PPP)", "July 1994", "Standards Track", {}};
    ppp.sections = {{"1.  Introduction", {"   Retransmission of configure requests is described here."}}};
    // A draft has no RFC number, hence the 0; the name the tests expect for it,
    // draft-zebra-stripes-02, is that of its file. It cites RFC 8446 from an ordinary section, and
    // its date of 2024 puts it first among the citing documents.
    Document draft{0, "A Draft About Zebras", "March 2024", "Informational", {}};
    draft.sections = {{"1.  Zebras", {"   Stripes everywhere, see RFC 8446 and draft-ietf-quic-http-34."}}};
    return {{"rfc8446.txt", Text(tls)},
            {"rfc793.txt", Text(tcp)},
            {"rfc1661.txt.gz", library_fixture::Gzip(Text(ppp))},
            {"draft-zebra-stripes-02.txt", Text(draft)}};
}

class LibraryIndexTest : public TempDirTest {
protected:
    // The base class goes first because m_dir is used right after it. The database lies beside the
    // library folder and not in it, so an update doesn't meet its own files. Only the path is set
    // here: no database exists until a test opens an index.
    void SetUp() override {
        TempDirTest::SetUp();
        m_lib = m_dir / "rfc";
        fs::create_directories(m_lib);
        m_db = (m_dir / "library.sqlite").string();
    }
    // An existing file of that name is replaced. The stream is a temporary, so it is closed and
    // its bytes are written out at the end of the statement, before an update can look at the
    // file. Binary mode keeps compressed bytes as they are.
    void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(m_lib / name, std::ios::binary) << bytes;
    }
    void PutLibrary() {
        for (const auto& [name, bytes] : SampleLibrary())
            Put(name, bytes);
    }
    // With no progress callback and no cancel flag the update runs through the whole library. The
    // test of cancelling calls the index directly instead.
    LibraryUpdateResult Update(CLibraryIndex& index) {
        return index.Update({m_lib.string()}, {}, nullptr, 2);
    }
    // document#anchor of the hits, best first.
    static std::vector<std::string> Places(const std::vector<LibrarySearchHit>& hits) {
        std::vector<std::string> places;
        for (const LibrarySearchHit& h : hits)
            places.push_back(h.document + "#" + h.anchor);
        return places;
    }
    std::vector<std::string> Find(const CLibraryIndex& index, const std::string& query) {
        return Places(index.Search(query));
    }
    // No hits gives an empty string, so a search that finds nothing shows up as a failed
    // comparison and not as front() on an empty vector, which is undefined.
    std::string First(const CLibraryIndex& index, const std::string& query) {
        const std::vector<std::string> places = Find(index, query);
        return places.empty() ? std::string() : places.front();
    }

    fs::path m_lib;
    std::string m_db;
};

TEST_F(LibraryIndexTest, IndexesEveryLibraryFileWithItsSectionsTitleAndStatus) {
    PutLibrary();
    Put("notes.txt", "not a library file\n");
    Put("rfc12.txt", "");
    CLibraryIndex index(m_db);
    ASSERT_TRUE(index.IsWritable());
    EXPECT_TRUE(index.Messages().empty());
    const LibraryUpdateResult r = Update(index);
    // Six files are in the folder. Four are indexed, the empty RFC is skipped, and notes.txt
    // counts as neither, because its name is not that of a library document.
    EXPECT_EQ(r.indexed, 4u);
    EXPECT_EQ(r.skipped, 1u); // the empty file, with its reason
    EXPECT_EQ(index.DocumentCount(), 4u);

    const std::vector<LibrarySearchHit> hits = index.Search("acceptable parameters");
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].document, "RFC8446");
    EXPECT_EQ(hits[0].anchor, "4.1.4");
    EXPECT_EQ(hits[0].heading, "4.1.4. Hello Retry Request");
    EXPECT_EQ(hits[0].title, "The Transport Layer Security Protocol Version 1.3");
    EXPECT_EQ(hits[0].status, "Standards Track");
    EXPECT_EQ(hits[0].path, (m_lib / "rfc8446.txt").string());
    // The snippet puts the matched word between the marks U+00AB and U+00BB, given here as UTF-8
    // bytes. The literal is split in two because a hex escape takes in all hex digits that follow:
    // the "ac" of "acceptable" would become part of \xAB.
    EXPECT_NE(hits[0].snippet.find("\xC2\xAB"
                                   "acceptable\xC2\xBB"),
              std::string::npos)
        << hits[0].snippet;

    // A compressed file, a draft and an appendix are found; page furniture is not text.
    EXPECT_EQ(Find(index, "configure"), std::vector<std::string>{"RFC1661#1"});
    EXPECT_EQ(Find(index, "stripes"), std::vector<std::string>{"draft-zebra-stripes-02#1"});
    EXPECT_EQ(Find(index, "appendixword"), std::vector<std::string>{"RFC8446#B"});
    EXPECT_TRUE(Find(index, "furnitureword").empty());
    EXPECT_TRUE(Find(index, "headerword").empty());

    const std::vector<LibrarySkippedFile> skipped = index.Skipped();
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].path, (m_lib / "rfc12.txt").string());
    EXPECT_FALSE(skipped[0].reason.empty());
}

TEST_F(LibraryIndexTest, ReadsAgainOnlyWhatChangedAndDropsWhatWent) {
    PutLibrary();
    CLibraryIndex index(m_db);
    ASSERT_EQ(Update(index).indexed, 4u);

    LibraryUpdateResult again = Update(index);
    EXPECT_EQ(again.indexed, 0u);
    EXPECT_EQ(again.unchanged, 4u);

    // The new text drops section 3.7 and adds one with a word of its own. The searches below can
    // then tell both that the new rows came in and that the old ones went.
    Document tcp{793, "Transmission Control Protocol", "September 1981", "Standards Track", {}};
    tcp.sections = {{"1.  Introduction", Filler(2)},
                    {"2.  Philosophy", {"   Platypus words replace the old text."}}};
    Put("rfc793.txt", Text(tcp));
    fs::remove(m_lib / "rfc1661.txt.gz");
    const LibraryUpdateResult changed = Update(index);
    // The four files known before divide into one rewritten, one removed and two left as they
    // were. A removed file is not counted as unchanged.
    EXPECT_EQ(changed.indexed, 1u);
    EXPECT_EQ(changed.removed, 1u);
    EXPECT_EQ(changed.unchanged, 2u);
    EXPECT_EQ(Find(index, "platypus"), std::vector<std::string>{"RFC793#2"});
    EXPECT_TRUE(Find(index, "\"congestion window\"").empty());
    EXPECT_TRUE(Find(index, "configure").empty());
    EXPECT_EQ(index.DocumentCount(), 3u);

    // The same size with another time is read again too.
    const fs::path draft = m_lib / "draft-zebra-stripes-02.txt";
    // The time goes back an hour, not forward. A check for files newer than the last update would
    // miss this, so the stored time has to be compared for being different.
    fs::last_write_time(draft, fs::last_write_time(draft) - std::chrono::hours(1));
    EXPECT_EQ(Update(index).indexed, 1u);
}

TEST_F(LibraryIndexTest, UnreadableFileIsSkippedWithItsReasonUntilItChanges) {
    PutLibrary();
    // The whole packed text is kept, since the test first writes half of it and later all of it.
    // Half of a gzip stream still starts with a proper header, so the failure comes while
    // unpacking and not from the look of the file.
    const std::string packed =
        library_fixture::Gzip(Text(Document{7777, "Cut", "May 2020", "", {{"1.  A", Filler(200)}}}));
    Put("rfc7777.txt.gz", packed.substr(0, packed.size() / 2));
    CLibraryIndex index(m_db);
    const LibraryUpdateResult first = Update(index);
    EXPECT_EQ(first.indexed, 4u);
    EXPECT_EQ(first.skipped, 1u);
    ASSERT_EQ(index.Skipped().size(), 1u);
    EXPECT_EQ(index.Skipped()[0].path, (m_lib / "rfc7777.txt.gz").string());
    EXPECT_FALSE(index.Skipped()[0].reason.empty());
    // A failure that is remembered is still counted as skipped in each of these later updates, so
    // the count tells the state of the library and not the work done.
    EXPECT_EQ(Update(index).skipped, 1u); // not read again while unchanged
    EXPECT_EQ(Update(index).indexed, 0u);

    // The full file has another size, which is enough to have it read again. Success must also
    // take away the stored reason, or the file would be listed as skipped and indexed at once.
    Put("rfc7777.txt.gz", packed);
    EXPECT_EQ(Update(index).indexed, 1u);
    EXPECT_TRUE(index.Skipped().empty());
    EXPECT_EQ(index.DocumentCount(), 5u);
}

TEST_F(LibraryIndexTest, QueryForms) {
    PutLibrary();
    CLibraryIndex index(m_db);
    Update(index);
    struct Case {
        const char* query;
        std::vector<std::string> first; // the best hits, in order
    };
    // The first six cases are queries the engine can take as they are; from "hello-retry (request"
    // on, the query breaks the engine's syntax. Those must still give the hits of their plain
    // words and not an error or an empty answer.
    const Case cases[] = {
        {"hello retry request", {"RFC8446#4.1.4"}},
        {"Hello Retry Request", {"RFC8446#4.1.4"}},
        {"\"congestion window\"", {"RFC793#3.7"}}, // not the section with "window of congestion"
        {"congestion window", {"RFC793#3.7", "RFC793#3.8"}},
        {"retransmit", {"RFC793#3.7"}},                // "retransmitted", by stemming
        {"retransmi*", {"RFC1661#1", "RFC793#3.7"}},   // a prefix
        {"hello-retry (request", {"RFC8446#4.1.4"}},   // rejected by the engine: plain words
        {"\"hello retry", {"RFC8446#4.1.4"}},          // an open quote
        {"acceptable (", {"RFC8446#4.1.4"}},           // a group not closed
        {"acceptable: parameters", {"RFC8446#4.1.4"}}, // a column that is not there
        {"zebras +", {"draft-zebra-stripes-02#1"}},    // an operator without its operand
    };
    for (const Case& c : cases) {
        std::vector<std::string> found = Find(index, c.query);
        // Just as many of the best hits are compared as the case names. For "congestion window"
        // these are two, for "retransmit" one, and whatever ranks lower is ignored. A shorter
        // answer is not filled up, so a missing hit fails the comparison.
        if (found.size() > c.first.size())
            found.resize(c.first.size());
        // Both lists are sorted before they are compared. A case with two places therefore says
        // which sections lead the answer, and either of them may be the first.
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected = c.first;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << c.query;
    }
    // These queries hold no word at all once operators, quotes and blanks are taken away. They
    // must give an empty answer without an exception, since a user can type them on the way to a
    // real query.
    for (const char* nothing : {"", "   ", "*", "\"\"", "()"})
        EXPECT_TRUE(index.Search(nothing).empty()) << nothing;
    EXPECT_TRUE(Find(index, "platypus").empty());
}

TEST_F(LibraryIndexTest, TitleAndHeadingOutrankTheBody) {
    // This body has the word three times, while the other two documents have it once, in a heading
    // or in the title. With equal weights the count could win; the test holds only if the place of
    // a word weighs more than its repetition.
    Document body{100, "Plain Document", "May 2020", "", {}};
    body.sections = {
        {"1.  Overview", {"   Quokka quokka quokka appears in this body three times.", "   More text."}}};
    Document heading{200, "Another Document", "May 2020", "", {}};
    heading.sections = {{"1.  Quokka", {"   The body does not repeat it."}}, {"2.  Other", Filler(5)}};
    Document title{300, "The Quokka Protocol", "May 2020", "", {}};
    title.sections = {{"1.  Overview", Filler(5)}};
    Put("rfc100.txt", Text(body));
    Put("rfc200.txt", Text(heading));
    Put("rfc300.txt", Text(title));
    CLibraryIndex index(m_db);
    Update(index);
    const std::vector<LibrarySearchHit> hits = index.Search("quokka");
    // The count is an assertion that ends the test, because hits[0], hits[1] and back() below
    // would otherwise reach into a list that is too short.
    ASSERT_GE(hits.size(), 3u);
    EXPECT_EQ(hits.back().document, "RFC100");
    EXPECT_NE(hits[0].document, "RFC100");
    EXPECT_NE(hits[1].document, "RFC100");
    // A hit's rank is larger for a better match, so the values may stay equal or fall along the
    // list but not rise.
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_GE(hits[i - 1].rank, hits[i].rank);
}

TEST_F(LibraryIndexTest, RelationsOfTheRfcIndexAndCitations) {
    PutLibrary();
    // This RFC stands in the library but has no entry in the RFC index below. Its place in the
    // list of citing documents comes from its text and its own date.
    Document later{
        9999, "A Later Document", "January 2023", "", {{"5.  References", {"   RFC 8446 is cited here."}}}};
    Put("rfc9999.txt", Text(later));
    // The four lists of an entry are, in order, what it obsoletes, what obsoletes it, what it
    // updates and what updates it. RFC 5246 and RFC 5705 are known from here alone, having no file
    // in the library.
    Put("rfc-index.xml",
        library_fixture::IndexXml({
            {8446,
             "The Transport Layer Security (TLS) Protocol Version 1.3 &amp; more",
             "August",
             "2018",
             "PROPOSED STANDARD",
             {5246},
             {},
             {5705},
             {}},
            {5246, "The TLS Protocol Version 1.2", "August", "2008", "PROPOSED STANDARD", {}, {8446}, {}, {}},
            {5705, "Keying Material Exporters", "March", "2010", "PROPOSED STANDARD", {}, {}, {}, {}},
            {793,
             "Transmission Control Protocol",
             "September",
             "1981",
             "INTERNET STANDARD",
             {},
             {9293},
             {},
             {}},
        }));
    CLibraryIndex index(m_db);
    Update(index);

    const LibraryRelated r = index.Related("8446");
    EXPECT_EQ(r.document, "RFC8446");
    // The text of RFC 8446 has the title without "(TLS)", so this value shows that the title of
    // the RFC index takes precedence, with its &amp; entity decoded.
    EXPECT_EQ(r.title, "The Transport Layer Security (TLS) Protocol Version 1.3 & more");
    EXPECT_TRUE(r.inLibrary);
    // The mark after each name tells whether the library holds the document: "+" for a file that
    // was indexed, "-" for one known only by name or from the RFC index. One comparison then
    // checks names, order and presence together.
    auto names = [](const std::vector<LibraryRelatedEntry>& entries) {
        std::vector<std::string> n;
        for (const LibraryRelatedEntry& e : entries)
            n.push_back(e.document + (e.inLibrary ? "+" : "-"));
        return n;
    };
    EXPECT_EQ(names(r.obsoletes), std::vector<std::string>{"RFC5246-"});
    EXPECT_EQ(names(r.updates), std::vector<std::string>{"RFC5705-"});
    EXPECT_TRUE(r.obsoletedBy.empty());
    // The two kinds of citation are told apart by the heading they stand under: RFC 5246 is in
    // section 9.1, Normative References, and RFC 793 in 9.2, Informative References.
    EXPECT_EQ(names(r.citesNormative), std::vector<std::string>{"RFC5246-"});
    EXPECT_EQ(names(r.citesInformative), std::vector<std::string>{"RFC793+"});
    // Most recent first: the RFC of 2023, then the draft of 2024 is newer still.
    EXPECT_EQ(names(r.citedBy), (std::vector<std::string>{"draft-zebra-stripes-02+", "RFC9999+"}));
    ASSERT_EQ(r.obsoletes.size(), 1u);
    EXPECT_EQ(r.obsoletes[0].title, "The TLS Protocol Version 1.2");
    // The date is put together from the month and the year, which are separate fields in the RFC
    // index.
    EXPECT_EQ(r.obsoletes[0].date, "August 2008");

    // Each end of a relation tells it: RFC 793 is obsoleted by an RFC the index lists only there.
    const LibraryRelated tcp = index.Related("RFC 793");
    EXPECT_EQ(names(tcp.obsoletedBy), std::vector<std::string>{"RFC9293-"});
    EXPECT_EQ(names(index.Related("rfc5246").obsoletedBy), std::vector<std::string>{"RFC8446+"});

    const std::vector<LibrarySearchHit> hits = index.Search("\"transmission control\"");
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].document, "RFC793");
    EXPECT_EQ(hits[0].obsoletedBy, std::vector<std::string>{"RFC9293"});
    EXPECT_EQ(hits[0].status, "INTERNET STANDARD");
    LibrarySearchOptions hide;
    // The option works on whole documents: RFC 793 is obsoleted by RFC 9293, so none of its
    // sections may appear, although it was the best hit a moment before. That RFC 9293 is not in
    // the library makes no difference.
    hide.hideObsoleted = true;
    for (const LibrarySearchHit& h : index.Search("\"transmission control\"", hide))
        EXPECT_NE(h.document, "RFC793");
}

TEST_F(LibraryIndexTest, NewTitleFromTheRfcIndexIsSearchable) {
    PutLibrary();
    CLibraryIndex index(m_db);
    Update(index);
    EXPECT_TRUE(Find(index, "wombat").empty());
    Put("rfc-index.xml",
        library_fixture::IndexXml({{793, "Wombat Transport", "September", "1981", "", {}, {}, {}, {}}}));
    // The text of RFC 793 is untouched, yet it counts as indexed, since its title is part of what
    // is searched. The other three documents have no entry in the RFC index and stay as they are.
    const LibraryUpdateResult r = Update(index);
    EXPECT_EQ(r.indexed, 1u);
    const std::vector<LibrarySearchHit> hits = index.Search("wombat");
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].document, "RFC793");
    EXPECT_EQ(hits[0].title, "Wombat Transport");
    // The old title's rows are gone with it.
    fs::remove(m_lib / "rfc793.txt");
    Update(index);
    EXPECT_TRUE(Find(index, "wombat").empty());
}

TEST_F(LibraryIndexTest, CancelKeepsWhatWasDoneAndTheNextUpdateFinishes) {
    PutLibrary();
    CLibraryIndex index(m_db);
    std::atomic<bool> cancel{false};
    std::size_t calls = 0;
    const LibraryUpdateResult r = index.Update(
        {m_lib.string()},
        [&](const LibraryProgress& p) {
            ++calls;
            EXPECT_EQ(p.total, 4u);
            EXPECT_EQ(p.done, calls);
            cancel = true;
        },
        &cancel, 1);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.indexed, 1u);
    EXPECT_EQ(index.DocumentCount(), 1u);
    // The file finished before the cancel is found unchanged, so its row was really stored and is
    // not read twice. The next update has the remaining three to do.
    const LibraryUpdateResult rest = Update(index);
    EXPECT_EQ(rest.indexed, 3u);
    EXPECT_EQ(rest.unchanged, 1u);
    EXPECT_EQ(index.DocumentCount(), 4u);
}

TEST_F(LibraryIndexTest, DamagedOrForeignDatabaseIsMovedAsideAndBuiltAgain) {
    PutLibrary();
    // Each function leaves a file at the database's path that the index can't use. They differ in
    // how early this shows, from the first bytes to some page deep inside.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;
    };
    const Case cases[] = {
        {"garbage",
         [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(8192, 'x'); }},
        {"foreign",
         [](const std::string& path) {
             // This is a sound SQLite database with a table of someone else's. It opens without an
             // error, so the index must look at what is inside before it takes the file for its
             // own, and it must keep the file, not empty it.
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE notes(x); INSERT INTO notes VALUES(1);", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         }},
        {"cut",
         [this](const std::string& path) {
             {
                 // The inner scope closes the index before its file is cut. The first page is
                 // kept, and with it the SQLite header, so this damage may come to light only when
                 // a missing page is read.
                 CLibraryIndex built(path);
                 Update(built);
             }
             fs::resize_file(path, fs::file_size(path) / 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same path, and a ".damaged" file of the case before would satisfy the
        // check below without anything having been moved. Removing a file that is not there is no
        // error, which the first round relies on.
        fs::remove(m_db);
        fs::remove(m_db + ".damaged");
        c.spoil(m_db);
        CLibraryIndex index(m_db);
        ASSERT_TRUE(index.IsWritable());
        LibraryUpdateResult r;
        // The damage may be noticed on opening or as late as this update. In both cases the caller
        // gets no exception, just one message and a full index, which is why the messages are
        // counted after the update.
        ASSERT_NO_THROW(r = Update(index));
        EXPECT_EQ(index.Messages().size(), 1u);
        EXPECT_TRUE(fs::exists(m_db + ".damaged"));
        EXPECT_EQ(index.DocumentCount(), 4u);
        EXPECT_EQ(First(index, "hello retry request"), "RFC8446#4.1.4");
    }
}

TEST_F(LibraryIndexTest, NewerSchemaIsSearchedReadOnlyAndLeftAlone) {
    PutLibrary();
    {
        // The index is closed at the end of this scope, so the version can be changed from a plain
        // connection and the next index doesn't find the database held by a writer.
        CLibraryIndex index(m_db);
        Update(index);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_db.c_str(), &db), SQLITE_OK);
    // user_version is an integer that SQLite stores in the database header for the application's
    // use. One more than kSchemaVersion makes the file look like the work of a later program,
    // while its tables stay readable.
    const std::string newer = "PRAGMA user_version = " + std::to_string(CLibraryIndex::kSchemaVersion + 1);
    ASSERT_EQ(sqlite3_exec(db, newer.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // A new file gives the update something to write. Without it, a database of unchanged size
    // would prove nothing, because there would have been no work to refuse.
    Put("rfc4444.txt", Text(Document{4444, "New One", "May 2020", "", {{"1.  Kiwi", Filler(3)}}}));
    const auto sizeBefore = fs::file_size(m_db);

    CLibraryIndex index(m_db);
    EXPECT_FALSE(index.IsWritable());
    ASSERT_EQ(index.Messages().size(), 1u);
    EXPECT_NE(index.Messages()[0].find("newer"), std::string::npos);
    EXPECT_FALSE(Update(index).written);
    EXPECT_EQ(First(index, "hello retry request"), "RFC8446#4.1.4");
    EXPECT_TRUE(Find(index, "kiwi").empty());
    EXPECT_EQ(fs::file_size(m_db), sizeBefore);
    EXPECT_FALSE(fs::exists(m_db + ".damaged"));
}

TEST_F(LibraryIndexTest, SecondCopySearchesReadOnlyWhileTheFirstWrites) {
    PutLibrary();
    CLibraryIndex writer(m_db);
    ASSERT_TRUE(writer.IsWritable());
    Update(writer);
    // Two objects on one database stand for two running copies of the program. The second does not
    // wait or fail: it opens for reading, says so in one message, and answers its update with
    // "written" false.
    CLibraryIndex second(m_db);
    EXPECT_FALSE(second.IsWritable());
    EXPECT_EQ(second.Messages().size(), 1u);
    EXPECT_FALSE(Update(second).written);
    EXPECT_EQ(First(second, "hello retry request"), "RFC8446#4.1.4");

    // What the writer adds later, the reader sees.
    Put("rfc4444.txt", Text(Document{4444, "New One", "May 2020", "", {{"1.  Kiwi", Filler(3)}}}));
    // The second index is not opened again before the search. It must therefore notice that
    // another connection has changed the database, and not answer from what it read at the start.
    Update(writer);
    EXPECT_EQ(Find(second, "kiwi"), std::vector<std::string>{"RFC4444#1"});
}

TEST_F(LibraryIndexTest, FirstFolderWinsAndPlainBeforeCompressed) {
    const fs::path other = m_dir / "other";
    fs::create_directories(other);
    // Three files claim the name RFC10, and each has a different word in its heading, so a search
    // tells which one was taken. The plain file in the first folder must win over the packed one
    // beside it and over its namesake in the second folder.
    Put("rfc10.txt", Text(Document{10, "First", "May 2020", "", {{"1.  Mango", Filler(2)}}}));
    Put("rfc10.txt.gz",
        library_fixture::Gzip(Text(Document{10, "Packed", "May 2020", "", {{"1.  Papaya", Filler(2)}}})));
    std::ofstream(other / "rfc10.txt")
        << Text(Document{10, "Second", "May 2020", "", {{"1.  Guava", Filler(2)}}});
    CLibraryIndex index(m_db);
    // The order of the folders is their precedence. The last one was never created; a folder that
    // can't be found must not stop the update or take documents away from the others.
    index.Update({m_lib.string(), other.string(), (m_dir / "missing").string()});
    EXPECT_EQ(index.DocumentCount(), 1u);
    EXPECT_EQ(Find(index, "mango"), std::vector<std::string>{"RFC10#1"});
    EXPECT_TRUE(Find(index, "papaya").empty());
    EXPECT_TRUE(Find(index, "guava").empty());
}

TEST(LibraryNames, OfFilesAndOfWords) {
    // An empty name means the file is no library document. Leading zeros go and case doesn't
    // matter, so "RFC0793.TXT" is RFC793, while zero as the number, a letter after the digits, six
    // digits, or nothing after "draft-" is refused.
    const std::pair<const char*, const char*> files[] = {
        {"rfc8446.txt", "RFC8446"},
        {"RFC0793.TXT", "RFC793"},
        {"rfc1661.txt.gz", "RFC1661"},
        {"draft-ietf-tls-esni-17.txt", "draft-ietf-tls-esni-17"},
        {"rfc-index.xml", ""},
        {"rfc0.txt", ""},
        {"rfc12a.txt", ""},
        {"notes.txt", ""},
        {"draft-.txt", ""},
        {"rfc123456.txt", ""},
    };
    for (const auto& [file, name] : files)
        EXPECT_EQ(DocumentNameOfFile(file), name) << file;
    // What a user types is read more freely than a file name: a bare number, blanks around it or a
    // ".txt" at the end will do. All spellings of one RFC must end in the same name, because
    // relations are looked up by it.
    const std::pair<const char*, const char*> words[] = {
        {"8446", "RFC8446"},
        {"rfc8446", "RFC8446"},
        {" RFC 8446 ", "RFC8446"},
        {"RFC08446.txt", "RFC8446"},
        {"draft-a-b-01", "draft-a-b-01"},
        {"hello", ""},
        {"0", ""},
    };
    for (const auto& [word, name] : words)
        EXPECT_EQ(NormaliseDocumentName(word), name) << word;
}

TEST(PlainWords, EveryWordQuotedNoOperatorLeft) {
    // Quoted words are plain strings to the engine, so AND and OR lose their meaning and a bracket
    // can't open a group. A star at the end of a word stays outside the quotes, where it still
    // asks for a prefix. Parts without a letter or digit are dropped, and a quote inside a word
    // splits it.
    const std::pair<const char*, const char*> cases[] = {
        {"hello retry", "\"hello\" \"retry\""},
        {"hello-retry (request", "\"hello-retry\" \"(request\""},
        {"\"open quote", "\"open\" \"quote\""},
        {"say\"what\"now", "\"say\" \"what\" \"now\""},
        {"retrans*", "\"retrans\"*"},
        {"AND OR", "\"AND\" \"OR\""},
        {"* ( ) \"\"", ""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
    };
    for (const auto& [query, plain] : cases)
        EXPECT_EQ(PlainWordsQuery(query), plain) << query;
}

TEST(RfcIndexXml, EntriesWithTheirRelationsAndEntities) {
    // The three entries are a complete one, one without a doc-id and one that breaks off in its
    // title. Just the first may come back: an entry without a name can't be linked to anything,
    // and a file cut short must not give half an entry.
    const std::string xml = "<rfc-index><rfc-entry><doc-id>RFC1</doc-id><title>Host &amp; Software &#8211; "
                            "&lt;x&gt;</title><date><month>April</month><year>1969</year></date>"
                            "<obsoleted-by><doc-id>RFC2</doc-id><doc-id>RFC3</doc-id></obsoleted-by>"
                            "<current-status>UNKNOWN</current-status></rfc-entry>"
                            "<rfc-entry><title>no id</title></rfc-entry>"
                            "<rfc-entry><doc-id>RFC9</doc-id><title>Cut";
    const std::vector<RfcIndexXmlEntry> entries = ParseRfcIndexXml(xml);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].document, "RFC1");
    // &#8211; is an en dash, which becomes three bytes in UTF-8. The decoded "<x>" stays text and
    // is not taken for a tag, so the tags have to be found before the entities are decoded.
    EXPECT_EQ(entries[0].title, "Host & Software \xE2\x80\x93 <x>");
    EXPECT_EQ(entries[0].month, "April");
    EXPECT_EQ(entries[0].year, "1969");
    EXPECT_EQ(entries[0].status, "UNKNOWN");
    EXPECT_EQ(entries[0].obsoletedBy, (std::vector<std::string>{"RFC2", "RFC3"}));
    EXPECT_TRUE(entries[0].obsoletes.empty());
    // The key is the year times 100 plus the month, 2018 * 100 + 8 = 201808, so that dates compare
    // as plain numbers. An unknown month or a year of two digits gives 0, which sorts before every
    // real date.
    EXPECT_EQ(DateKey("August", "2018"), 201808);
    EXPECT_EQ(DateKey("Smarch", "2018"), 0);
    EXPECT_EQ(DateKey("May", "18"), 0);
}

TEST(LibrarySettings, FoldersOfTheLibraryGroupOnly) {
    // The folders are divided by colons, and empty parts and blanks around them are dropped: "
    // /a::/b " gives two folders. The same key in another group is ignored, quotes around the
    // value are taken off, and lines may end in CR LF.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"[Library]\nFolders=/a:/b\n", {"/a", "/b"}},
        {"[View]\nFolders=/x\n[Library]\nRfcBaseUrl=http://h/\nFolders=\"/with space:/c\"\n",
         {"/with space", "/c"}},
        {"[Library]\r\nFolders = /a::/b \r\n", {"/a", "/b"}},
        {"[Other]\nFolders=/a\n", {}},
        {"", {}},
    };
    for (const auto& [ini, folders] : cases)
        EXPECT_EQ(FoldersFromSettings(ini), folders) << ini;
}

} // namespace

TEST_F(LibraryIndexTest, HeaderRelationsWithoutTheRfcIndex) {
    // No rfc-index.xml: what the texts' own headers say is all there is, on both ends.
    Document tls{8446,
                 "The Transport Layer Security Protocol Version 1.3",
                 "August 2018",
                 "Standards Track",
                 {{"1.  Introduction", Filler(3)}}};
    // The list of obsoleted RFCs breaks after a comma and goes on in an indented line, so RFC6961
    // is found only if the two lines are read as one list.
    tls.header = {"Obsoletes: 5077, 5246,", "           6961", "Updates: 5705, 6066"};
    Document old{5246,
                 "The TLS Protocol Version 1.2",
                 "August 2008",
                 "Standards Track",
                 {{"1.  Introduction", {"   Oldtlsword is only here."}}}};
    Put("rfc8446.txt", Text(tls));
    Put("rfc5246.txt", Text(old));
    CLibraryIndex index(m_db);
    Update(index);

    const LibraryRelated r = index.Related("RFC8446");
    auto names = [](const std::vector<LibraryRelatedEntry>& entries) {
        std::vector<std::string> out;
        for (const LibraryRelatedEntry& e : entries)
            out.push_back(e.document + (e.inLibrary ? "+" : ""));
        return out;
    };
    EXPECT_EQ(names(r.obsoletes), (std::vector<std::string>{"RFC5077", "RFC5246+", "RFC6961"}));
    EXPECT_EQ(names(r.updates), (std::vector<std::string>{"RFC5705", "RFC6066"}));
    EXPECT_TRUE(r.obsoletedBy.empty());
    // RFC 5246 says nothing of this itself: the relation is stated in the header of RFC 8446 alone
    // and has to be found from the other end. The next check asks the same of RFC 6066, which has
    // no file in the library.
    EXPECT_EQ(names(index.Related("RFC5246").obsoletedBy), std::vector<std::string>{"RFC8446+"});
    EXPECT_EQ(names(index.Related("RFC6066").updatedBy), std::vector<std::string>{"RFC8446+"});

    // The obsoleted one is marked in the results and hidden on request.
    const std::vector<LibrarySearchHit> hits = index.Search("oldtlsword");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].obsoletedBy, std::vector<std::string>{"RFC8446"});
    LibrarySearchOptions hide;
    hide.hideObsoleted = true;
    EXPECT_TRUE(index.Search("oldtlsword", hide).empty());

    // A header that changes takes its old relations with it.
    tls.header = {"Updates: 5705"};
    Put("rfc8446.txt", Text(tls) + "\n");
    Update(index);
    EXPECT_TRUE(index.Related("RFC8446").obsoletes.empty());
    EXPECT_EQ(names(index.Related("RFC8446").updates), std::vector<std::string>{"RFC5705"});
    EXPECT_TRUE(index.Related("RFC5246").obsoletedBy.empty());
}

TEST_F(LibraryIndexTest, OlderSchemaIsMovedAsideAndBuiltAgain) {
    PutLibrary();
    {
        CLibraryIndex index(m_db);
        Update(index);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_db.c_str(), &db), SQLITE_OK);
    // One less than kSchemaVersion marks a database of an earlier layout. Its content can be made
    // again from the library, so it is put aside on opening, already before the update, and not
    // converted. A newer one is left in place instead.
    const std::string older = "PRAGMA user_version = " + std::to_string(CLibraryIndex::kSchemaVersion - 1);
    ASSERT_EQ(sqlite3_exec(db, older.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    CLibraryIndex index(m_db);
    EXPECT_TRUE(index.IsWritable());
    EXPECT_EQ(index.Messages().size(), 1u);
    EXPECT_TRUE(fs::exists(m_db + ".damaged"));
    Update(index);
    EXPECT_EQ(First(index, "hello retry request"), "RFC8446#4.1.4");
}

TEST(RfcDigestHeader, ObsoletesAndUpdatesLinesInTheirForms) {
    struct Case {
        const char* name;
        std::vector<std::string> header;
        std::vector<std::string> obsoletes, updates;
    };
    // The second and the fifth case differ in how the first line ends: "5246," leaves the list
    // open, while "5705" closes it, so the text below it belongs to something else. Words after a
    // number, as in "(if approved)", don't disturb the list.
    const std::vector<Case> cases = {
        {"plain lists",
         {"Obsoletes: 5077, 5246, 6961", "Updates: 5705, 6066"},
         {"RFC5077", "RFC5246", "RFC6961"},
         {"RFC5705", "RFC6066"}},
        {"a list going on in the next line",
         {"Obsoletes: 5077, 5246,", "           6961"},
         {"RFC5077", "RFC5246", "RFC6961"},
         {}},
        {"RFC before each number, leading zeros", {"Updates: RFC 0821, RFC 1123"}, {}, {"RFC821", "RFC1123"}},
        {"a draft's header", {"Obsoletes: 5246 (if approved)"}, {"RFC5246"}, {}},
        {"a line after the list is no continuation",
         {"Updates: 5705", "           Example Dept"},
         {},
         {"RFC5705"}},
        {"none", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d{8446, "Some Title", "August 2018", "Standards Track", {{"1.  Introduction", Filler(3)}}};
        d.header = c.header;
        const std::string text = Text(d);
        // The text goes through the document loader straight to the digest, with no database
        // between them. A failure here therefore points at the reading of the header and not at
        // storing or looking up relations.
        CRfcDocument doc;
        CMemFile file(std::vector<char>(text.begin(), text.end()));
        doc.LoadRfc(&file);
        const RfcDigest digest = DigestDocument(doc, "rfc8446.txt");
        EXPECT_EQ(digest.obsoletes, c.obsoletes);
        EXPECT_EQ(digest.updates, c.updates);
        // The header's other lines are read as before.
        EXPECT_EQ(digest.title, "Some Title");
        EXPECT_EQ(digest.status, "Standards Track");
    }
}

TEST_F(LibraryIndexTest, SearchOnlyReaderBesideItsOwnWriter) {
    PutLibrary();
    // Before the database exists the reader finds nothing and says nothing.
    CLibraryIndex early(m_db, CLibraryIndex::Access::SearchOnly);
    EXPECT_FALSE(early.IsWritable());
    EXPECT_TRUE(early.Messages().empty());
    EXPECT_TRUE(Find(early, "hello").empty());
    EXPECT_FALSE(Update(early).written);
    EXPECT_FALSE(fs::exists(m_db));

    CLibraryIndex writer(m_db);
    ASSERT_TRUE(writer.IsWritable());
    // OtherCopyWrites is true just for an index that wanted to write and found the place taken, as
    // the second one below. It is false for the writer itself and for a reader that never asked to
    // write.
    EXPECT_FALSE(writer.OtherCopyWrites());
    Update(writer);
    CLibraryIndex reader(m_db, CLibraryIndex::Access::SearchOnly);
    EXPECT_TRUE(reader.Messages().empty());
    EXPECT_FALSE(reader.OtherCopyWrites());
    EXPECT_EQ(First(reader, "hello retry request"), "RFC8446#4.1.4");
    // The reader took no lock: another copy that opens now is still told the writer is busy.
    CLibraryIndex second(m_db);
    EXPECT_TRUE(second.OtherCopyWrites());
    EXPECT_EQ(second.Messages().size(), 1u);
}

// The engine's own rank of every matching section (its bm25() with the weights the database
// keeps), best first: "document#anchor" and its rank as a hit gives it (larger is better).
std::vector<std::pair<std::string, double>> EngineRanks(const std::string& db, const std::string& query) {
    // This goes to the database through a connection of its own, past the index under test, so
    // that the two results are independent. The query is handed to MATCH unchanged and must
    // therefore be valid in the engine's syntax.
    std::vector<std::pair<std::string, double>> ranks;
    sqlite3* h = nullptr;
    // The checks here are EXPECT and not ASSERT, because an ASSERT returns without a value and so
    // can't be used in a function that returns one.
    EXPECT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(
                  h,
                  "SELECT d.name || '#' || s.anchor, sections.rank AS r "
                  "FROM sections JOIN section_rows s ON s.id = sections.rowid "
                  "JOIN documents d ON d.id = s.doc WHERE sections MATCH ? ORDER BY r, sections.rowid",
                  -1, &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(h);
    sqlite3_bind_text(st, 1, query.c_str(), -1, SQLITE_TRANSIENT);
    // The engine gives better matches a smaller rank, which is why the statement sorts upwards.
    // The sign is turned here to match a hit, where larger is better. Equal ranks are ordered by
    // rowid, so the expected order is fixed.
    while (sqlite3_step(st) == SQLITE_ROW)
        ranks.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                           -sqlite3_column_double(st, 1));
    // The statement goes before the connection: sqlite3_close refuses to close while a statement
    // is still open.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return ranks;
}

// The ranking keeps the rows' lengths in memory; after the rows changed under the same rowids,
// by this copy or another, the ranks must still be the engine's, in its order.
TEST_F(LibraryIndexTest, RanksAreTheEnginesBm25AfterTheRowsChange) {
    Document tcp{793, "Transmission Control Protocol", "September 1981", "Standards Track", {}};
    tcp.sections = {{"1.  Introduction", {"   The window and the congestion window, retransmit."}},
                    {"2.  Window Management", Filler(40)},
                    {"3.  Retransmission", {"   A segment is retransmitted when its window closes."}}};
    Put("rfc793.txt", Text(tcp));
    CLibraryIndex writer(m_db);
    Update(writer);
    CLibraryIndex reader(m_db, CLibraryIndex::Access::SearchOnly);
    // The queries take different ways through the ranking: a single word, a phrase, a prefix that
    // stands for several words, and two words of which "protocol" occurs in the title but in none
    // of these sections.
    static const char* const kQueries[] = {"window", "\"congestion window\"", "retransmit*",
                                           "protocol window"};
    // An ASSERT in here leaves the lambda and not the test, so the next call still runs. The sizes
    // are compared before the loop because it indexes both lists with one counter. Ranks may
    // differ by one part in 10^9, which allows for sums made in another order.
    auto expectEngineRanks = [&](const CLibraryIndex& index, const char* who) {
        for (const char* q : kQueries) {
            const std::vector<std::pair<std::string, double>> engine = EngineRanks(m_db, q);
            const std::vector<LibrarySearchHit> hits = index.Search(q);
            ASSERT_FALSE(engine.empty()) << q;
            ASSERT_EQ(hits.size(), engine.size()) << who << " " << q;
            for (std::size_t i = 0; i < hits.size(); ++i) {
                EXPECT_EQ(hits[i].document + "#" + hits[i].anchor, engine[i].first) << who << " " << q;
                EXPECT_NEAR(hits[i].rank, engine[i].second, 1e-9 * std::abs(engine[i].second))
                    << who << " " << q;
            }
        }
    };
    // Besides checking the ranks, these first calls make both indexes take in the lengths of the
    // old rows. Without them, the comparison after the change could not show a stale length.
    expectEngineRanks(writer, "writer");
    expectEngineRanks(reader, "reader");

    // Removed and written again, the sections take the same rowids, the first as it was and the
    // others with other lengths.
    tcp.sections = {tcp.sections[0],
                    {"2.  Window Management", {"   The window."}},
                    {"3.  Retransmission", Filler(30)},
                    {"4.  Congestion Window", {"   Retransmit what the congestion window allows."}}};
    Put("rfc793.txt", Text(tcp) + "\n");
    ASSERT_EQ(Update(writer).indexed, 1u);
    // The old rows went from the index with the words they had ("line 35" was in the old text only).
    EXPECT_TRUE(writer.Search("35").empty());
    expectEngineRanks(writer, "writer");
    // The reader has written nothing itself and is not opened again. It gets the right ranks only
    // if it notices the writer's change and drops the lengths it kept.
    expectEngineRanks(reader, "reader");
}

// The bodies are stored in parts of several sections each: every section reads back its own text,
// in the first part, the last, and one that a section fills alone.
TEST_F(LibraryIndexTest, SectionsReadBackTheirOwnTextFromTheStoredParts) {
    static const char* const kWords[] = {"alphaword", "bravoword", "charlieword", "deltaword", "echoword"};
    // The counts belong to the words above by position, so both lists need the same length. They
    // range from 3 to 400 lines, which mixes sections that share a part with one too long for
    // that.
    static const int kFillers[] = {20, 300, 400, 3, 150};
    Document doc{4000, "Parts Of A Text", "May 2020", "Informational", {}};
    for (std::size_t i = 0; i < std::size(kWords); ++i) {
        std::vector<std::string> lines = Filler(kFillers[i]);
        // The marked word stands in the last line of its section. A stored length that is too
        // short, or a start that is off, would lose it from the snippet, and it is also the one
        // line that pop_back removes later.
        lines.push_back(std::string("   The marked word of this section is ") + kWords[i] + ".");
        doc.sections.push_back({std::to_string(i + 1) + ".  Section " + std::to_string(i + 1), lines});
    }
    Put("rfc4000.txt", Text(doc));
    CLibraryIndex index(m_db);
    ASSERT_EQ(Update(index).indexed, 1u);
    for (std::size_t i = 0; i < std::size(kWords); ++i) {
        const std::vector<LibrarySearchHit> hits = index.Search(kWords[i]);
        // One hit exactly: a second one would mean that a neighbour's text was read or indexed
        // along with this section.
        ASSERT_EQ(hits.size(), 1u) << kWords[i];
        EXPECT_EQ(hits[0].anchor, std::to_string(i + 1));
        EXPECT_NE(hits[0].snippet.find("\xC2\xAB" + std::string(kWords[i]) + "\xC2\xBB"), std::string::npos)
            << hits[0].snippet;
    }
    // Written again without the marked words, every section's old rows go with the words they had.
    for (auto& section : doc.sections)
        section.lines.pop_back();
    Put("rfc4000.txt", Text(doc));
    ASSERT_EQ(Update(index).indexed, 1u);
    for (const char* word : kWords)
        EXPECT_TRUE(index.Search(word).empty()) << word;
    // A word of the filler is still found once in each of the five sections. This shows that the
    // rewrite took away the old rows alone, since an index left empty would pass the loop above as
    // well.
    EXPECT_EQ(Find(index, "lazy").size(), std::size(kWords));
}
