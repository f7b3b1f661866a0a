#include "shown_headings.h"

#include <algorithm>

namespace {

const CDWordArray kNoLines;
const std::string kNoText;

// The leading run of digits and dots of a scanned heading ("10.2.  Informative" gives "10.2").
std::string LeadingNumber(const std::string& text) {
    std::size_t end = 0;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
        ++end;
    std::string number = text.substr(0, end);
    if (!number.empty() && number.back() == '.')
        number.pop_back();
    return number;
}

} // namespace

CShownHeadings::CShownHeadings(const std::vector<SectionHeading>& headings, const CDWordArray& lines)
    : m_reading(ContentsReading::Sections), m_pHeadings(&headings), m_pLines(&lines) {}

CShownHeadings::CShownHeadings(const std::vector<FullContentsEntry>& entries, const CDWordArray& lines)
    : m_reading(ContentsReading::Full), m_pEntries(&entries), m_pLines(&lines) {}

std::size_t CShownHeadings::Size() const {
    // The lines and the headings are built together; a document filled by hand could give fewer of
    // one than of the other, and an entry needs both.
    if (m_pLines == nullptr)
        return 0;
    const std::size_t labels = m_pEntries != nullptr    ? m_pEntries->size()
                               : m_pHeadings != nullptr ? m_pHeadings->size()
                                                        : 0;
    return std::min(labels, m_pLines->size());
}

const CDWordArray& CShownHeadings::Lines() const {
    return m_pLines != nullptr ? *m_pLines : kNoLines;
}

const std::string& CShownHeadings::Text(std::size_t i) const {
    if (m_pEntries != nullptr)
        return (*m_pEntries)[i].text;
    if (m_pHeadings != nullptr)
        return (*m_pHeadings)[i].text;
    return kNoText;
}

std::vector<int> CShownHeadings::Parents() const {
    const std::size_t n = Size();
    std::vector<int> parents;
    if (m_pEntries != nullptr) {
        parents.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const int parent = (*m_pEntries)[i].parent;
            // A parent always comes earlier; anything else would make a loop of the tree.
            parents.push_back(parent >= 0 && static_cast<std::size_t>(parent) < i ? parent : -1);
        }
        return parents;
    }
    if (m_pHeadings == nullptr)
        return parents;
    parents = SectionParents(*m_pHeadings);
    parents.resize(n);
    return parents;
}

std::string CShownHeadings::Number(std::size_t i) const {
    if (m_pEntries != nullptr)
        return (*m_pEntries)[i].number;
    if (m_pHeadings != nullptr)
        return LeadingNumber((*m_pHeadings)[i].text);
    return {};
}

int CShownHeadings::Find(std::string_view number) const {
    if (!number.empty() && number.back() == '.')
        number.remove_suffix(1);
    if (number.empty())
        return -1;
    for (std::size_t i = 0, n = Size(); i < n; ++i)
        if (Number(i) == number)
            return static_cast<int>(i);
    return -1;
}
