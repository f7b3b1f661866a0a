// The placing of errata in a small RFC made here: at the text they quote (whitespace evened out,
// across a page break, in pieces, inside the submitter's own words), at their section's heading,
// at an appendix, or at the top; and the readings of the section field and of the quote.
#include "errata_placing.h"

#include "rfc_document.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const char* const kRfc = "Network Working Group                                          T. Tester\n"
                         "Request for Comments: 9999                                Scrivolo Tests\n"
                         "Category: Informational                                         May 2024\n"
                         "\n"
                         "                         A Test Document\n"
                         "\n"
                         "Abstract\n"
                         "\n"
                         "   This document tests the placing of errata.\n"
                         "\n"
                         "1.  Introduction\n"
                         "\n"
                         "   The first section mentions the hello message once.\n"
                         "\n"
                         "2.  Protocol\n"
                         "\n"
                         "   The sender MUST send the hello message before any other\n"
                         "   message, and the receiver MUST answer with its own hello\n"
                         "   message.  A Configure-\n"
                         "   Request carries the options.\n"
                         "\n"
                         "\n"
                         "\n"
                         "Tester                        Informational                    [Page 1]\n"
                         "\f\n"
                         "RFC 9999                     A Test Document                   May 2024\n"
                         "\n"
                         "\n"
                         "   When the receiver accepts a segment it advances the window\n"
                         "   and sends an acknowledgment.\n"
                         "\n"
                         "2.1.  Details\n"
                         "\n"
                         "   The details are many and the first of them is here.  The\n"
                         "   second detail stands in the same paragraph as the first.\n"
                         "\n"
                         "Appendix A.  Extra Things\n"
                         "\n"
                         "   The appendix holds the extra text.\n";

class ErrataPlacingTest : public testing::Test {
protected:
    void SetUp() override {
        m_doc = std::make_unique<CRfcDocument>();
        const std::string bytes = kRfc;
        CMemFile file(std::vector<char>(bytes.begin(), bytes.end()));
        m_doc->LoadRfc(&file);
    }
    // The line of a text that holds the words: found by plain search, apart from the placing.
    uint32_t LineOf(DisplayMode mode, const std::string& words) const {
        const RfcText t = m_doc->Text(mode);
        const std::string_view text(t.text, t.length);
        const std::size_t at = text.find(words);
        EXPECT_NE(at, std::string_view::npos) << words;
        EXPECT_EQ(text.find(words, at + 1), std::string_view::npos) << words << " is not unique";
        return static_cast<uint32_t>(
            std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }
    ErratumPlace Place(const std::string& section, const std::string& orig) const {
        Erratum e;
        e.docId = "RFC9999";
        e.rfc = 9999;
        e.section = section;
        e.origText = orig;
        return PlaceErrata(*m_doc, {e}).at(0);
    }
    std::unique_ptr<CRfcDocument> m_doc;
};

struct PlaceCase {
    const char* name;
    std::string section;
    std::string orig;
    ErratumPlacedAt placed;
    std::string firstWords; // on the first line placed (unique in the text)
    std::string lastWords;  // on the last line placed
};

TEST_F(ErrataPlacingTest, PlacesEachErratumWhereItBelongs) {
    using At = ErratumPlacedAt;
    const std::vector<PlaceCase> cases = {
        {"whitespace and line breaks differ", "2",
         "The  sender MUST send the\r\nhello\tmessage before any other", At::Text, "The sender MUST",
         "The sender MUST"},
        {"across the page break", "2",
         "answer with its own hello message.  A Configure-Request carries the "
         "options.\r\n\r\nWhen the receiver accepts a segment",
         At::Text, "message, and the receiver", "When the receiver accepts"},
        {"a word broken after its hyphen", "2", "A Configure-Request carries", At::Text,
         "message.  A Configure-", "Request carries"},
        {"pieces around [...]", "2.1", "The details are many [...] stands in the same paragraph", At::Text,
         "The details are many", "second detail stands"},
        {"pieces around ...", "2.1", "The details are many ... the same paragraph as the first.", At::Text,
         "The details are many", "second detail stands"},
        {"the submitter's Section X says form", "2.1",
         "Section 2.1 says:\r\n\r\n   second detail stands in the same\r\n\r\nIt should say:\r\n\r\n   The "
         "details "
         "are many and the first of them is here.",
         At::Text, "second detail stands", "second detail stands"},
        {"found outside the section named", "1", "advances the window and sends", At::Text,
         "advances the window", "and sends an acknowledgment"},
        {"the section named wins over an earlier place", "2", "the hello message", At::Text,
         "The sender MUST", "The sender MUST"},
        {"not in the text: at its section", "2.1", "No such text here.", At::Section, "2.1.  Details",
         "2.1.  Details"},
        {"a section written with a dot and words", "2.1. Details", "", At::Section, "2.1.  Details",
         "2.1.  Details"},
        {"a subsection the text lacks: at its parent", "2.1.7", "", At::Section, "2.1.  Details",
         "2.1.  Details"},
        {"an appendix", "Appendix A", "nowhere", At::Section, "Appendix A.  Extra", "Appendix A.  Extra"},
        {"an appendix by its letter", "A", "", At::Section, "Appendix A.  Extra", "Appendix A.  Extra"},
        {"an unnumbered heading", "abstract", "", At::Section, "Abstract\r", "Abstract\r"},
        {"the section in the submitter's words", "In Section 2, page 1, it says:", "", At::Section,
         "2.  Protocol", "2.  Protocol"},
        {"global and not found: at the top", "GLOBAL", "nowhere at all", At::Top, "Network Working Group",
         "Network Working Group"},
        {"nothing given: at the top", "", "", At::Top, "Network Working Group", "Network Working Group"},
        {"a section the text lacks: at the top", "9", "", At::Top, "Network Working Group",
         "Network Working Group"},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ErratumPlace place = Place(c.section, c.orig);
        EXPECT_EQ(place.placed, c.placed);
        for (const DisplayMode mode : {DisplayMode::Original, DisplayMode::NoHeaderFooter}) {
            const ErratumLines& at = mode == DisplayMode::Original ? place.original : place.noHF;
            const uint32_t first = LineOf(mode, c.firstWords);
            EXPECT_EQ(at.line, first);
            EXPECT_EQ(at.lines, LineOf(mode, c.lastWords) - first + 1);
        }
    }
}

TEST_F(ErrataPlacingTest, ThePageBreakCountsInThePrintedTextOnly) {
    const ErratumPlace place =
        Place("2", "its own hello message. A Configure-Request carries the options. When "
                   "the receiver accepts");
    ASSERT_EQ(place.placed, ErratumPlacedAt::Text);
    // The printed text holds the footer, the form feed, the header and blank lines between them.
    EXPECT_GT(place.original.lines, place.noHF.lines + 2);
    EXPECT_LT(place.noHF.line, place.original.line + 1);
}

TEST_F(ErrataPlacingTest, ManyErrataKeepTheirOrder) {
    std::vector<Erratum> errata(3);
    errata[0].origText = "The appendix holds";
    errata[1].origText = "The first section mentions";
    errata[2].section = "2.1";
    const std::vector<ErratumPlace> places = PlaceErrata(*m_doc, errata);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].original.line, LineOf(DisplayMode::Original, "The appendix holds"));
    EXPECT_EQ(places[1].original.line, LineOf(DisplayMode::Original, "The first section mentions"));
    EXPECT_EQ(places[2].original.line, LineOf(DisplayMode::Original, "2.1.  Details"));
    EXPECT_EQ(places[0].noHF.line, LineOf(DisplayMode::NoHeaderFooter, "The appendix holds"));
}

TEST(ErrataPlacingEmptyTest, AnEmptyDocumentPlacesAtTheTop) {
    CRfcDocument doc;
    Erratum e;
    e.origText = "anything";
    e.section = "1";
    const ErratumPlace place = PlaceErrata(doc, {e}).at(0);
    EXPECT_EQ(place.placed, ErratumPlacedAt::Top);
    EXPECT_EQ(place.original, (ErratumLines{0, 0}));
    EXPECT_EQ(place.noHF, (ErratumLines{0, 0}));
}

TEST(ErrataPlacingHostileTest, RepetitiveQuotesInRepetitiveTextsEndSoon) {
    // Every place in the text starts the quote, and none holds all of it: the budget stops the search.
    std::string text = "1.  A\n";
    for (int i = 0; i < 20000; ++i)
        text += "a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a\n";
    CRfcDocument doc;
    CMemFile file(std::vector<char>(text.begin(), text.end()));
    doc.LoadRfc(&file);
    std::vector<Erratum> errata(200);
    std::string quote;
    for (int i = 0; i < 5000; ++i)
        quote += "a ";
    quote += "b";
    for (Erratum& e : errata) {
        e.origText = quote;
        e.section = "1";
    }
    const std::vector<ErratumPlace> places = PlaceErrata(doc, errata);
    ASSERT_EQ(places.size(), errata.size());
    for (const ErratumPlace& p : places) {
        EXPECT_EQ(p.placed, ErratumPlacedAt::Section);
        EXPECT_EQ(p.original.line, 0u);
    }
}

TEST(ErratumSectionTest, ReadsWhatSubmittersWrite) {
    using K = ErratumSection::Kind;
    const std::vector<std::pair<std::string, ErratumSection>> cases = {
        {"4.1", {K::Number, "4.1"}},
        {"4.2.10.", {K::Number, "4.2.10"}},
        {"3.9  p. 72", {K::Number, "3.9"}},
        {"3.9 Page 67", {K::Number, "3.9"}},
        {"1,3,4", {K::Number, "1"}},
        {"6. of all scripts", {K::Number, "6"}},
        {"4.3.2, B.3.2", {K::Number, "4.3.2"}},
        {"In Section 3.7, page 43, it says:", {K::Number, "3.7"}},
        {"Appendix A", {K::Appendix, "A"}},
        {"appendix b.2", {K::Appendix, "B.2"}},
        {"E.1", {K::Appendix, "E.1"}},
        {"Abstract", {K::Named, "Abstract"}},
        {"GLOSSARY", {K::Named, "GLOSSARY"}},
        {"GLOBAL", {}},
        {"Global", {}},
        {"", {}},
        {"Page 74", {}},
        {"A number of details in RFC 793 were corrected, modified, or clarified in RFC 1122.", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseErratumSection(text), expected);
    }
}

TEST(QuotedPiecesTest, SplitsTheQuoteAsSubmittersWriteIt) {
    using Pieces = std::vector<std::string>;
    const std::vector<std::pair<std::string, Pieces>> cases = {
        {"  one\r\n   two\tthree  ", {"one two three"}},
        {"\"quoted.\"", {"quoted"}},
        {"first [...] second [..] third", {"first", "second", "third"}},
        {"first ... second.... third\xE2\x80\xA6 fourth", {"first", "second", "third", "fourth"}},
        {"Section 4.1 says:\r\n\r\n  the text\r\n\r\nIt should say:\r\n\r\n  the correction", {"the text"}},
        {"OLD:\r\n  old words\r\nNEW:\r\n  new words", {"old words"}},
        {"In Section 2 it says:\r\na\r\nand Section 3 says:\r\nb", {"a", "b"}},
        {"p71\r\nthe text", {"the text"}},
        {"...\r\n\r\n ---- \r\n", {}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(QuotedPieces(text), expected);
    }
}

} // namespace
