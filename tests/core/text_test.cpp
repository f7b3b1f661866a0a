// The two display texts: line-end normalisation, dropped bytes, the text cap, and the marking of
// page furniture around form feeds.
#include "rfc_reference.h"
#include "text_helpers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;
using text_helpers::CrLf;
using text_helpers::MakeTexts;
using text_helpers::SameBytes;

namespace {

struct CopyCase {
    const char* name;
    std::string raw;
    std::string original;
    std::string noHF; // the same as original unless the file holds a form feed or a byte 0x01
};
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class CopyTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyTest, BuildsBothTexts) {
    const CopyCase& c = GetParam();
    const auto texts = MakeTexts(c.raw);
    EXPECT_EQ(texts.original, c.original);
    EXPECT_EQ(texts.noHF, c.noHF);
}

INSTANTIATE_TEST_SUITE_P(
    LineEndsAndDroppedBytes, CopyTest,
    testing::Values(
        CopyCase{"Empty", "", "", ""}, CopyCase{"CrLfKept", "a\r\nb\n", "a\r\nb\r\n", "a\r\nb\r\n"},
        CopyCase{"LoneCrVanishes", "a\rb", "ab", "ab"},
        CopyCase{"CarriageReturnsOnlyMakeOneLine", "a\rb\rc\r", "abc", "abc"},
        CopyCase{"CrCrLf", "a\r\r\n", "a\r\n", "a\r\n"}, CopyCase{"LfCr", "a\n\rb", "a\r\nb", "a\r\nb"},
        CopyCase{"BlankLines", "\n\n", "\r\n\r\n", "\r\n\r\n"},
        CopyCase{"NulDropped", "a\0b\n"s, "ab\r\n", "ab\r\n"},
        CopyCase{"FileStartingWithNul",
                 "\0"
                 "1. Intro\n"s,
                 "1. Intro\r\n", "1. Intro\r\n"},
        CopyCase{"OnlyNuls", "\0\0\0\0"s, "", ""},
        // Old files padded lines with runs of zero bytes after the line end.
        CopyCase{"NulRunsAfterLineEnds", "line one\r\n\0\0\0\0\0\0\0\0line two\r\n\0\0\0\0\0\0\0\0"s,
                 "line one\r\nline two\r\n", "line one\r\nline two\r\n"},
        CopyCase{"MarkerByteKeptInOriginalOnly",
                 "A\x01"
                 "B\n",
                 "A\x01"
                 "B\r\n",
                 "AB\r\n"},
        CopyCase{"OtherBytesKept", "\t\x7f\x80\xe9\xff\x02\n", "\t\x7f\x80\xe9\xff\x02\r\n",
                 "\t\x7f\x80\xe9\xff\x02\r\n"},
        CopyCase{"FormFeedStaysInOriginal", "\f", "\f", ""}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// The cap is checked before each byte: a text stops once it holds RFC_TEXT_CAP characters or more.
TEST(TextCap, LettersStopAtTheCap) {
    const auto texts = MakeTexts(std::string(RFC_READ_LIMIT, 'a'));
    EXPECT_TRUE(SameBytes(texts.original, std::string(1'999'997, 'a')));
    EXPECT_TRUE(SameBytes(texts.noHF, texts.original));
}

TEST(TextCap, LineFeedsGiveWholeCrLfPairs) {
    const auto texts = MakeTexts(std::string(RFC_READ_LIMIT, '\n'));
    ASSERT_EQ(texts.original.size(), 1'999'998u);
    EXPECT_EQ(texts.original.find_first_not_of("\r\n"), std::string::npos);
    EXPECT_EQ(texts.original.substr(texts.original.size() - 4), "\r\n\r\n");
    EXPECT_TRUE(SameBytes(texts.noHF, texts.original));
}

TEST(TextCap, LineFeedJustBelowTheCapIsWrittenWhole) {
    const auto texts = MakeTexts(std::string(RFC_TEXT_CAP - 1, 'a') + "\nb");
    ASSERT_EQ(texts.original.size(), RFC_TEXT_CAP + 1);
    EXPECT_EQ(texts.original.substr(texts.original.size() - 3), "a\r\n");
}

TEST(TextCap, LineFeedAtTheCapIsNotWritten) {
    const auto texts = MakeTexts(std::string(RFC_TEXT_CAP, 'a') + "\n");
    EXPECT_TRUE(SameBytes(texts.original, std::string(RFC_TEXT_CAP, 'a')));
}

// Dropped bytes take no place under the cap, so the last letter of a full read still fits.
TEST(TextCap, DroppedBytesTakeNoPlace) {
    const std::string raw = std::string(RFC_TEXT_CAP - 1, 'a') + "\r\0"s + "b";
    ASSERT_EQ(raw.size(), RFC_READ_LIMIT);
    const auto texts = MakeTexts(raw);
    EXPECT_TRUE(SameBytes(texts.original, std::string(RFC_TEXT_CAP - 1, 'a') + "b"));

    const std::string marked = std::string(RFC_TEXT_CAP - 1, 'a') + "\x01\x01" + "b";
    EXPECT_TRUE(SameBytes(MakeTexts(marked).noHF, std::string(RFC_TEXT_CAP - 1, 'a') + "b"));
}

// The copies work in blocks and steps of many bytes: runs of kept bytes and of dropped bytes of
// every length up to several steps, between every kind of line end, against the byte-wise rule.
TEST(CopyRuns, EveryRunLengthBetweenEveryLineEnd) {
    const std::string ends[] = {"\n",
                                "\r\n",
                                "\n\n\n",
                                "\r",
                                "\0"s,
                                "\x01",
                                std::string(70, '\x01') + "\n",
                                std::string(150, '\x01'),
                                "\r\n\0\0\0\0\x01\r\n"s};
    for (const std::string& end : ends) {
        for (std::size_t length = 0; length <= 260; ++length) {
            std::string raw;
            for (std::size_t i = 0; raw.size() < 700; ++i)
                raw += std::string(length, static_cast<char>('a' + i % 26)) + end;
            SCOPED_TRACE("run " + std::to_string(length) + ", end " + testing::PrintToString(end));
            const auto texts = MakeTexts(raw);
            ASSERT_TRUE(SameBytes(texts.original, rfc_reference::CopyText(raw, false)));
            ASSERT_TRUE(SameBytes(texts.noHF, rfc_reference::CopyText(raw, true)));
        }
    }
}

// A page break written as segments: even indices stay, odd indices are the furniture that the
// marking must cover exactly.
struct MarkCase {
    const char* name;
    std::vector<std::string> segments;
};
void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class MarkTest : public testing::TestWithParam<MarkCase> {};

TEST_P(MarkTest, MarksExactlyTheFurniture) {
    std::string raw;
    std::string expectedMarked;
    std::string kept;
    for (std::size_t i = 0; i < GetParam().segments.size(); ++i) {
        const std::string& s = GetParam().segments[i];
        raw += s;
        if (i % 2 == 0) {
            expectedMarked += s;
            kept += s;
        } else {
            expectedMarked += std::string(s.size(), static_cast<char>(HF_MARKER));
        }
    }
    const auto texts = MakeTexts(raw);
    EXPECT_EQ(texts.marked, expectedMarked);
    EXPECT_EQ(texts.noHF, CrLf(kept));
    EXPECT_EQ(texts.original, CrLf(raw)); // marking works on the raw bytes after the original is built
}

INSTANTIATE_TEST_SUITE_P(
    PageBreaks, MarkTest,
    testing::Values(
        // The backward scan stops at T's line feed, the forward scan at the blank line's; both
        // blank lines around the furniture go with it.
        MarkCase{"UsualLf", {"T\n", "\n\n\nfooter [Page 1]\n\f\nRFC 1234 header\n\n", "U\n"}},
        // Four blank lines above: the backward scan ends by count, so the line feed where the
        // forward scan stops stays.
        MarkCase{"FourBlankLinesAbove", {"T\n", "\n\n\n\nfooter\n\f\nheader\n", "\nU\n"}},
        MarkCase{"FiveBlankLinesAbove", {"T\n\n", "\n\n\n\nfooter\n\f\nheader\n", "\nU\n"}},
        // A blank line of a CR LF file ends in CR LF, so both scans stop at the furniture.
        MarkCase{"UsualCrLf", {"T\r\n\r\n\r\n\r\n", "footer\r\n\f\r\nheader\r\n", "\r\nU\r\n"}},
        MarkCase{"FormFeedAtPositionZero", {"", "\f\nheader\n", "\nU\n"}},
        MarkCase{"BackwardScanReachesTheStart", {"", "footer\n\f\nheader\n", "\nU\n"}},
        // A line feed at position 0 has no byte before it, which counts as not a line feed.
        MarkCase{"LineFeedAtPositionZero", {"\n", "footer\n\f\nheader\n\n", "U\n"}},
        // The header's line feed is the first counted forward, so one more blank line goes.
        MarkCase{"FormFeedLineThenFourBlankLines", {"T\n", "\n\n\nfooter\n\f\nheader\n\n\n\n", "\nU\n"}},
        MarkCase{"HeaderOnFormFeedLineThenFourBlankLines",
                 {"T\n", "\n\n\nfooter\n\fheader\n\n\n\n\n", "U\n"}},
        // The second form feed lies in the first one's region and starts none of its own.
        MarkCase{"FormFeedWithinEarlierRegion", {"T\n", "\n\n\nfooter\n\f\n\f\n", "header\n\nU\n"}},
        // Two form-feed lines in a row right below the last text line of a title page.
        MarkCase{"TwoFormFeedLinesBelowTextLine",
                 {"Way\n", "Marina del Rey\n\f\n\f\n\n", "September 1981\n"}},
        // The second break's backward scan runs through the first region as through text.
        MarkCase{"ShortPageAfterRegion", {"T\n", "\n\n\nfooter\n\f\nheader\n\nU\n\f\nX\n", "Y\n"}},
        MarkCase{"TwoBreaks",
                 {"T\n", "\n\n\nfoot 1\n\f\nhead\n\n", "U\n", "\n\n\nfoot 2\n\f\nhead\n\n", "V\n"}},
        MarkCase{"FormFeedNearTheEnd", {"T\n", "\n\n\nfooter\n\fhea", ""}},
        MarkCase{"FormFeedLastByte", {"T\n", "\n\n\nfooter\n\f", ""}},
        MarkCase{"FormFeedLastByteAfterBlankLines", {"\n\n", "\n\n\n\n\n\f", ""}},
        MarkCase{"FormFeedAlone", {"", "\f", ""}},
        // Only line feeds count: the scans pass over the rest of the form feed's line.
        MarkCase{"FormFeedMidLine", {"T\n", "\ntext\nbefore\fafter\n\n", "U\n"}},
        // Zero bytes are ordinary bytes to the marking and vanish from both texts.
        MarkCase{"ZeroBytesInFurniture", {"T\n", "\n\n\nfoo\0ter\n\0\f\n\0head\n\n"s, "U\0\n"s}},
        MarkCase{"LoneCrIsNoLineEnd", {"T\n", "\n\n\nfooter\r\f\nheader\r\n\n", "U\n"}}),
    [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST(MarkHeaderFooter, MarksOnlyAroundTheGivenFormFeed) {
    // Called for the second form feed alone: the first one's page stays as it is.
    std::string raw = "A\n\f\nB\n\n\n\nfooter\n\f\nheader\n\nC\n";
    raw.push_back('\0');
    const std::size_t n = raw.size() - 1;
    MarkHeaderFooter(raw.data(), n, raw.find('\f', 3));
    EXPECT_EQ(raw.substr(0, n), "A\n\f\nB\n" + std::string(20, static_cast<char>(HF_MARKER)) + "C\n");
}

} // namespace
