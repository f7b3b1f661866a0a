// What must hold after any input went through the document's load: both texts, the marking and
// every scan, against the slow byte-by-byte versions. Written once for the fuzzer, which aborts on
// a broken rule, and for the property tests, which report it.
#pragma once

#include "reference_finder.h"
#include "rfc_document.h"
#include "rfc_reference.h"
#include "text_encoding.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace rfc_invariants {

inline std::size_t Count(std::string_view s, char c) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), c));
}

// Each check names the rule it tests; the first broken one ends the run of checks.
class Rules {
public:
    // Returns ok so that a caller can stop before it indexes with a value that just failed. A
    // failure does not stop anything by itself: later checks still run, but only the first broken
    // rule is kept. The pointer is stored, not the text, so rule must outlive this object, as a
    // string literal does.
    bool Check(bool ok, const char* rule) {
        if (!ok && m_broken == nullptr)
            m_broken = rule;
        return ok;
    }
    const char* Broken() const { return m_broken; }

private:
    const char* m_broken = nullptr;
};

inline void CheckText(Rules& r, const char* buffer, std::size_t length, const std::string& expected) {
    // The one byte over the cap comes from line ends. The copy tests the cap before it adds, so a
    // line feed met at RFC_TEXT_CAP - 1 bytes still adds CR LF and ends at RFC_TEXT_CAP + 1.
    r.Check(length <= RFC_TEXT_CAP + 1, "a text stays under its cap");
    r.Check(buffer[length] == '\0', "a text ends with a zero byte");
    // The view takes the given length instead of stopping at the first zero byte, so a zero byte
    // inside the text can be found below.
    const std::string_view text(buffer, length);
    r.Check(text == expected, "a text equals its byte-by-byte version");
    r.Check(text.find('\0') == std::string_view::npos, "a text holds no zero byte");
    r.Check(rfc_reference::LineEndsArePairs(text), "every CR is followed by LF and every LF preceded by CR");
}

// Runs once per display text, with the heading lines the document holds for that same text,
// because line numbers differ between the two. The scan gets only a pointer, so the text must be
// followed by a zero byte.
inline void CheckSections(Rules& r, std::string_view text, const CDWordArray& documentLines) {
    const std::vector<SectionHeading> headings = ScanSectionHeadings(text.data());
    const std::vector<SectionHeading> reference = rfc_reference::Sections(text);
    // Both counts must match before the loop, which uses one index for all three lists.
    if (!r.Check(headings.size() == reference.size(), "as many headings as the byte-by-byte scan") ||
        !r.Check(documentLines.size() == headings.size(), "the document lists every heading"))
        return;
    // Offset of the first byte of each line, indexed by line number: "ab\r\ncd" gives 0 and 4.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            starts.push_back(i + 1);
    for (std::size_t h = 0; h < headings.size(); ++h) {
        const SectionHeading& s = headings[h];
        r.Check(s.line == reference[h].line && s.level == reference[h].level && s.text == reference[h].text,
                "each heading equals the byte-by-byte scan's");
        r.Check(documentLines[h] == s.line, "the document's heading lines are the scan's");
        if (!r.Check(s.line < starts.size(), "a heading line exists"))
            return;
        r.Check(h == 0 || s.line > headings[h - 1].line, "headings are in text order, one per line");
        // The length includes the line end when it fits, since the scan copies a line up to and
        // including its LF before cutting it.
        r.Check(s.level >= 1 && s.text.size() <= SECTION_LINE_MAX,
                "level at least 1, text at most 200 bytes");
        const std::size_t start = s.line == 0 ? FirstLineStart(text.data(), text.size()) : starts[s.line];
        r.Check(text.compare(start, s.text.size(), s.text) == 0, "a heading's text is its line");
    }
    r.Check(headings.empty() || headings[0].text[0] == '1', "the first heading starts with 1");
    const std::vector<int> parents = SectionParents(headings);
    if (!r.Check(parents.size() == headings.size(), "one parent per heading"))
        return;
    // Indexed by level, with slot 0 left unset. Entries are never cleared, so in levels 1, 2, 1, 3
    // the last heading must still have a level 2 parent.
    bool seen[SECTION_MAX_LEVEL + 1] = {};
    for (std::size_t h = 0; h < headings.size(); ++h) {
        // Deeper levels count as SECTION_MAX_LEVEL, which also keeps the index into seen in range.
        const int level = std::min(headings[h].level, SECTION_MAX_LEVEL);
        // Besides the order, this bounds the index into headings below; -1 stands for the root.
        if (!r.Check(parents[h] >= -1 && parents[h] < static_cast<int>(h), "a parent comes before its child"))
            return;
        if (parents[h] >= 0) {
            const int parentLevel = headings[static_cast<std::size_t>(parents[h])].level;
            // With levels 1, 2, 3, 2 the last heading needs a level 1 parent, which leaves only
            // index 0.
            r.Check(std::min(parentLevel, SECTION_MAX_LEVEL) == level - 1, "a parent is one level up");
        } else {
            // Levels 1, 3 pass with the second heading at the root, because no level 2 came before
            // it.
            r.Check(level == 1 || !seen[level - 1], "a heading hangs at the root only without a level above");
        }
        seen[level] = true;
    }
}

// The first rule that the document, just loaded from input, breaks; null when all hold.
inline const char* BrokenRule(std::string_view input, const CRfcDocument& doc) {
    Rules r;
    const std::size_t n = std::min(input.size(), RFC_READ_LIMIT);
    r.Check(doc.RawLength() == n, "reads the whole input up to the read limit");
    const std::string raw(input.substr(0, n));
    CheckText(r, doc.OriginalBuffer(), doc.OriginalLength(), rfc_reference::CopyText(raw, false));
    // The byte-by-byte marking is quadratic where form feeds crowd, and a megabyte of them would
    // take minutes; past its budget the copy is checked on the document's own marking, and the
    // marking by the rules below.
    std::string marked = raw;
    std::string noHF;
    // On failure marked is only partly marked, so the other branch must not use it and works from
    // raw and the document's buffer. An input of 1000 bytes has a budget of 16000 + 1048576 looks.
    if (rfc_reference::NoHFTextWithin(marked, 16 * n + (1u << 20), noHF)) {
        CheckText(r, doc.NoHFBuffer(), doc.NoHFLength(), noHF);
        r.Check(std::memcmp(doc.RawBuffer().data(), marked.data(), n) == 0, "marks exactly the furniture");
    } else {
        const std::string documentMarked(doc.RawBuffer().data(), n);
        CheckText(r, doc.NoHFBuffer(), doc.NoHFLength(), rfc_reference::CopyText(documentMarked, true));
        bool onlyMarkers = true;
        for (std::size_t i = 0; i < n; ++i)
            onlyMarkers = onlyMarkers &&
                          (documentMarked[i] == raw[i] || documentMarked[i] == static_cast<char>(HF_MARKER));
        r.Check(onlyMarkers, "the marking changes bytes into markers only");
    }
    r.Check(doc.RawBuffer()[n] == '\0', "a zero byte follows the raw bytes");

    // A text is cut only by the read limit or its cap, and says so.
    const bool longer = input.size() > RFC_READ_LIMIT;
    // ShownBytes counts bytes taken from the file, not bytes of the display text: "a\nb" shows 3
    // bytes although its text has 4.
    r.Check(doc.IsCut(DisplayMode::Original) == (longer || doc.ShownBytes(DisplayMode::Original) < n),
            "the original is cut when it leaves bytes out");
    r.Check(doc.IsCut(DisplayMode::NoHeaderFooter) ==
                (longer || doc.ShownBytes(DisplayMode::NoHeaderFooter) < n),
            "the text without furniture is cut when it leaves bytes out");
    r.Check(doc.ShownBytes(DisplayMode::Original) == n || doc.OriginalLength() >= RFC_TEXT_CAP,
            "the original leaves bytes out only at its cap");
    r.Check(doc.ShownBytes(DisplayMode::NoHeaderFooter) == n || doc.NoHFLength() >= RFC_TEXT_CAP,
            "the text without furniture leaves bytes out only at its cap");
    // Dropped markers take no room under the cap, so this copy gets at least as far into the file.
    r.Check(doc.ShownBytes(DisplayMode::Original) <= doc.ShownBytes(DisplayMode::NoHeaderFooter),
            "the text without furniture holds at least the bytes of the original");
    r.Check(doc.ShownBytes(DisplayMode::Original) == BytesBeforeTextCap(raw.data(), n, false),
            "the original shows the bytes that its copy takes before the cap");
    r.Check(doc.ShownBytes(DisplayMode::NoHeaderFooter) ==
                BytesBeforeTextCap(doc.RawBuffer().data(), n, true),
            "the text without furniture shows the marked bytes that its copy takes before the cap");

    const std::string_view original(doc.OriginalBuffer(), doc.OriginalLength());
    const std::string_view withoutFurniture(doc.NoHFBuffer(), doc.NoHFLength());
    r.Check(withoutFurniture.find(static_cast<char>(HF_MARKER)) == std::string_view::npos,
            "no marker in nohf");
    // A marker byte already in the file is kept in the original but dropped from the other text,
    // so such input is left out even without form feeds.
    if (raw.find('\f') == std::string::npos && raw.find(static_cast<char>(HF_MARKER)) == std::string::npos)
        r.Check(original == withoutFurniture, "without form feeds and markers both texts are equal");
    // Below the cap the copy ran through all the bytes read; at the cap it may have stopped before
    // some line feeds.
    if (original.size() < RFC_TEXT_CAP)
        r.Check(Count(original, '\n') == Count(raw, '\n'), "every line feed of the file is in the original");

    r.Check(doc.IsUtf8() == IsUtf8Text(original), "the encoding is decided on the whole original");
    r.Check(doc.LastBreakEndsText() == LastFormFeedEndsText(original.data(), original.size()),
            "a last form feed ends the text as the scan says");

    const CDWordArray breaks = ScanPageBreaks(doc.OriginalBuffer());
    r.Check(breaks == doc.PageLines(), "the document's page lines are the scan's");
    r.Check(breaks == rfc_reference::PageBreaks(original), "page breaks equal the byte-by-byte scan's");
    r.Check(breaks.size() == Count(original, '\f'), "one page break per form feed");
    r.Check(std::is_sorted(breaks.begin(), breaks.end()), "page breaks in text order");
    r.Check(breaks.empty() || breaks.back() <= Count(original, '\n'), "no page break past the last line");
    const std::vector<PageEntry> pages = doc.Pages();
    // A form feed that ends the text starts no page. Three breaks, the last ending the text, give
    // three pages: Page 1 and one for each of the first two breaks.
    const std::size_t starting = breaks.size() - (doc.LastBreakEndsText() ? 1 : 0);
    r.Check(pages.size() == starting + 1 && pages[0].line == 0 && pages[0].label == "Page 1",
            "the page list starts with Page 1 and has a page per break that starts one");
    for (std::size_t k = 1; k < pages.size() && k <= breaks.size(); ++k)
        r.Check(pages[k].line == breaks[k - 1] + 1, "a page starts on the line after its form feed");

    CheckSections(r, original, doc.SectionLines());
    CheckSections(r, withoutFurniture, doc.SectionLinesNoHF());
    return r.Broken();
}

// References of any text: in text order, apart, inside the text, each with bytes and a target.
inline const char* BrokenReferenceRule(std::string_view text, const std::vector<TextReference>& refs) {
    Rules rules;
    std::size_t end = 0;
    for (const TextReference& r : refs) {
        // end is one past the previous reference, so touching is allowed: offset 10 with length 5
        // lets the next one start at 15.
        rules.Check(r.offset >= end, "references are in text order and do not overlap");
        rules.Check(r.length > 0, "a reference has bytes");
        rules.Check(r.offset + r.length <= text.size(), "a reference lies inside the text");
        rules.Check(!r.TargetText().empty(), "a reference points somewhere");
        const bool inDocument = r.document.kind == ReferencedDocument::Kind::None;
        rules.Check(!inDocument || r.anchor.kind != ReferenceAnchor::Kind::None,
                    "a reference without a document names a place in this one");
        // Comparing the two conditions catches both an anchor without a number and a number
        // without an anchor.
        rules.Check((r.anchor.kind == ReferenceAnchor::Kind::None) == r.anchor.number.empty(),
                    "an anchor has a number, and only an anchor");
        // The other kinds, None included, must leave the RFC number at 0.
        rules.Check(r.document.kind == ReferencedDocument::Kind::Rfc
                        ? r.document.rfc > 0 && r.document.name.empty()
                        : r.document.rfc == 0,
                    "an RFC is named by its number alone");
        end = r.offset + r.length;
    }
    return rules.Broken();
}

} // namespace rfc_invariants
