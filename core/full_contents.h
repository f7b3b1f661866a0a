// The full contents of an RFC text: a second, wider reading of its headings than the section scan's,
// with appendices, unnumbered sections such as "Abstract" and the indented headings of old RFCs, as
// the RFC's own contents list has them. A pure function over a text and the headings that
// ScanSectionHeadings found in it. No window, no Qt.
#pragma once

#include "rfc_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FullContentsEntry {
    uint32_t line = 0;
    int level = 0;      // groups of the number ("A.1" gives 2, "3.0" counts as "3"); 1 when unnumbered
    std::string number; // the number without its last dot: "4.2", "A.1", "B"; empty when unnumbered
    std::string text;   // as SectionHeading holds it: the line's first SECTION_LINE_MAX bytes
    int parent = -1;    // index of the nearest earlier entry whose number is a prefix of this one's
};

// The entries of text[0..length) (CR LF or LF line ends, page furniture kept or removed) in text
// order: the given headings, appendix headings, unnumbered headings that stand alone in the first
// column, and indented numbered headings that the text's contents list names (or, in a text
// without one, that look like headings). The lines of the contents list and the page furniture
// around form feeds are never entries. Linear in the length of the text.
std::vector<FullContentsEntry> BuildFullContents(const char* text, std::size_t length,
                                                 const std::vector<SectionHeading>& headings);
