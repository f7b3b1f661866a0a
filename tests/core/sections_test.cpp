// Section headings: which lines count, their levels and texts, and how they nest.
#include "rfc_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Feeds short literal texts to the heading scan and checks the zero-based line, kept text and
// level of what comes back, then checks level counting and parent lookup on their own. Rules with
// many small variants are tables of parameterized cases; limits and order effects get single
// tests. The scan's output is the input of the parent lookup, and the last test runs both in
// sequence. Cases that index into a result first assert its size, so a wrong count stops the test
// instead of reading past the vector.
std::vector<uint32_t> Lines(const std::vector<SectionHeading>& headings) {
    std::vector<uint32_t> lines;
    for (const SectionHeading& h : headings)
        lines.push_back(h.line);
    return lines;
}

struct CandidateCase {
    const char* line;
    bool heading;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter,
// so a failure names the line tried instead of dumping the struct's bytes.
void PrintTo(const CandidateCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class CandidateTest : public testing::TestWithParam<CandidateCase> {};

// After a first heading every line that passes the rule is a heading, a numbered list item too.
TEST_P(CandidateTest, RecognisesLineAfterFirstHeading) {
    // The fixed first line opens the scan, since headings before one starting with '1' are
    // skipped. Without it, cases such as "4.2 Message format" or "0. Zero" would fail for that
    // reason and not test the line rule.
    const std::string text = "1. First\r\n" + std::string(GetParam().line) + "\r\ntext\r\n";
    const auto headings = ScanSectionHeadings(text.c_str());
    ASSERT_FALSE(headings.empty());
    if (GetParam().heading) {
        ASSERT_EQ(headings.size(), 2u);
        EXPECT_EQ(headings[1].line, 1u);
        EXPECT_EQ(headings[1].text, std::string(GetParam().line) + "\r\n");
    } else {
        EXPECT_EQ(headings.size(), 1u);
    }
}

// The accepted lines have one or two digits at the very start, followed directly by a dot or a
// space. So "1." passes while "1" does not, "123. Foo" has a digit too many, and a tab or letter
// after the digits rules the line out.
INSTANTIATE_TEST_SUITE_P(
    Lines, CandidateTest,
    testing::Values(CandidateCase{"1.  Introduction", true}, CandidateCase{"4.2 Message format", true},
                    CandidateCase{"10. References", true}, CandidateCase{"12 Twelve", true},
                    CandidateCase{"99.", true}, CandidateCase{"0. Zero", true},
                    CandidateCase{"1 apple", true}, CandidateCase{"2. pear", true}, CandidateCase{"1.", true},
                    CandidateCase{"123. Foo", false}, CandidateCase{" 1. Indented", false},
                    CandidateCase{"1Foo", false}, CandidateCase{"A.1 Appendix", false},
                    CandidateCase{"1", false}, CandidateCase{"12", false}, CandidateCase{"1\t2 tab", false},
                    CandidateCase{"1a b", false}, CandidateCase{"", false},
                    CandidateCase{"\f1. Form feed first", false}));

TEST(ScanSectionHeadings, FirstHeadingMustStartWithOne) {
    // A numbered line of a title page before the first '1' heading is passed over.
    const auto headings = ScanSectionHeadings("Title\r\n2. Overview\r\n9 Nine\r\n1. Intro\r\n2. Next\r\n");
    EXPECT_EQ(Lines(headings), (std::vector<uint32_t>{3, 4}));
}

// A byte-order mark before the first line is not part of it: the heading there is found, its text
// begins after the mark, and a mark anywhere else is text like any other.
TEST(ScanSectionHeadings, ByteOrderMarkDoesNotHideTheFirstHeading) {
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: "\xBF1" would be read as one escape. The third line begins with the mark's bytes,
    // not a digit, so it is no heading.
    const auto headings = ScanSectionHeadings("\xEF\xBB\xBF"
                                              "1. A\r\n2. B\r\n\xEF\xBB\xBF"
                                              "3. C\r\n");
    ASSERT_EQ(Lines(headings), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(headings[0].text, "1. A\r\n");
    EXPECT_EQ(headings[0].level, 1);
    EXPECT_TRUE(ScanSectionHeadings("\xEF\xBB\xBF").empty());
    // Two of the mark's three bytes are not skipped, so the line starts with a non-digit and
    // nothing opens the scan.
    EXPECT_TRUE(ScanSectionHeadings("\xEF\xBB"
                                    "1. A\r\n")
                    .empty());
}

TEST(ScanSectionHeadings, TenStartsWithOne) {
    const auto headings = ScanSectionHeadings("10. Foo\r\n2. Bar\r\n");
    EXPECT_EQ(Lines(headings), (std::vector<uint32_t>{0, 1}));
}

TEST(ScanSectionHeadings, LinesStartingWithOneThatAreNoCandidatesDoNotOpen) {
    // The first three lines start with '1' but fail the line rule, so "2. Bar" still comes before
    // any opening heading and is passed over.
    EXPECT_TRUE(ScanSectionHeadings("1Foo\r\n1\r\n123. x\r\n2. Bar\r\n").empty());
}

TEST(ScanSectionHeadings, EmptyTextHasNoHeadings) {
    EXPECT_TRUE(ScanSectionHeadings("").empty());
}

TEST(ScanSectionHeadings, LastLineWithoutLineFeedIsExamined) {
    const auto headings = ScanSectionHeadings("1. A\r\ntext\r\n2. B");
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_EQ(headings[1].line, 2u);
    EXPECT_EQ(headings[1].text, "2. B");
    // A lone "1" at the end of the text has neither dot nor space after it, so the terminating
    // zero must not count as one.
    EXPECT_TRUE(ScanSectionHeadings("1. A\r\n1").size() == 1u);
}

TEST(ScanSectionHeadings, TextKeepsItsLineEndAndLevel) {
    const auto headings = ScanSectionHeadings("1.  Introduction  \r\n4.2 Message\n10.2.3. Options\r\n");
    ASSERT_EQ(headings.size(), 3u);
    EXPECT_EQ(headings[0].text, "1.  Introduction  \r\n");
    EXPECT_EQ(headings[1].text, "4.2 Message\n");
    EXPECT_EQ(headings[2].text, "10.2.3. Options\r\n");
    EXPECT_EQ(headings[0].level, 1);
    EXPECT_EQ(headings[1].level, 2);
    EXPECT_EQ(headings[2].level, 3);
}

struct CutCase {
    std::size_t letters; // after "1. "
    const char* ending;
    std::string expectedTail; // the last bytes of the heading text
    std::size_t expectedSize;
};
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.letters << " letters";
}

class CutTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutTest, KeepsAtMostTwoHundredBytes) {
    const CutCase& c = GetParam();
    const std::string line = "1. " + std::string(c.letters, 'x') + c.ending;
    const auto headings = ScanSectionHeadings((line + "1.1 Next\r\n").c_str());
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_EQ(headings[0].text.size(), c.expectedSize);
    EXPECT_EQ(headings[0].text, line.substr(0, c.expectedSize));
    EXPECT_EQ(headings[0].text.substr(headings[0].text.size() - c.expectedTail.size()), c.expectedTail);
    // The line after a cut one keeps its own number.
    EXPECT_EQ(headings[1].line, 1u);
}

// The prefix "1. " takes 3 bytes: 195 letters and CR LF make exactly 200, while 197 letters fill
// the limit and leave no room for the line end.
INSTANTIATE_TEST_SUITE_P(LongLines, CutTest,
                         testing::Values(CutCase{195, "\r\n", "x\r\n", 200}, // 200 bytes with CR LF
                                         CutCase{196, "\r\n", "x\r", 200},   // 201: the LF is cut
                                         CutCase{197, "\r\n", "xx", 200}, CutCase{500, "\r\n", "xx", 200},
                                         CutCase{196, "\n", "x\n", 200}));

TEST(ScanSectionHeadings, LevelCountsOnlyTheKeptBytes) {
    // 150 groups on one line, of which the first 200 bytes hold 100.
    std::string line = "1";
    // The loop gives 1 + 149 * 2 = 299 bytes. The first 200 are 100 digits and 100 dots, and the
    // dot at the cut starts no further group.
    for (int i = 1; i < 150; ++i)
        line += ".1";
    const auto headings = ScanSectionHeadings((line + " x\r\n").c_str());
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(headings[0].level, 100);
}

TEST(ScanSectionHeadings, ExaminesOnlyTheFirstBufferOfCharacters) {
    // "1. First\r\n" is 10 bytes and the closing line feed 1, hence the 11: the text fills the
    // limit exactly and "2. Beyond" starts on the first byte outside it.
    std::string text = "1. First\r\n" + std::string(RFC_BUFFER_SIZE - 11, 'x') + "\n";
    ASSERT_EQ(text.size(), RFC_BUFFER_SIZE);
    text += "2. Beyond\r\n";
    EXPECT_EQ(ScanSectionHeadings(text.c_str()).size(), 1u);
    // A line cut by the limit is examined as far as it goes.
    text = std::string(RFC_BUFFER_SIZE - 2, '\n') + "1.2.3";
    // The line feeds leave two bytes below the limit, so of "1.2.3" just "1." is seen.
    const auto headings = ScanSectionHeadings(text.c_str());
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(headings[0].text, "1.");
    EXPECT_EQ(headings[0].level, 1);
}

TEST(ScanSectionHeadings, ObjectIdentifierKeepsItsRealLevel) {
    const auto headings = ScanSectionHeadings("1.3.6.1.2.1.1.1.1.1 x\r\n");
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(headings[0].level, 10);
}

struct LevelCase {
    const char* line;
    int level;
};
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class LevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(LevelTest, CountsDigitGroups) {
    EXPECT_EQ(GetSectionLevel(GetParam().line), GetParam().level);
}

// An empty group adds nothing, so "1..2 x" is level 2. Counting ends at the first byte that is
// neither digit nor dot: "1.2a.3" stays at 2, and "x1.2" gives 0.
INSTANTIATE_TEST_SUITE_P(Numbers, LevelTest,
                         testing::Values(LevelCase{"1.  Introduction", 1}, LevelCase{"4.2 Message format", 2},
                                         LevelCase{"10.2.3. Options", 3}, LevelCase{"2 Terms", 1},
                                         LevelCase{"1..2 x", 2}, LevelCase{"1.2.", 2},
                                         LevelCase{"12.34.56", 3}, LevelCase{"1.\r\n", 1},
                                         LevelCase{"1.2a.3", 2}, LevelCase{"1.3.6.1.2.1.1.1.1.1 x", 10},
                                         LevelCase{"", 0}, LevelCase{"x1.2", 0}));

// Each parent is an index into the same sequence, or -1 for a heading at the root. The name
// becomes part of the test name, so it must be unique here and made of letters and digits.
struct NestCase {
    const char* name;
    std::vector<int> levels;
    std::vector<int> parents;
};
void PrintTo(const NestCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class NestTest : public testing::TestWithParam<NestCase> {};

TEST_P(NestTest, HangsUnderMostRecentHeadingOfTheLevelAbove) {
    std::vector<SectionHeading> headings;
    // The line and text are fillers; the levels alone decide the expected parents.
    for (std::size_t i = 0; i < GetParam().levels.size(); ++i)
        headings.push_back(SectionHeading{static_cast<uint32_t>(i), GetParam().levels[i], "x"});
    EXPECT_EQ(SectionParents(headings), GetParam().parents);
}

// A heading looks for exactly one level above and does not fall back further: {1, 3} leaves the 3
// at the root. In the ten-group case index 7 is the level 8 heading, so levels 9, 10 and 12 after
// it all hang there.
INSTANTIATE_TEST_SUITE_P(
    Sequences, NestTest,
    testing::Values(NestCase{"Empty", {}, {}}, NestCase{"TwoChapters", {1, 2, 2, 1, 2}, {-1, 0, 0, -1, 3}},
                    // '1. A', '1.1 B', '2. C', '2.1.1 D': D hangs under B.
                    NestCase{"SkippedLevelUnderEarlierSection", {1, 2, 1, 3}, {-1, 0, -1, 1}},
                    NestCase{"SkippedLevelAtRoot", {1, 3}, {-1, -1}},
                    NestCase{"DeeperFirst", {2, 1, 2}, {-1, -1, 1}},
                    // Ten or more groups nest as level 9.
                    NestCase{"TenGroupsNestAsNine",
                             {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 12, 10, 2},
                             {-1, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 0}},
                    NestCase{"TenGroupsWithoutLevelEight", {1, 10, 9}, {-1, -1, -1}}),
    [](const testing::TestParamInfo<NestCase>& info) { return std::string(info.param.name); });

TEST(SectionParents, NestsScannedHeadings) {
    // "2.1.1 D" lands under "1.1 B" because levels are compared, not the numbers themselves. The
    // last heading has 11 groups, nests as level 9 and finds no level 8, hence -1.
    const auto headings =
        ScanSectionHeadings("1. A\r\n1.1 B\r\n2. C\r\n2.1.1 D\r\n1.1.1.1.1.1.1.1.1.1.1 E\r\n");
    EXPECT_EQ(SectionParents(headings), (std::vector<int>{-1, 0, -1, 1, -1}));
}

} // namespace
