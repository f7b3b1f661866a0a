// The resolver reads the text in three parts, each once and line by line, when a query first needs
// it: the entries of the list of references (whether a citation lives), the document each entry
// names (where a citation of a section lands), and the section index's headings by number with the
// full contents' and other heading-shaped lines for the numbers that the index lacks (where a
// section lands). Resolving is then a few lookups.
#include "reference_resolver.h"

#include "full_contents.h"
#include "text_chars.h"

#include <algorithm>

namespace {

constexpr std::size_t npos = std::string_view::npos;
// Spaces before an entry's tag, as reference lists indent them.
constexpr std::size_t kMaxEntryIndent = 8;
// Spaces before a heading-shaped line's number, as old RFCs indent their headings.
constexpr std::size_t kMaxHeadingIndent = 12;
// Lines of an entry read for the document it names.
constexpr uint32_t kMaxEntryLines = 12;

using text_chars::IsAlnum;
using text_chars::IsDigit;
using text_chars::IsSpaceOrTab;
using text_chars::IsUpper;

std::size_t Indent(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && IsSpaceOrTab(line[i]))
        ++i;
    return i;
}

// "4.2.7", "A.1", "B" at the start of s: its length, 0 when s starts with none.
std::size_t NumberLength(std::string_view s) {
    std::size_t q = 0;
    if (!s.empty() && IsUpper(s[0])) {
        q = 1;
    } else {
        while (q < s.size() && IsDigit(s[q]) && q < 3)
            ++q;
        if (q == 0 || (q < s.size() && IsDigit(s[q])))
            return 0;
    }
    while (q + 1 < s.size() && s[q] == '.' && IsDigit(s[q + 1])) {
        std::size_t d = q + 1;
        while (d < s.size() && IsDigit(s[d]) && d - q <= 3)
            ++d;
        q = d;
    }
    if (q < s.size() && IsAlnum(s[q]))
        return 0;
    return q;
}

// A line of a contents list: it ends in a page number after a dot leader or a wide gap.
bool EndsInPageNumber(std::string_view line) {
    std::size_t e = line.size();
    while (e > 0 && IsSpaceOrTab(line[e - 1]))
        --e;
    const std::size_t digitsEnd = e;
    while (e > 0 && IsDigit(line[e - 1]))
        --e;
    if (e == digitsEnd || digitsEnd - e > 4)
        return false;
    std::size_t dots = 0;
    std::size_t spaces = 0;
    while (e > 0 && (IsSpaceOrTab(line[e - 1]) || line[e - 1] == '.')) {
        dots += line[e - 1] == '.';
        spaces += line[e - 1] != '.';
        --e;
    }
    return dots >= 2 || spaces >= 2;
}

// The number of a heading-shaped line: "   4.2.  Title", "Appendix B.  Title", "Appendix B - Title",
// "A.1.  Title", "B.  Title"; empty for any other line.
std::string HeadingNumber(std::string_view line) {
    const std::size_t indent = Indent(line);
    if (indent > kMaxHeadingIndent || EndsInPageNumber(line))
        return {};
    std::string_view s = line.substr(indent);
    bool titled = false;
    if (s.substr(0, 9) == "Appendix " || s.substr(0, 9) == "APPENDIX ") {
        s.remove_prefix(9);
        titled = true;
    }
    const std::size_t n = NumberLength(s);
    if (n == 0)
        return {};
    std::string number(s.substr(0, n));
    std::string_view rest = s.substr(n);
    const bool letter = IsUpper(number[0]);
    if (!titled && letter && n == 1 && (rest.empty() || rest[0] != '.'))
        return {}; // "A word" is no appendix
    if (!rest.empty() && rest[0] == '.')
        rest.remove_prefix(1);
    else if (!titled && !(rest.size() >= 2 && IsSpaceOrTab(rest[0]) && IsSpaceOrTab(rest[1])))
        return {}; // "1 octet", "2 the": a number in a sentence
    const std::size_t gap = Indent(rest);
    rest.remove_prefix(gap);
    if (titled) {
        if (!rest.empty() && (rest[0] == '-' || rest[0] == ':'))
            return number;
        if (rest.empty() || gap > 0)
            return number;
        return {};
    }
    if (gap == 0 || rest.empty() || !IsUpper(rest[0]))
        return {};
    return number;
}

// A heading of the list of references: "References", "7.  Normative References", "REFERENCES".
bool IsReferencesHeading(std::string_view line) {
    if (line.size() > 72)
        return false;
    std::size_t e = line.size();
    while (e > 0 && IsSpaceOrTab(line[e - 1]))
        --e;
    // Every line comes here: most end in none of the words' last letters.
    if (e == 0 || (line[e - 1] != 's' && line[e - 1] != 'S' && line[e - 1] != 'y' && line[e - 1] != 'Y'))
        return false;
    if (Indent(line) > 4 || EndsInPageNumber(line))
        return false;
    const std::string_view s = line.substr(0, e);
    for (const std::string_view word : {"References", "REFERENCES", "Bibliography", "BIBLIOGRAPHY"})
        if (s.size() >= word.size() && s.substr(s.size() - word.size()) == word)
            return true;
    return false;
}

// "RFC 793", "RFC-793" and "RFC793" are one key.
std::string EntryKey(std::string_view tag) {
    std::string key(tag);
    if (key.size() > 4 && key.compare(0, 3, "RFC") == 0 && (key[3] == ' ' || key[3] == '-'))
        key.erase(3, 1);
    return key;
}

// The bracketed tag that starts an entry line: "[TAG]" after a few spaces, then a space or the end.
std::string_view BracketedEntryTag(std::string_view line) {
    const std::size_t indent = Indent(line);
    if (indent > kMaxEntryIndent || indent >= line.size() || line[indent] != '[')
        return {};
    const std::size_t close = line.find(']', indent + 1);
    if (close == npos || close == indent + 1 || close - indent > 50)
        return {};
    if (close + 1 < line.size() && !IsSpaceOrTab(line[close + 1]))
        return {};
    // After one space a sentence may go on ("[RFC2119] defines", "[OSPF] Section 10.5"); an entry
    // goes on with its authors or its title.
    if (close + 2 < line.size() && !IsSpaceOrTab(line[close + 2])) {
        const std::string_view next = line.substr(close + 2);
        if (!IsUpper(next[0]) && next[0] != '"' && !IsDigit(next[0]))
            return {};
        for (const std::string_view word : {"Section", "Appendix"})
            if (next.substr(0, word.size()) == word)
                return {};
    }
    const std::string_view tag = line.substr(indent + 1, close - indent - 1);
    for (const char c : tag)
        if (!IsAlnum(c) && c != '-' && c != '.' && c != '_' && c != '+' && c != '/')
            return {};
    return tag;
}

// The unbracketed tag of an entry line: "RFC 793  Postel, J.", "STD7  Postel": a first word (or
// "RFC" and its number) and two spaces.
std::string_view PlainEntryTag(std::string_view line) {
    const std::size_t indent = Indent(line);
    if (indent > kMaxEntryIndent)
        return {};
    const std::string_view s = line.substr(indent);
    std::size_t q = 0;
    if (s.substr(0, 4) == "RFC " || s.substr(0, 4) == "RFC-")
        q = 4;
    const std::size_t wordBegin = q;
    bool letter = q > 0;
    while (q < s.size() && (IsAlnum(s[q]) || s[q] == '-' || s[q] == '.' || s[q] == '_' || s[q] == '/')) {
        letter = letter || !IsDigit(s[q]);
        ++q;
    }
    if (q == wordBegin || !letter || s[q - 1] == '.' || q + 2 > s.size() || !IsSpaceOrTab(s[q]) ||
        !IsSpaceOrTab(s[q + 1]))
        return {};
    return s.substr(0, q);
}

} // namespace

CReferenceResolver::CReferenceResolver(std::string_view text, const std::vector<SectionHeading>& headings)
    : m_text(text), m_pHeadings(&headings) {}

void CReferenceResolver::ReadEntries() const {
    if (m_bEntriesRead)
        return;
    m_bEntriesRead = true;
    bool inReferences = false;
    text_chars::ForEachLine(m_text, [&](uint32_t i, std::string_view line) {
        if (line.empty())
            return false;
        if (IsReferencesHeading(line)) {
            inReferences = true;
            return false;
        }
        const std::size_t offset = static_cast<std::size_t>(line.data() - m_text.data());
        if (const std::string_view tag = BracketedEntryTag(line); !tag.empty()) {
            CitationEntry& entry = m_entries[std::string(tag)];
            entry.line = i;
            m_entryTags[i] = std::string(tag);
            m_entryStarts.push_back({i, offset});
        } else if (inReferences) {
            if (const std::string_view tag = PlainEntryTag(line); !tag.empty()) {
                auto [it, added] = m_plainEntries.emplace(EntryKey(tag), CitationEntry{});
                if (added || it->second.line < i) {
                    it->second.line = i;
                    m_entryStarts.push_back({i, offset});
                }
            }
        }
        return false;
    });
}

void CReferenceResolver::ReadNames() const {
    ReadEntries();
    if (m_bNamesRead)
        return;
    m_bNamesRead = true;
    // The document each entry names: the first RFC or draft of its lines, up to a blank line or the
    // next entry.
    std::unordered_map<uint32_t, ReferencedDocument> named;
    for (std::size_t k = 0; k < m_entryStarts.size(); ++k) {
        const EntryStart& first = m_entryStarts[k];
        const uint32_t limit = k + 1 < m_entryStarts.size()
                                   ? std::min(kMaxEntryLines, m_entryStarts[k + 1].line - first.line)
                                   : kMaxEntryLines;
        const std::string_view rest = m_text.substr(first.offset);
        std::size_t length = 0;
        text_chars::ForEachLine(rest, [&](uint32_t n, std::string_view line) {
            if (n >= limit || (n > 0 && line.find_first_not_of(" \t") == npos))
                return true;
            length = static_cast<std::size_t>(line.data() - rest.data()) + line.size();
            return false;
        });
        std::string_view body = rest.substr(0, length);
        // Past the tag itself: "[RFC2616]  Fielding" names RFC 2616 by its tag alone.
        const std::size_t indent = Indent(body);
        if (indent < body.size() && body[indent] == '[')
            body.remove_prefix(std::min(body.size(), body.find(']') + 1));
        for (const TextReference& ref : FindReferences(body))
            if (ref.document.kind == ReferencedDocument::Kind::Rfc ||
                ref.document.kind == ReferencedDocument::Kind::Draft) {
                named[first.line] = ref.document;
                break;
            }
    }
    for (auto* table : {&m_entries, &m_plainEntries})
        for (auto& [tag, entry] : *table)
            if (const auto it = named.find(entry.line); it != named.end())
                entry.names = it->second;
}

void CReferenceResolver::ReadHeadings() const {
    if (m_bHeadingsRead || m_pHeadings == nullptr)
        return;
    m_bHeadingsRead = true;
    for (const SectionHeading& heading : *m_pHeadings) {
        const std::string_view s = std::string_view(heading.text).substr(Indent(heading.text));
        const std::size_t n = NumberLength(s);
        if (n > 0)
            m_sectionLines.emplace(std::string(s.substr(0, n)), heading.line);
    }
    for (const FullContentsEntry& entry : BuildFullContents(m_text.data(), m_text.size(), *m_pHeadings))
        if (!entry.number.empty() && !m_sectionLines.count(entry.number))
            m_otherHeadings.emplace(entry.number, entry.line);

    // Heading-shaped lines for what neither reading gave: the least indented, then the first.
    std::unordered_map<std::string, std::pair<std::size_t, uint32_t>> shaped;
    text_chars::ForEachLine(m_text, [&](uint32_t i, std::string_view line) {
        if (line.empty())
            return false;
        if (std::string number = HeadingNumber(line); !number.empty()) {
            const std::size_t indent = Indent(line);
            auto [it, added] = shaped.emplace(std::move(number), std::make_pair(indent, i));
            if (!added && indent < it->second.first)
                it->second = {indent, i};
        }
        return false;
    });
    for (auto& [number, at] : shaped)
        if (!m_sectionLines.count(number))
            m_otherHeadings.emplace(number, at.second);
}

const CitationEntry* CReferenceResolver::FindEntry(std::string_view tag) const {
    ReadEntries();
    if (const auto it = m_entries.find(std::string(tag)); it != m_entries.end())
        return &it->second;
    if (const auto it = m_plainEntries.find(EntryKey(tag)); it != m_plainEntries.end())
        return &it->second;
    return nullptr;
}

const CitationEntry* CReferenceResolver::Entry(std::string_view tag) const {
    ReadNames();
    return FindEntry(tag);
}

std::optional<uint32_t> CReferenceResolver::HeadingLine(const ReferenceAnchor& anchor) const {
    if (anchor.number.empty())
        return std::nullopt;
    ReadHeadings();
    if (const auto it = m_sectionLines.find(anchor.number); it != m_sectionLines.end())
        return it->second;
    if (const auto it = m_otherHeadings.find(anchor.number); it != m_otherHeadings.end())
        return it->second;
    return std::nullopt;
}

bool CReferenceResolver::IsLive(const ReferenceTarget& target, uint32_t line) const {
    if (target.document.kind != ReferencedDocument::Kind::Citation)
        return true;
    if (FindEntry(target.document.name) == nullptr)
        return false;
    const auto own = m_entryTags.find(line);
    return target.anchor.kind != ReferenceAnchor::Kind::None || own == m_entryTags.end() ||
           own->second != target.document.name;
}

ReferenceLanding CReferenceResolver::Resolve(const ReferenceTarget& target) const {
    ReferenceLanding landing;
    switch (target.document.kind) {
    case ReferencedDocument::Kind::None:
        if (const std::optional<uint32_t> line = HeadingLine(target.anchor)) {
            landing.kind = ReferenceLanding::Kind::Line;
            landing.line = *line;
        }
        break;
    case ReferencedDocument::Kind::Rfc:
    case ReferencedDocument::Kind::Draft:
    case ReferencedDocument::Kind::Url:
        landing.kind = ReferenceLanding::Kind::Document;
        landing.document = target.document;
        landing.anchor = target.anchor;
        break;
    case ReferencedDocument::Kind::Citation: {
        const CitationEntry* entry = Entry(target.document.name);
        if (entry == nullptr)
            break;
        if (target.anchor.kind != ReferenceAnchor::Kind::None &&
            entry->names.kind != ReferencedDocument::Kind::None) {
            landing.kind = ReferenceLanding::Kind::Document;
            landing.document = entry->names;
            landing.anchor = target.anchor;
        } else {
            landing.kind = ReferenceLanding::Kind::Line;
            landing.line = entry->line;
            landing.anchor = target.anchor;
        }
        break;
    }
    }
    return landing;
}
