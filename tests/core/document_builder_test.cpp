// A document filled in memory reads as a loaded one: its texts, its arrays and the headings on the
// lines given, with nothing of what the document held before.
#include "rfc_document_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Fills a document through chained builder calls, with no file read, then checks it through the
// accessors a loaded document offers. Each chain gives the texts first and then line numbers,
// counted from zero in the text they belong to. The cases cover a full document, one that replaces
// an earlier load, and the cutting of heading labels.
TEST(CRfcDocumentBuilder, FillsTextsAndArraysAsALoadLeavesThem) {
    auto doc = std::make_unique<CRfcDocument>();
    CRfcDocumentBuilder(*doc)
        .Texts("Title\r\n1. One\r\nfooter\r\n\fheader\r\n2. Two\r\n", "Title\r\n1. One\r\n2. Two\r\n")
        .PageLines({3})
        .SectionLines(DisplayMode::Original, {1, 4})
        .SectionLines(DisplayMode::NoHeaderFooter, {1, 2});
    ASSERT_TRUE(doc->IsLoaded());
    const RfcText original = doc->Text(DisplayMode::Original);
    EXPECT_EQ(std::string(original.text, original.length),
              "Title\r\n1. One\r\nfooter\r\n\fheader\r\n2. Two\r\n");
    EXPECT_EQ(original.sectionLines, (CDWordArray{1, 4}));
    // Stops the test before the indexing below could reach past the end; each label keeps its
    // line's CR LF.
    ASSERT_EQ(original.headings.size(), 2u);
    EXPECT_EQ(original.headings[0].text, "1. One\r\n");
    EXPECT_EQ(original.headings[1].text, "2. Two\r\n");
    EXPECT_EQ(original.headings[1].line, 4u);
    ASSERT_NE(original.pageLines, nullptr);
    EXPECT_EQ(*original.pageLines, (CDWordArray{3}));
    EXPECT_EQ(doc->PageIndex().StartLine(1), 4u);

    const RfcText noHF = doc->Text(DisplayMode::NoHeaderFooter);
    EXPECT_EQ(std::string(noHF.text, noHF.length), "Title\r\n1. One\r\n2. Two\r\n");
    EXPECT_EQ(noHF.sectionLines, (CDWordArray{1, 2}));
    ASSERT_EQ(noHF.headings.size(), 2u);
    EXPECT_EQ(noHF.headings[1].text, "2. Two\r\n");
    EXPECT_FALSE(doc->IsCut(DisplayMode::Original));
    EXPECT_FALSE(doc->IsCut(DisplayMode::NoHeaderFooter));
}

TEST(CRfcDocumentBuilder, NewTextsReplaceALoadWhole) {
    auto doc = std::make_unique<CRfcDocument>();
    CMemFile file(std::vector<char>(5000, 'x'));
    doc->LoadRfc(&file);
    CRfcDocumentBuilder(*doc).Texts("a\r\n", "");
    EXPECT_EQ(doc->OriginalLength(), 3u);
    EXPECT_EQ(doc->NoHFLength(), 0u);
    // The load put 5000 letters in the buffer, so scanning from 3 to 6000 covers every place where
    // an old byte could remain.
    for (std::size_t i = doc->OriginalLength(); i < 6000; ++i)
        ASSERT_EQ(doc->OriginalBuffer()[i], '\0') << i;
    for (std::size_t i = 0; i < 6000; ++i)
        ASSERT_EQ(doc->NoHFBuffer()[i], '\0') << i;
    EXPECT_TRUE(doc->PageLines().empty());
    EXPECT_TRUE(doc->SectionHeadings().empty());
}

// A line past the text's end has no label, and a line's label stops at the scanner's limit.
TEST(CRfcDocumentBuilder, LabelsHeadingsAsTheSectionScanCutsThem) {
    auto doc = std::make_unique<CRfcDocument>();
    const std::string longLine = "1. " + std::string(300, 'y');
    CRfcDocumentBuilder(*doc).Texts(longLine + "\r\nend", "").SectionLines(DisplayMode::Original, {0, 1, 7});
    const auto& headings = doc->SectionHeadings();
    ASSERT_EQ(headings.size(), 3u);
    EXPECT_EQ(headings[0].text, longLine.substr(0, SECTION_LINE_MAX));
    EXPECT_EQ(headings[1].text, "end");
    EXPECT_EQ(headings[2].text, "");
}

} // namespace
