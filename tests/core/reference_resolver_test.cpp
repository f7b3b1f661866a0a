// Where references land: headings of the index and heading-shaped lines it lacks, entries of the
// list of references in their real forms, the document an entry names, and which citations live.
#include "reference_resolver.h"

#include "rfc_document.h"
#include "rfc_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Numbered lines of an RFC-shaped text, so that the cases name the line they expect.
constexpr const char* kLines[] = {
    "Request for Comments: 9999",                                           // 0
    "",                                                                     // 1
    "Table of Contents",                                                    // 2
    "",                                                                     // 3
    "   1.  Introduction . . . . . . . . . . . . . . . . . . . . . . .  2", // 4
    "   Appendix B.  Grammar . . . . . . . . . . . . . . . . . . . . .  9", // 5
    "",                                                                     // 6
    "1.  Introduction",                                                     // 7
    "",                                                                     // 8
    "   See Section 3 of [HTTP], [OSPF] Section 10.5, [HTTP/1.1] and",      // 9
    "   [RFC-793].  [HTTP] defines the rest; [NONE] has no entry.",         // 10
    "",                                                                     // 11
    "2.  References",                                                       // 12
    "",                                                                     // 13
    "   [HTTP]     Fielding, R., Ed., \"HTTP Semantics\", STD 97,",         // 14
    "              RFC 9110, June 2022.",                                   // 15
    "",                                                                     // 16
    "   [OSPF] Moy, J., \"OSPF Version 2\", STD 54, April 1998.",           // 17
    "",                                                                     // 18
    "   [HTTP/1.1] Fielding, R., \"Hypertext Transfer Protocol\",",         // 19
    "              draft-ietf-http-v11-spec-01, 1996.",                     // 20
    "",                                                                     // 21
    "   RFC 793  Postel, J., \"Transmission Control Protocol\", 1981.",     // 22
    "",                                                                     // 23
    "      Appendix B.  Grammar",                                           // 24
    "",                                                                     // 25
    "      B.1.  Rules",                                                    // 26
    "",                                                                     // 27
    "         3.  An indented heading",                                     // 28
    "",                                                                     // 29
};

std::string FixtureText() {
    std::string text;
    // The last line gets its line end too, so the text closes with a complete empty line.
    for (const char* line : kLines)
        text += std::string(line) + "\r\n";
    return text;
}

// Loads the fixture through the real document and builds the resolver from the text and headings
// the document reports. The tests therefore see the index as the load makes it, not one written by
// hand. googletest makes a new fixture object for each test, so no resolver state passes from one
// to the next.
class ResolverTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string text = FixtureText();
        // The file object ends with SetUp, while the tests go on reading m_doc. After this
        // function only what LoadRfc has stored in the document counts.
        CMemFile file(std::vector<char>(text.begin(), text.end()));
        m_doc.LoadRfc(&file);
        const RfcText original = m_doc.Text(DisplayMode::Original);
        // The resolver gets a view into the document's text, so m_doc must stay alive and must not
        // be loaded again while the resolver is in use.
        m_resolver = std::make_unique<CReferenceResolver>(std::string_view(original.text, original.length),
                                                          original.headings);
    }
    // Builds a target by hand, without the finder. The name is read according to the kind: digits
    // for an Rfc, the tag itself for a citation, and an empty string for None, where the place
    // lies in the text at hand.
    static ReferenceTarget Target(ReferencedDocument::Kind kind, std::string name,
                                  ReferenceAnchor::Kind anchor, std::string number) {
        // Fields not set below keep their defaults, so a target for an Rfc has no name and one for
        // a citation has no number of its own.
        ReferenceTarget t;
        t.document.kind = kind;
        // std::stoul turns "8446" into 8446 and throws on a name without leading digits, so an Rfc
        // case needs a numeric name.
        if (kind == ReferencedDocument::Kind::Rfc)
            t.document.rfc = static_cast<unsigned>(std::stoul(name));
        else
            t.document.name = std::move(name);
        t.anchor.kind = anchor;
        t.anchor.number = std::move(number);
        return t;
    }

    // Declared before the resolver on purpose of lifetime: members are destroyed in reverse order,
    // so the text outlives the resolver that views it.
    CRfcDocument m_doc;
    std::unique_ptr<CReferenceResolver> m_resolver;
};

using D = ReferencedDocument::Kind;
using A = ReferenceAnchor::Kind;
using L = ReferenceLanding::Kind;

TEST_F(ResolverTest, EachReferenceLandsWhereItsWordsMean) {
    const struct {
        const char* name;
        ReferenceTarget target;
        L kind;
        // Zero-based line in kLines. It is compared for landings of kind Line alone; the 0 of the
        // other rows is a filler.
        uint32_t line;
        const char* document; // TargetText of the document landed in
        const char* anchor;
    } cases[] = {
        {"IndexHeading", Target(D::None, "", A::Section, "1"), L::Line, 7, "", ""},
        {"IndentedHeadingTheIndexLacks", Target(D::None, "", A::Section, "3"), L::Line, 28, "", ""},
        {"IndentedAppendixNotItsContentsLine", Target(D::None, "", A::Appendix, "B"), L::Line, 24, "", ""},
        {"IndentedAppendixSubsection", Target(D::None, "", A::Appendix, "B.1"), L::Line, 26, "", ""},
        {"MissingSection", Target(D::None, "", A::Section, "9"), L::Nowhere, 0, "", ""},
        {"CitationAtItsEntry", Target(D::Citation, "HTTP", A::None, ""), L::Line, 14, "", ""},
        {"EntryWithOneSpace", Target(D::Citation, "HTTP/1.1", A::None, ""), L::Line, 19, "", ""},
        {"UnbracketedEntry", Target(D::Citation, "RFC-793", A::None, ""), L::Line, 22, "", ""},
        {"SectionThroughAnEntryNamingAnRfc", Target(D::Citation, "HTTP", A::Section, "3"), L::Document, 0,
         "RFC9110", "3"},
        {"SectionThroughAnEntryNamingADraft", Target(D::Citation, "HTTP/1.1", A::Section, "2"), L::Document,
         0, "draft-ietf-http-v11-spec-01", "2"},
        {"SectionThroughAnEntryNamingNeither", Target(D::Citation, "OSPF", A::Section, "10.5"), L::Line, 17,
         "", "10.5"},
        {"CitationWithoutEntry", Target(D::Citation, "NONE", A::None, ""), L::Nowhere, 0, "", ""},
        {"OtherRfc", Target(D::Rfc, "8446", A::Section, "4.2"), L::Document, 0, "RFC8446", "4.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferenceLanding landing = m_resolver->Resolve(c.target);
        EXPECT_EQ(landing.kind, c.kind);
        // Compared for each kind of landing, so a reference that lands nowhere must not carry a
        // leftover place either.
        EXPECT_EQ(landing.anchor.number, c.anchor);
        if (c.kind == L::Line) {
            EXPECT_EQ(landing.line, c.line);
        }
        if (c.kind == L::Document) {
            // TargetText belongs to a target and not to a landing, so the document is put into an
            // empty target. With no anchor set, the text is the document's name alone, "RFC9110"
            // without "#3".
            ReferenceTarget named;
            named.document = landing.document;
            EXPECT_EQ(named.TargetText(), c.document);
        }
    }
}

TEST_F(ResolverTest, OnlyCitationsWithAnEntryLiveAndNotOnTheirOwnEntry) {
    const struct {
        const char* name;
        ReferenceTarget target;
        // Line the reference is taken to stand on, not the line it leads to.
        uint32_t line;
        bool live;
    } cases[] = {
        {"CitedInTheText", Target(D::Citation, "HTTP", A::None, ""), 10, true},
        {"NoEntry", Target(D::Citation, "NONE", A::None, ""), 10, false},
        {"NoEntryWithASection", Target(D::Citation, "NONE", A::Section, "3"), 10, false},
        {"ItsOwnEntry", Target(D::Citation, "HTTP", A::None, ""), 14, false},
        {"ItsOwnEntryWithOneSpace", Target(D::Citation, "OSPF", A::None, ""), 17, false},
        {"AnotherEntryLine", Target(D::Citation, "HTTP", A::None, ""), 17, true},
        {"RfcsNeedNoEntry", Target(D::Rfc, "4711", A::None, ""), 10, true},
        {"SectionsNeedNoEntry", Target(D::None, "", A::Section, "9"), 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_resolver->IsLive(c.target, c.line), c.live);
    }
}

// Each part of the text is read when a query first needs it: whichever query comes first, the
// answers are those of a resolver asked in any other order.
TEST_F(ResolverTest, AnswersDoNotDependOnWhichQueryReadTheTextFirst) {
    const RfcText original = m_doc.Text(DisplayMode::Original);
    const std::string_view text(original.text, original.length);
    const ReferenceTarget section = Target(D::None, "", A::Section, "3");
    const ReferenceTarget cited = Target(D::Citation, "HTTP", A::Section, "3");
    const ReferenceTarget plain = Target(D::Citation, "RFC-793", A::None, "");
    // Puts the same four queries to a resolver, beginning with the one numbered first. With first
    // = 2 the order is 2, 0, 1, 3.
    auto answers = [&](const CReferenceResolver& resolver, int first) {
        // One slot for each query, filled by its number, so the result can be compared whatever
        // the order of asking.
        std::vector<std::string> out(4);
        auto ask = [&](int which) {
            switch (which) {
            case 0:
                // A heading that is not found would read "0", which differs from the expected
                // "28".
                out[0] = std::to_string(resolver.HeadingLine(section.anchor).value_or(0));
                break;
            case 1:
                out[1] = std::to_string(resolver.IsLive(cited, 10)) +
                         std::to_string(resolver.IsLive(plain, 10)) +
                         std::to_string(resolver.IsLive(Target(D::Citation, "HTTP", A::None, ""), 14));
                break;
            case 2: {
                const CitationEntry* entry = resolver.Entry("HTTP");
                ReferenceTarget named;
                if (entry != nullptr)
                    named.document = entry->names;
                // The entry's line followed by the document it names, "14" and "RFC9110" here. The
                // null check comes first because a tag without an entry gives a null pointer.
                out[2] = entry == nullptr ? "none" : std::to_string(entry->line) + named.TargetText();
                break;
            }
            case 3: {
                const ReferenceLanding landing = resolver.Resolve(cited);
                ReferenceTarget named;
                named.document = landing.document;
                out[3] = named.TargetText() + "#" + landing.anchor.number;
                break;
            }
            }
        };
        ask(first);
        for (int which = 0; which < 4; ++which)
            if (which != first)
                ask(which);
        return out;
    };
    const std::vector<std::string> expected = {"28", "110", "14RFC9110", "RFC9110#3"};
    for (int first = 0; first < 4; ++first) {
        SCOPED_TRACE(first);
        // A new resolver is made for each round, so nothing read in one round can help the next.
        // The temporary lives until the whole expression ends, which covers the call of the
        // lambda.
        EXPECT_EQ(answers(CReferenceResolver(text, original.headings), first), expected);
    }
    // A resolver of no text knows no entry and no heading.
    const CReferenceResolver empty;
    // The same citation is live in the fixture. Without a text it has no entry, and that makes it
    // dead.
    EXPECT_FALSE(empty.IsLive(cited, 0));
    EXPECT_EQ(empty.Entry("HTTP"), nullptr);
    EXPECT_FALSE(empty.HeadingLine(section.anchor).has_value());
    EXPECT_EQ(empty.Resolve(section).kind, L::Nowhere);
}

// The finder and the resolver together, over the whole text, as the command-line tool runs them.
TEST_F(ResolverTest, FoundReferencesOfTheFixtureLandAsTheyRead) {
    const RfcText original = m_doc.Text(DisplayMode::Original);
    const std::string_view text(original.text, original.length);
    CLineCounter counter(text);
    std::vector<std::string> landed;
    for (const TextReference& ref : FindReferences(text)) {
        const uint32_t line = counter.At(ref.offset).line;
        if (!m_resolver->IsLive(ref, line) || ref.document.kind == D::Rfc)
            continue;
        const ReferenceLanding landing = m_resolver->Resolve(ref);
        // Landings in another document and landings nowhere both read "elsewhere"; the list tells
        // apart just the lines of this text.
        std::string where = landing.kind == L::Line ? std::to_string(landing.line) : "elsewhere";
        landed.push_back(ref.TargetText() + "@" + where);
    }
    const std::vector<std::string> expected = {"1@7", "B@24", "HTTP#3@elsewhere", "OSPF#10.5@17",
                                               "HTTP/1.1@19", "RFC-793@22", "HTTP@14",
                                               "draft-ietf-http-v11-spec-01@elsewhere",
                                               // an indented appendix heading reads as a reference
                                               "B@24"};
    EXPECT_EQ(landed, expected);
}

} // namespace
