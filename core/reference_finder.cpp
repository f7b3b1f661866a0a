// One pass over the text: only the few bytes that can start a reference ('h', 'R', 'S', 's',
// 'A', 'a', 'd', '[') are looked at closer, so a 2 MB RFC costs little more than reading it.
#include "reference_finder.h"

#include "simd.h"
#include "text_chars.h"

#include <algorithm>
#include <bit>

namespace {

constexpr std::size_t npos = std::string_view::npos;
// Spaces looked through between the words of one reference, as in a justified or wrapped line.
constexpr std::size_t kMaxGapSpaces = 72;
constexpr std::size_t kMaxTagLength = 48;
constexpr std::size_t kMaxUrlLines = 4;

using text_chars::IsAlnum;
using text_chars::IsDigit;
using text_chars::IsLower;
using text_chars::IsSpaceOrTab;
using text_chars::IsUpper;

ReferencedDocument RfcDocument(unsigned number) {
    ReferencedDocument document;
    document.kind = ReferencedDocument::Kind::Rfc;
    document.rfc = number;
    return document;
}
ReferencedDocument NamedDocument(ReferencedDocument::Kind kind, std::string name) {
    ReferencedDocument document;
    document.kind = kind;
    document.name = std::move(name);
    return document;
}
// A number that starts with a letter names an appendix or one of its subsections.
ReferenceAnchor AnchorOf(std::string_view number, bool appendix) {
    ReferenceAnchor anchor;
    anchor.kind = appendix || (!number.empty() && IsUpper(number[0])) ? ReferenceAnchor::Kind::Appendix
                                                                      : ReferenceAnchor::Kind::Section;
    anchor.number.assign(number);
    return anchor;
}
ReferenceKind KindOf(const ReferencedDocument& document, const ReferenceAnchor& anchor) {
    switch (document.kind) {
    case ReferencedDocument::Kind::None:
        break;
    case ReferencedDocument::Kind::Rfc:
        return ReferenceKind::Rfc;
    case ReferencedDocument::Kind::Draft:
        return ReferenceKind::Draft;
    case ReferencedDocument::Kind::Citation:
        return ReferenceKind::Citation;
    case ReferencedDocument::Kind::Url:
        return ReferenceKind::Url;
    }
    return anchor.kind == ReferenceAnchor::Kind::Appendix ? ReferenceKind::Appendix : ReferenceKind::Section;
}

class CScanner {
public:
    explicit CScanner(std::string_view text) : m_text(text) {}

    std::vector<TextReference> Run();

private:
    char At(std::size_t p) const { return p < m_text.size() ? m_text[p] : '\0'; }
    bool StartsWith(std::size_t p, std::string_view word) const {
        return m_text.size() - std::min(p, m_text.size()) >= word.size() &&
               m_text.substr(p, word.size()) == word;
    }
    bool LeftBoundary(std::size_t p) const { return p == 0 || !IsAlnum(m_text[p - 1]); }

    // Spaces, at most one line end, spaces: where the next word of a reference may start.
    std::size_t SkipGap(std::size_t p) const;
    // A word followed by a gap of at least one space or line end; npos when either is missing.
    std::size_t Word(std::size_t p, std::string_view word) const;
    // Where the next item of a list begins after one that ends at p: past a comma, "and" or "or"
    // (", and" too) and the blanks around them; npos when no separator follows.
    std::size_t NextListItem(std::size_t p) const;

    std::size_t ParseDigits(std::size_t p, std::size_t maxDigits) const;
    // "4.2.1" (digits, dot, digits...) or, when letters are allowed, "A" / "B.2"; the end or npos.
    std::size_t ParseSectionNumber(std::size_t p, bool leadingLetter, bool letterAlone) const;
    // "RFC 5246", "RFC5246", "RFC\n   5246": the end and the number, or npos.
    std::size_t ParseRfc(std::size_t p, unsigned& number) const;
    // An RFC's number alone: one to five digits, not zero, no letter or digit after them; the end
    // and the number, or npos with number untouched.
    std::size_t ParseRfcNumber(std::size_t p, unsigned& number) const;
    // "[TAG]" with its boundaries: the end and the tag, or npos.
    std::size_t ParseBracket(std::size_t p, std::string& tag) const;
    struct Item {
        std::size_t begin, end, numberBegin;
    };
    // The numbers after "Section", "Sections", "Appendix" ... at q, the first of them starting its
    // item at p: a list or a range after the plural ("Sections 4.1, 4.2 and 4.3", "Sections 3
    // through 5", "Sections 4.1-4.3"), and after the singular a range or a list that ends in "and"
    // or "or" and has a comma ("Section 3, 4, or 7"). Empty when no number follows.
    std::vector<Item> ParseNumbers(std::size_t p, std::size_t q, bool many, bool appendix) const;
    // "Section", "Sections", "Appendix" ... at q in either case: past the word and its gap, or npos.
    std::size_t ParsePartWord(std::size_t q, bool& many, bool& appendix) const;
    // After a citation or RFC: ", Section 4.2", " Section 4.2", ", Sections 4 and 5", "section 3"
    // give the items (the first from p), or none.
    std::vector<Item> ParseSectionSuffix(std::size_t p, bool& appendix) const;
    // The document that "of"/"in" and the words after a part's numbers name: "of [RFC9110]", "in
    // RFC 7950", "of the TLS 1.3 standard [RFC8446]". Its end, or npos; foreign is set when
    // the words name another document without a reference to it ("of the Trust Legal Provisions").
    std::size_t ParseOwner(std::size_t p, ReferencedDocument& owner, bool& foreign) const;
    std::string NumberOf(const Item& item) const {
        return std::string(m_text.substr(item.numberBegin, item.end - item.numberBegin));
    }

    // "[TAG]" starting a line after a few spaces, followed by two spaces or the line end.
    bool IsEntryTag(std::size_t begin, std::size_t end) const {
        std::size_t indent = 0;
        while (indent <= 8 && begin > indent && IsSpaceOrTab(m_text[begin - indent - 1]))
            ++indent;
        if (indent > 8 || (begin > indent && m_text[begin - indent - 1] != '\n'))
            return false;
        const char a = At(end);
        return a == '\r' || a == '\n' || a == '\0' || (IsSpaceOrTab(a) && IsSpaceOrTab(At(end + 1)));
    }
    std::size_t ScanUrl(std::size_t p);
    // "ftp://..." seen from its colon.
    std::size_t ScanFtp(std::size_t p);
    // The numbers of a header's "Obsoletes:", "Updates:", "Obsoleted by:" and "Updated by:",
    // seen from the colon.
    std::size_t ScanHeaderField(std::size_t p);
    // A line of the contents list at p (a line start): "   4.2.7.  Hello Retry Request . . . 52".
    std::size_t ScanContentsLine(std::size_t p);
    std::size_t ScanRfc(std::size_t p);
    std::size_t ScanRfcList(std::size_t p);
    std::size_t ScanPart(std::size_t p, bool appendix);
    std::size_t ScanDraft(std::size_t p);
    std::size_t ScanBracket(std::size_t p);
    // A document's reference from p to end, with the sections named after it ("[RFC5280], Section
    // 4.2", "[OSPF] Section 10.5", "RFC 8446 section 4", "[TAG], Sections 3 and 5"): the first
    // from p, the others their numbers alone. The end of the last.
    std::size_t AddWithSuffix(std::size_t p, std::size_t end, ReferencedDocument document) {
        bool appendix = false;
        std::vector<Item> items = ParseSectionSuffix(end, appendix);
        if (!items.empty())
            items.front().begin = p;
        if (items.empty()) {
            Add(p, end, std::move(document));
            return end;
        }
        for (const Item& item : items)
            Add(item.begin, item.end, document, AnchorOf(NumberOf(item), appendix));
        return items.back().end;
    }

    void Add(std::size_t begin, std::size_t end, ReferencedDocument document, ReferenceAnchor anchor = {}) {
        TextReference ref;
        ref.kind = KindOf(document, anchor);
        ref.document = std::move(document);
        ref.anchor = std::move(anchor);
        ref.offset = begin;
        ref.length = end - begin;
        m_refs.push_back(std::move(ref));
    }

    std::string_view m_text;
    std::vector<TextReference> m_refs;
};

std::string RfcName(unsigned number) {
    return "RFC" + std::to_string(number);
}

// A bracketed tag that names an RFC ("RFC8446") is a reference to that RFC.
bool TagIsRfc(std::string_view tag, unsigned& number) {
    if (tag.size() < 4 || tag.size() > 8 || tag.substr(0, 3) != "RFC")
        return false;
    number = 0;
    for (const char c : tag.substr(3)) {
        if (!IsDigit(c))
            return false;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number > 0;
}

std::size_t CScanner::SkipGap(std::size_t p) const {
    std::size_t spaces = 0;
    while (IsSpaceOrTab(At(p)) && spaces++ < kMaxGapSpaces)
        ++p;
    std::size_t q = p;
    if (At(q) == '\r')
        ++q;
    if (At(q) == '\n') {
        p = q + 1;
        spaces = 0;
        while (IsSpaceOrTab(At(p)) && spaces++ < kMaxGapSpaces)
            ++p;
    }
    return p;
}

std::size_t CScanner::Word(std::size_t p, std::string_view word) const {
    if (!StartsWith(p, word))
        return npos;
    const std::size_t end = p + word.size();
    const std::size_t next = SkipGap(end);
    return next > end ? next : npos;
}

std::size_t CScanner::ParseDigits(std::size_t p, std::size_t maxDigits) const {
    std::size_t q = p;
    while (IsDigit(At(q)) && q - p < maxDigits + 1)
        ++q;
    return q > p && q - p <= maxDigits ? q : npos;
}

std::size_t CScanner::ParseSectionNumber(std::size_t p, bool leadingLetter, bool letterAlone) const {
    std::size_t q;
    bool groups = false;
    if (leadingLetter && IsUpper(At(p))) {
        q = p + 1;
    } else {
        q = ParseDigits(p, 3);
        if (q == npos)
            return npos;
        groups = true;
    }
    while (At(q) == '.' && IsDigit(At(q + 1))) {
        q = ParseDigits(q + 1, 3);
        if (q == npos)
            return npos;
        groups = true;
    }
    if (!groups && !letterAlone)
        return npos;
    // "Section 4a" or "Appendix Ab" are words, not numbers; "Section 4.e" numbers in another scheme.
    if (IsAlnum(At(q)) || (At(q) == '.' && IsAlnum(At(q + 1))))
        return npos;
    return q;
}

std::size_t CScanner::ParseRfc(std::size_t p, unsigned& number) const {
    if (!StartsWith(p, "RFC") || !LeftBoundary(p))
        return npos;
    std::size_t q = p + 3;
    if (At(q) == '-' && IsDigit(At(q + 1)))
        ++q; // "RFC-850", as older RFCs write it
    if (!IsDigit(At(q)))
        q = SkipGap(q);
    return ParseRfcNumber(q, number);
}

std::size_t CScanner::ParseRfcNumber(std::size_t p, unsigned& number) const {
    const std::size_t end = ParseDigits(p, 5);
    if (end == npos || IsAlnum(At(end)))
        return npos;
    number = 0;
    for (std::size_t i = p; i < end; ++i)
        number = number * 10 + static_cast<unsigned>(m_text[i] - '0');
    return number > 0 ? end : npos;
}

std::size_t CScanner::ParseBracket(std::size_t p, std::string& tag) const {
    if (At(p) != '[')
        return npos;
    // "byte[0]", "a[i][j]", "[sender]_secret" are code, not citations.
    if (p > 0 && (IsAlnum(m_text[p - 1]) || m_text[p - 1] == '_' || m_text[p - 1] == ']'))
        return npos;
    const std::size_t first = p + 1;
    if (!IsUpper(At(first)) && !IsDigit(At(first)))
        return npos;
    std::size_t q = first;
    while (q - first <= kMaxTagLength) {
        const char c = At(q);
        if (IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '+' || c == '/')
            ++q;
        else
            break;
    }
    if (At(q) != ']' || q - first > kMaxTagLength)
        return npos;
    const char after = At(q + 1);
    if (IsAlnum(after) || after == '_' || after == '[')
        return npos;
    tag.assign(m_text.substr(first, q - first));
    return q + 1;
}

std::size_t CScanner::ParsePartWord(std::size_t q, bool& many, bool& appendix) const {
    const char c = At(q);
    if (c != 'S' && c != 's' && c != 'A' && c != 'a')
        return npos;
    appendix = c == 'A' || c == 'a';
    const bool upper = c == 'S' || c == 'A';
    const char* const singular =
        appendix ? (upper ? "Appendix" : "appendix") : (upper ? "Section" : "section");
    const char* const plural =
        appendix ? (upper ? "Appendices" : "appendices") : (upper ? "Sections" : "sections");
    many = true;
    std::size_t r = Word(q, plural);
    if (r == npos) {
        many = false;
        r = Word(q, singular);
    }
    return r;
}

std::vector<CScanner::Item> CScanner::ParseNumbers(std::size_t p, std::size_t q, bool many,
                                                   bool appendix) const {
    std::vector<Item> items;
    std::size_t end = ParseSectionNumber(q, true, appendix);
    if (end == npos)
        return items;
    items.push_back({p, end, q});
    bool comma = false;
    bool conjunction = false;
    std::size_t kept = 1; // items that stand whatever follows
    for (;;) {
        std::size_t s = npos;
        bool range = false;
        if (At(end) == '-' && (IsDigit(At(end + 1)) || IsUpper(At(end + 1)))) {
            s = end + 1;
            range = true;
        } else if (const std::size_t gap = SkipGap(end); gap > end && Word(gap, "through") != npos) {
            s = Word(gap, "through");
            range = true;
        } else {
            comma = comma || At(end) == ',';
            s = NextListItem(end);
            if (s != npos && s > end + 1) {
                // "and" or "or" among the separators
                const std::size_t g = SkipGap(At(end) == ',' ? end + 1 : end);
                conjunction = conjunction || Word(g, "and") != npos || Word(g, "or") != npos;
            }
        }
        if (s == npos)
            break;
        const std::size_t next = ParseSectionNumber(s, true, appendix);
        if (next == npos)
            break;
        items.push_back({s, next, s});
        end = next;
        if (many || range)
            kept = items.size();
        else if (comma && conjunction)
            kept = items.size();
        if (!many && !range && conjunction && !comma)
            break; // "Section 3 and 4 octets": the singular takes no list without a comma
    }
    items.resize(kept);
    return items;
}

std::vector<CScanner::Item> CScanner::ParseSectionSuffix(std::size_t p, bool& appendix) const {
    std::size_t q = p;
    if (At(q) == ',')
        ++q;
    const std::size_t word = SkipGap(q);
    if (word == q)
        return {};
    bool many = false;
    const std::size_t r = ParsePartWord(word, many, appendix);
    if (r == npos)
        return {};
    return ParseNumbers(p, r, many, appendix);
}

std::size_t CScanner::ParseOwner(std::size_t p, ReferencedDocument& owner, bool& foreign) const {
    foreign = false;
    const std::size_t gap = SkipGap(p);
    if (gap == p)
        return npos;
    std::size_t of = Word(gap, "of");
    const bool possessive = of != npos;
    if (of == npos)
        of = Word(gap, "in");
    if (of == npos)
        return npos;
    auto document = [&](std::size_t at, std::size_t& end) {
        unsigned number = 0;
        std::string tag;
        if ((end = ParseRfc(at, number)) != npos) {
            owner = RfcDocument(number);
            return true;
        }
        if ((end = ParseBracket(at, tag)) != npos) {
            const bool rfc = TagIsRfc(tag, number);
            owner =
                rfc ? RfcDocument(number) : NamedDocument(ReferencedDocument::Kind::Citation, std::move(tag));
            return true;
        }
        return false;
    };
    std::size_t end = npos;
    if (document(of, end))
        return end;
    // "of the <name> ...": another document named in words, which a reference may follow before
    // the sentence ends ("of the TLS 1.3 standard [RFC8446]").
    const std::size_t the = possessive ? Word(of, "the") : npos;
    if (the == npos)
        return npos;
    std::size_t q = the;
    bool named = false; // a capitalised word: a name ("the Trust Legal Provisions", "the TLS 1.3 spec")
    for (std::size_t words = 0; words < 8 && q < m_text.size(); ++words) {
        named = named || IsUpper(At(q));
        if (document(q, end)) {
            foreign = true;
            return end;
        }
        std::size_t w = q;
        while (w < m_text.size() && !IsSpaceOrTab(m_text[w]) && m_text[w] != '\r' && m_text[w] != '\n' &&
               m_text[w] != '[')
            ++w;
        const char last = w > q ? m_text[w - 1] : '\0';
        if (last == '.' || last == ',' || last == ';' || last == ':' || last == ')' || w == q)
            break;
        const std::size_t next = SkipGap(w);
        // The name ends with its paragraph; it goes on over a line end only once a capital began it
        // (a heading's own words end with its line).
        const bool lineEnd = At(w) == '\r' || At(w) == '\n' ||
                             ((At(w) == ' ' || At(w) == '\t') && m_text.find('\n', w) < next);
        if ((next == w && At(w) != '[') || At(next) == '\r' || At(next) == '\n' || (lineEnd && !named))
            break;
        q = next;
    }
    // Words that name this document or a part of it leave the numbers here ("of the present
    // document", "of the generated document").
    for (const std::string_view own :
         {"present", "current", "following", "above", "previous", "next", "same"})
        if (StartsWith(the, own) && !IsAlnum(At(the + own.size())))
            return npos;
    foreign = named;
    return npos;
}

std::size_t CScanner::ScanUrl(std::size_t p) {
    const std::size_t scheme = StartsWith(p, "https://") ? 8 : StartsWith(p, "http://") ? 7 : 0;
    if (scheme == 0 || !LeftBoundary(p))
        return npos;
    const bool angled = p > 0 && m_text[p - 1] == '<';
    auto urlChar = [](char c) { return c > ' ' && c < 0x7F && c != '<' && c != '>' && c != '"'; };
    std::size_t q = p + scheme;
    while (urlChar(At(q)))
        ++q;
    if (q == p + scheme)
        return npos;
    std::string target(m_text.substr(p, q - p));
    std::size_t end = q;
    if (angled) {
        // An address inside <...> may go on over the next lines, as long addresses in RFCs do.
        std::string joined = target;
        std::size_t e = q;
        for (std::size_t lines = 0; At(e) != '>' && lines < kMaxUrlLines; ++lines) {
            std::size_t lineEnd = e;
            while (IsSpaceOrTab(At(lineEnd)))
                ++lineEnd;
            if (At(lineEnd) != '\r' && At(lineEnd) != '\n')
                break;
            const std::size_t next = SkipGap(e);
            std::size_t r = next;
            while (urlChar(At(r)))
                ++r;
            if (r == next)
                break;
            joined.append(m_text.substr(next, r - next));
            e = r;
        }
        if (At(e) == '>') {
            Add(p, e, NamedDocument(ReferencedDocument::Kind::Url, std::move(joined)));
            return e;
        }
    }
    // A sentence's punctuation after an address is not part of it.
    while (end > p + scheme) {
        const char c = m_text[end - 1];
        const bool closing = c == ')' && std::count(target.begin(), target.end(), '(') <
                                             std::count(target.begin(), target.end(), ')');
        if (c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == '\'' || c == ']' ||
            closing) {
            --end;
            target.pop_back();
        } else {
            break;
        }
    }
    if (end == p + scheme)
        return npos;
    Add(p, end, NamedDocument(ReferencedDocument::Kind::Url, std::move(target)));
    return end;
}

std::size_t CScanner::ScanFtp(std::size_t p) {
    if (p < 3 || !StartsWith(p, "://") || m_text.substr(p - 3, 3) != "ftp" || !LeftBoundary(p - 3))
        return npos;
    const std::size_t begin = p - 3;
    auto urlChar = [](char c) { return c > ' ' && c < 0x7F && c != '<' && c != '>' && c != '"'; };
    std::size_t end = p + 3;
    while (urlChar(At(end)))
        ++end;
    while (end > p + 3) {
        const char c = m_text[end - 1];
        if (c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == '\'' || c == ']' ||
            c == ')')
            --end;
        else
            break;
    }
    if (end == p + 3)
        return npos;
    Add(begin, end,
        NamedDocument(ReferencedDocument::Kind::Url, std::string(m_text.substr(begin, end - begin))));
    return end;
}

std::size_t CScanner::ScanHeaderField(std::size_t p) {
    // The label stands at the start of a line of the first page's left column.
    std::size_t label = npos;
    for (const std::string_view name : {"Obsoletes", "Updates", "Obsoleted by", "Updated by"})
        if (p >= name.size() && m_text.substr(p - name.size(), name.size()) == name) {
            label = p - name.size();
            break;
        }
    if (label == npos)
        return npos;
    std::size_t indent = 0;
    while (indent < 4 && label > indent && IsSpaceOrTab(m_text[label - indent - 1]))
        ++indent;
    if (label > indent && m_text[label - indent - 1] != '\n')
        return npos;
    std::size_t at = p + 1;
    while (IsSpaceOrTab(At(at)))
        ++at;
    unsigned value = 0;
    std::size_t end = ParseRfcNumber(at, value);
    if (end == npos)
        return npos;
    Add(at, end, RfcDocument(value));
    // "5077, 5246, 6961", a list that may go on over the next line after a comma.
    while (At(end) == ',') {
        const std::size_t s = SkipGap(end + 1);
        const std::size_t next = ParseRfcNumber(s, value);
        if (next == npos)
            break;
        Add(s, next, RfcDocument(value));
        end = next;
    }
    return end;
}

std::size_t CScanner::ScanContentsLine(std::size_t p) {
    std::size_t q = p;
    while (IsSpaceOrTab(At(q)) && q - p < 16)
        ++q;
    const std::size_t begin = q;
    bool appendix = false;
    if (StartsWith(q, "Appendix ")) {
        appendix = true;
        q += 9;
    }
    const std::size_t numberBegin = q;
    const std::size_t numberEnd = ParseSectionNumber(q, true, true);
    if (numberEnd == npos)
        return npos;
    appendix = appendix || IsUpper(m_text[numberBegin]);
    // "A" alone is a word unless a dot or the word "Appendix" makes it a number.
    if (!appendix && numberEnd == numberBegin)
        return npos;
    q = numberEnd;
    if (At(q) == '.')
        ++q;
    else if (IsUpper(m_text[numberBegin]) && numberEnd == numberBegin + 1 && !StartsWith(begin, "Appendix "))
        return npos;
    if (!IsSpaceOrTab(At(q)))
        return npos;
    while (IsSpaceOrTab(At(q)))
        ++q;
    if (!IsAlnum(At(q)))
        return npos;
    const std::size_t titleBegin = q;
    std::size_t lineEnd = m_text.find('\n', q);
    if (lineEnd == npos)
        lineEnd = m_text.size();
    std::size_t e = lineEnd;
    if (e > q && m_text[e - 1] == '\r')
        --e;
    while (e > q && IsSpaceOrTab(m_text[e - 1]))
        --e;
    // The page number after a leader of at least two dots.
    const std::size_t pageEnd = e;
    while (e > q && IsDigit(m_text[e - 1]))
        --e;
    if (e == pageEnd || pageEnd - e > 4)
        return npos;
    std::size_t dots = 0;
    while (e > q && (IsSpaceOrTab(m_text[e - 1]) || m_text[e - 1] == '.')) {
        dots += m_text[e - 1] == '.';
        --e;
    }
    if (dots < 2 || e <= titleBegin)
        return npos;
    Add(begin, e, {}, AnchorOf(m_text.substr(numberBegin, numberEnd - numberBegin), appendix));
    return e;
}

std::size_t CScanner::ScanRfcList(std::size_t p) {
    const std::size_t first = Word(p, "RFCs");
    if (first == npos || !LeftBoundary(p))
        return npos;
    unsigned value = 0;
    std::size_t end = ParseRfcNumber(first, value);
    if (end == npos)
        return npos;
    Add(p, end, RfcDocument(value));
    // "RFCs 5077, 5246, and 6961": every number is a reference of its own.
    for (;;) {
        const std::size_t s = NextListItem(end);
        const std::size_t next = s != npos ? ParseRfcNumber(s, value) : npos;
        if (next == npos)
            return end;
        Add(s, next, RfcDocument(value));
        end = next;
    }
}

std::size_t CScanner::NextListItem(std::size_t p) const {
    bool separated = false;
    if (At(p) == ',') {
        ++p;
        separated = true;
    }
    std::size_t s = SkipGap(p);
    std::size_t w = Word(s, "and");
    if (w == npos)
        w = Word(s, "or");
    if (w != npos) {
        s = w;
        separated = true;
    }
    return separated ? s : npos;
}

std::size_t CScanner::ScanRfc(std::size_t p) {
    if (const std::size_t list = ScanRfcList(p); list != npos)
        return list;
    unsigned number = 0;
    const std::size_t end = ParseRfc(p, number);
    if (end == npos)
        return npos;
    return AddWithSuffix(p, end, RfcDocument(number));
}

std::size_t CScanner::ScanBracket(std::size_t p) {
    std::string tag;
    const std::size_t end = ParseBracket(p, tag);
    if (end == npos)
        return npos;
    unsigned number = 0;
    const bool rfc = TagIsRfc(tag, number);
    // A citation's own entry in the list of references points at itself.
    if (!rfc && IsEntryTag(p, end))
        return end;
    ReferencedDocument document =
        rfc ? RfcDocument(number) : NamedDocument(ReferencedDocument::Kind::Citation, std::move(tag));
    return AddWithSuffix(p, end, std::move(document));
}

std::size_t CScanner::ScanPart(std::size_t p, bool) {
    if (!LeftBoundary(p))
        return npos;
    bool many = false;
    bool appendix = false;
    const std::size_t q = ParsePartWord(p, many, appendix);
    // "Appendix A." in the first column is the appendix's own heading; indented, in the table of
    // contents, it points at it.
    if (q == npos || (appendix && !many && (p == 0 || m_text[p - 1] == '\n')))
        return npos;
    const std::vector<Item> items = ParseNumbers(p, q, many, appendix);
    if (items.empty())
        return npos;
    const std::size_t end = items.back().end;

    // "... of RFC 9110", "... in [RFC7950]", "... of [HTTP]": the numbers are in that document.
    ReferencedDocument other;
    bool foreign = false;
    const std::size_t otherEnd = ParseOwner(end, other, foreign);
    if (otherEnd == npos) {
        // Numbers of a document named only in words are not this one's: they point nowhere.
        if (!foreign)
            for (const Item& item : items)
                Add(item.begin, item.end, {}, AnchorOf(NumberOf(item), appendix));
        return end;
    }
    if (foreign) {
        // The reference to the document further on is found on its own.
        for (const Item& item : items)
            Add(item.begin, item.end, other, AnchorOf(NumberOf(item), appendix));
        return end;
    }
    if (items.size() == 1) {
        Add(p, otherEnd, other, AnchorOf(NumberOf(items[0]), appendix));
        return otherEnd;
    }
    for (const Item& item : items)
        Add(item.begin, item.end, other, AnchorOf(NumberOf(item), appendix));
    const std::size_t gap = SkipGap(end);
    std::size_t of = Word(gap, "of");
    if (of == npos)
        of = Word(gap, "in");
    Add(of, otherEnd, std::move(other));
    return otherEnd;
}

std::size_t CScanner::ScanDraft(std::size_t p) {
    if (!StartsWith(p, "draft-") || !LeftBoundary(p) || (p > 0 && m_text[p - 1] == '-'))
        return npos;
    auto nameChar = [](char c) { return IsLower(c) || IsDigit(c) || c == '-' || c == '.'; };
    std::string name;
    std::size_t q = p;
    std::size_t end = p;
    for (std::size_t lines = 0; lines < 2; ++lines) {
        const std::size_t start = q;
        while (nameChar(At(q)))
            ++q;
        name.append(m_text.substr(start, q - start));
        end = q;
        // A name broken after a hyphen goes on at the next line's first word.
        if (name.empty() || name.back() != '-' || (At(q) != '\r' && At(q) != '\n'))
            break;
        const std::size_t next = SkipGap(q);
        if (!nameChar(At(next)))
            break;
        q = next;
    }
    while (!name.empty() && (name.back() == '.' || name.back() == '-')) {
        name.pop_back();
        --end;
    }
    // A draft's name ends in its two-digit version: "draft-ietf-quic-http-34".
    const std::size_t n = name.size();
    if (n < 10 || !IsDigit(name[n - 1]) || !IsDigit(name[n - 2]) || name[n - 3] != '-' || IsUpper(At(end)))
        return npos;
    Add(p, end, NamedDocument(ReferencedDocument::Kind::Draft, std::move(name)));
    return end;
}

namespace {

// A byte that may start a reference: '[' and 'R' anywhere, a line feed (a line of the contents list
// may follow) and a colon (after a header's label, or in "ftp://"); 'h', 'S', 's', 'A', 'a' and 'd'
// only at the start of a word, since their scans find nothing inside one.
bool MayStartReference(std::string_view text, std::size_t p) {
    const char c = text[p];
    if (c == 'R' || c == '[' || c == '\n' || c == ':')
        return true;
    if (c != 'h' && c != 'S' && c != 's' && c != 'A' && c != 'a' && c != 'd')
        return false;
    return p == 0 || !IsAlnum(text[p - 1]);
}

// The first position from p on where a reference may start; the text's size when there is none.
std::size_t NextCandidate(std::string_view text, std::size_t p) {
    const std::size_t n = text.size();
#if SCRIVOLO_SSE2
    // 16 bytes a step, each beside the byte before it, which must lie in the text.
    if (p == 0 && n > 0 && MayStartReference(text, 0))
        return 0;
    if (p == 0)
        p = 1;
    const __m128i digitLow = _mm_set1_epi8('0' - 1);
    const __m128i digitHigh = _mm_set1_epi8('9' + 1);
    const __m128i letterLow = _mm_set1_epi8('a' - 1);
    const __m128i letterHigh = _mm_set1_epi8('z' + 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    for (; p + 16 <= n; p += 16) {
        const __m128i v = simd::Load(text.data() + p);
        const __m128i before = simd::Load(text.data() + p - 1);
        const __m128i anywhere =
            _mm_or_si128(_mm_or_si128(is(v, 'R'), is(v, '[')), _mm_or_si128(is(v, '\n'), is(v, ':')));
        const __m128i wordStart = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(is(v, 'h'), is(v, 'S')), _mm_or_si128(is(v, 's'), is(v, 'A'))),
            _mm_or_si128(is(v, 'a'), is(v, 'd')));
        // Bytes from 0x80 compare as negative: neither digits nor letters, as IsAlnum has it.
        const __m128i folded = _mm_or_si128(before, caseBit);
        const __m128i alnum = _mm_or_si128(
            _mm_and_si128(_mm_cmpgt_epi8(before, digitLow), _mm_cmpgt_epi8(digitHigh, before)),
            _mm_and_si128(_mm_cmpgt_epi8(folded, letterLow), _mm_cmpgt_epi8(letterHigh, folded)));
        const auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(anywhere, _mm_andnot_si128(alnum, wordStart))));
        if (mask != 0)
            return p + static_cast<unsigned>(std::countr_zero(mask));
    }
#endif
    for (; p < n; ++p)
        if (MayStartReference(text, p))
            return p;
    return n;
}

} // namespace

std::vector<TextReference> CScanner::Run() {
    const std::size_t n = m_text.size();
    const std::size_t first = ScanContentsLine(0);
    for (std::size_t i = NextCandidate(m_text, first == npos ? 0 : first); i < n;) {
        std::size_t end = npos;
        switch (m_text[i]) {
        case '\n':
            end = ScanContentsLine(i + 1);
            break;
        case ':':
            end = ScanHeaderField(i);
            if (end == npos)
                end = ScanFtp(i);
            break;
        case 'h':
            end = ScanUrl(i);
            break;
        case 'R':
            end = ScanRfc(i);
            break;
        case 'S':
        case 's':
            end = ScanPart(i, false);
            break;
        case 'A':
        case 'a':
            end = ScanPart(i, true);
            break;
        case 'd':
            end = ScanDraft(i);
            break;
        case '[':
            end = ScanBracket(i);
            break;
        default:
            break;
        }
        i = NextCandidate(m_text, end == npos ? i + 1 : end);
    }
    return std::move(m_refs);
}

// "B.2" starts the line and is followed by a space, a dot or nothing ("B.2.1" is another heading).
bool StartsWithNumber(std::string_view line, std::string_view number) {
    if (line.substr(0, number.size()) != number)
        return false;
    const std::string_view rest = line.substr(number.size());
    if (rest.empty() || IsSpaceOrTab(rest[0]))
        return true;
    return rest[0] == '.' && (rest.size() == 1 || !IsAlnum(rest[1]));
}

} // namespace

const char* ReferenceKindName(ReferenceKind kind) {
    switch (kind) {
    case ReferenceKind::Section:
        return "section";
    case ReferenceKind::Appendix:
        return "appendix";
    case ReferenceKind::Rfc:
        return "rfc";
    case ReferenceKind::Draft:
        return "draft";
    case ReferenceKind::Citation:
        return "citation";
    case ReferenceKind::Url:
        return "url";
    }
    return "";
}

std::vector<TextReference> FindReferences(std::string_view text) {
    return CScanner(text).Run();
}

std::string ReferenceTarget::TargetText() const {
    std::string text;
    switch (document.kind) {
    case ReferencedDocument::Kind::None:
        return anchor.number;
    case ReferencedDocument::Kind::Rfc:
        text = RfcName(document.rfc);
        break;
    case ReferencedDocument::Kind::Draft:
    case ReferencedDocument::Kind::Citation:
    case ReferencedDocument::Kind::Url:
        text = document.name;
        break;
    }
    if (anchor.kind != ReferenceAnchor::Kind::None)
        text += '#' + anchor.number;
    return text;
}

std::optional<uint32_t> FindSectionHeading(std::string_view text, const std::vector<uint32_t>& headingLines,
                                           std::string_view number) {
    if (number.empty() || headingLines.empty())
        return std::nullopt;
    std::optional<uint32_t> found;
    std::size_t next = 0;
    text_chars::ForEachLine(text, [&](uint32_t line, std::string_view s) {
        while (next < headingLines.size() && headingLines[next] < line)
            ++next;
        if (next == headingLines.size())
            return true;
        if (headingLines[next] == line && StartsWithNumber(s, number)) {
            found = line;
            return true;
        }
        return false;
    });
    return found;
}

std::optional<uint32_t> FindAppendixHeading(std::string_view text, std::string_view appendix) {
    if (appendix.empty())
        return std::nullopt;
    const std::string titled = "Appendix " + std::string(appendix);
    const bool subsection = appendix.size() > 1;
    std::optional<uint32_t> found;
    text_chars::ForEachLine(text, [&](uint32_t line, std::string_view s) {
        if (StartsWithNumber(s, titled) || (subsection && StartsWithNumber(s, appendix))) {
            found = line;
            return true;
        }
        return false;
    });
    return found;
}

std::optional<uint32_t> FindCitationEntry(std::string_view text, std::string_view tag) {
    const std::string bracketed = '[' + std::string(tag) + ']';
    std::optional<uint32_t> found;
    text_chars::ForEachLine(text, [&](uint32_t line, std::string_view s) {
        std::size_t indent = 0;
        while (indent < s.size() && indent <= 8 && IsSpaceOrTab(s[indent]))
            ++indent;
        if (indent <= 8 && s.substr(indent, bracketed.size()) == bracketed) {
            const std::string_view rest = s.substr(indent + bracketed.size());
            const bool onlySpaces = rest.find_first_not_of(" \t") == npos;
            if (onlySpaces || (rest.size() >= 2 && IsSpaceOrTab(rest[0]) && IsSpaceOrTab(rest[1])))
                found = line;
        }
        return false;
    });
    return found;
}

LineColumn CLineCounter::At(std::size_t offset) {
    if (offset < m_nPos) {
        m_nPos = m_nLineStart = 0;
        m_nLine = 0;
    }
    offset = std::min(offset, m_text.size());
    for (; m_nPos < offset; ++m_nPos) {
        if (m_text[m_nPos] == '\n') {
            ++m_nLine;
            m_nLineStart = m_nPos + 1;
        }
    }
    return {m_nLine, static_cast<uint32_t>(offset - m_nLineStart)};
}

namespace {

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsWordByte(char c) {
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// One to five digits after any leading zeros, the first of them not zero, read from the start of
// the text; 0 when the digits are more than five or none.
unsigned RfcNumberAt(std::string_view text, std::size_t& at) {
    while (at < text.size() && text[at] == '0')
        ++at;
    const std::size_t first = at;
    unsigned number = 0;
    while (at < text.size() && IsAsciiDigit(text[at]) && at - first < 6)
        number = number * 10 + static_cast<unsigned>(text[at++] - '0');
    const std::size_t digits = at - first;
    return digits >= 1 && digits <= 5 ? number : 0;
}

unsigned RfcNumberOfName(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto startsWith = [&](std::string_view text, std::string_view prefix) {
        if (text.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (lower(text[i]) != prefix[i])
                return false;
        return true;
    };
    if (!startsWith(name, "rfc"))
        return 0;
    std::size_t at = 3;
    const unsigned number = RfcNumberAt(name, at);
    const std::string_view rest = name.substr(at);
    if (number == 0 || rest.size() < 4 || !startsWith(rest, ".txt"))
        return 0;
    return rest.size() == 4 || (rest.size() == 7 && startsWith(rest.substr(4), ".gz")) ? number : 0;
}

} // namespace

unsigned OwnRfcNumber(std::string_view fileName, std::string_view text) {
    if (const unsigned byName = RfcNumberOfName(fileName); byName != 0)
        return byName;
    const std::string_view head = text.substr(0, std::min<std::size_t>(text.size(), 4000));
    constexpr std::string_view kLabel = "Request for Comments:";
    for (std::size_t found = head.find(kLabel); found != std::string_view::npos;
         found = head.find(kLabel, found + 1)) {
        std::size_t at = found + kLabel.size();
        while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' ||
                                    head[at] == '\n' || head[at] == '\f' || head[at] == '\v'))
            ++at;
        const unsigned number = RfcNumberAt(head, at);
        if (number != 0 && (at == head.size() || !IsWordByte(head[at])))
            return number;
    }
    return 0;
}
