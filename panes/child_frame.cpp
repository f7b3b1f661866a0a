#include "child_frame.h"

#include "quillet_doc.h"
#include "quillet_view.h"
#include "resource.h"
#include "settings.h"

#include <QShowEvent>

CChildFrame::CChildFrame() {
    OnCommand<CChildFrame>(ID_RESERVE_HEADER_FOOTER, &CChildFrame::OnReserveHeaderFooter);
    OnUpdateCommand<CChildFrame>(ID_RESERVE_HEADER_FOOTER, &CChildFrame::OnUpdateReserveHeaderFooter);
    OnCommand<CChildFrame>(ID_TOGGLE_PAGE_INDEX, &CChildFrame::OnTogglePageIndex);
    OnUpdateCommand<CChildFrame>(ID_TOGGLE_PAGE_INDEX, &CChildFrame::OnUpdateTogglePageIndex);
    OnCommand<CChildFrame>(ID_TOGGLE_SECTION_INDEX, &CChildFrame::OnToggleSectionIndex);
    OnUpdateCommand<CChildFrame>(ID_TOGGLE_SECTION_INDEX, &CChildFrame::OnUpdateToggleSectionIndex);
}

CChildFrame::~CChildFrame() = default;

CQuilletView* CChildFrame::GetQuilletView() const {
    return dynamic_cast<CQuilletView*>(GetActiveView());
}

int CChildFrame::OnCreate() {
    if (CMDIChildWnd::OnCreate() == -1)
        return -1;
    struct BarInfo {
        CIndexBar* bar;
        const char* title;
        UINT id;
    };
    const BarInfo bars[] = {
        {&m_wndPageIndexBar, "Page Index", IDW_PAGE_INDEX_BAR},
        {&m_wndSectionIndexBarNoHF, "Section Index for No Header and Footer", IDW_SECTION_INDEX_BAR_NOHF},
        {&m_wndSectionIndexBar, "Section Index", IDW_SECTION_INDEX_BAR},
    };
    for (const BarInfo& info : bars)
        if (!info.bar->Create(QString::fromUtf8(info.title), this, info.id, CBRS_TOP))
            return -1;
    std::vector<CSizingControlBar*> docked;
    for (const BarInfo& info : bars) {
        info.bar->SetBarStyle(info.bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        info.bar->EnableDocking(CBRS_ALIGN_LEFT);
        docked.push_back(info.bar);
    }
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    DockControlBarsLeft(this, docked);
    RecalcLayout(TRUE);
    return 0;
}

void CChildFrame::FillIndexBars(CDocument* pDoc) {
    auto* doc = dynamic_cast<CQuilletDoc*>(pDoc);
    if (doc == nullptr)
        return;
    m_wndPageIndexBar.FillIndex(doc->m_szOriginal, &doc->m_arPageLines);
    m_wndPageIndexBar.ShowWindow(false);
    m_wndSectionIndexBar.FillIndex(doc->m_szOriginal, &doc->m_arSectionLines);
    if (!g_bShowOriginal)
        m_wndSectionIndexBar.ShowWindow(false);
    m_wndSectionIndexBarNoHF.FillIndex(doc->m_szNoHF, &doc->m_arSectionLinesNoHF);
    if (g_bShowOriginal)
        m_wndSectionIndexBarNoHF.ShowWindow(false);
    RecalcLayout(TRUE);
}

void CChildFrame::SetViewOnBars(CView* pView) {
    auto* view = dynamic_cast<CQuilletView*>(pView);
    m_wndPageIndexBar.SetView(view);
    m_wndSectionIndexBarNoHF.SetView(view);
    m_wndSectionIndexBar.SetView(view);
}

CIndexBar& CChildFrame::SectionBarOfMode(const CQuilletView* pView) {
    if (pView->m_bOriginal)
        return m_wndSectionIndexBar;
    return m_wndSectionIndexBarNoHF;
}

void CChildFrame::OnReserveHeaderFooter() {
    CQuilletView* view = GetQuilletView();
    auto* doc = view != nullptr ? view->GetDocument() : nullptr;
    if (view == nullptr || doc == nullptr)
        return;
    doc->SetDisplayMode(!view->m_bOriginal);
    // The section index follows the mode only when it was the tree in sight.
    if (view->m_bOriginal) {
        if (m_wndSectionIndexBarNoHF.IsWindowVisible()) {
            m_wndSectionIndexBarNoHF.ShowWindow(false);
            m_wndSectionIndexBar.ShowWindow(true);
        }
    } else {
        if (m_wndSectionIndexBar.IsWindowVisible()) {
            m_wndSectionIndexBarNoHF.ShowWindow(true);
            m_wndSectionIndexBar.ShowWindow(false);
        }
        // There is no page index of the text without page furniture.
        m_wndPageIndexBar.ShowWindow(false);
    }
    RecalcLayout(TRUE);
}

void CChildFrame::OnUpdateReserveHeaderFooter(CCmdUI* pCmdUI) {
    const CQuilletView* view = GetQuilletView();
    if (view == nullptr) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(view->m_bOriginal ? 1 : 0);
}

void CChildFrame::OnTogglePageIndex() {
    const bool wasShown = m_wndPageIndexBar.IsWindowVisible();
    m_wndPageIndexBar.ShowWindow(!wasShown);
    if (!wasShown)
        if (CQuilletView* view = GetQuilletView())
            SectionBarOfMode(view).ShowWindow(false);
    RecalcLayout(TRUE);
}

void CChildFrame::OnUpdateTogglePageIndex(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_wndPageIndexBar.IsWindowVisible() ? 1 : 0);
    const CQuilletView* view = GetQuilletView();
    pCmdUI->Enable(view != nullptr && view->m_bOriginal);
}

void CChildFrame::OnToggleSectionIndex() {
    if (CQuilletView* view = GetQuilletView()) {
        CIndexBar& bar = SectionBarOfMode(view);
        const bool wasShown = bar.IsWindowVisible();
        bar.ShowWindow(!wasShown);
        if (!wasShown)
            m_wndPageIndexBar.ShowWindow(false);
    }
    RecalcLayout(TRUE);
}

void CChildFrame::OnUpdateToggleSectionIndex(CCmdUI* pCmdUI) {
    CQuilletView* view = GetQuilletView();
    if (view == nullptr) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(SectionBarOfMode(view).IsWindowVisible() ? 1 : 0);
}

void CChildFrame::showEvent(QShowEvent* event) {
    CMDIChildWnd::showEvent(event);
    // The bars take their starting width once the window has its own size.
    if (!m_bSized) {
        m_bSized = true;
        resizeDocks({&m_wndPageIndexBar, &m_wndSectionIndexBarNoHF, &m_wndSectionIndexBar},
                    {CSizingControlBar::kDefaultWidth, CSizingControlBar::kDefaultWidth,
                     CSizingControlBar::kDefaultWidth},
                    Qt::Horizontal);
    }
}
