#include "rfc_digest.h"

#include "reference_finder.h"
#include "rfc_index_xml.h"
#include "text_chars.h"
#include "text_encoding.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

using text_chars::AsciiLower;
using text_chars::IsWhitespace;
using text_chars::TrimWhitespace;

// The lines of a text whose lines end in CR LF (or LF), without their line ends.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool IsBlank(std::string_view line) {
    return TrimWhitespace(line).empty();
}

// The one place that reads what the reference finder points at: the RFC or draft cited, if any.
std::string CitedDocument(const TextReference& ref) {
    switch (ref.document.kind) {
    case ReferencedDocument::Kind::Rfc:
        return ref.document.rfc != 0 ? "RFC" + std::to_string(ref.document.rfc) : std::string();
    case ReferencedDocument::Kind::Draft:
        return AsciiLower(ref.document.name);
    default:
        return {};
    }
}

// "Appendix A", "Appendix B." in the first column start appendix A; after them "A.1.  Title" in
// the first column starts a subsection. The section scanner knows numbered sections only.
std::string AppendixAnchor(std::string_view line, bool inAppendices) {
    if (line.substr(0, 9) == "Appendix " && line.size() > 9 &&
        std::isupper(static_cast<unsigned char>(line[9])) &&
        (line.size() == 10 || line[10] == '.' || line[10] == ' ' || line[10] == ':'))
        return std::string(1, line[9]);
    if (!inAppendices || line.size() < 4 || !std::isupper(static_cast<unsigned char>(line[0])) ||
        line[1] != '.' || !std::isdigit(static_cast<unsigned char>(line[2])))
        return {};
    std::size_t end = 2;
    while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == '.'))
        ++end;
    if (end < line.size() && line[end] != ' ')
        return {};
    std::string_view anchor = line.substr(0, end);
    while (anchor.back() == '.')
        anchor.remove_suffix(1);
    return std::string(anchor);
}

// The number that opens a numbered heading, without its last dot: "7.2.  Foo" gives "7.2".
std::string NumberAnchor(std::string_view heading) {
    return std::string(text_chars::LeadingNumber(heading));
}

// The left column of a header line: the text before the gap that opens the right column.
std::string_view LeftColumn(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return {};
    return TrimWhitespace(line.substr(start, line.find("  ", start) - start));
}

// "5077, 5246, 6961", "RFC 1234, RFC 2345" or "RFCs 1234 and 2345": every number, as a name.
// "(if approved)" of a draft's header names nothing more.
void AppendNumbers(std::string_view text, std::vector<std::string>& out) {
    for (std::size_t i = 0; i < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        const std::string_view digits = text.substr(i, end - i);
        if (digits.size() <= 5 && digits.find_first_not_of('0') != std::string_view::npos) {
            std::string name = "RFC" + std::string(digits.substr(digits.find_first_not_of('0')));
            if (std::find(out.begin(), out.end(), name) == out.end())
                out.push_back(std::move(name));
        }
        i = end;
    }
}

// A continuation of a list of numbers in the left column: digits, commas and spaces only.
bool IsNumberList(std::string_view text) {
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text.front())) &&
           text.find_first_not_of("0123456789, ") == std::string_view::npos;
}

// The "Obsoletes:" and "Updates:" lines of the header block, a list that ends in a comma going
// on in the left column of the next line.
void ReadRelationLines(const std::vector<std::string_view>& lines, std::size_t from, std::size_t to,
                       RfcDigest& digest) {
    std::vector<std::string>* list = nullptr;
    for (std::size_t h = from; h < to; ++h) {
        const std::string_view left = LeftColumn(lines[h]);
        std::string_view rest;
        if (left.substr(0, 10) == "Obsoletes:" || left.substr(0, 8) == "Updates:") {
            list = left.front() == 'O' ? &digest.obsoletes : &digest.updates;
            rest = left.substr(left.find(':') + 1);
        } else if (list != nullptr && IsWhitespace(lines[h].front()) && IsNumberList(left)) {
            rest = left;
        } else {
            list = nullptr;
            continue;
        }
        AppendNumbers(rest, *list);
        if (TrimWhitespace(rest).empty() || TrimWhitespace(rest).back() != ',')
            list = nullptr;
    }
}

struct SectionStart {
    std::size_t line = 0;
    std::string anchor;
};

// The first page: a header block of lines that hold two columns, then the centred title lines.
void ReadFirstPage(const std::vector<std::string_view>& lines, bool utf8, RfcDigest& digest) {
    const std::size_t limit = std::min<std::size_t>(lines.size(), 60);
    std::size_t i = 0;
    while (i < limit && IsBlank(lines[i]))
        ++i;
    const std::size_t headerStart = i;
    while (i < limit && !IsBlank(lines[i]))
        ++i;
    const std::size_t headerEnd = i;
    ReadRelationLines(lines, headerStart, headerEnd, digest);
    for (std::size_t h = headerStart; h < headerEnd; ++h) {
        const std::string_view line = lines[h];
        if (const std::size_t at = line.find("Category:");
            at != std::string_view::npos && digest.status.empty()) {
            std::string_view rest = TrimWhitespace(line.substr(at + 9));
            rest = rest.substr(0, rest.find("  "));
            digest.status = ToUtf8(rest, utf8);
        }
        // The date closes the right column: "August 2018" or "August 10, 2018".
        const std::string_view right = TrimWhitespace(line);
        const std::size_t lastSpace = right.rfind(' ');
        if (lastSpace == std::string_view::npos)
            continue;
        const std::string_view year = right.substr(lastSpace + 1);
        std::string_view before = TrimWhitespace(right.substr(0, lastSpace));
        if (!before.empty() && before.back() == ',') {
            before.remove_suffix(1);
            before = TrimWhitespace(
                before.substr(0, before.rfind(' ') == std::string_view::npos ? 0 : before.rfind(' ')));
        }
        const std::size_t monthAt = before.rfind(' ');
        const std::string_view month =
            monthAt == std::string_view::npos ? before : before.substr(monthAt + 1);
        if (DateKey(month, year) != 0) {
            digest.month = std::string(month);
            digest.year = std::string(year);
        }
    }
    while (i < limit && IsBlank(lines[i]))
        ++i;
    std::string title;
    for (int taken = 0; i < limit && !IsBlank(lines[i]) && taken < 3; ++i, ++taken) {
        const std::string_view line = TrimWhitespace(lines[i]);
        // Centred lines only: a line in the first column is already the text (or a draft's name).
        if (!IsWhitespace(lines[i].front()) || line.substr(0, 6) == "draft-" ||
            line.substr(0, 8) == "Abstract" || line.substr(0, 9) == "Status of")
            break;
        if (!title.empty())
            title += ' ';
        title += line;
    }
    digest.title = ToUtf8(CollapseSpace(title), utf8);
}

} // namespace

std::string CollapseSpace(std::string_view text) {
    return text_chars::CollapseRuns(text, [](char c) { return IsWhitespace(c); });
}

RfcDigest DigestDocument(const CRfcDocument& doc, std::string_view fileName) {
    RfcDigest digest;
    const RfcText noHF = doc.Text(DisplayMode::NoHeaderFooter);
    const bool utf8 = doc.IsUtf8();
    const std::string_view text(noHF.text, noHF.length);
    const std::vector<std::string_view> lines = SplitLines(text);
    // A byte-order mark is no text of the first line.
    std::vector<std::string_view> firstPage = lines;
    if (!firstPage.empty() && firstPage[0].substr(0, UTF8_BOM_SIZE) == UTF8_BOM)
        firstPage[0].remove_prefix(UTF8_BOM_SIZE);
    ReadFirstPage(firstPage, utf8, digest);

    // Numbered headings from the section scanner and appendices, in line order.
    std::vector<SectionStart> starts;
    std::size_t next = 0;
    bool inAppendices = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (next < noHF.headings.size() && noHF.headings[next].line == i) {
            starts.push_back(SectionStart{i, NumberAnchor(noHF.headings[next].text)});
            ++next;
            continue;
        }
        if (std::string anchor = AppendixAnchor(lines[i], inAppendices); !anchor.empty()) {
            inAppendices = true;
            starts.push_back(SectionStart{i, std::move(anchor)});
        }
    }

    // Byte offset of every line start, to place the references in their sections.
    std::vector<std::size_t> lineOffsets;
    lineOffsets.reserve(lines.size() + 1);
    for (const std::string_view line : lines)
        lineOffsets.push_back(static_cast<std::size_t>(line.data() - text.data()));
    lineOffsets.push_back(text.size());

    std::vector<std::size_t> sectionOffsets; // where each section's heading starts
    std::vector<bool> normative;
    auto addSection = [&](std::size_t first, std::size_t end, std::string anchor, std::string_view heading) {
        const std::size_t from = lineOffsets[std::min(first, lines.size())];
        const std::size_t to = lineOffsets[std::min(end, lines.size())];
        DigestSection section;
        section.anchor = std::move(anchor);
        section.heading = ToUtf8(CollapseSpace(heading), utf8);
        section.body = ToUtf8(CollapseSpace(text.substr(from, to - from)), utf8);
        const std::string lower = AsciiLower(section.heading);
        normative.push_back(lower.find("normative reference") != std::string::npos &&
                            lower.find("non-normative") == std::string::npos);
        digest.sections.push_back(std::move(section));
    };
    const std::size_t firstStart = starts.empty() ? lines.size() : starts.front().line;
    sectionOffsets.push_back(0);
    addSection(0, firstStart, std::string(), std::string_view());
    for (std::size_t s = 0; s < starts.size(); ++s) {
        const std::size_t end = s + 1 < starts.size() ? starts[s + 1].line : lines.size();
        sectionOffsets.push_back(lineOffsets[starts[s].line]);
        addSection(starts[s].line + 1, end, starts[s].anchor, lines[starts[s].line]);
    }

    const unsigned own = OwnRfcNumber(fileName, std::string_view(doc.Text(DisplayMode::Original).text,
                                                                 doc.Text(DisplayMode::Original).length));
    const std::string self = own != 0 ? "RFC" + std::to_string(own) : std::string();
    std::map<std::string, CitationKind> cites;
    std::vector<std::string> order;
    for (const TextReference& ref : FindReferences(text)) {
        std::string target = CitedDocument(ref);
        if (target.empty() || target == self)
            continue;
        const auto at = std::upper_bound(sectionOffsets.begin(), sectionOffsets.end(), ref.offset);
        const auto section = static_cast<std::size_t>(at - sectionOffsets.begin()) - 1;
        // The header's "Obsoletes:" and "Updates:" numbers are relations, not citations; a mention
        // of the same RFC further on cites it all the same.
        if (section == 0 &&
            (std::find(digest.obsoletes.begin(), digest.obsoletes.end(), target) != digest.obsoletes.end() ||
             std::find(digest.updates.begin(), digest.updates.end(), target) != digest.updates.end()))
            continue;
        const CitationKind kind = normative[section] ? CitationKind::Normative : CitationKind::Informative;
        const auto [it, added] = cites.emplace(target, kind);
        if (added)
            order.push_back(std::move(target));
        else if (kind == CitationKind::Normative)
            it->second = kind;
    }
    for (std::string& target : order) {
        const CitationKind kind = cites[target];
        digest.cites.push_back(DigestCitation{std::move(target), kind});
    }
    return digest;
}
