// Where pages start, which page holds a line and where sheets break, for the shapes of page breaks
// that RFC files have and the edges that they reach.
#include "page_index.h"
#include "rfc_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct PageIndexCase {
    const char* name;
    CDWordArray breaks;
    bool lastBreakEndsText;
    std::vector<uint32_t> starts;    // the first line of each page
    std::vector<std::size_t> pageOf; // the page of lines 0, 1, 2, ...
    CDWordArray sheetBreaks;
    std::vector<std::optional<std::size_t>> startingAt; // the page that starts on lines 0, 1, 2, ...
};
void PrintTo(const PageIndexCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class PageIndexTest : public testing::TestWithParam<PageIndexCase> {};

TEST_P(PageIndexTest, StartsPagesOnTheLineAfterEachBreak) {
    const PageIndexCase& c = GetParam();
    const CPageIndex index(c.breaks, c.lastBreakEndsText);
    ASSERT_EQ(index.PageCount(), c.starts.size());
    std::vector<uint32_t> starts;
    for (std::size_t page = 0; page < index.PageCount(); ++page)
        starts.push_back(index.StartLine(page));
    EXPECT_EQ(starts, c.starts);
    const std::vector<PageEntry> entries = index.Entries();
    ASSERT_EQ(entries.size(), c.starts.size());
    for (std::size_t page = 0; page < entries.size(); ++page) {
        EXPECT_EQ(entries[page].label, "Page " + std::to_string(page + 1));
        EXPECT_EQ(entries[page].line, c.starts[page]);
    }
}

TEST_P(PageIndexTest, FindsThePageOfEveryLine) {
    const PageIndexCase& c = GetParam();
    const CPageIndex index(c.breaks, c.lastBreakEndsText);
    for (uint32_t line = 0; line < c.pageOf.size(); ++line)
        EXPECT_EQ(index.PageOfLine(line), c.pageOf[line]) << "line " << line;
    for (uint32_t line = 0; line < c.startingAt.size(); ++line)
        EXPECT_EQ(index.PageStartingAt(line), c.startingAt[line]) << "line " << line;
}

// A text in which every line holds ink, as many lines as the breaks reach and two more, so that only
// the shape of the breaks decides.
std::string InkOnEveryLine(const CDWordArray& breaks) {
    const uint32_t lines = breaks.empty() ? 2 : breaks.back() + 2;
    std::string text;
    for (uint32_t line = 0; line < lines; ++line)
        text += "line " + std::to_string(line) + "\n";
    return text;
}

TEST_P(PageIndexTest, BreaksSheetsWherePagesStart) {
    const PageIndexCase& c = GetParam();
    const CPageIndex index(c.breaks, c.lastBreakEndsText);
    const std::string text = InkOnEveryLine(c.breaks);
    EXPECT_EQ(index.SheetBreaks(text.data(), text.size()), c.sheetBreaks);
    EXPECT_EQ(index.Breaks(), c.breaks);
}

constexpr std::nullopt_t no = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Breaks, PageIndexTest,
    testing::Values(
        PageIndexCase{"NoBreak", {}, false, {0}, {0, 0, 0}, {}, {0, no, no}},
        // Without a break there is no last break to end the text.
        PageIndexCase{"NoBreakEndingTheText", {}, true, {0}, {0, 0}, {}, {0, no}},
        // The first sheet would run from line 0 to the break's own line: it holds nothing.
        PageIndexCase{"BreakOnLineZero", {0}, false, {0, 1}, {0, 1, 1}, {}, {0, 1, no}},
        PageIndexCase{
            "BreakInTheMiddle", {3}, false, {0, 4}, {0, 0, 0, 0, 1, 1}, {3}, {0, no, no, no, 1, no}},
        PageIndexCase{"LastBreakEndsTheText", {3}, true, {0}, {0, 0, 0, 0, 0, 0}, {}, {0, no, no, no, no}},
        PageIndexCase{"LastOfSeveralEndsTheText",
                      {2, 5},
                      true,
                      {0, 3},
                      {0, 0, 0, 1, 1, 1, 1, 1},
                      {2},
                      {0, no, no, 1, no, no, no}},
        PageIndexCase{"LastBreakStartsAPage",
                      {2, 5},
                      false,
                      {0, 3, 6},
                      {0, 0, 0, 1, 1, 1, 2, 2},
                      {2, 5},
                      {0, no, no, 1, no, no, 2}},
        // Two form feeds on one line start two pages there; the line is on the later one, and the
        // page between them holds nothing, so it has no sheet.
        PageIndexCase{
            "TwoOnOneLine", {4, 4}, false, {0, 5, 5}, {0, 0, 0, 0, 0, 2, 2}, {4}, {0, no, no, no, no, 1, no}},
        PageIndexCase{"ConsecutiveLines",
                      {1, 2, 3},
                      false,
                      {0, 2, 3, 4},
                      {0, 0, 1, 2, 3, 3},
                      {1, 2, 3},
                      {0, no, 1, 2, 3, no}}),
    [](const testing::TestParamInfo<PageIndexCase>& info) { return std::string(info.param.name); });

// Texts with their real form feeds, read as a file is: which breaks start a sheet when pages hold
// nothing but blanks.
struct BlankPageCase {
    const char* name;
    std::string text;
    CDWordArray sheetBreaks;
};
void PrintTo(const BlankPageCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class BlankPageTest : public testing::TestWithParam<BlankPageCase> {};

TEST_P(BlankPageTest, APageOfBlanksAloneStartsNoSheet) {
    const BlankPageCase& c = GetParam();
    const CPageIndex index(ScanPageBreaks(c.text.data(), c.text.size()),
                           LastFormFeedEndsText(c.text.data(), c.text.size()));
    EXPECT_EQ(index.SheetBreaks(c.text.data(), c.text.size()), c.sheetBreaks);
}

std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BlankPageTest,
    testing::Values(BlankPageCase{"TwoPagesOfText", "page 1\n\f\npage 2\n", {1}},
                    BlankPageCase{"FormFeedsAlone", std::string(3000, '\f'), {}},
                    BlankPageCase{"FormFeedLinesAlone", Repeated("\f\n", 3000), {}},
                    BlankPageCase{"BlankLinesBetweenFormFeeds", Repeated(" \t\r\n\f\v\n", 2000), {}},
                    BlankPageCase{"ABlankPageInTheMiddle", "page 1\n\f\n   \n\t\n\f\npage 3\n", {4}},
                    BlankPageCase{"BlankPagesBeforeTheText", "\n\f\n \n\f\npage 3\n\f\npage 4\n", {5}},
                    BlankPageCase{"ManyFormFeedsOnTheLinesOfText",
                                  "page 1\n" + std::string(2000, '\f') + "page 2\n",
                                  {1}},
                    BlankPageCase{"BlankPagesAfterTheText", "page 1\n" + Repeated("\f\n\n", 2000), {}},
                    BlankPageCase{"TextOnTheFormFeedLine", "page 1\n\ffooter\n\f\n", {1}}),
    [](const testing::TestParamInfo<BlankPageCase>& info) { return std::string(info.param.name); });

} // namespace
