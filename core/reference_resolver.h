// Where a reference of a document lands: a line of that document (a heading, an entry of its list of
// references), another document at a place, or nowhere; and which of the finder's references the
// document backs at all. What it needs of the whole document is read once, each part when first
// asked for: the tags of the list of references when a citation is first in sight (whether it
// lives), the document each entry names and the lines of the headings when a reference is first
// followed or hovered. The first paint of a document thus waits for no more of the text than the
// underlines in sight need, and the viewer can ask for the few references in sight as often as it
// scrolls. No window, no Qt: the viewer's references and `scrivolo-text refs --resolve` are decided
// here alike.
#pragma once

#include "reference_finder.h"
#include "rfc_text.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// An entry of the document's list of references: its line, and the RFC or draft it names when it
// names one ("[HTTP]  Fielding, R., ..., RFC 9110, ..."): a section cited through the tag is there.
struct CitationEntry {
    uint32_t line = 0;
    ReferencedDocument names; // Rfc or Draft; None when the entry names neither
};

// Where following a reference goes.
struct ReferenceLanding {
    enum class Kind { Nowhere, Line, Document };
    Kind kind = Kind::Nowhere;
    // Line: the line of this document.
    uint32_t line = 0;
    // Document: the RFC, draft or address to open.
    ReferencedDocument document;
    // Document: the place to show in it. Line: a place that the entry's document holds, when the
    // reference names one there and the entry names no document to open ("[OSPF] Section 10.5").
    ReferenceAnchor anchor;
    bool operator==(const ReferenceLanding&) const = default;
};

class CReferenceResolver {
public:
    CReferenceResolver() = default;
    // text (CR LF or LF line ends) and the headings that the section scanner found in it. Both are
    // read later, as the queries need them: they must outlive the resolver, unchanged. The queries
    // fill the resolver as they go, so that one resolver is asked from one thread at a time.
    CReferenceResolver(std::string_view text, const std::vector<SectionHeading>& headings);

    // Whether the reference that the finder found on that line of the text is live: a citation is
    // when the document has an entry for its tag, and is not that entry's own tag.
    bool IsLive(const ReferenceTarget& target, uint32_t line) const;
    // Where the reference lands. A reference that names another document never lands on a heading
    // of this one.
    ReferenceLanding Resolve(const ReferenceTarget& target) const;

    // The heading of a section or appendix of the text: the section index's, else a heading-shaped
    // line ("   4.2.  Title", "Appendix B.  Title", "A.1.  Title") outside the contents list.
    std::optional<uint32_t> HeadingLine(const ReferenceAnchor& anchor) const;
    // The entry of a tag in the list of references: bracketed ("[TAG]" and one or more spaces or the
    // line end; the last such line), else after the references' heading unbracketed ("RFC 793
    // Postel, J."); null when there is none.
    const CitationEntry* Entry(std::string_view tag) const;

private:
    // The parts of the whole text, each read on first use.
    void ReadEntries() const;  // the entries' tags and lines
    void ReadNames() const;    // the document each entry names, after the entries
    void ReadHeadings() const; // the headings by number
    // The entry of a tag, whether or not the document it names is read yet.
    const CitationEntry* FindEntry(std::string_view tag) const;

    std::string_view m_text;
    const std::vector<SectionHeading>* m_pHeadings = nullptr;
    mutable bool m_bEntriesRead = false;
    mutable bool m_bNamesRead = false;
    mutable bool m_bHeadingsRead = false;
    mutable std::unordered_map<std::string, uint32_t> m_sectionLines;      // by number, the section index's
    mutable std::unordered_map<std::string, uint32_t> m_otherHeadings;     // by number, heading-shaped lines
    mutable std::unordered_map<std::string, CitationEntry> m_entries;      // by tag, bracketed
    mutable std::unordered_map<std::string, CitationEntry> m_plainEntries; // by key, unbracketed
    mutable std::map<uint32_t, std::string> m_entryTags; // the tag of each bracketed entry line
    // Where each entry line starts, line and byte, in text order: the names are read from there.
    struct EntryStart {
        uint32_t line;
        std::size_t offset;
    };
    mutable std::vector<EntryStart> m_entryStarts;
};
