// Feeds arbitrary bytes through the document's load (both texts and the marking) and every scan,
// and checks what must hold for any input. A broken rule aborts, so libFuzzer keeps the input.
#include "rfc_document.h"
#include "rfc_reference.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool ok, const char* rule) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
}

std::size_t Count(std::string_view s, char c) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), c));
}

void CheckText(const char* buffer, std::size_t length, const std::string& expected) {
    Check(length <= RFC_TEXT_CAP + 1, "a text stays under its cap");
    Check(buffer[length] == '\0', "a text ends with a zero byte");
    const std::string_view text(buffer, length);
    Check(text == expected, "a text equals its byte-by-byte version");
    Check(text.find('\0') == std::string_view::npos, "a text holds no zero byte");
    Check(rfc_reference::LineEndsArePairs(text), "every CR is followed by LF and every LF preceded by CR");
}

void CheckSections(std::string_view text, const CDWordArray& documentLines) {
    const std::vector<SectionHeading> headings = ScanSectionHeadings(text.data());
    const std::vector<SectionHeading> reference = rfc_reference::Sections(text);
    Check(headings.size() == reference.size(), "as many headings as the byte-by-byte scan");
    Check(documentLines.size() == headings.size(), "the document lists every heading");
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            starts.push_back(i + 1);
    for (std::size_t h = 0; h < headings.size(); ++h) {
        const SectionHeading& s = headings[h];
        Check(s.line == reference[h].line && s.level == reference[h].level && s.text == reference[h].text,
              "each heading equals the byte-by-byte scan's");
        Check(documentLines[h] == s.line, "the document's heading lines are the scan's");
        Check(s.line < starts.size(), "a heading line exists");
        Check(h == 0 || s.line > headings[h - 1].line, "headings are in text order, one per line");
        Check(s.level >= 1 && s.text.size() <= SECTION_LINE_MAX, "level at least 1, text at most 200 bytes");
        const std::size_t start = s.line == 0 ? FirstLineStart(text.data(), text.size()) : starts[s.line];
        Check(text.compare(start, s.text.size(), s.text) == 0, "a heading's text is its line");
    }
    const std::vector<int> parents = SectionParents(headings);
    Check(parents.size() == headings.size(), "one parent per heading");
    bool seen[SECTION_MAX_LEVEL + 1] = {};
    for (std::size_t h = 0; h < headings.size(); ++h) {
        const int level = std::min(headings[h].level, SECTION_MAX_LEVEL);
        Check(parents[h] >= -1 && parents[h] < static_cast<int>(h), "a parent comes before its child");
        if (parents[h] >= 0) {
            const int parentLevel = headings[static_cast<std::size_t>(parents[h])].level;
            Check(std::min(parentLevel, SECTION_MAX_LEVEL) == level - 1, "a parent is one level up");
        } else {
            Check(level == 1 || !seen[level - 1], "a heading hangs at the root only without a level above");
        }
        seen[level] = true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Three 2 MB buffers: made once, reloaded for every input.
    static CRfcDocument doc;

    const char* bytes = reinterpret_cast<const char*>(data);
    CMemFile file(std::vector<char>(bytes, bytes + size));
    doc.LoadRfc(&file);

    const std::size_t n = std::min(size, RFC_READ_LIMIT);
    Check(doc.RawLength() == n, "reads the whole input up to the read limit");
    const std::string raw(bytes, n);
    std::string marked = raw;
    const std::string noHF = rfc_reference::NoHFText(marked);

    CheckText(doc.m_szOriginal, doc.OriginalLength(), rfc_reference::CopyText(raw, false));
    CheckText(doc.m_szNoHF, doc.NoHFLength(), noHF);
    Check(std::memcmp(doc.m_szRaw.data(), marked.data(), n) == 0, "marks exactly the furniture");
    Check(doc.m_szRaw[n] == '\0', "a zero byte follows the raw bytes");

    const std::string_view original(doc.m_szOriginal, doc.OriginalLength());
    const std::string_view withoutFurniture(doc.m_szNoHF, doc.NoHFLength());
    Check(withoutFurniture.find(static_cast<char>(HF_MARKER)) == std::string_view::npos, "no marker in nohf");
    if (raw.find('\f') == std::string::npos && raw.find(static_cast<char>(HF_MARKER)) == std::string::npos)
        Check(original == withoutFurniture, "without form feeds and markers both texts are equal");
    if (original.size() < RFC_TEXT_CAP)
        Check(Count(original, '\n') == Count(raw, '\n'), "every line feed of the file is in the original");

    const CDWordArray breaks = ScanPageBreaks(doc.m_szOriginal);
    Check(breaks == doc.m_arPageLines, "the document's page lines are the scan's");
    Check(breaks == rfc_reference::PageBreaks(original), "page breaks equal the byte-by-byte scan's");
    Check(breaks.size() == Count(original, '\f'), "one page break per form feed");
    Check(std::is_sorted(breaks.begin(), breaks.end()), "page breaks in text order");
    Check(breaks.empty() || breaks.back() <= Count(original, '\n'), "no page break past the last line");
    const std::vector<PageEntry> pages = BuildPageList(breaks);
    Check(pages.size() == breaks.size() + 1 && pages[0].line == 0 && pages[0].label == "Page 1",
          "the page list starts with Page 1");
    for (std::size_t k = 1; k < pages.size(); ++k)
        Check(pages[k].line == breaks[k - 1] + 1, "a page starts on the line after its form feed");

    CheckSections(original, doc.m_arSectionLines);
    CheckSections(withoutFurniture, doc.m_arSectionLinesNoHF);
    return 0;
}
