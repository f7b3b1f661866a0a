// Runs the built scrivolo-text on files written to a temporary folder and checks its output bytes,
// its JSON, its messages and its exit status.
#include "json_reader.h"
#include "rfc_fixture.h"

#include "temp_dir_test.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Each test writes its input into the temporary folder, starts the built program as a child
// process through CliTest::Run, and compares the Result with fixed text, with the fixture's
// figures or with a second run. Run passes standard input and takes both output streams through
// files in that folder, whose names it uses again on the next call, so what a run said lives on in
// the returned Result. JSON output goes through json_reader, which throws on bad text. The test of
// unwritable help starts its child itself, because it also needs a closed standard output.
struct Result {
    int status = -1; // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Reads in binary, so that CR LF and zero bytes come back as they were written. A file that cannot
// be opened gives an empty string and no error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class CliTest : public TempDirTest {
protected:
    // Runs the program with stdin from the given bytes; stdout goes to outPath when one is given.
    Result Run(const std::vector<std::string>& args, const std::string& input = "",
               const std::string& outPath = "") {
        const fs::path in = m_dir / "stdin";
        const fs::path out = outPath.empty() ? m_dir / "stdout" : fs::path(outPath);
        const fs::path err = m_dir / "stderr";
        // The stream is a temporary that ends with this statement, so the input is flushed and
        // closed before the child opens it.
        std::ofstream(in, std::ios::binary) << input;
        std::vector<std::string> argvStrings{SCRIVOLO_TEXT_PROGRAM};
        argvStrings.insert(argvStrings.end(), args.begin(), args.end());
        // The pointers are taken after the last insertion, because a growing vector would move the
        // strings and leave them dangling. argvStrings must live until execv.
        std::vector<char*> argv;
        for (std::string& a : argvStrings)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        const pid_t pid = fork();
        // The child leaves through execv or _exit; returning would run the remaining tests again
        // in a copy of the process. _exit also skips the stream buffers inherited from the parent.
        // 126 means that the streams could not be set up, 127 that the program could not be
        // started.
        if (pid == 0) {
            const int fdIn = open(in.c_str(), O_RDONLY);
            const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fdIn < 0 || fdOut < 0 || fdErr < 0 || dup2(fdIn, 0) < 0 || dup2(fdOut, 1) < 0 ||
                dup2(fdErr, 2) < 0)
                _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        Result r;
        int status = 0;
        // Run returns a value, so a fatal ASSERT cannot be used here; the failure is recorded and
        // the status stays -1, which none of the tests expects.
        if (pid < 0 || waitpid(pid, &status, 0) != pid) {
            ADD_FAILURE() << "cannot run " << SCRIVOLO_TEXT_PROGRAM;
            return r;
        }
        // A child ended by a signal has no exit status, so a crash shows as -1 and fails the
        // comparison with 0, 1 or 2.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Output sent to a path of the caller's is not read back, and out stays empty. Reading
        // /dev/full would yield zero bytes without end.
        if (outPath.empty())
            r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }
};

TEST_F(CliTest, PrintsBothTextsByteForByte) {
    for (const char* eol : {"\n", "\r\n"}) {
        const auto g = rfc_fixture::MakeRfc({4, 56, 9, eol});
        const std::string path = Write("rfc.txt", g.file);
        const Result original = Run({"original", path});
        EXPECT_EQ(original.status, 0);
        // Compared inside EXPECT_TRUE, so a difference prints the short message and not two whole
        // documents.
        EXPECT_TRUE(original.out == g.original)
            << "original differs, line ends " << testing::PrintToString(eol);
        EXPECT_EQ(original.err, "");
        const Result noHF = Run({"nohf", path});
        EXPECT_EQ(noHF.status, 0);
        EXPECT_TRUE(noHF.out == g.noHF) << "nohf differs, line ends " << testing::PrintToString(eol);
    }
}

TEST_F(CliTest, IndexListsPagesAndSectionsOfBothTexts) {
    const auto g = rfc_fixture::MakeRfc({5, 56, 7, "\n"});
    const Result r = Run({"index", Write("rfc.txt", g.file)});
    ASSERT_EQ(r.status, 0) << r.err;
    const json_reader::Value index = json_reader::Parse(r.out);

    const auto& pages = index["pages"];
    // The first page has no break before it, so there is one page more than there are break lines.
    // The check is fatal because the loop below reads g.pageLines by this count.
    ASSERT_EQ(pages.size(), g.pageLines.size() + 1);
    EXPECT_EQ(pages[0]["label"].Latin1(), "Page 1");
    EXPECT_EQ(pages[0]["line"].Int(), 0);
    for (std::size_t k = 1; k < pages.size(); ++k) {
        EXPECT_EQ(pages[k]["label"].Latin1(), "Page " + std::to_string(k + 1));
        EXPECT_EQ(pages[k]["line"].Int(), g.pageLines[k - 1] + 1);
    }
    const auto& pageLines = index["pageLines"];
    ASSERT_EQ(pageLines.size(), g.pageLines.size());
    for (std::size_t k = 0; k < pageLines.size(); ++k)
        EXPECT_EQ(pageLines[k].Int(), g.pageLines[k]);

    const auto& sections = index["sections"];
    const auto& sectionsNoHF = index["sectionsNoHF"];
    ASSERT_EQ(sections.size(), g.headings.size());
    ASSERT_EQ(sectionsNoHF.size(), g.headings.size());
    for (std::size_t i = 0; i < g.headings.size(); ++i) {
        const auto& h = g.headings[i];
        EXPECT_EQ(sections[i]["line"].Int(), h.line);
        EXPECT_EQ(sectionsNoHF[i]["line"].Int(), h.lineNoHF);
        EXPECT_EQ(sections[i]["level"].Int(), h.level);
        EXPECT_EQ(sections[i]["text"].Latin1(), h.text + "\r\n");
        // The generated numbering never skips a level: each heading hangs under the last one
        // of the level above.
        long long parent = -1;
        // Searches backwards for the nearest heading one level up; its position in the list is the
        // expected parent, and -1 stands for none. The test comes before the decrement, so the
        // unsigned j does not wrap: for i = 2 the body sees 1, then 0.
        for (std::size_t j = i; j-- > 0;) {
            if (g.headings[j].level == h.level - 1) {
                parent = static_cast<long long>(j);
                break;
            }
        }
        EXPECT_EQ(sections[i]["parent"].Int(), parent) << h.text;
        EXPECT_EQ(sectionsNoHF[i]["parent"].Int(), parent) << h.text;
    }
}

TEST_F(CliTest, IndexOfSmallFileIsExact) {
    const std::string file = "Title\n1. Intro \"q\" \\ \t\xe9\x01\n\n\n\nfooter\n\f\nRFC header\n\n2. Next\n";
    const Result r = Run({"index", Write("small.txt", file)});
    EXPECT_EQ(r.status, 0);
    // The whole output is pinned, spacing and member order included. Byte 0xE9 is no valid UTF-8
    // here, so it is read as Windows-1252 and written as the two bytes C3 A9. Byte 0x01 is escaped
    // in the first list and missing from the second.
    EXPECT_EQ(r.out,
              "{\"pages\": [{\"label\": \"Page 1\", \"line\": 0}, {\"label\": \"Page 2\", \"line\": 7}], "
              "\"pageLines\": [6], "
              "\"sections\": [{\"line\": 1, \"level\": 1, "
              "\"text\": \"1. Intro \\\"q\\\" \\\\ \\t\xc3\xa9\\u0001\\r\\n\", \"parent\": -1}, "
              "{\"line\": 9, \"level\": 1, \"text\": \"2. Next\\r\\n\", \"parent\": -1}], "
              "\"sectionsNoHF\": [{\"line\": 1, \"level\": 1, "
              "\"text\": \"1. Intro \\\"q\\\" \\\\ \\t\xc3\xa9\\r\\n\", \"parent\": -1}, "
              "{\"line\": 2, \"level\": 1, \"text\": \"2. Next\\r\\n\", \"parent\": -1}]}\n");
}

// A heading's text is what the program shows: UTF-8 when its text is valid UTF-8, Windows-1252
// otherwise, so that any script reading the JSON gets the characters and not the bytes.
TEST_F(CliTest, IndexTextIsTheHeadingAsShown) {
    // The loop below adds 123 characters, so with "1. " the heading has 126 bytes and stays under
    // the cut at 200. Line feed, carriage return and form feed are left out because they stand for
    // line and page breaks.
    std::string ascii = "1. ";
    // From 2: a byte 0x01 is dropped from the text without furniture.
    for (int b = 2; b < 0x80; ++b)
        if (b != '\n' && b != '\r' && b != '\f')
            ascii += static_cast<char>(b);
    std::u32string asciiText(ascii.begin(), ascii.end());
    // 3 bytes and 120 times 2 make 243. A cut at 200 leaves 197 bytes after "1. ": 98 whole
    // characters and the first byte of the next, which shows as U+FFFD. The line end lies beyond
    // the cut, so that text has none.
    std::string e200 = "1. ";
    for (int i = 0; i < 120; ++i)
        e200 += "\xC3\xA9";
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::u32string> texts;
    };
    // In the Windows-1252 case 0x80 must become the euro sign U+20AC, while 0x81, which has no
    // character there, must come through as U+0081.
    const Case cases[] = {
        {"ASCII", ascii + "\n", {asciiText + U"\r\n"}},
        {"UTF-8",
         "1. Caf\xC3\xA9 \xE2\x98\x83 \xF0\x9D\x84\x9E\n2. \xE2\x80\x9Cq\xE2\x80\x9D\n",
         {U"1. Caf\u00E9 \u2603 \U0001D11E\r\n", U"2. \u201Cq\u201D\r\n"}},
        {"Windows-1252",
         "1. Caf\xE9 \x80 \x81\n2. \x93q\x94\n",
         {U"1. Caf\u00E9 \u20AC \u0081\r\n", U"2. \u201Cq\u201D\r\n"}},
        // A heading is cut at 200 bytes, here inside a character: that one shows as U+FFFD.
        {"UTF-8 cut at 200 bytes", e200 + "\n", {U"1. " + std::u32string(98, U'\u00E9') + U"\uFFFD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Run({"index", Write("text.txt", c.file)});
        ASSERT_EQ(r.status, 0);
        const auto index = json_reader::Parse(r.out);
        for (const char* key : {"sections", "sectionsNoHF"}) {
            ASSERT_EQ(index[key].size(), c.texts.size());
            for (std::size_t i = 0; i < c.texts.size(); ++i)
                EXPECT_TRUE(index[key][i]["text"].string == c.texts[i]) << key << " " << i;
        }
    }
}

TEST_F(CliTest, IndexOfRandomBytesIsValidJson) {
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> byte(0, 255);
    // Kinds 0 to 2 put in a numbered line start or a page break, 3 to 5 a single random byte.
    // Random bytes alone would seldom form a heading.
    std::uniform_int_distribution<int> kind(0, 5);
    for (int round = 0; round < 20; ++round) {
        std::string file;
        while (file.size() < 20000) {
            switch (kind(rng)) {
            case 0:
                file += "\n1. ";
                break;
            case 1:
                file += "\n2.3 ";
                break;
            case 2:
                file += "\n\f\n";
                break;
            default:
                file += static_cast<char>(byte(rng));
            }
        }
        const Result r = Run({"index", Write("random.txt", file)});
        ASSERT_EQ(r.status, 0);
        const Result original = Run({"original", Write("random.txt", file)});
        // Cuts the printed text into lines that keep their line feed; an unfinished last line
        // counts too. The index gives line numbers in this text, so they can be used on this
        // vector.
        std::vector<std::string> lines;
        std::size_t pos = 0;
        while (pos < original.out.size()) {
            const std::size_t lf = original.out.find('\n', pos);
            const std::size_t end = lf == std::string::npos ? original.out.size() : lf + 1;
            lines.push_back(original.out.substr(pos, end - pos));
            pos = end;
        }
        try {
            const auto index = json_reader::Parse(r.out);
            const auto& sections = index["sections"];
            // Without this check an index with no sections would pass, as the loop would have
            // nothing to compare.
            ASSERT_GT(sections.size(), 0u);
            for (std::size_t i = 0; i < sections.size(); ++i) {
                const auto line = static_cast<std::size_t>(sections[i]["line"].Int());
                ASSERT_LT(line, lines.size());
                // Random bytes are no UTF-8: each byte shows as one character, ASCII as itself.
                const std::string bytes = lines[line].substr(0, 200);
                const std::u32string& text = sections[i]["text"].string;
                // The cut at 200 bytes counts the line end too, so a shorter line must match with
                // its CR LF.
                ASSERT_EQ(text.size(), bytes.size());
                for (std::size_t k = 0; k < bytes.size(); ++k) {
                    const auto b = static_cast<unsigned char>(bytes[k]);
                    ASSERT_TRUE(b < 0x80 ? text[k] == b : text[k] >= 0x80)
                        << "line " << line << " byte " << k;
                }
            }
        } catch (const std::exception& e) {
            FAIL() << "round " << round << ": " << e.what();
        }
    }
}

TEST_F(CliTest, OutlineIndentsTheSectionTree) {
    // The indent follows the level in the number, two spaces for each level below the first:
    // "2.1.1 E" gets four although no 2.1 exists. Lines count from 1 here, from 0 in the index.
    // The input also mixes LF with CR LF and ends without a line end.
    const Result r = Run({"outline", Write("o.txt", "Title\n1. A\n1.1 B\r\n1.1.1 C\n2. D\n2.1.1 E\n3 F")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1. A  (line 2)\n"
                     "  1.1 B  (line 3)\n"
                     "    1.1.1 C  (line 4)\n"
                     "2. D  (line 5)\n"
                     "    2.1.1 E  (line 6)\n"
                     "3 F  (line 7)\n");
}

// "--full" reads the full contents into the same shapes; the ordinary index stays as it is.
TEST_F(CliTest, FullOptionPrintsTheFullContents) {
    const std::string path =
        Write("f.txt", "Abstract\n\n   prose\n\n1. A\n\n1.1 B\n\nAppendix A.  C\n\nA.1.  D\n");
    const Result outline = Run({"outline", "--full", path});
    EXPECT_EQ(outline.status, 0);
    EXPECT_EQ(outline.out, "Abstract  (line 1)\n"
                           "1. A  (line 5)\n"
                           "  1.1 B  (line 7)\n"
                           "Appendix A.  C  (line 9)\n"
                           "  A.1.  D  (line 11)\n");
    EXPECT_EQ(Run({"outline", path}).out, "1. A  (line 5)\n  1.1 B  (line 7)\n");
    const Result index = Run({"index", "--full", path});
    EXPECT_EQ(index.status, 0);
    EXPECT_NE(index.out.find("{\"line\": 10, \"level\": 2, \"number\": \"A.1\", \"text\": \"A.1.  D\\r\\n\", "
                             "\"parent\": 3}"),
              std::string::npos)
        << index.out;
    // refs takes no --full, and a longer word that begins like the option is not taken for it;
    // both count as wrong usage.
    EXPECT_EQ(Run({"refs", "--full", path}).status, 2);
    EXPECT_EQ(Run({"index", "--fuller", path}).status, 2);
}

// A file that begins with a byte-order mark keeps it in its text and still has its first heading.
TEST_F(CliTest, ByteOrderMarkKeepsTheFirstHeading) {
    // The literal is split after the mark because a hex escape takes in all hex digits that
    // follow: \xBF1 would be one escape, too large for a char.
    const std::string path = Write("bom.txt", "\xEF\xBB\xBF"
                                              "1. A\n2. B\n");
    EXPECT_EQ(Run({"outline", path}).out, "1. A  (line 1)\n2. B  (line 2)\n");
    EXPECT_EQ(Run({"original", path}).out, "\xEF\xBB\xBF"
                                           "1. A\r\n2. B\r\n");
}

// Lines and columns count in the original text: an LF file reports the same places as its CR LF
// twin, and a form feed's line is a line of its own.
TEST_F(CliTest, RefsPrintsOneObjectPerReference) {
    const std::string file =
        "See Section 4.2 and [RFC8446].\n\f\n  <https://a.example/\xc3\xa9x> RFC\n   5246\n";
    const Result r = Run({"refs", Write("r.txt", file)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"line\": 0, \"column\": 4, \"length\": 11, \"kind\": \"section\", \"target\": \"4.2\"}\n"
              "{\"line\": 0, \"column\": 20, \"length\": 9, \"kind\": \"rfc\", \"target\": \"RFC8446\"}\n"
              "{\"line\": 2, \"column\": 3, \"length\": 18, \"kind\": \"url\", \"target\": "
              "\"https://a.example/\"}\n"
              "{\"line\": 2, \"column\": 26, \"length\": 12, \"kind\": \"rfc\", \"target\": \"RFC5246\"}\n");
    // Each line is a JSON document by itself; the whole output would fail in the reader as
    // trailing bytes.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NO_THROW(json_reader::Parser(line).ParseDocument()) << line;
    EXPECT_EQ(Run({"refs", Write("none.txt", "no references here\n")}).out, "");

    // The RFC's own number, in every page header, is no reference; another RFC's is.
    const std::string own = "RFC 8446    TLS    August 2018\nSee RFC 8446 and RFC 5246.\n";
    // The file name tells which RFC this is: as rfc8446.txt both mentions of 8446 go, as copy.txt
    // all three references stay.
    EXPECT_EQ(Run({"refs", Write("rfc8446.txt", own)}).out,
              "{\"line\": 1, \"column\": 17, \"length\": 8, \"kind\": \"rfc\", \"target\": \"RFC5246\"}\n");
    const std::string unnamed = Run({"refs", Write("copy.txt", own)}).out;
    EXPECT_EQ(std::count(unnamed.begin(), unnamed.end(), '\n'), 3) << unnamed;
}

// --resolve adds where each reference lands; without it the lines are as before. A citation without
// an entry is no reference in either.
TEST_F(CliTest, RefsResolveSaysWhereEachLands) {
    const std::string path =
        Write("rfc1.txt", "1.  Introduction\n"
                          "\n"
                          "   See Section 1, Section 3 of [HTTP], [OSPF] Section 9, Section 8,\n"
                          "   [NONE], RFC 5246 and <https://example.org/x>.\n"
                          "\n"
                          "2.  References\n"
                          "\n"
                          "   [HTTP] Fielding, R., \"HTTP Semantics\", RFC 9110, June 2022.\n"
                          "   [OSPF] Moy, J., \"OSPF Version 2\", April 1998.\n");
    const Result plain = Run({"refs", path});
    const Result resolved = Run({"refs", "--resolve", path});
    ASSERT_EQ(resolved.status, 0) << resolved.err;
    const std::vector<std::string> lands = {
        R"({"line": 0})",
        R"({"document": "RFC9110", "anchor": "3"})",
        R"({"line": 8})",
        "null",
        R"({"document": "RFC5246"})",
        R"({"url": "https://example.org/x"})",
        R"({"document": "RFC9110"})", // in the entry of [HTTP]
    };
    std::istringstream plainLines(plain.out);
    std::istringstream resolvedLines(resolved.out);
    std::string withoutLanding;
    std::string withLanding;
    std::size_t i = 0;
    // Both outputs are read in step. A resolved line must be the plain line with the landing put
    // in before its closing brace, so cutting off the suffix and adding a brace must give the
    // plain line back.
    while (std::getline(resolvedLines, withLanding)) {
        ASSERT_LT(i, lands.size()) << withLanding;
        ASSERT_TRUE(std::getline(plainLines, withoutLanding));
        const std::string suffix = ", \"resolved\": " + lands[i] + "}";
        ASSERT_GE(withLanding.size(), suffix.size());
        EXPECT_EQ(withLanding.substr(withLanding.size() - suffix.size()), suffix) << withLanding;
        EXPECT_EQ(withLanding.substr(0, withLanding.size() - suffix.size()) + "}", withoutLanding);
        ++i;
    }
    // Catches an output that stops early, which the loop would accept.
    EXPECT_EQ(i, lands.size());
    EXPECT_EQ(resolved.out.find("NONE"), std::string::npos);
    EXPECT_EQ(Run({"index", "--resolve", path}).status, 2);
}

TEST_F(CliTest, DashReadsStandardInput) {
    const auto g = rfc_fixture::MakeRfc({3, 30, 5, "\n"});
    const std::string path = Write("rfc.txt", g.file);
    for (const char* command : {"original", "nohf", "index", "outline", "refs"}) {
        const Result fromFile = Run({command, path});
        const Result fromStdin = Run({command, "-"}, g.file);
        EXPECT_EQ(fromStdin.status, 0) << command;
        EXPECT_TRUE(fromStdin.out == fromFile.out) << command;
        // Two empty outputs would also be equal, so emptiness is checked on its own.
        EXPECT_FALSE(fromStdin.out.empty()) << command;
    }
}

// An empty file is never loaded, so not even "Page 1" is listed; a file of zero bytes is.
TEST_F(CliTest, EmptyFileIsNotLoaded) {
    const std::string empty = Write("empty.txt", "");
    const char* const expected =
        "{\"pages\": [], \"pageLines\": [], \"sections\": [], \"sectionsNoHF\": []}\n";
    for (const Result& r : {Run({"index", empty}), Run({"index", "-"}, "")}) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
    }
    for (const char* command : {"original", "nohf", "outline"}) {
        const Result r = Run({command, empty});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_EQ(r.out, "") << command;
    }
    // The s suffix makes a string of three zero bytes; without it the literal would end at the
    // first one and the file would be empty.
    const Result zeros = Run({"index", Write("zeros.txt", "\0\0\0"s)});
    EXPECT_EQ(zeros.out, "{\"pages\": [{\"label\": \"Page 1\", \"line\": 0}], \"pageLines\": [], "
                         "\"sections\": [], \"sectionsNoHF\": []}\n");
}

// A text that leaves out the end of the file is printed all the same, with a warning on standard
// error that says how much of the file it holds; the exit status stays 0.
TEST_F(CliTest, CutTextIsToldOnStandardError) {
    constexpr std::size_t RFC_READ_LIMIT = 1'999'999; // the most bytes read of a file
    // Lines of 70 bytes, cut to exactly the read limit: 28,571 whole lines and 29 bytes of the
    // next. Nothing is lost in reading, yet with CR LF ends the text would need 28,571 bytes more
    // than the file, and the test expects a warning for it.
    std::string lf;
    while (lf.size() < RFC_READ_LIMIT)
        lf += std::string(69, 'x') + "\n";
    lf.resize(RFC_READ_LIMIT);
    const std::string lfPath = Write("lf.txt", lf);
    const std::string longer = std::string(RFC_READ_LIMIT + 100, '\r');
    const std::string longerPath = Write("longer.txt", longer);
    const std::string notice = " bytes of this file.\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string said; // empty: nothing on standard error
    };
    // For the LF file just the first digits, "1,9", are pinned, so the exact count may move. The
    // file of carriage returns is 100 bytes over the limit, and there the warning must name the
    // limit in full.
    const Case cases[] = {
        {"original of an LF file",
         {"original", lfPath},
         "",
         "scrivolo-text: warning: '" + lfPath + "': Scrivolo shows the first 1,9"},
        {"outline of an LF file", {"outline", lfPath}, "", "Scrivolo shows the first 1,9"},
        {"longer than the read limit",
         {"index", longerPath},
         "",
         "Scrivolo shows the first 1,999,999" + notice},
        {"standard input longer than the read limit",
         {"nohf", "-"},
         longer,
         "Scrivolo shows the first 1,999,999" + notice},
        {"a whole file", {"original", Write("small.txt", "1. A\n")}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Run(c.args, c.input);
        EXPECT_EQ(r.status, 0);
        if (c.said.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

// Files under /proc state a length of 0 and are read to their end all the same.
TEST_F(CliTest, FileThatStatesLengthZeroIsReadToItsEnd) {
    if (!fs::exists("/proc/version"))
        GTEST_SKIP() << "no /proc";
    const std::string version = ReadFile("/proc/version");
    // These two checks make sure that the file has the property under test: content, but a stated
    // size of 0. The first also keeps size() - 1 below from wrapping.
    ASSERT_FALSE(version.empty());
    ASSERT_EQ(fs::file_size("/proc/version"), 0u);
    const Result r = Run({"original", "/proc/version"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, version.substr(0, version.size() - 1) + "\r\n");
    EXPECT_NE(Run({"index", "/proc/version"}).out.find("Page 1"), std::string::npos);
}

TEST_F(CliTest, MissingFileOrFolderIsAnError) {
    // Errors with the file exit with 1, wrong usage with 2. The message is compared whole, with
    // the system's own text for the error at its end.
    const std::string missing = (m_dir / "x.txt").string();
    const Result r = Run({"original", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "scrivolo-text: cannot open '" + missing + "': No such file or directory\n");

    const Result dir = Run({"index", m_dir.string()});
    EXPECT_EQ(dir.status, 1);
    EXPECT_EQ(dir.out, "");
    EXPECT_EQ(dir.err, "scrivolo-text: cannot open '" + m_dir.string() + "': Is a directory\n");
}

TEST_F(CliTest, WrongUsageExitsWithTwo) {
    const std::string file = Write("a.txt", "1. A\n");
    // No command, a command without a file, one file too many, an extra word after --help, a file
    // without a command, and an unknown option.
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"original"}, {"original", file, file}, {"--help", "x"}, {file}, {"--bogus"}};
    for (const auto& args : wrong) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(r.out, "") << testing::PrintToString(args);
        EXPECT_NE(r.err.find("Usage: scrivolo-text COMMAND FILE"), std::string::npos)
            << testing::PrintToString(args);
    }
    const Result unknown = Run({"frob", file});
    EXPECT_EQ(unknown.status, 2);
    // rfind with position 0 matches at the start alone, so the reason must come before the usage
    // text.
    EXPECT_EQ(unknown.err.rfind("scrivolo-text: unknown command 'frob'\n", 0), 0u) << unknown.err;
    EXPECT_NE(unknown.err.find("Usage: "), std::string::npos);
}

TEST_F(CliTest, HelpAndVersion) {
    const Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* word :
         {"Usage: scrivolo-text COMMAND FILE", "original", "nohf", "index", "outline", "'-'"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;

    const Result version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // The macro must be a string literal, since it is joined to the literals on both sides.
    EXPECT_EQ(version.out, "scrivolo-text " SCRIVOLO_VERSION_EXPECTED "\n");
}

TEST_F(CliTest, FailedWriteIsReported) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Writing to /dev/full fails with no space left. Run opens it in place of its capture file.
    const Result r = Run({"original", Write("a.txt", std::string(100000, 'a'))}, "", "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("scrivolo-text: cannot write the output: ", 0), 0u) << r.err;
}

// Help and version that cannot be written are an error, as any other output that cannot be: to a
// full device and to no standard output at all.
TEST_F(CliTest, HelpThatCannotBeWrittenIsAnError) {
    const struct {
        const char* name;
        bool closed; // no standard output at all; else /dev/full
    } outputs[] = {{"full device", false}, {"closed", true}};
    for (const char* option : {"--help", "--version"}) {
        for (const auto& output : outputs) {
            SCOPED_TRACE(std::string(option) + " to " + output.name);
            if (!output.closed && !fs::exists("/dev/full"))
                continue;
            // Run gives its child an open standard output in each case, so this test sets up the
            // descriptors itself.
            const fs::path err = m_dir / "stderr";
            const pid_t pid = fork();
            if (pid == 0) {
                const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                const int fdOut = output.closed ? -1 : open("/dev/full", O_WRONLY);
                // The error file is opened before descriptor 1 is closed; the other way round it
                // could be given that free number. A failed set-up step ends with 126, which the
                // check for 1 below reports.
                if (fdErr < 0 || dup2(fdErr, 2) < 0 || (output.closed ? close(1) : dup2(fdOut, 1)) < 0)
                    _exit(126);
                execl(SCRIVOLO_TEXT_PROGRAM, SCRIVOLO_TEXT_PROGRAM, option, static_cast<char*>(nullptr));
                _exit(127);
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            // Help and version are short and can sit in a buffer until the program ends, so the
            // failure may come to light just at the last flush.
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_EQ(ReadFile(err).rfind("scrivolo-text: cannot write the output: ", 0), 0u)
                << ReadFile(err);
        }
    }
}

} // namespace
