// The full contents: each form of heading it reads, what it never reads (the contents list, page
// furniture, prose), how entries nest, and whole generated documents compared with their own
// contents lists in both texts of the load.
#include "contents_fixture.h"
#include "full_contents.h"
#include "rfc_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using contents_fixture::Document;
using contents_fixture::Layout;
using contents_fixture::ListStyle;
using contents_fixture::Section;

// Where a line begins in a text.
std::size_t LineOffset(const char* text, uint32_t line) {
    std::size_t at = 0;
    for (uint32_t k = 0; k < line; ++k)
        at = static_cast<std::size_t>(std::strchr(text + at, '\n') - text) + 1;
    return at;
}

std::vector<FullContentsEntry> FullContentsOf(const std::string& text) {
    return BuildFullContents(text.c_str(), text.size(), ScanSectionHeadings(text.c_str(), text.size()));
}

// One line in a small document: a first heading, prose, the line between blank lines, more prose.
struct FormCase {
    const char* name;
    const char* line;
    const char* number; // the entry's number; nullptr: the line is no entry
    int level;
};
void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class FormTest : public testing::TestWithParam<FormCase> {};

TEST_P(FormTest, ReadsTheLineAsTheRfcsDo) {
    const FormCase& c = GetParam();
    const std::string text = std::string("1.  Introduction\r\n\r\n   Some prose.\r\n\r\n") + c.line +
                             "\r\n\r\n   More prose follows the line.\r\n";
    const auto entries = FullContentsOf(text);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].number, "1");
    if (c.number == nullptr) {
        EXPECT_EQ(entries.size(), 1u) << entries.back().text;
        return;
    }
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].line, 4u);
    EXPECT_EQ(entries[1].number, c.number);
    EXPECT_EQ(entries[1].level, c.level);
    EXPECT_EQ(entries[1].text, std::string(c.line) + "\r\n");
    EXPECT_EQ(entries[1].parent, std::string(c.number) == "1.1" ? 0 : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormTest,
    testing::Values(
        FormCase{"AppendixWordDot", "Appendix A.  Collected Examples", "A", 1},
        FormCase{"AppendixWordDash", "Appendix B - Change Log", "B", 1},
        FormCase{"AppendixWordAlone", "APPENDIX C", "C", 1},
        FormCase{"AnnexWord", "Annex B - Support of the Interface", "B", 1},
        FormCase{"AnnexWordAlone", "Annex C", "C", 1},
        FormCase{"AnnexesHeading", "Annexes Of The Memo", "", 1},
        FormCase{"AppendixWordColon", "Appendix D: IANA Registration form for new mappings", "D", 1},
        FormCase{"AppendixWordNested", "Appendix D.2.  Test Vectors", "D.2", 2},
        FormCase{"LetterDot", "A.  Example Handshake Traces", "A", 1},
        FormCase{"LetterGroups", "A.1.  Sample Variable-Length Integer Decoding", "A.1", 2},
        FormCase{"LetterDeeper", "B.3.2 Decoding", "B.3.2", 3},
        FormCase{"LetterGap", "C   Options Considered", "C", 1}, FormCase{"Abstract", "Abstract", "", 1},
        FormCase{"StatusOfThisMemo", "Status of This Memo", "", 1},
        FormCase{"CopyrightNotice", "Copyright Notice", "", 1},
        FormCase{"Acknowledgements", "Acknowledgements", "", 1},
        FormCase{"Contributors", "Contributors", "", 1},
        FormCase{"AuthorsAddresses", "Authors' Addresses", "", 1}, FormCase{"Index", "Index", "", 1},
        FormCase{"IndentedNumbered", "   1.1.  Motivation", "1.1", 2},
        FormCase{"IndentedLetterGroups", "    B.2.  Sample Decoding", "B.2", 2},
        FormCase{"IndentedDeepIndent", "                  3.1.  Centred Heading", "3.1", 2},
        FormCase{"ProseSentence", "This line is a sentence of its own.", nullptr, 0},
        FormCase{"ProseLeadIn", "For example:", nullptr, 0},
        FormCase{"Initials", "A. Smith and B. Jones", nullptr, 0},
        FormCase{"RunningHeader", "RFC 9999          Generated Sections          May 2024", nullptr, 0},
        FormCase{"TitleBlock", "Network Working Group                          T. Tester", nullptr, 0},
        FormCase{"Figure", "A <-- B = C", nullptr, 0},
        FormCase{"LowerCaseStart", "see the next section", nullptr, 0},
        FormCase{"IndentedProse", "   The sender waits.", nullptr, 0},
        FormCase{"IndentedListItemNoDot", "   2 apples", nullptr, 0},
        FormCase{"IndentedFigure", "   3.  ESTABLISHED <-- <SEQ=300><CTL=ACK>", nullptr, 0}),
    [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// An unnumbered title and an indented heading count only where they stand apart from the prose.
TEST(FullContents, TitlesNeedBlankLinesAroundThem) {
    const auto entries =
        FullContentsOf("1.  Introduction\n\n   prose\nAbstract\n   prose\n\n   2.1.  Inside\n"
                       "   more prose\n\nAcknowledgements\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].number, "");
    EXPECT_EQ(entries[1].text, "Acknowledgements\n");
}

struct ParentCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<int> parents;
};
void PrintTo(const ParentCase& c, std::ostream* os) {
    *os << c.name;
}

class ParentTest : public testing::TestWithParam<ParentCase> {};

TEST_P(ParentTest, HangsUnderTheNearestEarlierPrefix) {
    std::string text;
    for (const std::string& line : GetParam().lines)
        text += line + "\n\n";
    const auto entries = FullContentsOf(text);
    std::vector<int> parents;
    for (const FullContentsEntry& e : entries)
        parents.push_back(e.parent);
    EXPECT_EQ(parents, GetParam().parents);
}

INSTANTIATE_TEST_SUITE_P(
    Nesting, ParentTest,
    testing::Values(
        ParentCase{"Plain", {"1.  A", "1.1.  B", "1.1.1.  C", "2.  D", "2.1.  E"}, {-1, 0, 1, -1, 3}},
        // The section scan hangs 13.1.1 under 12.3 when no 13.1 heading stands between.
        ParentCase{
            "MissingLevel", {"12.  A", "12.3.  B", "13.  C", "13.1.1.  D", "13.1.2.  E"}, {-1, 0, -1, 2, 2}},
        ParentCase{"ChapterZero",
                   {"1.0  Intro", "1.1  Scope", "2.0  Model", "2.1  Parts", "2.1.1  Part"},
                   {-1, 0, -1, 2, 3}},
        ParentCase{"NotAPrefix", {"1.  A", "10.1.  B", "1.1.  C"}, {-1, -1, 0}},
        // An entry of another number between a parent and its children leaves the parent open.
        ParentCase{
            "OtherNumberBetween",
            {"1.  I", "6.  A", "6.1.  B", "1.  C", "6.2.  D", "7.1.  E", "6.3.  F", "6.3.1.  G", "6.4.  H"},
            {-1, -1, 1, -1, 1, -1, 1, 6, 1}},
        ParentCase{"DeeperBetween",
                   {"1.  I", "2.  A", "2.1.  B", "2.1.1.  C", "3.1.1.  D", "2.1.2.  E", "2.2.  F"},
                   {-1, -1, 1, 2, -1, 2, 1}},
        ParentCase{"Appendices",
                   {"1.  A", "Appendix A.  Tables", "A.1.  First", "A.1.1.  Deep", "B.1.  Other"},
                   {-1, -1, 1, 2, -1}},
        ParentCase{
            "UnnumberedAreRoots", {"Abstract", "1.  A", "Acknowledgements", "1.1.  B"}, {-1, -1, -1, 1}}),
    [](const testing::TestParamInfo<ParentCase>& info) { return std::string(info.param.name); });

// Option sections whose bodies give their type as a number alone on an indented line, as a PPP
// document does: the values are no entries, and every option hangs under its chapter.
TEST(FullContents, ValuesBetweenSectionsAreNoEntries) {
    const std::vector<Section> sections = {
        {"1", "Introduction"},
        {"5", "Packet Formats"},
        {"6", "Configuration Options"},
        {"6.1", "Maximum-Receive-Unit"},
        {"6.2", "Authentication-Protocol"},
        {"6.3", "Quality-Protocol"},
        {"6.4", "Magic-Number"},
        {"7", "Security Considerations"},
    };
    Layout layout;
    layout.eol = "\r\n";
    std::string text = contents_fixture::Write(sections, layout).bytes;
    const char* const values[] = {"1", "3", "4", "5"};
    for (std::size_t k = 3; k < 7; ++k) {
        const std::string heading = sections[k].number + ".  " + sections[k].title + "\r\n\r\n";
        const std::size_t at = text.rfind(heading);
        ASSERT_NE(at, std::string::npos) << heading;
        text.insert(at + heading.size(), std::string("   Type\r\n\r\n      ") + values[k - 3] +
                                             "\r\n\r\n   Length\r\n\r\n      6\r\n\r\n");
    }
    const auto entries = FullContentsOf(text);
    std::vector<std::string> numbers;
    std::vector<int> parents;
    for (const FullContentsEntry& e : entries) {
        numbers.push_back(e.number);
        parents.push_back(e.parent);
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "5", "6", "6.1", "6.2", "6.3", "6.4", "7"}));
    EXPECT_EQ(parents, (std::vector<int>{-1, -1, -1, 2, 2, 2, 2, -1}));
}

// The levels count the groups of the number, "N.0" as "N".
TEST(FullContents, LevelsCountTheGroups) {
    const auto entries =
        FullContentsOf("1.0  Intro\n\n1.2.3  Deep\n\nAppendix A.  X\n\nA.1.  Y\n\nAbstract\n\n");
    std::vector<int> levels;
    for (const FullContentsEntry& e : entries)
        levels.push_back(e.level);
    EXPECT_EQ(levels, (std::vector<int>{1, 3, 1, 2, 1}));
}

// In the contents list of RFC 793's kind, the list's own lines begin in the first column and are
// headings to the section scan: none of them is an entry, and the centred chapters that it names
// are.
TEST(FullContents, NeverListsTheContentsList) {
    const std::string text = "                           TABLE OF CONTENTS\n\n"
                             "    PREFACE ........................................................ iii\n\n"
                             "1.  INTRODUCTION ..................................................... 1\n\n"
                             "  1.1  Motivation .................................................... 1\n\n"
                             "GLOSSARY ............................................................ 79\n\n"
                             "                                PREFACE\n\n"
                             "   Prose.\n\n"
                             "                            1.  INTRODUCTION\n\n"
                             "  Prose.\n\n"
                             "  1.1.  Motivation\n\n"
                             "  1.  a numbered list item\n\n"
                             "                                GLOSSARY\n\n";
    const auto sectionScan = ScanSectionHeadings(text.c_str(), text.size());
    ASSERT_EQ(sectionScan.size(), 1u); // "1.  INTRODUCTION ...": a contents line
    const auto entries = BuildFullContents(text.c_str(), text.size(), sectionScan);
    std::vector<uint32_t> lines;
    std::vector<std::string> numbers;
    for (const FullContentsEntry& e : entries) {
        lines.push_back(e.line);
        numbers.push_back(e.number);
    }
    EXPECT_EQ(lines, (std::vector<uint32_t>{10, 14, 18, 22}));
    EXPECT_EQ(numbers, (std::vector<std::string>{"", "1", "1.1", ""}));
    EXPECT_EQ(entries[2].parent, 1);
}

// A page break's furniture, the footer, the form feed and a header of up to three lines, are no
// entries, however much they look like titles; a title that comes back on every page is a running
// header that the text without furniture kept.
TEST(FullContents, NeverListsPageFurniture) {
    std::string text = "1.  Introduction\n\n";
    for (int page = 1; page <= 4; ++page)
        text +=
            "   prose\n\n\nAuthor Name\n\f\n\nSeptember 1981\nTransmission Control Protocol\nIntroduction\n\n"
            "   prose\n\n";
    const std::string noHF = "1.  Introduction\n\nTransmission Control Protocol\n\n   prose\n\n"
                             "Transmission Control Protocol\n\n   prose\n\nTransmission Control Protocol\n\n";
    EXPECT_EQ(FullContentsOf(text).size(), 1u);
    EXPECT_EQ(FullContentsOf(noHF).size(), 1u);
}

struct DocumentCase {
    const char* name;
    ListStyle style;
    std::string eol;
    int indent; // of the numbered headings in the body
};
void PrintTo(const DocumentCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<Section> Sections(int indent) {
    return {
        {"", "Abstract"},
        {"", "Status of This Memo"},
        {"", "Copyright Notice"},
        {"1", "Introduction", indent},
        {"1.1", "Requirements Language", indent},
        {"2", "Protocol Overview", indent},
        {"2.1", "Messages", indent},
        {"2.1.1", "Message Format", indent},
        {"2.2", "Errors", indent},
        {"3", "Security Considerations", indent},
        {"4", "References", indent},
        {"4.1", "Normative References", indent},
        {"4.2", "Informative References", indent},
        {"A", "Collected Examples", 0, true},
        {"A.1", "A First Example"},
        {"A.2", "A Second Example"},
        {"B", "Change Log", 0, true},
        {"", "Acknowledgements"},
        {"", "Contributors"},
        {"", "Authors' Addresses"},
    };
}

class DocumentTest : public testing::TestWithParam<DocumentCase> {};

// Every entry of the document's own list is found where the document puts it, with the parent the
// list implies, and nothing else is, in both texts of the load.
TEST_P(DocumentTest, MatchesTheDocumentsOwnList) {
    const DocumentCase& c = GetParam();
    Layout layout;
    layout.style = c.style;
    layout.eol = c.eol;
    const Document doc = contents_fixture::Write(Sections(c.indent), layout);
    const auto listed = contents_fixture::ReadContentsList(doc.bytes);
    ASSERT_EQ(listed.size(), Sections(c.indent).size());

    const auto entries = FullContentsOf(doc.bytes);
    ASSERT_EQ(entries.size(), listed.size());
    for (std::size_t k = 0; k < listed.size(); ++k) {
        SCOPED_TRACE(listed[k].title);
        EXPECT_EQ(entries[k].line, doc.headingLines[k]);
        EXPECT_EQ(entries[k].number, listed[k].number);
        EXPECT_EQ(entries[k].parent, contents_fixture::ListedParent(listed, k));
        EXPECT_NE(entries[k].text.find(listed[k].title), std::string::npos);
        EXPECT_FALSE(entries[k].line >= doc.contentsFirst && entries[k].line <= doc.contentsLast);
    }

    // The text without furniture holds the same headings, on lines of its own.
    CRfcDocument loaded;
    CMemFile file(std::vector<char>(doc.bytes.begin(), doc.bytes.end()));
    loaded.LoadRfc(&file);
    const auto noHF =
        BuildFullContents(loaded.NoHFBuffer(), loaded.NoHFLength(), loaded.SectionHeadingsNoHF());
    const auto original =
        BuildFullContents(loaded.OriginalBuffer(), loaded.OriginalLength(), loaded.SectionHeadings());
    ASSERT_EQ(noHF.size(), entries.size());
    ASSERT_EQ(original.size(), entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        EXPECT_EQ(noHF[k].number, entries[k].number);
        EXPECT_EQ(noHF[k].parent, entries[k].parent);
        EXPECT_EQ(original[k].line, entries[k].line);
        EXPECT_EQ(std::string(loaded.NoHFBuffer() + LineOffset(loaded.NoHFBuffer(), noHF[k].line), 4),
                  noHF[k].text.substr(0, 4));
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentTest,
                         testing::Values(DocumentCase{"DotLeaders", ListStyle::DotLeaders, "\n", 0},
                                         DocumentCase{"DottedCrLf", ListStyle::Dotted, "\r\n", 0},
                                         DocumentCase{"Pageless", ListStyle::Pageless, "\n", 0},
                                         DocumentCase{"IndentedHeadings", ListStyle::DotLeaders, "\n", 3},
                                         DocumentCase{"IndentedDottedCrLf", ListStyle::Dotted, "\r\n", 4}),
                         [](const testing::TestParamInfo<DocumentCase>& info) {
                             return std::string(info.param.name);
                         });

// An indented numbered line that the list does not name is prose, even when it looks like a
// heading; without a list, an indented heading followed by a blank line counts.
TEST(FullContents, IndentedHeadingsFollowTheList) {
    std::vector<Section> sections = {{"1", "Introduction", 3}, {"2", "Overview", 3}};
    Layout layout;
    Document doc = contents_fixture::Write(sections, layout);
    const std::string extra = "\n   7.  Not A Section\n\n";
    const std::string withList = doc.bytes + extra;
    EXPECT_EQ(FullContentsOf(withList).size(), 2u);

    layout.contentsList = false;
    doc = contents_fixture::Write(sections, layout);
    const auto entries = FullContentsOf(doc.bytes + extra);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].number, "7");
}

// Lines that only the document's own contents list makes entries: each is taken when the list
// names it and no heading gave it, and is no entry when the list does not name it.
struct ListedCase {
    const char* name;
    const char* listed; // the list's line (or lines) for the entry
    const char* body;   // the lines that stand for it, the first of them the entry's
    const char* number; // the entry's number, the list's
};
void PrintTo(const ListedCase& c, std::ostream* os) {
    *os << c.name;
}

class ListedTest : public testing::TestWithParam<ListedCase> {};

TEST_P(ListedTest, TakesTheLineTheListNames) {
    const ListedCase& c = GetParam();
    auto document = [&](bool named) {
        return std::string(
                   "Table of Contents\n\n   1.  Introduction .................................  2\n") +
               (named ? c.listed : "") + "\n1.  Introduction\n\n   Some prose.\n\n" + c.body +
               "\n\n   More prose follows the line.\n";
    };
    const auto entries = FullContentsOf(document(true));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].number, "1");
    const std::string text = document(true);
    EXPECT_EQ(entries[1].line, std::count(text.begin(), text.begin() + text.find(c.body), '\n'));
    EXPECT_EQ(entries[1].number, c.number);
    EXPECT_EQ(entries[1].text, std::string(c.body).substr(0, std::string(c.body).find('\n')) + "\n");
    EXPECT_EQ(entries[1].parent, std::string(c.number).rfind("1.", 0) == 0 ? 0 : -1);

    EXPECT_EQ(FullContentsOf(document(false)).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Listed, ListedTest,
    testing::Values(
        // A title too long for its line leaves the dot leader and the page to the next.
        ListedCase{"AppendixColonWrapped",
                   "    Appendix  D:  IANA Registration form for new\n"
                   "        ......................................................   48\n",
                   "   Appendix D: IANA Registration form for new mappings", "D"},
        // A MIB module heads its groups with comments; the one that describes the group after it
        // opens with the same words and is not taken.
        ListedCase{"Comment", "   1.1 The DS3/E3 Near End Group ............................   12\n",
                   "               -- The DS3/E3 Near End Group\n\n"
                   "               -- The DS3/E3 Near End Group consists of four tables:",
                   "1.1"},
        ListedCase{"CommentOtherCase", "   1.1 The System Group ....................................    3\n",
                   "-- the System group", "1.1"},
        ListedCase{"CommentUnnumbered",
                   "     The Job ID Group (MANDATORY)                                     88\n",
                   "-- The Job ID Group (MANDATORY)", ""},
        ListedCase{"Identifier", "       jmGeneralNumberOfActiveJobs   (Int32(0..))                     86\n",
                   "jmGeneralNumberOfActiveJobs OBJECT-TYPE\n    SYNTAX      Integer32 (0..2147483647)", ""},
        ListedCase{"IdentifierLongerThanTheKey",
                   "       JmJobSourcePlatformTypeTC                                      69\n",
                   "JmJobSourcePlatformTypeTC ::= TEXTUAL-CONVENTION\n    STATUS      current", ""},
        ListedCase{
            "LabelledTitle", "       Internet Passport: NorthWestNet's Guide to Our World Online .  5\n",
            "Title: Internet Passport: NorthWestNet's Guide to Our World Online\nAuthor-Name: A. Writer",
            ""}),
    [](const testing::TestParamInfo<ListedCase>& info) { return std::string(info.param.name); });

// An entry is taken once, by the first line that stands for it; a heading that gave the entry
// already leaves the comment a comment, and a long label or a sentence is no label.
TEST(FullContents, ListedLinesOnlyForWhatNoHeadingGave) {
    const std::string text = "Table of Contents\n\n"
                             "   1.  Introduction .................................  2\n"
                             "   1.1 The System Group .............................  3\n"
                             "       Surfing the Internet .........................  4\n"
                             "       A Guide to Electronic Mail ...................  5\n\n"
                             "1.  Introduction\n\n   prose\n\n"
                             "1.1 The System Group\n\n"
                             "-- the System group\n\n"
                             "   prose\nBibliographical-Record-Title: Surfing the Internet\n   prose\n\n"
                             "Title: A Guide to Electronic Mail\n"
                             "Title: A Guide to Electronic Mail\n";
    const auto entries = FullContentsOf(text);
    std::vector<uint32_t> lines;
    for (const FullContentsEntry& e : entries)
        lines.push_back(e.line);
    EXPECT_EQ(lines, (std::vector<uint32_t>{7, 11, 19}));
}

// The comment lines are searched 64 bytes a step: a comment at every place of a step, indented
// with a tab, is taken on its own line, and the hyphens of a figure's border or of prose, or a
// comment that is not first on its line, are not.
TEST(FullContents, CommentsAtEveryOffsetOfASearchStep) {
    const std::string head = "Table of Contents\n\n"
                             "   1.  Introduction .................................  2\n"
                             "   1.1 The DS3/E3 Near End Group ....................  3\n\n"
                             "1.  Introduction\n\n   prose\n\n"
                             "   +-----+ -- The DS3/E3 Near End Group\n"
                             "   prose -- The DS3/E3 Near End Group\n";
    const std::string tail = "\n\n   " + std::string(150, 'y') + "\n";
    for (std::size_t pad = 0; pad < 80; ++pad) {
        SCOPED_TRACE(pad);
        const std::string text = head + std::string(pad, 'x') + "\n\t-- The DS3/E3 Near End Group" + tail;
        const auto entries = FullContentsOf(text);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[1].number, "1.1");
        EXPECT_EQ(entries[1].line, 12u);
        EXPECT_EQ(entries[1].parent, 0);
    }
}

// A title that the list names with a different text is not taken for the numbered entry.
TEST(FullContents, ListedNumberNeedsItsTitle) {
    std::vector<Section> sections = {{"1", "Introduction", 3}, {"2", "Overview", 3, false, "Something Else"}};
    const Document doc = contents_fixture::Write(sections, Layout{});
    const auto entries = FullContentsOf(doc.bytes);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].number, "1");
}

// The search looks at 64 bytes a step: a document moved by every offset within a step, so that its
// line starts, form feeds and page furniture fall at each place in a step and across steps, gives
// the same entries, the lines moved by the two lines put before it.
TEST(FullContents, SameEntriesAtEveryOffsetOfASearchStep) {
    Layout layout;
    layout.eol = "\r\n";
    const Document doc = contents_fixture::Write(Sections(3), layout);
    std::string paged = "1.  Introduction\n\n";
    const char* const titles[] = {"Contributors", "Acknowledgements", "Index"};
    for (int page = 1; page <= 3; ++page)
        paged += "   prose\n\nFooter Of Page " + std::to_string(page) + "\n\f\nHeader Of Page " +
                 std::to_string(page) + "\n\n2." + std::to_string(page) + ".  Section On Page " +
                 std::to_string(page) + "\n\n" + titles[page - 1] + "\n\n   prose\n\n";
    for (const std::string& base : {doc.bytes, paged}) {
        const auto expected = FullContentsOf(base);
        ASSERT_FALSE(expected.empty());
        for (std::size_t pad = 0; pad < 80; ++pad) {
            SCOPED_TRACE(pad);
            const auto moved = FullContentsOf("   " + std::string(pad, 'x') + "\n\n" + base);
            ASSERT_EQ(moved.size(), expected.size());
            for (std::size_t k = 0; k < expected.size(); ++k) {
                EXPECT_EQ(moved[k].line, expected[k].line + 2);
                EXPECT_EQ(moved[k].number, expected[k].number);
                EXPECT_EQ(moved[k].text, expected[k].text);
                EXPECT_EQ(moved[k].parent, expected[k].parent);
            }
        }
    }
    // The page furniture of the paged text is no entry: its headings and the titles are.
    std::vector<std::string> numbers;
    for (const FullContentsEntry& e : FullContentsOf(paged))
        numbers.push_back(e.number);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2.1", "", "2.2", "", "2.3", ""}));
}

TEST(FullContents, EmptyAndOddTexts) {
    EXPECT_TRUE(FullContentsOf("").empty());
    EXPECT_TRUE(FullContentsOf("\f\f\f\n\f\n\n").empty());
    const std::string bom = std::string(UTF8_BOM) + "Abstract\n\n   prose\n";
    const auto entries = FullContentsOf(bom);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Abstract\n");
    // A line longer than the kept bytes keeps SECTION_LINE_MAX of them, as a heading does.
    const std::string longLine = "1.  " + std::string(300, 'x');
    const auto cut = FullContentsOf(longLine);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].text.size(), SECTION_LINE_MAX);
}

} // namespace
