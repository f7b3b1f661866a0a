// The pages of the original text, made from the lines of its page breaks: where each page starts,
// which page holds a line, and where printing starts a new sheet. Every reader of pages asks this,
// so that the rule of where a page begins stands in one place.
#pragma once

#include "line_array.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PageEntry {
    std::string label; // "Page 1", "Page 2", ...
    uint32_t line = 0; // where the page starts: 0, then the line after each form feed's line
};

std::string PageLabel(int page);

class CPageIndex {
public:
    CPageIndex() = default;
    // breaks: the line of each form feed, in text order; lastBreakEndsText: the last of them closes
    // the text, so that it is furniture but starts no page.
    CPageIndex(CDWordArray breaks, bool lastBreakEndsText);

    const CDWordArray& Breaks() const { return m_arBreaks; }
    bool LastBreakEndsText() const { return m_bLastBreakEndsText; }

    // Always one page, then one per break that starts a page.
    std::size_t PageCount() const { return StartingBreaks() + 1; }
    // The first line of page k (zero-based, below PageCount()).
    uint32_t StartLine(std::size_t page) const;
    // The page that holds the line: the last page that starts on it or before it.
    std::size_t PageOfLine(uint32_t line) const;
    // The first page that starts on the line, if any does: several breaks on one line start
    // pages on the same line.
    std::optional<std::size_t> PageStartingAt(uint32_t line) const;
    // The lines on which printing one page to a sheet starts a new sheet, for the text that the
    // breaks were found in: the line of every break that starts a page, unless the sheet it would
    // start (its line up to the next such break's) or everything before it holds nothing but
    // blanks. A file of form feeds alone then prints one sheet, not one per form feed.
    CDWordArray SheetBreaks(const char* text, std::size_t length) const;
    // The page list shown by the page index, "Page 1" first.
    std::vector<PageEntry> Entries() const;

private:
    std::size_t StartingBreaks() const;

    CDWordArray m_arBreaks;
    bool m_bLastBreakEndsText = false;
};
