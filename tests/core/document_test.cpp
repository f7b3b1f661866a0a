// The whole load of a document: both texts and the three arrays, on generated RFC-shaped files.
#include "rfc_document.h"
#include "rfc_fixture.h"
#include "text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

std::vector<char> Bytes(const std::string& s) {
    return std::vector<char>(s.begin(), s.end());
}

void Load(CRfcDocument& doc, const std::string& bytes) {
    CMemFile file(Bytes(bytes));
    doc.LoadRfc(&file);
}

std::string Original(const CRfcDocument& doc) {
    return std::string(doc.OriginalBuffer(), doc.OriginalLength());
}
std::string NoHF(const CRfcDocument& doc) {
    return std::string(doc.NoHFBuffer(), doc.NoHFLength());
}

// The nth line of a CR LF text, without its line end.
std::string LineOf(const std::string& text, uint32_t n) {
    std::size_t pos = 0;
    for (uint32_t i = 0; i < n; ++i)
        pos = text.find('\n', pos) + 1;
    return text.substr(pos, text.find('\r', pos) - pos);
}

struct ShapeCase {
    const char* name;
    rfc_fixture::RfcShape shape;
};
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class GeneratedRfcTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(GeneratedRfcTest, LoadsTextsAndArrays) {
    const rfc_fixture::GeneratedRfc g = rfc_fixture::MakeRfc(GetParam().shape);
    auto doc = std::make_unique<CRfcDocument>();
    Load(*doc, g.file);

    EXPECT_TRUE(text_helpers::SameBytes(Original(*doc), g.original));
    EXPECT_TRUE(text_helpers::SameBytes(NoHF(*doc), g.noHF));
    EXPECT_EQ(std::strlen(doc->OriginalBuffer()), doc->OriginalLength());
    EXPECT_EQ(std::strlen(doc->NoHFBuffer()), doc->NoHFLength());
    EXPECT_EQ(doc->PageLines(), g.pageLines);

    CDWordArray lines;
    CDWordArray linesNoHF;
    for (const auto& h : g.headings) {
        lines.push_back(h.line);
        linesNoHF.push_back(h.lineNoHF);
    }
    EXPECT_EQ(doc->SectionLines(), lines);
    EXPECT_EQ(doc->SectionLinesNoHF(), linesNoHF);

    const auto headings = ScanSectionHeadings(doc->NoHFBuffer());
    ASSERT_EQ(headings.size(), g.headings.size());
    for (std::size_t i = 0; i < headings.size(); ++i) {
        EXPECT_EQ(headings[i].text, g.headings[i].text + "\r\n");
        EXPECT_EQ(headings[i].level, g.headings[i].level);
    }

    // Each page after the first starts at its header line.
    const auto pages = BuildPageList(doc->PageLines());
    ASSERT_EQ(pages.size(), g.pageLines.size() + 1);
    for (std::size_t i = 1; i < pages.size(); ++i)
        EXPECT_EQ(LineOf(g.original, pages[i].line).rfind("RFC 9999", 0), 0u) << pages[i].label;
}

INSTANTIATE_TEST_SUITE_P(Shapes, GeneratedRfcTest,
                         testing::Values(ShapeCase{"OnePage", {1, 56, 9, "\n"}},
                                         ShapeCase{"ThreePagesLf", {3, 56, 9, "\n"}},
                                         ShapeCase{"ThreePagesCrLf", {3, 56, 9, "\r\n"}},
                                         ShapeCase{"ManyShortPagesLf", {40, 20, 4, "\n"}},
                                         ShapeCase{"ManyShortPagesCrLf", {40, 20, 4, "\r\n"}},
                                         ShapeCase{"LongPages", {5, 58, 3, "\n"}}),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(LoadRfc, NewDocumentHoldsEmptyTexts) {
    const auto doc = std::make_unique<CRfcDocument>();
    EXPECT_EQ(doc->OriginalBuffer()[0], '\0');
    EXPECT_EQ(doc->NoHFBuffer()[0], '\0');
    EXPECT_TRUE(doc->PageLines().empty());
    EXPECT_TRUE(doc->SectionLines().empty());
    EXPECT_TRUE(doc->SectionLinesNoHF().empty());
}

TEST(LoadRfc, FileStartingWithZeroByteShowsTheRest) {
    auto doc = std::make_unique<CRfcDocument>();
    Load(*doc, "\0"
               "1. Intro\n\f\n2. More\n"s);
    EXPECT_EQ(Original(*doc), "1. Intro\r\n\f\r\n2. More\r\n");
    EXPECT_EQ(doc->PageLines(), (CDWordArray{1}));
    EXPECT_EQ(doc->SectionLines(), (CDWordArray{0, 2}));
}

TEST(LoadRfc, FileOfZeroBytesGivesEmptyTexts) {
    auto doc = std::make_unique<CRfcDocument>();
    Load(*doc, std::string(1000, '\0'));
    EXPECT_EQ(doc->OriginalLength(), 0u);
    EXPECT_EQ(doc->NoHFLength(), 0u);
    EXPECT_EQ(doc->RawLength(), 1000u);
    EXPECT_TRUE(doc->PageLines().empty());
    EXPECT_TRUE(doc->SectionLines().empty());
    EXPECT_TRUE(doc->SectionLinesNoHF().empty());
}

TEST(LoadRfc, ReadsAtMostTheReadLimit) {
    // Zero bytes take no place in the text, so the last byte read is the only one left.
    auto doc = std::make_unique<CRfcDocument>();
    Load(*doc, std::string(RFC_READ_LIMIT - 1, '\0') + "ab\f");
    EXPECT_EQ(doc->RawLength(), RFC_READ_LIMIT);
    EXPECT_EQ(Original(*doc), "a");
    EXPECT_EQ(doc->RawBuffer()[RFC_READ_LIMIT], '\0');
}

// Form feeds on every other byte, as many as the read limit holds: each region reaches back over
// all the regions before it and the whole file is furniture. The load must still end; CTest's
// timeout is the only clock here.
TEST(LoadRfc, FileOfFormFeedLinesIsAllFurniture) {
    struct Case {
        const char* pair;
        std::size_t originalLength; // three characters a pair until the text reaches its cap
        std::size_t pages;
    };
    for (const Case& c : {Case{"\f\n", 1'999'998, 666'666}, Case{"\n\f", 1'999'997, 666'665}}) {
        SCOPED_TRACE(c.pair[0] == '\f' ? "FF LF" : "LF FF");
        std::string bytes;
        for (std::size_t i = 0; i < RFC_BUFFER_SIZE / 2; ++i)
            bytes += c.pair;
        auto doc = std::make_unique<CRfcDocument>();
        Load(*doc, bytes);
        ASSERT_EQ(doc->RawLength(), RFC_READ_LIMIT);
        EXPECT_EQ(NoHF(*doc), "");
        EXPECT_EQ(std::string(doc->RawBuffer(), RFC_READ_LIMIT),
                  std::string(RFC_READ_LIMIT, static_cast<char>(HF_MARKER)));
        EXPECT_EQ(doc->OriginalLength(), c.originalLength);
        EXPECT_EQ(doc->PageLines().size(), c.pages);
    }
}

TEST(LoadRfc, MarkerByteOnlyInOriginal) {
    // In the text without headers and footers the byte is gone, and the line becomes a heading.
    auto doc = std::make_unique<CRfcDocument>();
    Load(*doc, "1. A\n1\x01"
               ".1 B\n");
    EXPECT_EQ(Original(*doc), "1. A\r\n1\x01.1 B\r\n");
    EXPECT_EQ(NoHF(*doc), "1. A\r\n1.1 B\r\n");
    EXPECT_EQ(doc->SectionLines(), (CDWordArray{0}));
    EXPECT_EQ(doc->SectionLinesNoHF(), (CDWordArray{0, 1}));
}

TEST(LoadRfc, TextWithoutFormFeedGivesEqualTexts) {
    const std::string file = "1. Intro\n\n   Text\r\n2. More\rstill\n";
    auto doc = std::make_unique<CRfcDocument>();
    Load(*doc, file);
    EXPECT_EQ(Original(*doc), "1. Intro\r\n\r\n   Text\r\n2. Morestill\r\n");
    EXPECT_EQ(NoHF(*doc), Original(*doc));
    EXPECT_EQ(doc->SectionLines(), doc->SectionLinesNoHF());
}

// A second load into the same buffers must not see anything of the first, longer one: the raw
// buffer needs its zero byte after the data, the texts their end.
TEST(LoadRfc, SecondLoadSeesNothingOfTheFirst) {
    auto doc = std::make_unique<CRfcDocument>();
    Load(*doc, std::string(100000, '\n') + "\f" + std::string(100000, 'x'));

    Load(*doc, "T\nfooter\n\fheader");
    EXPECT_EQ(Original(*doc), "T\r\nfooter\r\n\fheader");
    EXPECT_EQ(NoHF(*doc), "T\r\n");
    for (std::size_t i = doc->RawLength(); i < 300000; ++i)
        ASSERT_EQ(doc->RawBuffer()[i], '\0') << i;
    for (std::size_t i = doc->OriginalLength(); i < 300000; ++i)
        ASSERT_EQ(doc->OriginalBuffer()[i], '\0') << i;
    for (std::size_t i = doc->NoHFLength(); i < 300000; ++i)
        ASSERT_EQ(doc->NoHFBuffer()[i], '\0') << i;
    EXPECT_EQ(doc->PageLines(), (CDWordArray{2}));
}

// A document's buffers are handed to the next document when it goes: the next one must find them
// zero throughout, whatever the first held, and load as if they were new.
TEST(LoadRfc, ANewDocumentFindsNothingOfOneThatWent) {
    const std::string first = std::string(150000, 'x') + "\n\f\nheader\n" + std::string(150000, 'y');
    for (int round = 0; round < 4; ++round) {
        auto doc = std::make_unique<CRfcDocument>();
        for (std::size_t i = 0; i < 400000; i += 97) {
            ASSERT_EQ(doc->OriginalBuffer()[i], '\0') << round << " " << i;
            ASSERT_EQ(doc->NoHFBuffer()[i], '\0') << round << " " << i;
            ASSERT_EQ(doc->RawBuffer()[i], '\0') << round << " " << i;
        }
        if (round % 2 == 0) {
            Load(*doc, first);
            ASSERT_GT(doc->OriginalLength(), 300000u);
        } else {
            Load(*doc, "T\nfooter\n\fheader");
            EXPECT_EQ(Original(*doc), "T\r\nfooter\r\n\fheader");
            EXPECT_EQ(NoHF(*doc), "T\r\n");
            for (std::size_t i = doc->OriginalLength(); i < 400000; ++i)
                ASSERT_EQ(doc->OriginalBuffer()[i], '\0') << i;
        }
    }
}

class FailingFile : public CFile {
public:
    std::size_t Read(void*, std::size_t) override { throw CFileException("Input/output error"); }
};

TEST(LoadRfc, ReadErrorStopsTheLoad) {
    auto doc = std::make_unique<CRfcDocument>();
    FailingFile file;
    try {
        doc->LoadRfc(&file);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_STREQ(e.what(), "Input/output error");
    }
    EXPECT_TRUE(doc->PageLines().empty());
    EXPECT_EQ(doc->OriginalBuffer()[0], '\0');
}

// A form feed followed by nothing but line ends and blanks closes the last page: it stays page
// furniture (its line is a page line) but starts no page.
TEST(LoadRfc, AFormFeedThatEndsTheTextStartsNoPage) {
    const std::string body = "1.  Intro\n\n\n\nWriter   [Page 1]\n";
    struct Ending {
        const char* name;
        std::string tail;
        std::size_t pages;
    };
    const Ending endings[] = {
        {"form feed at the end", "\f", 1},
        {"form feed then CR LF", "\f\r\n", 1},
        {"form feed then blank lines", "\f\n\n   \n\t\n", 1},
        {"form feed then text", "\f\nRFC 9999   Header\n\nMore text\n", 2},
        {"form feed then a blank line and text", "\f\n\n   More text\n", 2},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        auto doc = std::make_unique<CRfcDocument>();
        Load(*doc, body + e.tail);
        EXPECT_EQ(doc->PageLines(), (CDWordArray{5}));
        const std::vector<PageEntry> pages = doc->Pages();
        ASSERT_EQ(pages.size(), e.pages);
        EXPECT_EQ(pages.back().label, "Page " + std::to_string(e.pages));
        EXPECT_EQ(doc->LastBreakEndsText(), e.pages == 1);
    }
}

// Each load starts from nothing: a second file leaves no trace of the first in texts or index.
TEST(LoadRfc, EachLoadReplacesTheTextsAndTheIndex) {
    auto doc = std::make_unique<CRfcDocument>();
    EXPECT_FALSE(doc->IsLoaded());
    Load(*doc, "1.  One\n\n\n\nfooter\n\f\nheader\n\n2.  Two\n");
    EXPECT_TRUE(doc->IsLoaded());
    EXPECT_EQ(doc->PageLines(), (CDWordArray{5}));
    EXPECT_EQ(doc->SectionLines(), (CDWordArray{0, 8}));
    EXPECT_EQ(doc->SectionLinesNoHF(), (CDWordArray{0, 1}));

    Load(*doc, "1.  Only\n");
    EXPECT_EQ(Original(*doc), "1.  Only\r\n");
    EXPECT_EQ(NoHF(*doc), "1.  Only\r\n");
    EXPECT_TRUE(doc->PageLines().empty());
    EXPECT_EQ(doc->SectionLines(), (CDWordArray{0}));
    EXPECT_EQ(doc->SectionLinesNoHF(), (CDWordArray{0}));
    ASSERT_EQ(doc->SectionHeadings().size(), 1u);
    EXPECT_EQ(doc->SectionHeadings()[0].text, "1.  Only\r\n");
}

// Each mode names its text and the index of that text; only the original text has pages.
TEST(LoadRfc, EachModeDescribesItsTextAndIndex) {
    auto doc = std::make_unique<CRfcDocument>();
    Load(*doc, "1.  One\n\n\n\nfooter\n\f\nheader\n\n2.  Two\n");
    const RfcText original = doc->Text(DisplayMode::Original);
    EXPECT_EQ(std::string(original.text, original.length), Original(*doc));
    EXPECT_EQ(&original.sectionLines, &doc->SectionLines());
    EXPECT_EQ(original.pageLines, &doc->PageLines());
    EXPECT_EQ(original.headings.size(), doc->SectionLines().size());
    const RfcText noHF = doc->Text(DisplayMode::NoHeaderFooter);
    EXPECT_EQ(std::string(noHF.text, noHF.length), NoHF(*doc));
    EXPECT_EQ(&noHF.sectionLines, &doc->SectionLinesNoHF());
    EXPECT_EQ(noHF.pageLines, nullptr);
    ASSERT_EQ(noHF.headings.size(), 2u);
    EXPECT_EQ(noHF.headings[1].line, 1u);
    EXPECT_EQ(noHF.headings[1].level, 1);
}

// Only a file that gives no byte at all is empty; a zero byte is a byte.
TEST(LoadRfc, FileThatGivesNoByteIsNotLoaded) {
    auto doc = std::make_unique<CRfcDocument>();
    Load(*doc, "1. Intro\n\f\n");
    ASSERT_TRUE(doc->IsLoaded());
    Load(*doc, "");
    EXPECT_FALSE(doc->IsLoaded());
    EXPECT_EQ(Original(*doc), "");
    EXPECT_EQ(NoHF(*doc), "");
    EXPECT_EQ(doc->NoHFBuffer()[0], '\0');
    EXPECT_TRUE(doc->PageLines().empty());
    EXPECT_TRUE(doc->SectionLines().empty());
    Load(*doc, "\0"s);
    EXPECT_TRUE(doc->IsLoaded());
}

// The end of a file can be left out in two ways: the file is longer than the read limit, or a text
// reaches its cap first, as an LF file near the limit does when its line ends double. The document
// says how many bytes of the file each text holds.
TEST(LoadRfc, CutTextSaysHowMuchOfTheFileItHolds) {
    const std::string lfFile = [] {
        std::string s;
        while (s.size() < RFC_READ_LIMIT)
            s += std::string(69, 'x') + "\n";
        s.resize(RFC_READ_LIMIT);
        return s;
    }();
    // Every line feed doubles, so the cap falls after (cap / 140) lines of 70 bytes and a part line.
    const std::size_t lfShown = BytesBeforeTextCap(lfFile.data(), lfFile.size(), false);
    ASSERT_LT(lfShown, RFC_READ_LIMIT - 25'000);
    struct Case {
        const char* name;
        std::string file;
        bool cut;
        std::size_t shown;
    };
    const Case cases[] = {
        {"small file", "1. Intro\n", false, 9},
        {"LF file of the read limit", lfFile, true, lfShown},
        // Carriage returns take no place in the text, which stays under its cap.
        {"CR LF file of the read limit",
         std::string(RFC_READ_LIMIT / 3, 'a') + std::string(RFC_READ_LIMIT - RFC_READ_LIMIT / 3, '\r'), false,
         RFC_READ_LIMIT},
        {"longer than the read limit", std::string(RFC_READ_LIMIT + 5, '\r'), true, RFC_READ_LIMIT},
        {"letters up to the cap exactly", std::string(RFC_TEXT_CAP, 'a'), false, RFC_TEXT_CAP},
    };
    auto doc = std::make_unique<CRfcDocument>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(*doc, c.file);
        EXPECT_EQ(doc->IsCut(DisplayMode::Original), c.cut);
        EXPECT_EQ(doc->ShownBytes(DisplayMode::Original), c.shown);
        EXPECT_EQ(doc->IsCut(DisplayMode::NoHeaderFooter), c.cut);
    }
    // The text ends with the last byte shown.
    Load(*doc, lfFile);
    EXPECT_EQ(Original(*doc), text_helpers::CrLf(lfFile.substr(0, lfShown)));
    EXPECT_EQ(CutNotice(1'999'999), "Scrivolo shows the first 1,999,999 bytes of this file.");
    EXPECT_EQ(CutNotice(999), "Scrivolo shows the first 999 bytes of this file.");
}

} // namespace
