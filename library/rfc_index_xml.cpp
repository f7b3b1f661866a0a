/*
 * Scans the index text for rfc-entry elements and turns them into records of plain strings, and
 * makes sortable numbers of month and year. ParseRfcIndexXml cuts the text into entries, Element
 * finds the raw data of one element inside such a piece, Decode turns it into readable text, and
 * DocIds repeats both over the list of a relation. The pieces are views into the caller's text and
 * Decode copies what is kept, so the text need last no longer than the call.
 */
#include "rfc_index_xml.h"

#include "text_chars.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace {

// Characters of an entity or a character reference, written as UTF-8.
void AppendCodePoint(std::string& out, uint32_t cp) {
    // Zero, surrogates and values past the last code point have no valid UTF-8 form here, so they
    // become U+FFFD, the replacement character.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    text_chars::AppendUtf8(out, cp);
}

// Character data with its entities decoded and runs of white space made one space.
std::string Decode(std::string_view raw) {
    std::string out;
    bool space = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // White space is only remembered here and written before the next character, so a run
            // gives one space and none appears at either end: "  A &amp;\n B " becomes "A & B".
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        if (c != '&') {
            out += c;
            continue;
        }
        // Only as far as the longest reference: a text of ampersands alone stays linear.
        const std::size_t semicolon = raw.substr(i, 11).find(';');
        // The find counted from i, so i is added back, except to npos, which must stay
        // recognisable as "not found".
        const std::size_t end = semicolon == std::string_view::npos ? semicolon : i + semicolon;
        if (end == std::string_view::npos) {
            out += c;
            continue;
        }
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        static constexpr std::array<std::pair<std::string_view, char>, 5> kNamed{
            {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}}};
        bool known = false;
        for (const auto& [entity, ch] : kNamed)
            if (name == entity) {
                out += ch;
                known = true;
            }
        if (!known && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            // A copy, because strtoul needs a terminating zero and the view has none.
            const std::string digits(name.substr(hex ? 2 : 1));
            char* stop = nullptr;
            const unsigned long cp = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            if (!digits.empty() && stop != nullptr && *stop == '\0') {
                // The 11 character window leaves room for seven hex digits, so a value such as
                // 0x1234567 can get here; it is cut to 0x110000, which AppendCodePoint writes as
                // U+FFFD.
                AppendCodePoint(out, static_cast<uint32_t>(std::min<unsigned long>(cp, 0x110000)));
                known = true;
            }
        }
        // An unknown reference keeps its ampersand, and the scan goes on with the next character,
        // so "&foo;" comes out unchanged.
        if (!known) {
            out += c;
            continue;
        }
        // Stops on the semicolon; the loop's own increment steps over it.
        i = end;
    }
    return out;
}

// The character data of the first <tag>...</tag> in text, or empty.
std::string_view Element(std::string_view text, std::string_view tag, std::size_t from = 0) {
    // Appended, not a literal before a temporary: GCC 12 misreads that prepend as an overlapping copy.
    const std::string open = std::string("<").append(tag).append(">");
    const std::string close = std::string("</").append(tag).append(">");
    // The tag must match up to its closing bracket: a tag with attributes is not found, and
    // "obsoletes" is never taken for "obsoleted-by".
    const std::size_t start = text.find(open, from);
    if (start == std::string_view::npos)
        return {};
    const std::size_t body = start + open.size();
    const std::size_t end = text.find(close, body);
    if (end == std::string_view::npos)
        return {};
    return text.substr(body, end - body);
}

// The doc-ids listed in the entry's <tag> element.
std::vector<std::string> DocIds(std::string_view entry, std::string_view tag) {
    std::vector<std::string> ids;
    const std::string_view list = Element(entry, tag);
    for (std::size_t pos = 0;;) {
        const std::size_t start = list.find("<doc-id>", pos);
        if (start == std::string_view::npos)
            break;
        const std::string_view id = Element(list, "doc-id", start);
        ids.push_back(Decode(id));
        // 8 is the length of the opening doc-id tag, so the position moves on even when the id is
        // empty.
        pos = start + 8 + id.size();
    }
    return ids;
}

} // namespace

std::vector<RfcIndexXmlEntry> ParseRfcIndexXml(std::string_view xml) {
    std::vector<RfcIndexXmlEntry> entries;
    for (std::size_t pos = 0;;) {
        const std::size_t start = xml.find("<rfc-entry>", pos);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = xml.find("</rfc-entry>", start);
        // An entry without its end tag is a cut text: the entries collected so far are the result.
        if (end == std::string_view::npos)
            break;
        // Searches stay inside this piece, so an element that one entry lacks is not picked up
        // from the next.
        const std::string_view entry = xml.substr(start, end - start);
        // Set before the checks below, as the continue for an entry without a document would
        // otherwise find the same entry again.
        pos = end;
        RfcIndexXmlEntry e;
        // The entry's own doc-id comes first; those of the relations follow inside their lists.
        e.document = Decode(Element(entry, "doc-id"));
        if (e.document.empty())
            continue;
        e.title = Decode(Element(entry, "title"));
        const std::string_view date = Element(entry, "date");
        e.month = Decode(Element(date, "month"));
        e.year = Decode(Element(date, "year"));
        e.status = Decode(Element(entry, "current-status"));
        e.obsoletes = DocIds(entry, "obsoletes");
        e.obsoletedBy = DocIds(entry, "obsoleted-by");
        e.updates = DocIds(entry, "updates");
        e.updatedBy = DocIds(entry, "updated-by");
        entries.push_back(std::move(e));
    }
    return entries;
}

int DateKey(std::string_view month, std::string_view year) {
    static constexpr std::array<std::string_view, 12> kMonths{"jan", "feb", "mar", "apr", "may", "jun",
                                                              "jul", "aug", "sep", "oct", "nov", "dec"};
    if (year.size() != 4 || month.size() < 3)
        return 0;
    int y = 0;
    for (const char c : year) {
        // The cast matters: isdigit is undefined for negative values, which a plain char can hold.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
        y = y * 10 + (c - '0');
    }
    std::string m(month.substr(0, 3));
    for (char& c : m)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The index counts from 0 and months from 1: "August" is cut to "aug", found at 7, and with
    // 2018 gives 201800 + 7 + 1 = 201808.
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (m == kMonths[i])
            return y * 100 + static_cast<int>(i) + 1;
    return 0;
}
