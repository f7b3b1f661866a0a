#include "index_bar.h"

#include "index_model.h"
#include "resource.h"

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

void CIndexBar::FillSectionTree(const CRfcDocument& doc, DisplayMode mode) {
    m_wndTree.Model().FillSections(doc, mode);
}

void CPageIndexBar::FillIndex(const CRfcDocument& doc) {
    m_wndTree.Model().FillPages(doc);
}
