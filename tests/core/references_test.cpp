// The reference finder on the phrasings RFCs use, wrapped references, the code and prose that must
// not count, and the lookups that following a reference relies on.
#include "reference_finder.h"
#include "rfc_invariants.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// One reference the finder must report. The bytes and the target are kept apart because they
// differ: "RFC 0791" is written with a space and a zero, while its target is "RFC791".
struct Expected {
    std::string written; // the reference's bytes in the text
    ReferenceKind kind;
    // The document and the place, joined by "#" when both are there: "HTTP#7.2". A place in the
    // text at hand stands alone, as "4.2.1".
    std::string target;
};

// A text with all of its references in the order they stand. An empty list is a claim too: the
// text must give no reference.
struct FindCase {
    const char* name;
    std::string text;
    std::vector<Expected> refs;
};
// googletest finds this by argument-dependent lookup and prints the case name for a failing
// parameter. Without it the parameter would be shown as raw bytes, and the suites number their
// cases instead of naming them.
void PrintTo(const FindCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

// Has no state of its own; the suites below feed their cases to the single test body.
class FindTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindTest, FindsWhatTheTextPointsAt) {
    const FindCase& c = GetParam();
    const std::vector<TextReference> refs = FindReferences(c.text);
    // Stops the test on a wrong count, because the loop uses one index for both lists.
    ASSERT_EQ(refs.size(), c.refs.size()) << c.text;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        SCOPED_TRACE(i);
        // Must stop the test before substr below, which throws when the offset lies past the end
        // of the text.
        ASSERT_LE(refs[i].offset + refs[i].length, c.text.size());
        EXPECT_EQ(c.text.substr(refs[i].offset, refs[i].length), c.refs[i].written);
        // Compares the names of the kinds, so a failure shows words and not enum numbers.
        EXPECT_STREQ(ReferenceKindName(refs[i].kind), ReferenceKindName(c.refs[i].kind));
        EXPECT_EQ(refs[i].TargetText(), c.refs[i].target);
        if (i > 0) {
            // References may touch but not share a byte. Together with the matching index this
            // also proves that they come in ascending order.
            EXPECT_GE(refs[i].offset, refs[i - 1].offset + refs[i - 1].length) << "overlap";
        }
    }
}

using K = ReferenceKind;

// What a list covers depends on its words. "Sections 4.1 and 4.2" gives two references, the second
// spanning just "4.2", while "Section 3 and 4 octets" gives one. "Section 4.6 of [RFC8126]" is one
// span, but "Sections 4.9 and 4.10 of [RFC8446]" gives three: both numbers point into the RFC, and
// the tag stands for itself. At a line start a tag followed by two spaces or the line end reads as
// an entry, as "[1]  Postel"; "[TLS] says", with one space, is a citation. Tags of RFCs count in
// both places.
INSTANTIATE_TEST_SUITE_P(
    Phrasings, FindTest,
    testing::Values(
        FindCase{"SectionAndSubsection",
                 "   described in Section 4.2.1, and see Section 7.",
                 {{"Section 4.2.1", K::Section, "4.2.1"}, {"Section 7", K::Section, "7"}}},
        FindCase{"SentenceDotIsNotPartOfTheNumber",
                 "as defined in Section 18.2.\r\n",
                 {{"Section 18.2", K::Section, "18.2"}}},
        FindCase{"LowerCaseInOldRfcs", "see section 3.2 for details", {{"section 3.2", K::Section, "3.2"}}},
        FindCase{"SectionsWithAnd",
                 "Sections 4.1 and 4.2.",
                 {{"Sections 4.1", K::Section, "4.1"}, {"4.2", K::Section, "4.2"}}},
        FindCase{"SectionsList",
                 "Sections 7, 9.3.1, and 21.1.1 apply",
                 {{"Sections 7", K::Section, "7"},
                  {"9.3.1", K::Section, "9.3.1"},
                  {"21.1.1", K::Section, "21.1.1"}}},
        FindCase{"SingularSectionTakesNoList", "Section 3 and 4 octets", {{"Section 3", K::Section, "3"}}},
        FindCase{"Appendix",
                 "as in Appendix D and Appendix B.2.",
                 {{"Appendix D", K::Appendix, "D"}, {"Appendix B.2", K::Appendix, "B.2"}}},
        FindCase{"AppendixHeadingIsNotAReference",
                 "Appendix A.  Grammar\r\n   Appendix B.  Contents entry",
                 {{"Appendix B", K::Appendix, "B"}}},
        FindCase{"Appendices",
                 "Appendices A.3 and C",
                 {{"Appendices A.3", K::Appendix, "A.3"}, {"C", K::Appendix, "C"}}},
        FindCase{"SectionNamingAnAppendix", "Section A.1 lists", {{"Section A.1", K::Appendix, "A.1"}}},
        FindCase{"RfcForms",
                 "RFC 5246 obsoletes RFC4346; see [RFC8446].",
                 {{"RFC 5246", K::Rfc, "RFC5246"},
                  {"RFC4346", K::Rfc, "RFC4346"},
                  {"[RFC8446]", K::Rfc, "RFC8446"}}},
        FindCase{"RfcList",
                 "updates RFCs 5705 and 6066, and obsoletes RFCs 5077,\r\n   5246, and 6961.  RFCs are",
                 {{"RFCs 5705", K::Rfc, "RFC5705"},
                  {"6066", K::Rfc, "RFC6066"},
                  {"RFCs 5077", K::Rfc, "RFC5077"},
                  {"5246", K::Rfc, "RFC5246"},
                  {"6961", K::Rfc, "RFC6961"}}},
        FindCase{"LeadingZerosDropped", "RFC 0791", {{"RFC 0791", K::Rfc, "RFC791"}}},
        FindCase{"SectionOfRfc",
                 "Section 4.6 of [RFC8126] and Section 3 of RFC 3986",
                 {{"Section 4.6 of [RFC8126]", K::Rfc, "RFC8126#4.6"},
                  {"Section 3 of RFC 3986", K::Rfc, "RFC3986#3"}}},
        FindCase{"SectionOfCitation",
                 "Section 7.2 of [HTTP]",
                 {{"Section 7.2 of [HTTP]", K::Citation, "HTTP#7.2"}}},
        FindCase{"SectionsOfRfc",
                 "Sections 4.9 and 4.10 of [RFC8446]",
                 {{"Sections 4.9", K::Rfc, "RFC8446#4.9"},
                  {"4.10", K::Rfc, "RFC8446#4.10"},
                  {"[RFC8446]", K::Rfc, "RFC8446"}}},
        FindCase{"RfcCommaSection",
                 "[RFC5280], Section 4.2.1.12, and RFC 8174, Section 2",
                 {{"[RFC5280], Section 4.2.1.12", K::Rfc, "RFC5280#4.2.1.12"},
                  {"RFC 8174, Section 2", K::Rfc, "RFC8174#2"}}},
        FindCase{"SectionOfThisDocument", "Section 5 of this document", {{"Section 5", K::Section, "5"}}},
        FindCase{"Citations",
                 "as in [QUIC-TLS], [I-D.ietf-quic-http] and [SHS].",
                 {{"[QUIC-TLS]", K::Citation, "QUIC-TLS"},
                  {"[I-D.ietf-quic-http]", K::Citation, "I-D.ietf-quic-http"},
                  {"[SHS]", K::Citation, "SHS"}}},
        FindCase{"EntriesOfTheReferencesAreNotCitations",
                 "   [1]  Postel, J.\r\n   [QUIC-TLS]\r\n   [RFC2119]  Bradner\r\n   [TLS] says",
                 {{"[RFC2119]", K::Rfc, "RFC2119"}, {"[TLS]", K::Citation, "TLS"}}},
        FindCase{"NumberedCitation", "as in [1], and", {{"[1]", K::Citation, "1"}}},
        FindCase{"BracketsInCodeAreNotCitations",
                 "byte[0] << 8 | STREAM[1, x] | a[I][J] | [sender]_write_key | [lower] | ACK[0]",
                 {}},
        FindCase{"Draft",
                 "see draft-ietf-quic-manageability-11, 21 April 2021",
                 {{"draft-ietf-quic-manageability-11", K::Draft, "draft-ietf-quic-manageability-11"}}},
        FindCase{"DraftWithoutVersionIsProse", "a draft-standard protocol", {}},
        FindCase{
            "Urls",
            "at https://www.rfc-editor.org/info/rfc9000. (http://example.com/a_(b)) <https://x.org/y>",
            {{"https://www.rfc-editor.org/info/rfc9000", K::Url, "https://www.rfc-editor.org/info/rfc9000"},
             {"http://example.com/a_(b)", K::Url, "http://example.com/a_(b)"},
             {"https://x.org/y", K::Url, "https://x.org/y"}}},
        FindCase{"DraftInsideAUrlBelongsToTheUrl",
                 "<https://tools.ietf.org/html/draft-ietf-quic-http-34>",
                 {{"https://tools.ietf.org/html/draft-ietf-quic-http-34", K::Url,
                   "https://tools.ietf.org/html/draft-ietf-quic-http-34"}}},
        FindCase{"NotReferences",
                 "RFCs, Sectional, Section headings, Section 2018a, ARFC 12, Appendix Ab, xSection 3, "
                 "Appendix a, ftp:// alone, https:// alone",
                 {}},
        FindCase{"FiveDigitsAtMost", "RFC 123456 and RFC 99999", {{"RFC 99999", K::Rfc, "RFC99999"}}},
        FindCase{"RfcWithHyphen", "as in RFC-850, the", {{"RFC-850", K::Rfc, "RFC850"}}},
        FindCase{
            "FtpAddress",
            "from ftp://ftp.isi.edu/in-notes/rfc793.txt.",
            {{"ftp://ftp.isi.edu/in-notes/rfc793.txt", K::Url, "ftp://ftp.isi.edu/in-notes/rfc793.txt"}}}));

// Sections that the words around them put in another document, as RFCs write them.
INSTANTIATE_TEST_SUITE_P(
    OtherDocuments, FindTest,
    testing::Values(
        FindCase{"TagThenSection",
                 "in the LSA database ([OSPF] Section 10.5).",
                 {{"[OSPF] Section 10.5", K::Citation, "OSPF#10.5"}}},
        FindCase{"SectionInRfc",
                 "defined in Section 7.7.7 in [RFC7950].",
                 {{"Section 7.7.7 in [RFC7950]", K::Rfc, "RFC7950#7.7.7"}}},
        FindCase{
            "TagCommaSection", "([RFC5116], Section 4)", {{"[RFC5116], Section 4", K::Rfc, "RFC5116#4"}}},
        FindCase{"TagCommaSections",
                 "[HTTP], Sections 3 and 5 apply",
                 {{"[HTTP], Sections 3", K::Citation, "HTTP#3"}, {"5", K::Citation, "HTTP#5"}}},
        FindCase{"RfcLowerCaseSection",
                 "see RFC 1122 section 4.2.3.4 for",
                 {{"RFC 1122 section 4.2.3.4", K::Rfc, "RFC1122#4.2.3.4"}}},
        FindCase{"TagAppendix", "[RFC8446], Appendix B", {{"[RFC8446], Appendix B", K::Rfc, "RFC8446#B"}}},
        FindCase{"SectionOfANamedDocumentPointsNowhere",
                 "subject to Section 4.e of the Trust Legal Provisions and Section 3 of the IETF Trust's "
                 "Legal Provisions",
                 {}},
        FindCase{"SectionOfANamedDocumentWithItsReference",
                 "Section 3 of the TLS 1.3 standard [RFC8446] says",
                 {{"Section 3", K::Rfc, "RFC8446#3"}, {"[RFC8446]", K::Rfc, "RFC8446"}}},
        FindCase{"SectionOfThisDocumentInOtherWords",
                 "Section 1 of the present document and Section 2 of the generated document",
                 {{"Section 1", K::Section, "1"}, {"Section 2", K::Section, "2"}}},
        FindCase{"HeadingWordsEndWithTheirLine",
                 "1.  Section 1 of the generated document\r\n   Body text, page 1.\r\n",
                 {{"Section 1", K::Section, "1"}}}));

// Ranges and lists make each number live; the contents list and the header's fields are live too.
INSTANTIATE_TEST_SUITE_P(
    ListsAndContents, FindTest,
    testing::Values(FindCase{"SectionsThrough",
                             "Sections 3 through 5 describe",
                             {{"Sections 3", K::Section, "3"}, {"5", K::Section, "5"}}},
                    FindCase{"SectionsHyphenRange",
                             "Sections 4.1-4.3 describe",
                             {{"Sections 4.1", K::Section, "4.1"}, {"4.3", K::Section, "4.3"}}},
                    FindCase{
                        "SingularSectionWithAList",
                        "in Section 3, 4, or 7.",
                        {{"Section 3", K::Section, "3"}, {"4", K::Section, "4"}, {"7", K::Section, "7"}}},
                    FindCase{"SingularSectionCommaIsNoList",
                             "in Section 3, 4 octets follow",
                             {{"Section 3", K::Section, "3"}}},
                    FindCase{"ContentsLines",
                             "Table of Contents\r\n\r\n"
                             "   4.2.7.  Hello Retry Request . . . . . . . . . . . . . . .  52\r\n"
                             "     A.1.  Client . . . . . . . . . . . . . . . . . . . . . 120\r\n"
                             "   Appendix B.  Protocol Data Structures and Constant Values . . 127\r\n"
                             "   12. Acknowledgments...........................................45\r\n"
                             "4.2.7.  Hello Retry Request\r\n",
                             {{"4.2.7.  Hello Retry Request", K::Section, "4.2.7"},
                              {"A.1.  Client", K::Appendix, "A.1"},
                              {"Appendix B.  Protocol Data Structures and Constant Values", K::Appendix, "B"},
                              {"12. Acknowledgments", K::Section, "12"}}},
                    FindCase{"HeaderFields",
                             "Request for Comments: 8446                                       Mozilla\r\n"
                             "Obsoletes: 5077, 5246, 6961                                    August 2018\r\n"
                             "Updates: 5705, 6066\r\n"
                             "Obsoleted by: 9999, 9998,\r\n"
                             "              9997\r\n"
                             "Updated by: 7777 (if approved)\r\n"
                             "   It updates: 4321 in words.",
                             {{"5077", K::Rfc, "RFC5077"},
                              {"5246", K::Rfc, "RFC5246"},
                              {"6961", K::Rfc, "RFC6961"},
                              {"5705", K::Rfc, "RFC5705"},
                              {"6066", K::Rfc, "RFC6066"},
                              {"9999", K::Rfc, "RFC9999"},
                              {"9998", K::Rfc, "RFC9998"},
                              {"9997", K::Rfc, "RFC9997"},
                              {"7777", K::Rfc, "RFC7777"}}}));

// The span keeps the line end and the indent, while the target drops them: "draft-ietf-quic-" and
// "manageability-11" on two lines give one joined name. One line end may stand between the parts,
// so "RFC", an empty line and "5246" give nothing. A URL goes on over the line end when its angle
// bracket is closed later; without the closing bracket it stops at the end of its first line.
INSTANTIATE_TEST_SUITE_P(
    Wrapped, FindTest,
    testing::Values(
        FindCase{"RfcOverCrLf", "defined in RFC\r\n   5246 and", {{"RFC\r\n   5246", K::Rfc, "RFC5246"}}},
        FindCase{"RfcOverLf", "RFC\n   5246", {{"RFC\n   5246", K::Rfc, "RFC5246"}}},
        FindCase{"SectionOverLineEnd", "in Section\r\n   7.2 of", {{"Section\r\n   7.2", K::Section, "7.2"}}},
        FindCase{"SectionOfRfcOverLineEnd",
                 "Section 3 of\r\n   [RFC9110] says",
                 {{"Section 3 of\r\n   [RFC9110]", K::Rfc, "RFC9110#3"}}},
        FindCase{"OnlyOneLineEnd", "RFC\r\n\r\n5246", {}},
        FindCase{"UrlInBracketsOverLines",
                 "              <https://tools.ietf.org/html/draft-ietf-quic-\r\n"
                 "              manageability-11>.\r\n",
                 {{"https://tools.ietf.org/html/draft-ietf-quic-\r\n              manageability-11", K::Url,
                   "https://tools.ietf.org/html/draft-ietf-quic-manageability-11"}}},
        FindCase{"UnclosedBracketKeepsTheFirstLine",
                 "<https://a.example/x\r\nnext line",
                 {{"https://a.example/x", K::Url, "https://a.example/x"}}},
        FindCase{
            "DraftBrokenAfterHyphen",
            "draft-ietf-quic-\r\n      manageability-11,",
            {{"draft-ietf-quic-\r\n      manageability-11", K::Draft, "draft-ietf-quic-manageability-11"}}}));

// Bytes above 0x7F each count as one, whatever character they might belong to. The text has "caf"
// and one such byte at 0 to 3, a space at 4, two more bytes at 5 and 6 and a space at 7, so the
// reference starts at 8.
TEST(FindReferencesTest, OffsetsOfNonAsciiTextStayByteOffsets) {
    // A view that replaces each non-ASCII character by one byte gets columns in characters.
    const std::string text = "caf\x80 \x80\x80 RFC 9110";
    const auto refs = FindReferences(text);
    // The index below needs exactly one element, so a wrong count ends the test here.
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].offset, 8u);
}

// Which of these texts give references is left open. What must hold is that no span reaches past
// the end, even where the text stops in the middle of a form, as "Section 1 of" does before its
// document.
TEST(FindReferencesTest, HostileInputEndsCleanly) {
    // Unterminated forms at the very end of the text, and long runs of starting bytes.
    for (const std::string& text :
         std::vector<std::string>{"Section", "Section ", "RFC", "[RFC12", "https://", "<https://a\r\n",
                                  "draft-a-", "Sections 1,", "Section 1 of", "[", std::string(5000, '[')}) {
        // Cuts the trace to 20 bytes, since the last text is 5000 brackets long.
        SCOPED_TRACE(text.substr(0, 20));
        for (const TextReference& r : FindReferences(text))
            EXPECT_LE(r.offset + r.length, text.size());
    }
    // Each byte could start the word "Section", yet none does, so a long run of near misses must
    // end with an empty list.
    EXPECT_TRUE(FindReferences(std::string(100000, 'S')).empty());
}

// Random texts made of the pieces references are made of: whatever the mix, references stay inside
// the text, in order, apart, and each starts with what its kind starts with.
TEST(FindReferencesTest, RandomPiecesKeepTheInvariants) {
    // The pieces hold near misses beside the real forms: "12345" has the five digits an RFC number
    // may have and "123456" one too many, and "\x80" and "_" put odd bytes next to words. Changing
    // the pieces can change which first letters the switch below must allow.
    const char* const pieces[] = {
        "Section", "Sections", "section", "Appendix", "Appendices", "RFC",      "RFCs", "[",
        "]",       "RFC1",     "of",      "and",      ",",          ".",        " ",    "  ",
        "\r\n",    "\n",       "   ",     "4",        "4.2",        "A",        "A.1",  "12345",
        "123456",  "draft-",   "ietf-x-", "01",       "http://",    "https://", "<",    ">",
        "(",       ")",        "x",       "TAG",      "\x80",       "_"};
    // The seed is fixed, so a failing round comes back when the test is run again with the same
    // standard library.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::size_t found = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Between 1 and 40 pieces, so the text is never empty.
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i)
            text += pieces[pick(random)];
        const std::vector<TextReference> refs = FindReferences(text);
        // Summed over all rounds for the check after the loop.
        found += refs.size();
        // The rule check gives null when all rules hold, and otherwise the text of the broken one.
        // FAIL leaves the test at once, so the first bytes below are read only from spans that
        // have passed it.
        if (const char* rule = rfc_invariants::BrokenReferenceRule(text, refs))
            FAIL() << rule << ": " << text;
        for (const TextReference& r : refs) {
            const char first = text[r.offset];
            // The first byte is checked by kind, since the rule check above looks at the list as a
            // whole and this looks at what each reference begins with.
            switch (r.kind) {
            case ReferenceKind::Url:
                EXPECT_EQ(first, 'h') << text;
                break;
            case ReferenceKind::Draft:
                EXPECT_EQ(first, 'd') << text;
                break;
            case ReferenceKind::Citation:
                // A citation may start with its bracket, with the word before its number, as in
                // "Section 4 of [TAG]", or with a bare number from a list, as the "5" in "[HTTP],
                // Sections 3 and 5". A letter from a list of appendices is "A" here, the one
                // letter the pieces offer.
                EXPECT_TRUE(first == '[' || first == 'S' || first == 's' || first == 'A' || first == 'a' ||
                            (first >= '0' && first <= '9'))
                    << text;
                break;
            default:
                // Sections, appendices and RFCs can start with a word, a bracket, a digit or a
                // letter, so the check is just that no leading space is part of the span.
                EXPECT_NE(first, ' ') << text;
            }
        }
    }
    // Without this lower bound a finder that reports nothing would pass all 3000 rounds.
    EXPECT_GT(found, 1000u) << "the pieces make references often enough to test them";
}

// Only word starts are looked at for the words of a reference, however the word falls among the
// bytes that the search takes together: after a letter or digit nothing starts, after anything else
// the reference is found at its byte.
TEST(FindReferencesTest, WordStartsAreFoundWhereverTheyFall) {
    // The byte in front of a word and whether the word may start a reference after it.
    struct Lead {
        const char* name;
        // Replaces the last dot of the padding, so it stands directly before the word.
        char last;
        // False for letters and digits, which make the word the tail of a longer one, as in
        // "xSection 4.2".
        bool found;
    };
    // The high byte counts as no letter, so a word right after it is found. The dash is true in
    // general, and drafts are excepted where the expectation is worked out.
    const Lead leads[] = {{"space", ' ', true},       {"letter", 'x', false},      {"digit", '7', false},
                          {"parenthesis", '(', true}, {"high byte", '\xA9', true}, {"line feed", '\n', true},
                          {"capital", 'Q', false},    {"dash", '-', true}};
    // One word for each way a reference can begin here: capital and small "section", a URL and a
    // draft name.
    const struct {
        std::string word;
        ReferenceKind kind;
        std::string target;
    } words[] = {{"Section 4.2", ReferenceKind::Section, "4.2"},
                 {"section 7", ReferenceKind::Section, "7"},
                 {"https://example.org/a", ReferenceKind::Url, "https://example.org/a"},
                 {"draft-ietf-quic-http-34", ReferenceKind::Draft, "draft-ietf-quic-http-34"}};
    // 8 leading bytes, 4 words and 41 positions make 1312 texts. Shifting the word one byte at a
    // time puts it at each offset from 0 to 40, so a start missed at some position shows up with
    // its offset in the trace.
    for (const Lead& lead : leads)
        for (const auto& w : words)
            for (std::size_t at = 0; at <= 40; ++at) {
                // The padding is dots, which belong to no word, so the byte under test is the one
                // thing that can join the word.
                std::string text(at, '.');
                // At position 0 there is no byte to replace, and back() on an empty string is
                // undefined. The leading byte then plays no part, and the word must be found for
                // each of them.
                if (at > 0)
                    text.back() = lead.last;
                // The space ends the number or name, so "tail" cannot become part of the
                // reference.
                text += w.word + " tail";
                SCOPED_TRACE(testing::Message() << lead.name << " then \"" << w.word << "\" at " << at);
                const std::vector<TextReference> refs = FindReferences(text);
                // A draft name after a dash is part of a longer name.
                const bool found = (at == 0 || lead.found) &&
                                   !(w.kind == ReferenceKind::Draft && lead.last == '-' && at > 0);
                // Also rules out extra references from the padding or the tail, and stops the test
                // before the index below is used.
                ASSERT_EQ(refs.size(), found ? 1u : 0u);
                if (found) {
                    // The padding is as long as the position, so the word starts at exactly that
                    // byte, with the leading byte left out of the span.
                    EXPECT_EQ(refs[0].offset, at);
                    EXPECT_EQ(refs[0].kind, w.kind);
                    EXPECT_EQ(refs[0].TargetText(), w.target);
                }
            }
}

// The fields that following a reference reads: the document, by number or by name, and the place
// in it; the target text is made of them alone.
TEST(ReferenceTargetTest, FieldsNameTheDocumentAndThePlace) {
    using D = ReferencedDocument::Kind;
    using A = ReferenceAnchor::Kind;
    // The document is given as kind, number and name. An RFC uses the number and leaves the name
    // empty, a citation, draft or URL has 0 and a name, and empty braces mean the text at hand or
    // no place. "Section 7.2 of [HTTP]" is thus Citation, 0, "HTTP" with the anchor "7.2".
    const struct {
        const char* text;
        ReferencedDocument document;
        ReferenceAnchor anchor;
        const char* target;
    } cases[] = {
        {"see RFC 5246 here", {D::Rfc, 5246, ""}, {}, "RFC5246"},
        {"Section 7.2 of RFC 9110", {D::Rfc, 9110, ""}, {A::Section, "7.2"}, "RFC9110#7.2"},
        {"[RFC8446], Section 4.2", {D::Rfc, 8446, ""}, {A::Section, "4.2"}, "RFC8446#4.2"},
        {"see Appendix B.2 of [RFC9110]", {D::Rfc, 9110, ""}, {A::Appendix, "B.2"}, "RFC9110#B.2"},
        {"Section 7.2 of [HTTP]", {D::Citation, 0, "HTTP"}, {A::Section, "7.2"}, "HTTP#7.2"},
        {"as [HTTP] says", {D::Citation, 0, "HTTP"}, {}, "HTTP"},
        {"see Section 4.2.1", {}, {A::Section, "4.2.1"}, "4.2.1"},
        {"see Appendix A.1", {}, {A::Appendix, "A.1"}, "A.1"},
        {"in draft-ietf-quic-http-34",
         {D::Draft, 0, "draft-ietf-quic-http-34"},
         {},
         "draft-ietf-quic-http-34"},
        {"at https://example.org/a.", {D::Url, 0, "https://example.org/a"}, {}, "https://example.org/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<TextReference> refs = FindReferences(c.text);
        // The texts hold one reference each, so a document and its section must come back merged
        // and not as two.
        ASSERT_EQ(refs.size(), 1u);
        EXPECT_EQ(refs[0].document, c.document);
        EXPECT_EQ(refs[0].anchor, c.anchor);
        EXPECT_EQ(refs[0].TargetText(), c.target);
    }
}

// Only a whole RFC is the text's own: a place in it is a reference like any other.
TEST(ReferenceTargetTest, OnlyTheWholeRfcIsItself) {
    // Gives three references: the whole RFC 9110, Section 3 of it, and RFC 9111.
    const std::vector<TextReference> refs = FindReferences("RFC 9110 and Section 3 of RFC 9110 and RFC 9111");
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_TRUE(refs[0].IsWholeRfc(9110));
    // The number matches, but the place in it makes this a reference one can follow inside the
    // text.
    EXPECT_FALSE(refs[1].IsWholeRfc(9110));
    EXPECT_FALSE(refs[2].IsWholeRfc(9110));
    // OwnRfcNumber gives 0 for a text whose number is unknown, so 0 must not match any RFC.
    EXPECT_FALSE(refs[0].IsWholeRfc(0));
}

const char* const kDocument = "Table of Contents\r\n"          // 0
                              "   Appendix A.  Grammar\r\n"    // 1: contents, indented
                              "     A.1.  Rules\r\n"           // 2
                              "1.  Introduction\r\n"           // 3
                              "   As [RFC2119] says.\r\n"      // 4: a citation in the text
                              "   [HTTP]\r\n"                  // 5: a wrapped citation at a line start
                              "              and more.\r\n"    // 6
                              "Appendix A.  Grammar\r\n"       // 7
                              "A.1.  Rules\r\n"                // 8
                              "A.1.2.  More rules\r\n"         // 9
                              "A.10.  Tenth\r\n"               // 10
                              "Normative References\r\n"       // 11
                              "   [HTTP]     Fielding, R.\r\n" // 12
                              "   [RFC2119]  Bradner, S.\r\n"  // 13
                              "   [I-D.ietf-quic-manageability-long-name]\r\n" // 14
                              "              Kuehlewind, M.\r\n";              // 15

TEST(HeadingLookupTest, FindsAppendixHeadingsOutsideTheContents) {
    EXPECT_EQ(FindAppendixHeading(kDocument, "A"), 7u);
    EXPECT_EQ(FindAppendixHeading(kDocument, "A.1"), 8u);
    EXPECT_EQ(FindAppendixHeading(kDocument, "A.1.2"), 9u);
    EXPECT_EQ(FindAppendixHeading(kDocument, "A.10"), 10u);
    // The result is an optional without a value here, as "B" and "A.2" have no heading.
    EXPECT_FALSE(FindAppendixHeading(kDocument, "B"));
    EXPECT_FALSE(FindAppendixHeading(kDocument, "A.2"));
}

// The caller passes the lines that are headings, and the lookup finds the number among them. The
// text has pairs that share a beginning, 1 with 1.1 and 1.1 with 1.10, and a heading without a dot
// after its number, "2 Plain".
TEST(HeadingLookupTest, FindsSectionHeadingsThroughTheIndex) {
    const std::string text = "1.  Introduction\r\n"         // 0
                             "   1.1.  In the contents\r\n" // 1: not a heading line
                             "1.1.  Terms\r\n"              // 2
                             "1.10. Tenth\r\n"              // 3
                             "2 Plain\r\n";                 // 4
    const std::vector<uint32_t> headings = {0, 2, 3, 4};
    EXPECT_EQ(FindSectionHeading(text, headings, "1"), 0u);
    EXPECT_EQ(FindSectionHeading(text, headings, "1.1"), 2u);
    EXPECT_EQ(FindSectionHeading(text, headings, "1.10"), 3u);
    EXPECT_EQ(FindSectionHeading(text, headings, "2"), 4u);
    EXPECT_FALSE(FindSectionHeading(text, headings, "3"));
    EXPECT_FALSE(FindSectionHeading(text, {0, 4}, "1.1")) << "only heading lines count";
}

TEST(HeadingLookupTest, FindsTheEntryOfACitation) {
    EXPECT_EQ(FindCitationEntry(kDocument, "HTTP"), 12u);
    EXPECT_EQ(FindCitationEntry(kDocument, "RFC2119"), 13u);
    EXPECT_EQ(FindCitationEntry(kDocument, "I-D.ietf-quic-manageability-long-name"), 14u);
    EXPECT_FALSE(FindCitationEntry(kDocument, "TLS"));
    // "RFC211" is the beginning of the tag RFC2119, so the whole tag up to its bracket has to
    // match.
    EXPECT_FALSE(FindCitationEntry(kDocument, "RFC211"));
}

// A number in the file name wins over the text: "rfc2616.txt.gz" gives 2616 although its text says
// 1. The text is used when the name gives none.
TEST(OwnRfcNumberTest, ComesFromTheFileNameElseFromTheFirstPage) {
    struct Case {
        const char* name;
        std::string text;
        // 0 stands for no number found.
        unsigned number;
    };
    // Names match in either case and behind a path, but six digits or a further ending such as
    // ".bak" give nothing. In the text the number may follow on the next line, and leading zeros
    // drop, so "0793" is 793. A number that is too long is passed over for the next field, which
    // gives 42, and "12ab" is no number at all. A field behind 4000 spaces is too far down to
    // count.
    const Case cases[] = {
        {"rfc8446.txt", "", 8446},
        {"/some/where/RFC0793.TXT", "", 793},
        {"rfc2616.txt.gz", "Request for Comments: 1", 2616},
        {"rfc123456.txt", "", 0},
        {"rfc8446.txt.bak", "", 0},
        {"notes.txt", "Network Working Group\nRequest for Comments: 1661     W. Simpson\n", 1661},
        {"notes.txt", "Request for Comments:\r\n  0793\r\n", 793},
        {"notes.txt", "Request for Comments: 123456\nRequest for Comments: 42\n", 42},
        {"notes.txt", "Request for Comments: 12ab\n", 0},
        {"", "Request for Comments: 9000\n", 9000},
        {"", std::string(4000, ' ') + "Request for Comments: 9000\n", 0},
    };
    // The name and the first 60 bytes of the text identify the failing case, without printing the
    // long padded one in full.
    for (const Case& c : cases)
        EXPECT_EQ(OwnRfcNumber(c.name, c.text), c.number) << c.name << " | " << c.text.substr(0, 60);
}

TEST(LineCounterTest, GivesLineAndColumnOfOffsets) {
    const std::string text = "ab\r\ncd\r\n\r\nef";
    // One counter serves all the offsets, so whatever it remembers from one call must not spoil
    // the next.
    CLineCounter counter(text);
    const std::vector<std::pair<std::size_t, LineColumn>> cases = {
        {0, {0, 0}}, {1, {0, 1}}, {4, {1, 0}}, {5, {1, 1}}, {10, {3, 0}}, {11, {3, 1}}, {2, {0, 2}}};
    for (const auto& [offset, expected] : cases) {
        const LineColumn lc = counter.At(offset);
        EXPECT_EQ(lc.line, expected.line) << offset;
        EXPECT_EQ(lc.column, expected.column) << offset;
    }
}

} // namespace
