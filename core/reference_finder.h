// The references of an RFC's text: sections, appendices, other RFCs, drafts, citations and web
// addresses, each with where it stands and what it points at. No window, no Qt: the view finds
// the references of the lines it shows, the command-line tool those of a whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ReferenceKind { Section, Appendix, Rfc, Draft, Citation, Url };

// "section", "appendix", "rfc", "draft", "citation", "url".
const char* ReferenceKindName(ReferenceKind kind);

// The document a reference points into: another RFC, a draft, a citation's entry, a web address;
// none for a section or appendix of the text itself.
struct ReferencedDocument {
    enum class Kind { None, Rfc, Draft, Citation, Url };
    Kind kind = Kind::None;
    unsigned rfc = 0; // Rfc: its number
    std::string name; // Draft: its name; Citation: the tag without brackets; Url: the address
    bool operator==(const ReferencedDocument&) const = default;
};

// The place inside that document: a numbered section ("7.2"), an appendix ("A", "B.2"), or none.
struct ReferenceAnchor {
    enum class Kind { None, Section, Appendix };
    Kind kind = Kind::None;
    std::string number;
    bool operator==(const ReferenceAnchor&) const = default;
};

// What a reference points at. The kind is the document's when there is one, else the anchor's.
struct ReferenceTarget {
    ReferenceKind kind = ReferenceKind::Section;
    ReferencedDocument document;
    ReferenceAnchor anchor;
    // The target as one normalised string: "7.2", "A.1", "RFC5246", "RFC9110#7.2", the draft's
    // name, "TAG" or "TAG#7.2", the URL as written (one wrapped inside <...> joined without its
    // line break).
    std::string TargetText() const;
    // Points at RFC number as a whole, no place in it: how every page header names its own RFC.
    bool IsWholeRfc(unsigned number) const {
        return number != 0 && document.kind == ReferencedDocument::Kind::Rfc && document.rfc == number &&
               anchor.kind == ReferenceAnchor::Kind::None;
    }
};

struct TextReference : ReferenceTarget {
    std::size_t offset = 0; // first byte of the reference in the text
    std::size_t length = 0; // its bytes, a line end included when it wraps onto the next line
};

// Every reference of the text in text order; references never overlap. Line ends may be LF or
// CR LF. Bytes outside ASCII are never part of a reference, so a text whose non-ASCII characters
// are each replaced by one such byte gives the same columns as the characters.
std::vector<TextReference> FindReferences(std::string_view text);

// The number an RFC gives itself: from its file name ("rfc8446.txt", "RFC0793.txt.gz", any case),
// else from the first "Request for Comments: N" in the first 4,000 bytes of its text; 0 for neither.
// References to that number point nowhere new (every page header names it), so they are not live.
unsigned OwnRfcNumber(std::string_view fileName, std::string_view text);

// The line of a numbered section's heading ("7.2"): the first of the heading lines (ascending line
// numbers, as the section scanner finds them) whose text starts with the number followed by a space
// or a dot. Empty when there is none.
std::optional<uint32_t> FindSectionHeading(std::string_view text, const std::vector<uint32_t>& headingLines,
                                           std::string_view number);

// The line of the heading of an appendix or one of its subsections ("A", "B.2"): a line that
// starts in the first column with "Appendix A" or, for a subsection, with "B.2" and a space or a
// dot. The table of contents, being indented, is passed over. Empty when there is none.
std::optional<uint32_t> FindAppendixHeading(std::string_view text, std::string_view appendix);

// The line of a citation's entry in the list of references: the last line that starts, after at
// most a few spaces, with "[TAG]" followed by two spaces or the line end.
std::optional<uint32_t> FindCitationEntry(std::string_view text, std::string_view tag);

// The zero-based line and column (in bytes) of a byte offset.
struct LineColumn {
    uint32_t line = 0;
    uint32_t column = 0;
};
// Counts from a known line start: offsets must be ascending across calls for the count to be fast.
class CLineCounter {
public:
    explicit CLineCounter(std::string_view text) : m_text(text) {}
    LineColumn At(std::size_t offset);

private:
    std::string_view m_text;
    std::size_t m_nPos = 0;
    std::size_t m_nLineStart = 0;
    uint32_t m_nLine = 0;
};
