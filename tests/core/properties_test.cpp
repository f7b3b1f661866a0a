// Properties of the texts and scans over seeded random RFC-ish inputs: every form feed, line end,
// zero byte and marker byte in odd places, compared with the slow byte-by-byte versions.
#include "rfc_document.h"
#include "rfc_generator.h"
#include "rfc_invariants.h"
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

void ExpectSameHeadings(const std::vector<SectionHeading>& got, const std::vector<SectionHeading>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t h = 0; h < got.size(); ++h) {
        EXPECT_EQ(got[h].line, want[h].line) << "heading " << h;
        EXPECT_EQ(got[h].level, want[h].level) << "heading " << h;
        EXPECT_EQ(got[h].text, want[h].text) << "heading " << h;
    }
}

// The texts built with their scans in one go, on buffers of exactly the size the copies may use,
// equal the texts and scans made one after the other.
void CheckBuildTexts(const std::string& raw, const text_helpers::Texts& texts) {
    std::vector<char> buffer(raw.begin(), raw.end());
    buffer.push_back('\0');
    std::vector<char> original(text_helpers::OutputSize(raw.size()), 'X');
    std::vector<char> noHF(text_helpers::OutputSize(raw.size()), 'X');
    const LoadedTexts t = BuildTexts(buffer.data(), raw.size(), original.data(), noHF.data());
    ASSERT_TRUE(SameBytes(std::string_view(original.data(), t.originalLength), texts.original));
    ASSERT_TRUE(SameBytes(std::string_view(noHF.data(), t.noHFLength), texts.noHF));
    ASSERT_TRUE(SameBytes(std::string_view(buffer.data(), raw.size()), texts.marked));
    EXPECT_EQ(original[t.originalLength], '\0');
    EXPECT_EQ(noHF[t.noHFLength], '\0');
    EXPECT_EQ(t.originalTaken, BytesBeforeTextCap(raw.data(), raw.size(), false));
    EXPECT_EQ(t.noHFTaken, BytesBeforeTextCap(texts.marked.data(), raw.size(), true));
    EXPECT_EQ(t.highBytes, std::any_of(texts.original.begin(), texts.original.end(),
                                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
    EXPECT_EQ(t.pageBreaks, ScanPageBreaks(texts.original.data(), texts.original.size()));
    EXPECT_EQ(t.lastBreakEndsText, LastFormFeedEndsText(texts.original.data(), texts.original.size()));
    ExpectSameHeadings(t.headings, ScanSectionHeadings(texts.original.data(), texts.original.size()));
    ExpectSameHeadings(t.headingsNoHF, ScanSectionHeadings(texts.noHF.data(), texts.noHF.size()));
}

void CheckInput(const std::string& input, CRfcDocument& doc) {
    const std::string raw = input.substr(0, std::min(input.size(), RFC_READ_LIMIT));
    const text_helpers::Texts texts = text_helpers::MakeTexts(raw);

    // The text code on buffers of exactly the size it may use agrees with the slow versions.
    std::string referenceMarked = raw;
    const std::string referenceNoHF = rfc_reference::NoHFText(referenceMarked);
    ASSERT_TRUE(SameBytes(texts.original, rfc_reference::CopyText(raw, false)));
    ASSERT_TRUE(SameBytes(texts.marked, referenceMarked));
    ASSERT_TRUE(SameBytes(texts.noHF, referenceNoHF));
    // Once the original reaches the cap, the text without furniture may go on further into the file.
    if (texts.original.size() < RFC_TEXT_CAP) {
        std::string originalWithoutMarkers = texts.original;
        std::erase(originalWithoutMarkers, static_cast<char>(HF_MARKER));
        ASSERT_TRUE(IsSubsequence(texts.noHF, originalWithoutMarkers));
    }
    ASSERT_NO_FATAL_FAILURE(CheckMarkedRuns(raw, texts.marked));
    CheckBuildTexts(raw, texts);
    if (testing::Test::HasFailure())
        return;

    // The document's load: everything the fuzzer checks too.
    CMemFile file(std::vector<char>(input.begin(), input.end()));
    doc.LoadRfc(&file);
    ASSERT_TRUE(SameBytes(std::string_view(doc.OriginalBuffer(), doc.OriginalLength()), texts.original));
    ASSERT_TRUE(SameBytes(std::string_view(doc.NoHFBuffer(), doc.NoHFLength()), texts.noHF));
    const char* broken = rfc_invariants::BrokenRule(input, doc);
    ASSERT_EQ(broken, nullptr) << broken;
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

// A file without marker bytes of its own, as real ones are: the load then takes the text without
// furniture from the original text between the furniture, which these inputs check; each 0x01
// becomes a space.
std::string WithoutMarkerBytes(std::string input) {
    std::replace(input.begin(), input.end(), static_cast<char>(HF_MARKER), ' ');
    return input;
}

TEST(Properties, InputsWithoutMarkerBytes) {
    std::mt19937 rng(31337);
    std::uniform_int_distribution<std::size_t> length(0, 6000);
    auto doc = std::make_unique<CRfcDocument>();
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE("input " + std::to_string(i));
        CheckInput(
            WithoutMarkerBytes(RandomRfcBytes(rng, i < 40 ? static_cast<std::size_t>(i) : length(rng))),
            *doc);
        if (HasFatalFailure())
            return;
    }
    // Form feeds so close that their regions swallow each other, on pages of about the shortest
    // length from which the text without furniture is taken from the original's pieces, so that
    // some inputs are and some are not; then paginated texts, near and past the cap, where the
    // rest of the text without furniture comes from raw again.
    const std::string line = "a line of text, as long as the lines of a page of an RFC are\n";
    const std::vector<std::string> dense = {"\f",   "\f\n",  "\n\f", "\n", "\n\n", "x", "x\n",
                                            "\r\n", "1 x\n", line,   line, line,   line};
    std::uniform_int_distribution<std::size_t> pick(0, dense.size() - 1);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE("dense input " + std::to_string(i));
        std::string raw;
        const std::size_t size = length(rng);
        while (raw.size() < size)
            raw += dense[pick(rng)];
        CheckInput(raw, *doc);
        if (HasFatalFailure())
            return;
    }
    for (const std::size_t size : {std::size_t{300'000}, RFC_TEXT_CAP - 40'000, RFC_BUFFER_SIZE}) {
        SCOPED_TRACE("generated text of " + std::to_string(size));
        CheckInput(rfc_gen::SizedText(size), *doc);
        if (HasFatalFailure())
            return;
    }
    for (const std::size_t size : {RFC_TEXT_CAP - 3, RFC_BUFFER_SIZE + 5}) {
        SCOPED_TRACE("length " + std::to_string(size));
        CheckInput(WithoutMarkerBytes(RandomRfcBytes(rng, size)), *doc);
        if (HasFatalFailure())
            return;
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
