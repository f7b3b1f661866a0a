// Page breaks of the original text and the page list built from them.
#include "rfc_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Lines count from zero, and a line appears in the list once for each form feed on it, in text
// order.
struct BreakCase {
    const char* name;
    std::string text;
    CDWordArray breaks;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BreakCase; without it a failure would show the raw bytes of the struct.
void PrintTo(const BreakCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class PageBreakTest : public testing::TestWithParam<BreakCase> {};

TEST_P(PageBreakTest, ListsTheLineOfEveryFormFeed) {
    EXPECT_EQ(ScanPageBreaks(GetParam().text.c_str()), GetParam().breaks);
}

INSTANTIATE_TEST_SUITE_P(Texts, PageBreakTest,
                         testing::Values(BreakCase{"Empty", "", {}},
                                         BreakCase{"NoFormFeed", "a\r\nb\r\n", {}},
                                         BreakCase{"FormFeedOnLineZero", "\f\r\nheader\r\n", {0}},
                                         BreakCase{"FormFeedAlone", "\f", {0}},
                                         BreakCase{"FormFeedLine", "text\r\nfooter\r\n\f\r\nheader\r\n", {2}},
                                         BreakCase{"TwoOnOneLine", "a\r\n\f\f\r\nb\r\n", {1, 1}},
                                         BreakCase{"MidLine", "a\r\nbefore\fafter\r\n", {1}},
                                         BreakCase{"LastCharacter", "a\r\nb\r\n\f", {2}},
                                         BreakCase{"OnlyLineFeedsCount", "a\rb\r\f", {0}},
                                         BreakCase{"Consecutive", "\f\r\n\f\r\n\r\n\f", {0, 1, 3}}),
                         [](const testing::TestParamInfo<BreakCase>& info) {
                             // This becomes part of the test's name, so each case needs a unique
                             // name made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(ScanPageBreaks, StopsAtTheFirstZeroByte) {
    // The explicit length keeps the zero byte and the form feed behind it in the string; built
    // from the literal alone, it would end before them.
    const std::string text = std::string("a\r\n\f\r\n\0\f", 8);
    EXPECT_EQ(ScanPageBreaks(text.c_str()), (CDWordArray{1}));
}

TEST(ScanPageBreaks, ExaminesOnlyTheFirstBufferOfCharacters) {
    std::string text(RFC_BUFFER_SIZE + 2, '\n');
    text[RFC_BUFFER_SIZE - 1] = '\f';
    // No line feed separates the two form feeds, so if this one were examined as well, the same
    // line number would be listed twice.
    text[RFC_BUFFER_SIZE] = '\f';
    EXPECT_EQ(ScanPageBreaks(text.c_str()), (CDWordArray{static_cast<uint32_t>(RFC_BUFFER_SIZE - 1)}));
}

TEST(ScanPageBreaks, FooterFormFeedHeaderLines) {
    std::string text;
    for (int i = 0; i < 57; ++i)
        text += "   text line\r\n";
    text += "Author                 Standards Track                 [Page 1]\r\n";
    text += "\f\r\n";
    text += "RFC 1234               Title                          May 2024\r\n";
    const CDWordArray breaks = ScanPageBreaks(text.c_str());
    EXPECT_EQ(breaks, (CDWordArray{58}));
    const auto pages = BuildPageList(breaks);
    // An assertion that stops the test, because the next line reads pages[1].
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].line, 59u);
}

struct PageListCase {
    const char* name;
    CDWordArray breaks;
    std::vector<std::pair<std::string, uint32_t>> pages;
};
void PrintTo(const PageListCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class PageListTest : public testing::TestWithParam<PageListCase> {};

TEST_P(PageListTest, StartsEachPageOnTheLineAfterItsFormFeed) {
    const auto pages = BuildPageList(GetParam().breaks);
    // Pairs of standard types can be compared and printed by GoogleTest without any support from
    // PageEntry.
    std::vector<std::pair<std::string, uint32_t>> got;
    for (const PageEntry& p : pages)
        got.emplace_back(p.label, p.line);
    EXPECT_EQ(got, GetParam().pages);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, PageListTest,
    testing::Values(PageListCase{"NoBreaks", {}, {{"Page 1", 0}}},
                    PageListCase{"BreakOnLine58", {58}, {{"Page 1", 0}, {"Page 2", 59}}},
                    PageListCase{"BreakOnLineZero", {0}, {{"Page 1", 0}, {"Page 2", 1}}},
                    PageListCase{"TwoOnOneLine", {4, 4}, {{"Page 1", 0}, {"Page 2", 5}, {"Page 3", 5}}},
                    PageListCase{"PastTheLastLine", {2}, {{"Page 1", 0}, {"Page 2", 3}}}),
    [](const testing::TestParamInfo<PageListCase>& info) { return std::string(info.param.name); });

// Eleven breaks make twelve pages. Index 9 holds the first label with two digits, and the last
// page starts on 110 + 1 = 111.
TEST(BuildPageList, NumbersPagesBeyondNine) {
    const auto pages = BuildPageList(CDWordArray{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110});
    ASSERT_EQ(pages.size(), 12u);
    EXPECT_EQ(pages[9].label, "Page 10");
    EXPECT_EQ(pages[11].label, "Page 12");
    EXPECT_EQ(pages[11].line, 111u);
}

} // namespace
