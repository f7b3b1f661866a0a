#include "index_bar.h"

#include "resource.h"
#include "text_decode.h"

#include <QApplication>
#include <QFontDatabase>

CIndexBar::CIndexBar() = default;
CIndexBar::~CIndexBar() = default;

int CIndexBar::OnCreate() {
    if (CSizingControlBarCF::OnCreate() == -1)
        return -1;
    SetSCBStyle(GetSCBStyle() | SCBS_SIZECHILD);
    if (!m_wndTree.Create(this, IDC_INDEX_TREE))
        return -1;
    SetChild(&m_wndTree);
    // The desktop's GUI font; an 8-point sans-serif face where there is none.
    m_font = QApplication::font();
    if (m_font.family().isEmpty())
        m_font = QFont(QStringLiteral("MS Sans Serif"), 8);
    if (m_font.family().isEmpty())
        return -1;
    m_wndTree.setFont(m_font);
    return 0;
}

BOOL CIndexBar::FillSectionTree(const char* szText, CDWordArray* pArray) {
    m_wndTree.setUpdatesEnabled(false);
    m_wndTree.clear();
    const std::vector<SectionHeading> headings = ScanSectionHeadings(szText);
    const std::vector<int> parents = SectionParents(headings);
    std::vector<QTreeWidgetItem*> items;
    items.reserve(headings.size());
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const SectionHeading& heading = headings[i];
        pArray->push_back(heading.line);
        QTreeWidgetItem* parent = parents[i] < 0 ? nullptr : items[static_cast<std::size_t>(parents[i])];
        items.push_back(m_wndTree.InsertItem(DecodeLabel(heading.text.data(), heading.text.size()), parent,
                                             heading.line));
    }
    m_wndTree.setUpdatesEnabled(true);
    return TRUE;
}

BOOL CPageIndexBar::FillIndex(const char* szText, CDWordArray* pArray) {
    m_wndTree.setUpdatesEnabled(false);
    m_wndTree.clear();
    const CDWordArray breaks = ScanPageBreaks(szText);
    for (const PageEntry& page : BuildPageList(breaks))
        m_wndTree.InsertItem(QString::fromStdString(page.label), nullptr, page.line);
    pArray->insert(pArray->end(), breaks.begin(), breaks.end());
    m_wndTree.setUpdatesEnabled(true);
    return TRUE;
}
