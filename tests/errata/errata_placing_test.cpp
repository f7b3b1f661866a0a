// The placing of errata in a small RFC made here: at the text they quote (whitespace evened out,
// across a page break, in pieces, inside the submitter's own words), at their section's heading,
// at an appendix, or at the top; and the readings of the section field and of the quote.
#include "errata_placing.h"

#include "errata_placing_literal.h"
#include "rfc_document.h"
#include "rfc_generator.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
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

// Each test gets its own loaded copy of kRfc. Place gives the answer of the code under test and
// LineOf the expected one, found without any of the placing code, so an error in the placing can't
// hide in the expectation.
class ErrataPlacingTest : public testing::Test {
protected:
    void SetUp() override {
        m_doc = std::make_unique<CRfcDocument>();
        // The copy gives one string to take both ends of the range from, and leaves the closing
        // zero of the literal out of the file's bytes.
        const std::string bytes = kRfc;
        CMemFile file(std::vector<char>(bytes.begin(), bytes.end()));
        m_doc->LoadRfc(&file);
    }
    // The line of a text that holds the words: found by plain search, apart from the placing.
    uint32_t LineOf(DisplayMode mode, const std::string& words) const {
        // The view only points into the document's text, in the given display mode, and owns
        // nothing.
        const RfcText t = m_doc->Text(mode);
        const std::string_view text(t.text, t.length);
        const std::size_t at = text.find(words);
        EXPECT_NE(at, std::string_view::npos) << words;
        // A second match would leave it open which line is meant, so a change to kRfc that repeats
        // the words fails here rather than giving a wrong expectation.
        EXPECT_EQ(text.find(words, at + 1), std::string_view::npos) << words << " is not unique";
        // The newlines before the match are its zero-based line: words on the first line have none
        // before them and give 0.
        return static_cast<uint32_t>(
            std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }
    // Places one erratum by itself, so nothing found for another erratum can help it. The call to
    // at throws if no place comes back, which fails the test.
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
    // Together with lastWords this gives the expected span without fixed numbers in the table;
    // both hold the same words when the place is a single line.
    std::string firstWords; // on the first line placed (unique in the text)
    std::string lastWords;  // on the last line placed
};

// Every way of placing an erratum in kRfc, with where it must land.
std::vector<PlaceCase> PlaceCases() {
    using At = ErratumPlacedAt;
    // Some rows depend on the layout of kRfc. "the hello message" comes first in section 1, yet
    // with section "2" it must land on "The sender MUST". "2.1.7" goes up to its parent 2.1, while
    // "9" has no parent to go to and ends at the top. "Abstract\r" expects the loaded text to end
    // its lines with CR LF, though kRfc is written with LF alone.
    return {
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
}

TEST_F(ErrataPlacingTest, PlacesEachErratumWhereItBelongs) {
    const std::vector<PlaceCase> cases = PlaceCases();
    for (const PlaceCase& c : cases) {
        // Names the row in every failure reported below it, as all rows share the same checks.
        SCOPED_TRACE(c.name);
        const ErratumPlace place = Place(c.section, c.orig);
        EXPECT_EQ(place.placed, c.placed);
        // One placing answers for both displays. The words are looked up anew in each, because the
        // same words stand on different lines once the page furniture is gone.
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
    // Stops here on a miss, since a heading's or the top's line counts would say nothing about the
    // page break.
    ASSERT_EQ(place.placed, ErratumPlacedAt::Text);
    // The printed text holds the footer, the form feed, the header and blank lines between them.
    EXPECT_GT(place.original.lines, place.noHF.lines + 2);
    // Taking out furniture can only move a line up, never down, so the line without it is at most
    // the printed one. The two may be equal here, as the quote starts before the first page break.
    EXPECT_LT(place.noHF.line, place.original.line + 1);
}

// The quotes are given against the order of the text, the appendix before the introduction, so
// results sorted by line would fail. The third has no quote and must go to its heading.
TEST_F(ErrataPlacingTest, ManyErrataKeepTheirOrder) {
    std::vector<Erratum> errata(3);
    errata[0].origText = "The appendix holds";
    errata[1].origText = "The first section mentions";
    errata[2].section = "2.1";
    const std::vector<ErratumPlace> places = PlaceErrata(*m_doc, errata);
    // Must hold before the places are indexed below.
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].original.line, LineOf(DisplayMode::Original, "The appendix holds"));
    EXPECT_EQ(places[1].original.line, LineOf(DisplayMode::Original, "The first section mentions"));
    EXPECT_EQ(places[2].original.line, LineOf(DisplayMode::Original, "2.1.  Details"));
    EXPECT_EQ(places[0].noHF.line, LineOf(DisplayMode::NoHeaderFooter, "The appendix holds"));
}

// Stands outside the fixture because that loads kRfc; here nothing is loaded at all.
TEST(ErrataPlacingEmptyTest, AnEmptyDocumentPlacesAtTheTop) {
    CRfcDocument doc;
    Erratum e;
    e.origText = "anything";
    e.section = "1";
    const ErratumPlace place = PlaceErrata(doc, {e}).at(0);
    EXPECT_EQ(place.placed, ErratumPlacedAt::Top);
    // With no line to mark, the count is 0 too. In kRfc a place at the top covers one line.
    EXPECT_EQ(place.original, (ErratumLines{0, 0}));
    EXPECT_EQ(place.noHF, (ErratumLines{0, 0}));
}

// A text where every place starts a hostile quote, and the errata that quote it without "b".
std::string RepetitiveText() {
    std::string text = "1.  A\n";
    for (int i = 0; i < 20000; ++i)
        text += "a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a a\n";
    return text;
}

std::vector<Erratum> RepetitiveErrata() {
    // The same quote 200 times over, so that a cost paid for one erratum is multiplied by the
    // length of the list.
    std::vector<Erratum> errata(200);
    std::string quote;
    for (int i = 0; i < 5000; ++i)
        quote += "a ";
    // The text has no such word, so a comparison can agree for 5000 words and fail only at the
    // last one, from nearly any starting point.
    quote += "b";
    for (Erratum& e : errata) {
        e.origText = quote;
        e.section = "1";
    }
    return errata;
}

// For tests that build their own text rather than use the fixture's. The file object lasts only
// for this call, while the document belongs to the caller.
void LoadText(CRfcDocument& doc, const std::string& text) {
    CMemFile file(std::vector<char>(text.begin(), text.end()));
    doc.LoadRfc(&file);
}

TEST(ErrataPlacingHostileTest, RepetitiveQuotesInRepetitiveTextsEndSoon) {
    // Every place in the text starts the quote, and none holds all of it: the budget stops the search.
    CRfcDocument doc;
    LoadText(doc, RepetitiveText());
    const std::vector<Erratum> errata = RepetitiveErrata();
    const std::vector<ErratumPlace> places = PlaceErrata(doc, errata);
    ASSERT_EQ(places.size(), errata.size());
    for (const ErratumPlace& p : places) {
        EXPECT_EQ(p.placed, ErratumPlacedAt::Section);
        EXPECT_EQ(p.original.line, 0u);
    }
}

TEST(ErratumSectionTest, ReadsWhatSubmittersWrite) {
    using K = ErratumSection::Kind;
    // The first usable number wins ("1,3,4" gives 1), a closing dot goes, and appendix letters
    // become capitals ("appendix b.2" gives B.2), while named headings keep their case. An empty
    // value means no section: so for "Global", for a bare page number, and for a sentence that
    // merely starts with "A", which must not be read as Appendix A.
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
    // Runs of whitespace become one space, and quote marks and a closing full stop go. Dots of
    // several lengths split the quote, as does the ellipsis character, written as its three UTF-8
    // bytes; the space after them also keeps the "f" of "fourth" out of the last hex escape. In a
    // framed quote only the old words count, and a text of dots and dashes alone gives no pieces.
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

// The placing against its literal twin, which searches the text anew for every quote: the same
// kind, lines and lines without furniture for every erratum, the budget's end included.
std::string Described(const std::vector<ErratumPlace>& places) {
    std::ostringstream out;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const ErratumPlace& p = places[i];
        out << i << ": " << ErratumPlacedAtName(p.placed) << ' ' << p.original.line << '+' << p.original.lines
            << ' ' << p.noHF.line << '+' << p.noHF.lines << '\n';
    }
    return out.str();
}

// Both sides get the same document and the same list in the same order, which matters because
// errata placed in one call may affect each other, through listed words or the budget.
void ExpectSameAsLiteral(const CRfcDocument& doc, const std::vector<Erratum>& errata) {
    EXPECT_EQ(Described(PlaceErrata(doc, errata)), Described(errata_literal::PlaceErrata(doc, errata)));
}

TEST_F(ErrataPlacingTest, AgreesWithTheLiteralPlacingOnEveryCase) {
    std::vector<Erratum> all;
    for (const PlaceCase& c : PlaceCases()) {
        SCOPED_TRACE(c.name);
        Erratum e;
        e.section = c.section;
        e.origText = c.orig;
        // First each case alone, where a difference can be traced to its name; the joint run after
        // the loop then covers what passes from one erratum to the next.
        ExpectSameAsLiteral(*m_doc, {e});
        all.push_back(e);
    }
    // Together, so that the words listed for one erratum serve the next.
    ExpectSameAsLiteral(*m_doc, all);
}

TEST(ErrataPlacingLiteralTest, AgreesAtTheEdgeOfTheGapBetweenPieces) {
    // The second piece starts just inside, at or just past the farthest place a piece may follow
    // the one before it, with its first word already listed by an erratum searched everywhere.
    for (const std::size_t filler : {std::size_t{16382}, std::size_t{16383}, std::size_t{16384}}) {
        SCOPED_TRACE(filler);
        std::string text = "1.  Start\n\n   alpha beta gamma";
        // Spaces only, so the distance from the end of "gamma" to the start of "delta" is exactly
        // filler characters, with no word or line break between.
        text += std::string(filler, ' ');
        text += "delta epsilon\n";
        // These lines put thousands of characters behind the second piece, so that the gap limit
        // and not the end of the text decides the outcome.
        for (int i = 0; i < 200; ++i)
            text += "   filler words on a line of their own\n";
        CRfcDocument doc;
        LoadText(doc, text);
        std::vector<Erratum> errata(2);
        // Has to come before the two-piece erratum: it gets "delta" listed over the whole text,
        // and the next one then meets that list.
        errata[0].origText = "delta epsilon";
        errata[0].section = "GLOBAL";
        errata[1].origText = "alpha beta gamma [...] delta epsilon";
        errata[1].section = "GLOBAL";
        ExpectSameAsLiteral(doc, errata);
        // Agreement alone would also hold if both placings had the same wrong limit, so the limit
        // itself is checked here.
        EXPECT_EQ(PlaceErrata(doc, errata)[1].placed == ErratumPlacedAt::Text, filler <= 16383);
    }
}

TEST(ErrataPlacingLiteralTest, AgreesWhenTheBudgetRunsOut) {
    CRfcDocument doc;
    LoadText(doc, RepetitiveText());
    // A copy that can grow, as quotes the text does hold are mixed in among the hostile ones.
    std::vector<Erratum> errata = RepetitiveErrata();
    // Quotes that the text holds, before the budget ends and after it.
    for (const std::size_t at : {std::size_t{0}, std::size_t{3}, errata.size()}) {
        Erratum e;
        e.origText = "a a a a";
        // The one at index 3 names no section and the other two name section 1, so both ways of
        // searching meet the budget.
        e.section = at == 3 ? "GLOBAL" : "1";
        errata.insert(errata.begin() + static_cast<std::ptrdiff_t>(at), e);
    }
    ExpectSameAsLiteral(doc, errata);
}

// Errata made from a generated text: quotes taken from its lines and bent as submitters bend them.
class ErrataFromText {
public:
    // Keeps a reference only: the text must outlive this object.
    explicit ErrataFromText(const rfc_gen::Text& text) : m_text(text) {}

    std::vector<Erratum> Make(std::size_t count) {
        std::vector<Erratum> errata;
        const std::size_t lines = m_text.lines.size();
        // A text of eight lines or fewer gives no errata. The check also keeps the bound for the
        // first line, lines - 6, above zero.
        for (std::size_t i = 0; i < count && lines > 8; ++i) {
            Erratum e;
            // Leaves room for the farthest line used below. The start is at most lines - 7 and
            // taken at most 4, so first + taken + 1 is at most lines - 2.
            const std::size_t first = Next(static_cast<uint32_t>(lines - 6));
            const std::size_t taken = 1 + Next(4);
            std::string quote;
            for (std::size_t l = first; l < first + taken; ++l)
                quote += m_text.lines[l].text + "\r\n";
            // Draws 0 to 8; the 8 goes to the default branch, so each kind of quote is equally
            // likely to be picked.
            switch (Next(9)) {
            case 0: // as printed
                break;
            case 1: // reflowed, as from a web page
                for (char& c : quote)
                    if (c == '\r' || c == '\n')
                        c = ' ';
                break;
            case 2: // from the middle of its first line
                // The smaller of the two keeps the start inside the quote, as substr throws when
                // it lies past the end. A quote shorter than the draw becomes empty, which is a
                // case worth having.
                quote = quote.substr(std::min(quote.size(), std::size_t{Next(30)}));
                break;
            case 3: // with a piece left out
                // The ends kept are 15 and 20 characters long, so above 40 at least 6 are really
                // left out and the ends can't overlap. A shorter quote stays as printed.
                if (quote.size() > 40)
                    quote = quote.substr(0, 15) + " [...] " + quote.substr(quote.size() - 20);
                break;
            case 4: // a word the text lacks
                // Added at the end, so the rest of the quote can match and only the last word
                // fails.
                quote += " zebra";
                break;
            case 5: // in the submitter's own frame
                quote = "Section 1 says:\r\n\r\n" + quote + "\r\nIt should say:\r\n\r\n  the fix\r\n";
                break;
            case 6: // a line of it followed by the submitter's note
                quote = m_text.lines[first].text + "\r\n\r\nNote: the words above are wrong.\r\n";
                break;
            case 7: // one word only
                quote = Word(m_text.lines[first].text);
                break;
            default: // a run of lines picked out of the passage
                // Skips the one to four lines between the two without any mark such as [...],
                // unlike the case with a piece left out.
                quote = m_text.lines[first].text + "\r\n" + m_text.lines[first + taken + 1].text + "\r\n";
                break;
            }
            e.origText = quote;
            // Draws from the same sequence as the quote, so adding or moving a draw changes every
            // erratum after it.
            e.section = Section(first);
            errata.push_back(std::move(e));
        }
        return errata;
    }

private:
    uint32_t Next(uint32_t bound) {
        // Unsigned arithmetic wraps modulo 2 to the 64th, which this step relies on. The shift
        // keeps the upper 31 bits, because the low bits of such a generator repeat after short
        // periods. The bound must not be zero, and the result is below it.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(m_state >> 33) % bound;
    }
    std::string Word(const std::string& line) {
        const std::size_t from = line.find_first_not_of(' ');
        // A line that is empty or all spaces has no word and is given back as it is, so the quote
        // may be blank.
        if (from == std::string::npos)
            return line;
        // When no space follows, find gives npos, and the length is then so large that substr
        // takes the rest of the line.
        return line.substr(from, line.find(' ', from) - from);
    }
    // The heading the line stands under, or one that is near it, or none, or one the text lacks.
    std::string Section(std::size_t line) {
        std::string under;
        // The last heading at or above the line wins, which needs the headings in line order. Its
        // text is cut at the first space, so "2.1.  Details" would give "2.1." with the dot; a
        // line above all headings gives an empty section.
        for (const rfc_gen::HeadingAt& h : m_text.headings)
            if (h.line <= line)
                under = h.text.substr(0, h.text.find(' '));
        switch (Next(6)) {
        case 0:
            return "GLOBAL";
        case 1:
            return "";
        case 2:
            return "99.9";
        case 3:
            // The check for no headings also keeps a bound of zero from Next. Three characters are
            // taken whatever the number's length: "2.1.  Details" gives "2.1", and "10.2  More"
            // would give "10.", which names the parent instead.
            return m_text.headings.empty()
                       ? "1"
                       : m_text.headings[Next(static_cast<uint32_t>(m_text.headings.size()))].text.substr(0,
                                                                                                          3);
        default:
            // The draws 4 and 5 both end here, so the section the line really stands under comes
            // up twice as often as any other answer.
            return under;
        }
    }

    const rfc_gen::Text& m_text;
    // A fixed start makes each new object give the same draws, so a failure on a generated text
    // comes back on the next run.
    uint64_t m_state = 0x9E3779B97F4A7C15ULL;
};

TEST(ErrataPlacingLiteralTest, AgreesOnGeneratedTexts) {
    struct TextCase {
        const char* name;
        rfc_gen::Shape shape;
    };
    // Each shape starts from the defaults in a block of its own, so no setting leaks from one case
    // into the next.
    std::vector<TextCase> cases;
    {
        rfc_gen::Shape s;
        s.sizeTarget = 300 * 1024;
        s.linesPerPage = 56;
        s.randomBody = true;
        cases.push_back({"prose and headings at random", s});
    }
    {
        rfc_gen::Shape s;
        s.pages = 40;
        s.eol = "\r\n";
        s.blankEvery = 5;
        cases.push_back({"line ends CR LF, blank lines between", s});
    }
    {
        rfc_gen::Shape s;
        s.pages = 30;
        // With form feeds off and both gaps at zero, the footer and header lines are left to show
        // where a page ends.
        s.formFeeds = false;
        s.footerGap = 0;
        s.headerGap = 0;
        cases.push_back({"pages without form feeds", s});
    }
    {
        rfc_gen::Shape s;
        s.pages = 1;
        s.bodyLinesPerPage = 30;
        cases.push_back({"one page: no furniture", s});
    }
    {
        rfc_gen::Shape s;
        s.pages = 20;
        s.headingEvery = 1000; // headings only at the top of each page
        s.trailingFormFeed = true;
        cases.push_back({"few headings, a form feed at the end", s});
    }
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must live as long as the maker, which refers to it. The document is loaded from its
        // bytes while the quotes come from its lines, so the two views have to describe the same
        // text.
        const rfc_gen::Text text = rfc_gen::Generate(c.shape);
        CRfcDocument doc;
        LoadText(doc, text.bytes);
        ErrataFromText maker(text);
        const std::vector<Erratum> errata = maker.Make(120);
        // The full list first, where the errata share one call. The loop after it takes every
        // seventh, 18 of 120, each in a call of its own.
        ExpectSameAsLiteral(doc, errata);
        // Placed one at a time, with nothing listed before.
        for (std::size_t i = 0; i < errata.size(); i += 7)
            ExpectSameAsLiteral(doc, {errata[i]});
    }
}

} // namespace
