// Where pages start, which page holds a line and where sheets break, for the shapes of page breaks
// that RFC files have and the edges that they reach.
#include "page_index.h"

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

TEST_P(PageIndexTest, BreaksSheetsWherePagesStart) {
    const PageIndexCase& c = GetParam();
    const CPageIndex index(c.breaks, c.lastBreakEndsText);
    EXPECT_EQ(index.SheetBreaks(), c.sheetBreaks);
    EXPECT_EQ(index.Breaks(), c.breaks);
}

constexpr std::nullopt_t no = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Breaks, PageIndexTest,
    testing::Values(
        PageIndexCase{"NoBreak", {}, false, {0}, {0, 0, 0}, {}, {0, no, no}},
        // Without a break there is no last break to end the text.
        PageIndexCase{"NoBreakEndingTheText", {}, true, {0}, {0, 0}, {}, {0, no}},
        PageIndexCase{"BreakOnLineZero", {0}, false, {0, 1}, {0, 1, 1}, {0}, {0, 1, no}},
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
        // Two form feeds on one line start two pages there; the line is on the later one.
        PageIndexCase{"TwoOnOneLine",
                      {4, 4},
                      false,
                      {0, 5, 5},
                      {0, 0, 0, 0, 0, 2, 2},
                      {4, 4},
                      {0, no, no, no, no, 1, no}},
        PageIndexCase{"ConsecutiveLines",
                      {1, 2, 3},
                      false,
                      {0, 2, 3, 4},
                      {0, 0, 1, 2, 3, 3},
                      {1, 2, 3},
                      {0, no, 1, 2, 3, no}}),
    [](const testing::TestParamInfo<PageIndexCase>& info) { return std::string(info.param.name); });

} // namespace
