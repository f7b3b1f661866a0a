/*
 * Puts off making and filling an index tree until its bar is first shown, while the bar keeps the
 * view, the document, the reading and the flagged lines for it. Calls that come before the tree
 * exists only store their values; later ones also pass them on. The document is kept as a pointer,
 * so it must outlive its use here.
 */
#include "index_bar.h"

#include "frame.h"
#include "index_model.h"
#include "quillet_view.h"
#include "resource.h"

#include <QApplication>
#include <QFontDatabase>

CIndexBar::CIndexBar() = default;
CIndexBar::~CIndexBar() = default;

void CIndexBar::OnCreate() {
    CSizingControlBarCF::OnCreate();
    SetSCBStyle(GetSCBStyle() | SCBS_SIZECHILD);
    // The desktop's GUI font; an 8-point sans-serif face where there is none.
    m_font = QApplication::font();
    if (m_font.family().isEmpty())
        m_font = QFont(QStringLiteral("MS Sans Serif"), 8);
}

CIndexTree& CIndexBar::Tree() {
    if (m_pTree != nullptr)
        return *m_pTree;
    // Set before the frame is called below: the frame's handler asks for this tree again and must
    // not start a second one.
    m_pTree = new CIndexTree;
    m_pTree->Create(this, IDC_INDEX_TREE);
    SetChild(m_pTree);
    m_pTree->setFont(m_font);
    m_pTree->SetView(m_pView);
    m_pTree->Model().SetFlaggedLines(m_flagged);
    if (m_pDoc != nullptr) {
        FillTree(*m_pTree, *m_pDoc);
        // After the fill, since the mark is looked up among the rows.
        if (CFrameWnd* frame = m_pView != nullptr ? m_pView->GetParentFrame() : nullptr)
            frame->OnViewScrolled(m_pView, 0);
    }
    return *m_pTree;
}

void CIndexBar::setVisible(bool bVisible) {
    if (bVisible)
        Tree();
    CSizingControlBarCF::setVisible(bVisible);
}

void CIndexBar::SetView(CQuilletView* pView) {
    m_pView = pView;
    if (m_pTree != nullptr)
        m_pTree->SetView(pView);
}

void CIndexBar::SetFlaggedLines(std::vector<uint32_t> lines) {
    m_flagged = std::move(lines);
    if (m_pTree != nullptr)
        m_pTree->Model().SetFlaggedLines(m_flagged);
}

void CIndexBar::FillIndex(const CRfcDocument& doc, ContentsReading reading) {
    m_pDoc = &doc;
    // Stored before the fill, because the section trees take their headings in this reading.
    m_reading = reading;
    if (m_pTree != nullptr)
        FillTree(*m_pTree, doc);
}

void CIndexBar::FillSectionTree(CIndexTree& tree, const CRfcDocument& doc, DisplayMode mode) const {
    tree.Model().FillSections(doc.ShownHeadings(mode, m_reading), doc.IsUtf8());
}

void CPageIndexBar::FillTree(CIndexTree& tree, const CRfcDocument& doc) {
    tree.Model().FillPages(doc);
}
