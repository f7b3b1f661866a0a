// The headings a document shows in each reading: the section scan's as they were, or the full
// contents, read only when asked for, once per load and text, and forgotten by the next load; the
// nesting and the numbers that the trees and a section lookup read from either.
#include "contents_fixture.h"
#include "rfc_document.h"
#include "rfc_document_builder.h"
#include "shown_headings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using contents_fixture::Section;

// A document with what the section scan leaves out: unnumbered sections, appendices in both forms
// and a closing section, on pages with furniture.
const std::vector<Section> kSections = {
    {"", "Abstract"},     {"1", "Introduction"},        {"1.1", "Scope"},
    {"2", "Protocol"},    {"2.1", "Messages"},          {"A", "Collected Examples", 0, true},
    {"A.1", "Handshake"}, {"B", "Change Log", 0, true}, {"", "Acknowledgements"},
};

contents_fixture::Document Fixture() {
    contents_fixture::Layout layout;
    layout.linesPerPage = 30;
    return contents_fixture::Write(kSections, layout);
}

void Load(CRfcDocument& doc, const std::string& bytes) {
    CMemFile file(std::vector<char>(bytes.begin(), bytes.end()));
    doc.LoadRfc(&file);
}

std::vector<std::string> Numbers(const CShownHeadings& shown) {
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < shown.Size(); ++i)
        numbers.push_back(shown.Number(i));
    return numbers;
}

TEST(ShownHeadings, TheSectionReadingIsTheSectionScan) {
    CRfcDocument doc;
    Load(doc, Fixture().bytes);
    for (DisplayMode mode : {DisplayMode::Original, DisplayMode::NoHeaderFooter}) {
        SCOPED_TRACE(mode == DisplayMode::Original ? "original" : "no furniture");
        const RfcText text = doc.Text(mode);
        const CShownHeadings shown = doc.ShownHeadings(mode, ContentsReading::Sections);
        EXPECT_EQ(shown.Reading(), ContentsReading::Sections);
        ASSERT_EQ(shown.Size(), text.headings.size());
        EXPECT_EQ(&shown.Lines(), &text.sectionLines) << "a view of the document's own array";
        for (std::size_t i = 0; i < shown.Size(); ++i) {
            EXPECT_EQ(shown.Line(i), text.headings[i].line);
            EXPECT_EQ(&shown.Text(i), &text.headings[i].text);
        }
        EXPECT_EQ(shown.Parents(), SectionParents(text.headings));
        EXPECT_EQ(Numbers(shown), (std::vector<std::string>{"1", "1.1", "2", "2.1"}));
    }
    // Asking for the section scan's reading never reads the full contents.
    EXPECT_FALSE(doc.HasFullContents(DisplayMode::Original));
    EXPECT_FALSE(doc.HasFullContents(DisplayMode::NoHeaderFooter));
}

TEST(ShownHeadings, TheFullReadingHoldsEveryListedSectionNestedByItsNumber) {
    const contents_fixture::Document fixture = Fixture();
    const auto listed = contents_fixture::ReadContentsList(fixture.bytes);
    ASSERT_EQ(listed.size(), kSections.size());
    CRfcDocument doc;
    Load(doc, fixture.bytes);
    for (DisplayMode mode : {DisplayMode::Original, DisplayMode::NoHeaderFooter}) {
        SCOPED_TRACE(mode == DisplayMode::Original ? "original" : "no furniture");
        const CShownHeadings shown = doc.ShownHeadings(mode, ContentsReading::Full);
        EXPECT_EQ(shown.Reading(), ContentsReading::Full);
        ASSERT_EQ(shown.Size(), listed.size());
        const std::vector<int> parents = shown.Parents();
        for (std::size_t k = 0; k < listed.size(); ++k) {
            SCOPED_TRACE(listed[k].title);
            EXPECT_EQ(shown.Number(k), listed[k].number);
            EXPECT_EQ(parents[k], contents_fixture::ListedParent(listed, k));
            EXPECT_NE(shown.Text(k).find(listed[k].title), std::string::npos);
            EXPECT_EQ(shown.Line(k), doc.FullContents(mode)[k].line);
        }
        if (mode == DisplayMode::Original) {
            for (std::size_t k = 0; k < listed.size(); ++k)
                EXPECT_EQ(shown.Line(k), fixture.headingLines[k]) << listed[k].title;
        }
    }
}

TEST(ShownHeadings, TheFullContentsAreReadOncePerTextAndForgottenByTheNextLoad) {
    CRfcDocument doc;
    Load(doc, Fixture().bytes);
    EXPECT_FALSE(doc.HasFullContents(DisplayMode::Original));
    const std::vector<FullContentsEntry>* first = &doc.FullContents(DisplayMode::Original);
    EXPECT_TRUE(doc.HasFullContents(DisplayMode::Original));
    EXPECT_FALSE(doc.HasFullContents(DisplayMode::NoHeaderFooter)) << "each text on its own";
    EXPECT_EQ(&doc.FullContents(DisplayMode::Original), first) << "kept, not read again";
    EXPECT_EQ(&doc.ShownHeadings(DisplayMode::Original, ContentsReading::Full).Text(0), &first->front().text);

    // Another file: the entries are those of its text, not the first one's.
    const std::string other = "1.  Only Section\n\n   Prose.\n\nAppendix A.  Only Appendix\n\n   Prose.\n";
    Load(doc, other);
    EXPECT_FALSE(doc.HasFullContents(DisplayMode::Original));
    const CShownHeadings shown = doc.ShownHeadings(DisplayMode::Original, ContentsReading::Full);
    EXPECT_EQ(Numbers(shown), (std::vector<std::string>{"1", "A"}));
    EXPECT_EQ(shown.Line(1), 4u);

    // A document filled by hand is read again from what it was given.
    CRfcDocumentBuilder(doc).Texts("1.  One\r\n\r\nAbstract\r\n\r\n   Prose.\r\n", "1.  One\r\n");
    EXPECT_FALSE(doc.HasFullContents(DisplayMode::Original));
    EXPECT_TRUE(doc.ShownHeadings(DisplayMode::Original, ContentsReading::Full).Size() > 0);
    CRfcDocumentBuilder(doc).SectionLines(DisplayMode::Original, {0});
    EXPECT_FALSE(doc.HasFullContents(DisplayMode::Original));
}

// A section lookup by its number: the trailing dot of a reference is no part of it, and each
// reading finds only what it holds.
TEST(ShownHeadings, FindLooksANumberUpInTheReading) {
    CRfcDocument doc;
    Load(doc, Fixture().bytes);
    const CShownHeadings sections = doc.ShownHeadings(DisplayMode::NoHeaderFooter, ContentsReading::Sections);
    const CShownHeadings full = doc.ShownHeadings(DisplayMode::NoHeaderFooter, ContentsReading::Full);
    struct Case {
        const char* number;
        int inSections;
        int inFull;
    };
    for (const Case& c :
         {Case{"1", 0, 1}, Case{"1.1.", 1, 2}, Case{"2.1", 3, 4}, Case{"A", -1, 5}, Case{"A.1", -1, 6},
          Case{"B.", -1, 7}, Case{"3", -1, -1}, Case{"", -1, -1}, Case{".", -1, -1}, Case{"1.1.1", -1, -1}}) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(sections.Find(c.number), c.inSections);
        EXPECT_EQ(full.Find(c.number), c.inFull);
    }
}

TEST(ShownHeadings, NoHeadingsReadAsAnEmptyIndex) {
    const CShownHeadings none;
    EXPECT_TRUE(none.Empty());
    EXPECT_TRUE(none.Lines().empty());
    EXPECT_TRUE(none.Parents().empty());
    EXPECT_EQ(none.Find("1"), -1);

    CRfcDocument empty;
    EXPECT_TRUE(empty.ShownHeadings(DisplayMode::Original, ContentsReading::Full).Empty());
    EXPECT_TRUE(empty.ShownHeadings(DisplayMode::NoHeaderFooter, ContentsReading::Sections).Empty());
}

} // namespace
