// Properties of the texts and scans over seeded random RFC-ish inputs: every form feed, line end,
// zero byte and marker byte in odd places, compared with the slow byte-by-byte versions.
#include "rfc_document.h"
#include "rfc_reference.h"
#include "text_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;
using text_helpers::SameBytes;

namespace {

std::string RandomRfcBytes(std::mt19937& rng, std::size_t length) {
    static const std::vector<std::string> pieces = {
        "\n",
        "\r\n",
        "\n\n\n",
        "\f",
        "\f\n",
        "\r",
        "\0"s,
        "\x01",
        "\n\n\nAuthor            Informational            [Page 4]\n\f\nRFC 9999      Title      May "
        "2024\n\n",
        "\r\n\r\n\r\nAuthor    [Page 5]\r\n\f\r\nRFC 9999    Title\r\n\r\n",
        "\n1.  Introduction\n",
        "\n2.3.1 Details\r\n",
        "\n10. References\n",
        "\n1.1.1.1.1.1.1.1.1.1.1 oid\n",
        "\n1 apple\n",
        "\n123. no\n",
        "   the quick brown fox ",
        "jumps over the lazy dog.",
        "\xe9\xff\x80",
        "1",
        ".",
        " ",
        "\n\n\n\n\n\n",
    };
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> coin(0, 9);
    std::string out;
    while (out.size() < length) {
        if (coin(rng) == 0)
            out += static_cast<char>(byte(rng));
        else
            out += pieces[pick(rng)];
    }
    out.resize(length);
    return out;
}

bool IsSubsequence(const std::string& part, const std::string& whole) {
    std::size_t k = 0;
    for (const char c : whole)
        if (k < part.size() && part[k] == c)
            ++k;
    return k == part.size();
}

std::size_t Count(const std::string& s, char c) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), c));
}

// Each marked run holds a form feed of the file, and no more line feeds than the scans around its
// form feeds may take: at most five backward and five forward each.
void CheckMarkedRuns(const std::string& raw, const std::string& marked) {
    std::size_t i = 0;
    while (i < raw.size()) {
        if (marked[i] != static_cast<char>(HF_MARKER) || raw[i] == static_cast<char>(HF_MARKER)) {
            ASSERT_EQ(marked[i], raw[i]) << "byte " << i << " changed without being marked";
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < raw.size() && marked[end] == static_cast<char>(HF_MARKER))
            ++end;
        const std::string run = raw.substr(i, end - i);
        const std::size_t formFeeds = Count(run, '\f');
        ASSERT_GE(formFeeds, 1u) << "marked run at " << i << " holds no form feed";
        ASSERT_LE(Count(run, '\n'), 10 * formFeeds) << "marked run at " << i << " is too long";
        i = end;
    }
}

void CheckHeadings(const std::string& text, const std::vector<SectionHeading>& headings) {
    const std::size_t lineFeeds = Count(text, '\n');
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            starts.push_back(i + 1);
    for (std::size_t h = 0; h < headings.size(); ++h) {
        const SectionHeading& s = headings[h];
        ASSERT_LE(s.line, lineFeeds);
        if (h > 0) {
            ASSERT_GT(s.line, headings[h - 1].line);
        }
        ASSERT_GE(s.level, 1);
        ASSERT_LE(s.text.size(), SECTION_LINE_MAX);
        const std::size_t start = s.line == 0 ? FirstLineStart(text.data(), text.size()) : starts[s.line];
        ASSERT_EQ(text.compare(start, s.text.size(), s.text), 0) << "heading text is not its line";
    }
    if (!headings.empty()) {
        ASSERT_EQ(headings[0].text[0], '1');
    }

    const std::vector<int> parents = SectionParents(headings);
    ASSERT_EQ(parents.size(), headings.size());
    for (std::size_t h = 0; h < headings.size(); ++h) {
        const int level = std::min(headings[h].level, SECTION_MAX_LEVEL);
        ASSERT_LT(parents[h], static_cast<int>(h));
        if (level == 1) {
            ASSERT_EQ(parents[h], -1);
        }
        if (parents[h] >= 0) {
            const int parentLevel = headings[static_cast<std::size_t>(parents[h])].level;
            ASSERT_EQ(std::min(parentLevel, SECTION_MAX_LEVEL), level - 1);
        }
    }
}

void CheckSameHeadings(const std::vector<SectionHeading>& got, const std::vector<SectionHeading>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].line, want[i].line);
        ASSERT_EQ(got[i].level, want[i].level);
        ASSERT_TRUE(SameBytes(got[i].text, want[i].text));
    }
}

void CheckInput(const std::string& input, CRfcDocument& doc) {
    const std::string raw = input.substr(0, std::min(input.size(), RFC_READ_LIMIT));
    const text_helpers::Texts texts = text_helpers::MakeTexts(raw);

    // The slow versions agree byte for byte.
    std::string referenceMarked = raw;
    const std::string referenceNoHF = rfc_reference::NoHFText(referenceMarked);
    ASSERT_TRUE(SameBytes(texts.original, rfc_reference::CopyText(raw, false)));
    ASSERT_TRUE(SameBytes(texts.marked, referenceMarked));
    ASSERT_TRUE(SameBytes(texts.noHF, referenceNoHF));

    for (const std::string* text : {&texts.original, &texts.noHF}) {
        ASSERT_LE(text->size(), RFC_TEXT_CAP + 1);
        ASSERT_TRUE(rfc_reference::LineEndsArePairs(*text));
        ASSERT_EQ(text->find('\0'), std::string::npos);
    }
    ASSERT_EQ(texts.noHF.find(static_cast<char>(HF_MARKER)), std::string::npos);
    if (texts.original.size() < RFC_TEXT_CAP) {
        ASSERT_EQ(Count(texts.original, '\n'), Count(raw, '\n'));
    }
    if (raw.find('\f') == std::string::npos && raw.find(static_cast<char>(HF_MARKER)) == std::string::npos) {
        ASSERT_TRUE(SameBytes(texts.noHF, texts.original));
    }
    // Once the original reaches the cap, the text without furniture may go on further into the file.
    if (texts.original.size() < RFC_TEXT_CAP) {
        std::string originalWithoutMarkers = texts.original;
        std::erase(originalWithoutMarkers, static_cast<char>(HF_MARKER));
        ASSERT_TRUE(IsSubsequence(texts.noHF, originalWithoutMarkers));
    }
    ASSERT_NO_FATAL_FAILURE(CheckMarkedRuns(raw, texts.marked));

    const CDWordArray breaks = ScanPageBreaks(texts.original.c_str());
    ASSERT_EQ(breaks, rfc_reference::PageBreaks(texts.original));
    ASSERT_EQ(breaks.size(), Count(texts.original, '\f'));
    ASSERT_TRUE(std::is_sorted(breaks.begin(), breaks.end()));
    if (!breaks.empty()) {
        ASSERT_LE(breaks.back(), Count(texts.original, '\n'));
    }
    const auto pages = BuildPageList(breaks);
    ASSERT_EQ(pages.size(), breaks.size() + 1);
    for (std::size_t k = 1; k < pages.size(); ++k)
        ASSERT_EQ(pages[k].line, breaks[k - 1] + 1);

    for (const std::string* text : {&texts.original, &texts.noHF}) {
        const auto headings = ScanSectionHeadings(text->c_str());
        ASSERT_NO_FATAL_FAILURE(CheckSameHeadings(headings, rfc_reference::Sections(*text)));
        ASSERT_NO_FATAL_FAILURE(CheckHeadings(*text, headings));
    }

    // The document's load gives the same texts and fills its arrays from them.
    doc.m_arPageLines.clear();
    doc.m_arSectionLines.clear();
    doc.m_arSectionLinesNoHF.clear();
    CMemFile file(std::vector<char>(input.begin(), input.end()));
    doc.LoadRfc(&file);
    ASSERT_TRUE(SameBytes(std::string_view(doc.m_szOriginal, doc.OriginalLength()), texts.original));
    ASSERT_TRUE(SameBytes(std::string_view(doc.m_szNoHF, doc.NoHFLength()), texts.noHF));
    ASSERT_EQ(doc.m_szOriginal[doc.OriginalLength()], '\0');
    ASSERT_EQ(doc.m_szNoHF[doc.NoHFLength()], '\0');
    ASSERT_EQ(doc.m_arPageLines, breaks);
    ASSERT_EQ(doc.m_arSectionLines.size(), ScanSectionHeadings(texts.original.c_str()).size());
    ASSERT_EQ(doc.m_arSectionLinesNoHF.size(), ScanSectionHeadings(texts.noHF.c_str()).size());
}

TEST(Properties, SmallRandomInputs) {
    std::mt19937 rng(20240517);
    std::uniform_int_distribution<std::size_t> length(0, 3000);
    auto doc = std::make_unique<CRfcDocument>();
    for (int i = 0; i < 400; ++i) {
        const std::string input = RandomRfcBytes(rng, i < 40 ? static_cast<std::size_t>(i) : length(rng));
        SCOPED_TRACE("input " + std::to_string(i));
        CheckInput(input, *doc);
        if (HasFatalFailure())
            return;
    }
}

// Form feeds packed so closely that each region's backward scan runs into the regions before it,
// over and over: the marking must still be the byte-by-byte one.
TEST(Properties, DenseFormFeedsMarkAsTheLiteralScan) {
    static const std::vector<std::string> pieces = {"\f", "\f\n", "\n\f", "\n",  "\n\n",
                                                    "x",  "x\n",  "\r\n", "\x01"};
    std::mt19937 rng(99);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<std::size_t> length(1, 6000);
    for (int i = 0; i < 60; ++i) {
        std::string raw;
        const std::size_t size = length(rng);
        // Some inputs draw from the first two pieces only: nothing but form-feed lines.
        const std::size_t kinds = i % 3 == 0 ? 2 : pieces.size();
        while (raw.size() < size)
            raw += pieces[pick(rng) % kinds];
        SCOPED_TRACE("input " + std::to_string(i));
        std::string referenceMarked = raw;
        const std::string referenceNoHF = rfc_reference::NoHFText(referenceMarked);
        const text_helpers::Texts texts = text_helpers::MakeTexts(raw);
        ASSERT_TRUE(SameBytes(texts.marked, referenceMarked));
        ASSERT_TRUE(SameBytes(texts.noHF, referenceNoHF));
    }
}

// Near and past the read limit and the text cap, where a run of dropped or doubled bytes meets it.
TEST(Properties, LargeRandomInputs) {
    std::mt19937 rng(7);
    auto doc = std::make_unique<CRfcDocument>();
    for (const std::size_t length :
         {RFC_TEXT_CAP - 3, RFC_READ_LIMIT, RFC_BUFFER_SIZE + 5, std::size_t{1'100'000}}) {
        SCOPED_TRACE("length " + std::to_string(length));
        CheckInput(RandomRfcBytes(rng, length), *doc);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
