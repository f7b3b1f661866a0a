#include "index_bar.h"

#include "resource.h"
#include "text_decode.h"

#include <QApplication>
#include <QFontDatabase>

CIndexBar::CIndexBar() = default;
CIndexBar::~CIndexBar() = default;

void CIndexBar::OnCreate() {
    CSizingControlBarCF::OnCreate();
    SetSCBStyle(GetSCBStyle() | SCBS_SIZECHILD);
    m_wndTree.Create(this, IDC_INDEX_TREE);
    SetChild(&m_wndTree);
    // The desktop's GUI font; an 8-point sans-serif face where there is none.
    m_font = QApplication::font();
    if (m_font.family().isEmpty())
        m_font = QFont(QStringLiteral("MS Sans Serif"), 8);
    m_wndTree.setFont(m_font);
}

void CIndexBar::FillSectionTree(const std::vector<SectionHeading>& headings, bool bUtf8) {
    const TextCodec codec = bUtf8 ? TextCodec::Utf8 : TextCodec::Windows1252;
    m_wndTree.clear();
    const std::vector<int> parents = SectionParents(headings);
    // The items are built apart and join the tree in one step, which tells its model once.
    std::vector<QTreeWidgetItem*> items;
    items.reserve(headings.size());
    QList<QTreeWidgetItem*> roots;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const SectionHeading& heading = headings[i];
        QTreeWidgetItem* item =
            m_wndTree.NewItem(DecodeLabel(heading.text.data(), heading.text.size(), codec), heading.line);
        if (parents[i] < 0)
            roots << item;
        else
            items[static_cast<std::size_t>(parents[i])]->addChild(item);
        items.push_back(item);
    }
    m_wndTree.AddTopLevelItems(roots);
}

void CPageIndexBar::FillIndex(const CRfcDocument& doc) {
    m_wndTree.clear();
    QList<QTreeWidgetItem*> items;
    for (const PageEntry& page : doc.Pages())
        items << m_wndTree.NewItem(QString::fromStdString(page.label), page.line);
    m_wndTree.AddTopLevelItems(items);
}
