// scrivolo-text errata on a list and an RFC written here: one JSON line per erratum of that RFC,
// the RFC's number from its header or its file name, the library's list by default, one error for a
// list that cannot be read.
#include "cli/json_reader.h"
#include "temp_dir_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Starts the built program through the shell and checks its exit status, standard output and
// standard error. Each test writes its input into the temporary directory, Run starts the program
// on it and gathers a Result, and Lines parses the output into JSON values. Every run overwrites
// the same two output files, so Run reads both before it returns. The tests expect status 0 for a
// usable list, 1 for input that cannot be used and 2 for wrong usage.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

const char* const kRfc = "Request for Comments: 4242\n"
                         "\n"
                         "1.  Introduction\n"
                         "\n"
                         "   The first words of the text.\n"
                         "\n"
                         "2.  More\n"
                         "\n"
                         "   Other words stand here.\n";

// Erratum 12 belongs to another RFC, so a run for 4242 must leave it out. Ids come as strings and
// as a number, and the null status and absent type of 14 must print as empty strings.
const char* const kList = R"([
 {"errata_id": "11", "doc-id": "RFC4242", "errata_status_code": "Verified", "errata_type_code": "Technical",
  "section": "2", "orig_text": "Other  words\r\nstand"},
 {"errata_id": "12", "doc-id": "RFC4243", "section": "1", "orig_text": "The first"},
 {"errata_id": 13, "doc-id": "RFC4242", "errata_status_code": "Reported", "errata_type_code": "Editorial",
  "section": "1", "orig_text": "not there"},
 {"errata_id": "14", "doc-id": "RFC4242", "errata_status_code": null, "section": "GLOBAL"}
])";

class ErrataCliTest : public TempDirTest {
protected:
    Result Run(const std::string& args) {
        const std::string out = (m_dir / "out").string();
        const std::string err = (m_dir / "err").string();
        // HOME lies in the temporary directory and XDG_DATA_HOME is empty, so the default list is
        // looked up below the test's own home. The shell sees args unchanged, so callers must
        // quote the paths in it.
        const std::string command = "HOME='" + (m_dir / "home").string() +
                                    "' XDG_DATA_HOME= " + SCRIVOLO_TEXT_PROGRAM + " " + args + " >'" + out +
                                    "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        Result r;
        // system returns a wait status, not the exit code; a shell that did not exit normally
        // gives -1, which no test expects.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Read(out);
        r.err = Read(err);
        return r;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<json_reader::Value> Lines(const std::string& out) {
        std::vector<json_reader::Value> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(json_reader::Parse(line));
        return lines;
    }
};

TEST_F(ErrataCliTest, PrintsThePlaceOfEachErratumOfTheRfc) {
    const std::string list = Write("errata.json", kList);
    const Result r = Run("errata --list '" + list + "' '" + Write("text.txt", kRfc) + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u);
    struct Expected {
        long long id;
        const char* status;
        const char* type;
        long long line;
        long long lines;
        const char* placed;
    };
    const Expected expected[] = {{11, "Verified", "Technical", 8, 1, "text"},
                                 {13, "Reported", "Editorial", 2, 1, "section"},
                                 {14, "", "", 0, 1, "top"}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]["id"].Int(), expected[i].id);
        EXPECT_EQ(lines[i]["status"].Latin1(), expected[i].status);
        EXPECT_EQ(lines[i]["type"].Latin1(), expected[i].type);
        EXPECT_EQ(lines[i]["line"].Int(), expected[i].line);
        EXPECT_EQ(lines[i]["lines"].Int(), expected[i].lines);
        EXPECT_EQ(lines[i]["placed"].Latin1(), expected[i].placed);
        // Without page breaks both texts are one.
        EXPECT_EQ(lines[i]["line_nohf"].Int(), expected[i].line);
        EXPECT_EQ(lines[i]["lines_nohf"].Int(), expected[i].lines);
    }
}

TEST_F(ErrataCliTest, TakesTheNumberFromTheFileNameWhenTheHeaderHasNone) {
    const std::string list = Write("errata.json", kList);
    const std::string text = "1.  Introduction\n\n   The first words of the text.\n";
    const Result named = Run("errata --list '" + list + "' '" + Write("rfc4243.txt", text) + "'");
    ASSERT_EQ(named.status, 0) << named.err;
    const auto lines = Lines(named.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["id"].Int(), 12);
    EXPECT_EQ(lines[0]["placed"].Latin1(), "text");
    // The same text under a name without a number leaves neither source, so the run must fail.
    const Result unnamed = Run("errata --list '" + list + "' '" + Write("notes.txt", text) + "'");
    EXPECT_EQ(unnamed.status, 1);
    EXPECT_NE(unnamed.err.find("names no RFC number"), std::string::npos);
}

TEST_F(ErrataCliTest, ReadsTheLibrarysListByDefault) {
    // Run passes this home as HOME, and an empty XDG_DATA_HOME counts as unset, so the data
    // directory falls back to .local/share below it.
    std::filesystem::create_directories(m_dir / "home/.local/share/Morvenic/Scrivolo/rfc");
    Write("home/.local/share/Morvenic/Scrivolo/rfc/errata.json", kList);
    const Result r = Run("errata '" + Write("text.txt", kRfc) + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 3u);
}

TEST_F(ErrataCliTest, AListThatCannotBeReadSaysSoOnce) {
    const std::string text = Write("text.txt", kRfc);
    const Result missing = Run("errata --list '" + (m_dir / "none.json").string() + "' '" + text + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
    const Result notJson =
        Run("errata --list '" + Write("bad.json", "{\"not\": \"a list\"}") + "' '" + text + "'");
    EXPECT_EQ(notJson.status, 1);
    EXPECT_NE(notJson.err.find("not a JSON array"), std::string::npos);
    EXPECT_EQ(notJson.out, "");
    // A list cut short keeps what it read, with a warning.
    const std::string cut(kList, std::string_view(kList).find("{\"errata_id\": 13"));
    // The cut falls just before erratum 13, so 11 and 12 are whole. Erratum 12 is for RFC 4243,
    // which leaves one line of output.
    const Result partial = Run("errata --list '" + Write("cut.json", cut) + "' '" + text + "'");
    EXPECT_EQ(partial.status, 0);
    EXPECT_EQ(Lines(partial.out).size(), 1u);
    EXPECT_NE(partial.err.find("warning"), std::string::npos);
}

// No file, an option without its value, an unknown option, and one file too many.
TEST_F(ErrataCliTest, WrongUsageExitsWithTwo) {
    EXPECT_EQ(Run("errata").status, 2);
    EXPECT_EQ(Run("errata --list").status, 2);
    EXPECT_EQ(Run("errata --frobnicate x").status, 2);
    EXPECT_EQ(Run("errata a b").status, 2);
}

} // namespace
