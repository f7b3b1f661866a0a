// Page k + 1 begins on the line after the k-th page break; a last break that closes the text starts
// no page. Everything here follows from those two sentences.
#include "page_index.h"

#include <algorithm>
#include <utility>

std::string PageLabel(int page) {
    return "Page " + std::to_string(page);
}

CPageIndex::CPageIndex(CDWordArray breaks, bool lastBreakEndsText)
    : m_arBreaks(std::move(breaks)), m_bLastBreakEndsText(lastBreakEndsText && !m_arBreaks.empty()) {}

std::size_t CPageIndex::StartingBreaks() const {
    return m_arBreaks.size() - (m_bLastBreakEndsText ? 1 : 0);
}

uint32_t CPageIndex::StartLine(std::size_t page) const {
    return page == 0 ? 0 : m_arBreaks[page - 1] + 1;
}

std::size_t CPageIndex::PageOfLine(uint32_t line) const {
    if (line == 0)
        return 0;
    // The breaks on lines before this one each start a page on or before it.
    const auto end = m_arBreaks.begin() + static_cast<std::ptrdiff_t>(StartingBreaks());
    return static_cast<std::size_t>(std::upper_bound(m_arBreaks.begin(), end, line - 1) - m_arBreaks.begin());
}

std::optional<std::size_t> CPageIndex::PageStartingAt(uint32_t line) const {
    if (line == 0)
        return 0;
    const auto end = m_arBreaks.begin() + static_cast<std::ptrdiff_t>(StartingBreaks());
    const auto it = std::lower_bound(m_arBreaks.begin(), end, line - 1);
    if (it == end || *it != line - 1)
        return std::nullopt;
    return static_cast<std::size_t>(it - m_arBreaks.begin()) + 1;
}

CDWordArray CPageIndex::SheetBreaks(const char* text, std::size_t length) const {
    const std::size_t count = StartingBreaks();
    CDWordArray sheets;
    // One pass over the text: pos stands at the start of line `line`, and each step reads on to the
    // start of a later line, saying whether it passed anything but blanks.
    std::size_t pos = 0;
    uint64_t line = 0;
    auto readTo = [&](uint64_t target) {
        bool ink = false;
        for (; line < target && pos < length; ++pos) {
            const char c = text[pos];
            if (c == '\n')
                ++line;
            else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v')
                ink = true;
        }
        return ink;
    };
    bool inkBefore = false;
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t start = m_arBreaks[i];
        inkBefore = readTo(start) || inkBefore;
        const uint64_t next = i + 1 < count ? m_arBreaks[i + 1] : UINT64_MAX;
        const bool inkWithin = readTo(next);
        if (inkBefore && inkWithin)
            sheets.push_back(start);
        inkBefore = inkBefore || inkWithin;
    }
    return sheets;
}

std::vector<PageEntry> CPageIndex::Entries() const {
    std::vector<PageEntry> pages;
    pages.reserve(PageCount());
    for (std::size_t page = 0; page < PageCount(); ++page)
        pages.push_back(PageEntry{PageLabel(static_cast<int>(page) + 1), StartLine(page)});
    return pages;
}
