// The headings that a text's index shows, in either reading of them: the section scan's numbered
// headings, or the full contents with appendices, unnumbered sections and indented old headings.
// The trees, the status bar's section name and the lookup of a section by its number all read one
// of these, so that they never disagree about which headings a text has. No window, no Qt.
#pragma once

#include "full_contents.h"
#include "line_array.h"
#include "rfc_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Which reading of a text's headings the index shows.
enum class ContentsReading { Sections, Full };

// A view of a document's arrays: it holds no copy, and lasts no longer than the document's load.
class CShownHeadings {
public:
    // No headings at all.
    CShownHeadings() = default;
    // The section scan's headings, on the given lines (one per heading, in text order).
    CShownHeadings(const std::vector<SectionHeading>& headings, const CDWordArray& lines);
    // The full contents, on the lines of its entries.
    CShownHeadings(const std::vector<FullContentsEntry>& entries, const CDWordArray& lines);

    ContentsReading Reading() const { return m_reading; }
    std::size_t Size() const;
    bool Empty() const { return Size() == 0; }
    // The lines of the entries, ascending: what a binary search for the entry of a line reads.
    const CDWordArray& Lines() const;
    uint32_t Line(std::size_t i) const { return Lines()[i]; }
    // The heading's line as the section scan keeps it (line end included when it fits).
    const std::string& Text(std::size_t i) const;
    // For each entry, the index of the one it nests under, -1 at the root: the section scan's
    // nesting by levels, or the full contents' nesting by number prefixes.
    std::vector<int> Parents() const;
    // The number that names the entry ("4.2", "A.1"), without its last dot; empty when unnumbered.
    std::string Number(std::size_t i) const;
    // The first entry named by the number ("7.2", "B"; a last dot is ignored), or -1.
    int Find(std::string_view number) const;

private:
    ContentsReading m_reading = ContentsReading::Sections;
    const std::vector<SectionHeading>* m_pHeadings = nullptr;
    const std::vector<FullContentsEntry>* m_pEntries = nullptr;
    const CDWordArray* m_pLines = nullptr;
};
