// scrivolo-text's library commands on a library folder and a database of the test's own: the
// JSON lines of search, the JSON of related, reindex's progress and its exit statuses.
#include "library_fixture.h"

#include "cli/json_reader.h"
#include "core/temp_dir_test.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using library_fixture::Document;
using library_fixture::Filler;

namespace {

// The status is the child's exit code. It stays -1 when the child did not exit normally, such as
// when a signal ended it.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Narrows each code point to one char, so it suits ASCII text only. The snippet, which holds the
// marks U+00AB and U+00BB, is therefore searched as UTF-32 instead.
std::string Ascii(const std::u32string& s) {
    return std::string(s.begin(), s.end());
}

// A final newline adds no empty entry: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each test gets a fresh folder with two documents and an index file, but no database. A test that
// searches has to run reindex first.
class LibraryCliTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        m_lib = m_dir / "rfc";
        fs::create_directories(m_lib);
        m_db = (m_dir / "index.sqlite").string();
        // The title here lacks the "(TLS)" that the index file below has, so the search test can
        // tell which of the two was used. RFC 5246 is cited but has no file in the folder, which
        // gives the related test a document outside the library.
        Document tls{
            8446, "The Transport Layer Security Protocol Version 1.3", "August 2018", "Standards Track", {}};
        tls.sections = {
            {"1.  Introduction", Filler(10)},
            {"4.1.4.  Hello Retry Request", {"   Sent when the \"ClientHello\" lacks a key share."}},
            {"9.1.  Normative References", {"   [RFC5246]  The TLS Protocol Version 1.2, RFC 5246."}}};
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the program reads it.
        std::ofstream(m_lib / "rfc8446.txt", std::ios::binary) << Text(tls);
        // This document has no entry in the index file, so the date that related prints for it has
        // to come from its own text.
        Document later{9999, "Later", "May 2023", "", {{"1.  Uses", {"   See RFC 8446."}}}};
        std::ofstream(m_lib / "rfc9999.txt", std::ios::binary) << Text(later);
        std::ofstream(m_lib / "rfc-index.xml", std::ios::binary)
            << library_fixture::IndexXml({{8446,
                                           "The Transport Layer Security (TLS) Protocol Version 1.3",
                                           "August",
                                           "2018",
                                           "PROPOSED STANDARD",
                                           {5246},
                                           {},
                                           {},
                                           {}}});
    }

    // Runs the program to its end and returns its exit code and both outputs. The arguments are
    // taken by value because the program's path is put in front and execv wants pointers to
    // writable characters. Each run truncates the same two files, so their contents are copied
    // into the result before returning.
    Result Run(std::vector<std::string> args) {
        const fs::path out = m_dir / "stdout", err = m_dir / "stderr";
        args.insert(args.begin(), SCRIVOLO_TEXT_PROGRAM);
        // These pointers lead into the strings of args, so args must not change from here on. The
        // insert comes first because it moves the strings.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            // Files rather than pipes let the parent wait first and read afterwards: a pipe could
            // fill up and leave the child blocked while the parent waits for it.
            const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fdOut < 0 || fdErr < 0 || dup2(fdOut, 1) < 0 || dup2(fdErr, 2) < 0)
                _exit(127);
            // The defaults must never reach the real user's folders.
            setenv("HOME", m_dir.c_str(), 1);
            // When set, these two take precedence over HOME, so changing HOME alone would not be
            // enough.
            unsetenv("XDG_DATA_HOME");
            unsetenv("XDG_CONFIG_HOME");
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit ends the child without running the exit
            // handlers or flushing the buffers it inherited from the test process.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        Result r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream o(out, std::ios::binary), e(err, std::ios::binary);
        std::ostringstream so, se;
        so << o.rdbuf();
        se << e.rdbuf();
        r.out = so.str();
        r.err = se.str();
        return r;
    }

    fs::path m_lib;
    std::string m_db;
};

TEST_F(LibraryCliTest, ReindexThenSearchPrintsJsonLines) {
    const Result reindex = Run({"reindex", "--db", m_db, "--library", m_lib.string()});
    ASSERT_EQ(reindex.status, 0) << reindex.err;
    EXPECT_TRUE(reindex.out.empty());
    // The total is 2 although the folder holds three files: the index file is not counted as a
    // document.
    EXPECT_NE(reindex.err.find("[1/2] "), std::string::npos) << reindex.err;
    EXPECT_NE(reindex.err.find("[2/2] "), std::string::npos) << reindex.err;
    EXPECT_NE(reindex.err.find("2 indexed"), std::string::npos) << reindex.err;

    const Result search = Run({"search", "--db", m_db, "hello", "retry", "request"});
    ASSERT_EQ(search.status, 0) << search.err;
    const std::vector<std::string> lines = Lines(search.out);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_NO_THROW(json_reader::Parse(line)) << line;
    const json_reader::Value first = json_reader::Parse(lines[0]);
    EXPECT_EQ(Ascii(first["document"].string), "RFC8446");
    EXPECT_EQ(Ascii(first["anchor"].string), "4.1.4");
    // The document has two spaces after "4.1.4."; the heading comes back with one.
    EXPECT_EQ(Ascii(first["heading"].string), "4.1.4. Hello Retry Request");
    EXPECT_EQ(Ascii(first["title"].string), "The Transport Layer Security (TLS) Protocol Version 1.3");
    EXPECT_EQ(Ascii(first["status"].string), "PROPOSED STANDARD");
    EXPECT_EQ(first["rank"].kind, json_reader::Value::Kind::Number);
    EXPECT_GT(first["rank"].number, 0);
    EXPECT_NE(first["snippet"].string.find(U"\u00ABHello\u00BB"), std::u32string::npos);

    // Quotes of the text reach the JSON escaped; a query the engine rejects still answers.
    const Result quoted = Run({"search", "--db", m_db, "--limit", "1", "clienthello\"lacks("});
    // The query has an unpaired quote and an open parenthesis. With a limit of 1 the output is a
    // single line, so it can be parsed whole below.
    ASSERT_EQ(quoted.status, 0) << quoted.err;
    ASSERT_EQ(Lines(quoted.out).size(), 1u);
    EXPECT_NE(json_reader::Parse(quoted.out)["snippet"].string.find(U"\"\u00ABClientHello\u00BB\""),
              std::u32string::npos);

    // A second reindex reads nothing again.
    const Result again = Run({"reindex", "--db", m_db, "--library", m_lib.string()});
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.err.find("0 indexed, 2 unchanged"), std::string::npos) << again.err;
}

TEST_F(LibraryCliTest, RelatedPrintsRelationsAndCitations) {
    ASSERT_EQ(Run({"reindex", "--db", m_db, "--library", m_lib.string()}).status, 0);
    const Result related = Run({"related", "--db", m_db, "8446"});
    ASSERT_EQ(related.status, 0) << related.err;
    const json_reader::Value r = json_reader::Parse(related.out);
    EXPECT_EQ(Ascii(r["document"].string), "RFC8446");
    EXPECT_TRUE(r["inLibrary"].boolean);
    // The relation comes from the {5246} in the fixture's index entry, while the normative
    // citation further down comes from the document's section 9.1.
    ASSERT_EQ(r["obsoletes"].size(), 1u);
    EXPECT_EQ(Ascii(r["obsoletes"][0]["document"].string), "RFC5246");
    EXPECT_FALSE(r["obsoletes"][0]["inLibrary"].boolean);
    EXPECT_EQ(r["obsoletedBy"].size(), 0u);
    EXPECT_EQ(r["updates"].size(), 0u);
    EXPECT_EQ(r["updatedBy"].size(), 0u);
    ASSERT_EQ(r["cites"]["normative"].size(), 1u);
    EXPECT_EQ(Ascii(r["cites"]["normative"][0]["document"].string), "RFC5246");
    EXPECT_EQ(r["cites"]["informative"].size(), 0u);
    // RFC 9999 mentions RFC 8446 in running text, not in a references section, and that counts as
    // a citation.
    EXPECT_EQ(r["citedBy"]["count"].Int(), 1);
    EXPECT_EQ(Ascii(r["citedBy"]["documents"][0]["document"].string), "RFC9999");
    EXPECT_EQ(Ascii(r["citedBy"]["documents"][0]["date"].string), "May 2023");
}

TEST_F(LibraryCliTest, WrongUsageAndMissingIndex) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Status 2 stands for wrong usage and 1 for a missing index. The database is missing in the
    // usage rows that name one as well, so they also show that usage is checked first. "DB" is
    // replaced by the real path in the loop.
    const Case cases[] = {
        {{"search", "--db", "DB"}, 2, "search needs a query"},
        {{"search", "--db", "DB", "--limit", "0", "x"}, 2, "--limit"},
        {{"search", "--frob", "x"}, 2, "unknown option '--frob'"},
        {{"related", "--db", "DB"}, 2, "related takes one"},
        {{"reindex", "--db", "DB", "word"}, 2, "reindex takes no words"},
        {{"search", "--db", "DB", "x"}, 1, "no library index"},
        {{"related", "--db", "DB", "8446"}, 1, "no library index"},
        {{"search", "--db"}, 2, "--db needs a value"},
    };
    const std::string missing = (m_dir / "none.sqlite").string();
    // Taken by copy, since the placeholder is overwritten in the arguments and the table is const.
    for (Case c : cases) {
        for (std::string& a : c.args)
            if (a == "DB")
                a = missing;
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // Checked after all the runs: a search or related that finds no index must not leave a new
    // database behind.
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(LibraryCliTest, DefaultsAreTheProgramsDataFolderAndSettings) {
    // HOME is the test's folder: the data folder and the settings file are found under it.
    const fs::path data = m_dir / ".local/share/Morvenic/Scrivolo";
    const fs::path extra = m_dir / "extra";
    fs::create_directories(data / "rfc");
    fs::create_directories(extra);
    fs::create_directories(m_dir / ".config/Morvenic");
    // One document goes into the default folder and the other into the folder named in the
    // settings, so "2 indexed" is reached only if both are read.
    fs::copy_file(m_lib / "rfc8446.txt", data / "rfc/rfc8446.txt");
    fs::copy_file(m_lib / "rfc9999.txt", extra / "rfc9999.txt");
    std::ofstream(m_dir / ".config/Morvenic/Scrivolo.conf")
        << "[Library]\nFolders=" << extra.string() << "\n";
    const Result reindex = Run({"reindex"});
    ASSERT_EQ(reindex.status, 0) << reindex.err;
    EXPECT_TRUE(fs::exists(data / "library.sqlite"));
    EXPECT_NE(reindex.err.find("2 indexed"), std::string::npos) << reindex.err;
    // "Uses" is the section heading of RFC 9999, which lies in the extra folder. No --db is given,
    // so search has to find the database that reindex made in the data folder.
    const Result search = Run({"search", "uses"});
    ASSERT_EQ(search.status, 0) << search.err;
    ASSERT_FALSE(search.out.empty());
    EXPECT_EQ(Ascii(json_reader::Parse(Lines(search.out)[0])["document"].string), "RFC9999");
}

} // namespace
