#include "child_frame.h"

#include "index_model.h"
#include "quillet_doc.h"
#include "quillet_view.h"
#include "reading_settings.h"
#include "resource.h"
#include "settings.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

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
    // The notice goes above the view, which is still empty: moving it now costs nothing.
    QWidget* view = takeCentralWidget();
    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pCutNotice = new QLabel(client);
    m_pCutNotice->setObjectName(QStringLiteral("cutNotice"));
    m_pCutNotice->setTextFormat(Qt::PlainText);
    m_pCutNotice->setContentsMargins(6, 3, 6, 3);
    m_pCutNotice->setAutoFillBackground(true);
    m_pCutNotice->setBackgroundRole(QPalette::ToolTipBase);
    m_pCutNotice->setForegroundRole(QPalette::ToolTipText);
    m_pCutNotice->hide();
    column->addWidget(m_pCutNotice);
    column->addWidget(view, 1);
    setCentralWidget(client);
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
    std::vector<CSizingControlBar*> docked;
    for (const BarInfo& info : bars) {
        info.bar->Create(QString::fromUtf8(info.title), this, info.id);
        info.bar->EnableDocking(CBRS_ALIGN_LEFT);
        info.bar->installEventFilter(this);
        docked.push_back(info.bar);
    }
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    DockControlBarsLeft(this, docked);
    // Out of sight until the view shows its text: a bar shown with the window would make its tree.
    for (CSizingControlBar* bar : docked)
        bar->ShowWindow(false);
    RecalcLayout(TRUE);
    return 0;
}

void CChildFrame::OnViewShowsText(CView* pView, bool bInitial) {
    auto* view = dynamic_cast<CQuilletView*>(pView);
    if (view == nullptr)
        return;
    if (bInitial) {
        for (CIndexBar* bar : Bars())
            bar->SetView(view);
        // A file of length 0 is never loaded: its window shows three empty trees.
        const CQuilletDoc* doc = view->GetDocument();
        if (doc != nullptr && doc->IsLoaded()) {
            for (CIndexBar* bar : Bars())
                bar->FillIndex(doc->Rfc(), doc->GetContentsReading());
            SectionBarOfMode(view).ShowWindow(true);
        } else {
            for (CIndexBar* bar : Bars())
                bar->ShowWindow(true);
        }
        SizeBars();
    } else if (SectionBarOfOtherMode(view).IsWindowVisible()) {
        SectionBarOfOtherMode(view).ShowWindow(false);
        SectionBarOfMode(view).ShowWindow(true);
    }
    // There is no page index of the text without page furniture.
    if (!bInitial && view->GetMode() == DisplayMode::NoHeaderFooter)
        m_wndPageIndexBar.ShowWindow(false);
    // Each text has its own cap, so the notice follows the mode.
    const CQuilletDoc* doc = view->GetDocument();
    const bool bCut = doc != nullptr && doc->IsCut(view->GetMode());
    if (bCut)
        m_pCutNotice->setText(QString::fromStdString(CutNotice(doc->ShownBytes(view->GetMode()))));
    m_pCutNotice->setVisible(bCut);
    RecalcLayout(TRUE);
}

void CChildFrame::OnViewErrataChanged(CView* pView) {
    const auto* view = dynamic_cast<CQuilletView*>(pView);
    const CQuilletDoc* doc = view != nullptr ? view->GetDocument() : nullptr;
    if (doc == nullptr || !doc->IsLoaded())
        return;
    const std::pair<CIndexBar*, DisplayMode> bars[] = {
        {&m_wndSectionIndexBar, DisplayMode::Original},
        {&m_wndSectionIndexBarNoHF, DisplayMode::NoHeaderFooter}};
    for (const auto& [bar, mode] : bars) {
        const CDWordArray& headings = doc->ShownHeadings(mode).Lines();
        std::vector<uint32_t> flagged;
        for (const ErratumMark& mark : view->Errata().Marks()) {
            const int section = CQuilletView::IndexAtOrBefore(headings, mark.Line(mode));
            if (section >= 0)
                flagged.push_back(headings[static_cast<std::size_t>(section)]);
        }
        bar->SetFlaggedLines(std::move(flagged));
    }
}

void CChildFrame::MarkRow(CIndexTree& tree, std::optional<uint32_t> line) {
    CIndexModel& model = tree.Model();
    const QModelIndex marked = model.Mark();
    if (line && marked.isValid() && model.LineOf(marked) == *line)
        return;
    if (!line && !marked.isValid())
        return;
    const QModelIndex row = line ? model.IndexOfLine(*line) : QModelIndex();
    model.SetMark(row);
    // The branches opened to show the mark close again once it has left them; those that the reader
    // opened stay as they are.
    std::vector<QModelIndex> path;
    for (QModelIndex parent = row.parent(); parent.isValid(); parent = parent.parent())
        path.push_back(parent);
    std::vector<QPersistentModelIndex>& opened = m_followOpened[&tree];
    for (auto it = opened.begin(); it != opened.end();) {
        if (std::find(path.begin(), path.end(), QModelIndex(*it)) != path.end()) {
            ++it;
            continue;
        }
        if (it->isValid())
            tree.collapse(*it);
        it = opened.erase(it);
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (!tree.isExpanded(*it)) {
            opened.emplace_back(*it);
            tree.expand(*it);
        }
    if (row.isValid())
        tree.scrollTo(row);
    // Last, with the mark's branches open as above: the tree's current row opens its own.
    tree.FollowMark(row);
}

void CChildFrame::OnViewScrolled(CView* pView, uint32_t) {
    auto* view = dynamic_cast<CQuilletView*>(pView);
    const CQuilletDoc* doc = view != nullptr ? view->GetDocument() : nullptr;
    if (doc == nullptr || !doc->IsLoaded())
        return;
    // A tree not made yet is marked when it is made.
    if (CIndexBar& bar = SectionBarOfMode(view); bar.HasTree()) {
        const int section = view->GetSectionAtTop();
        MarkRow(bar.Tree(),
                section >= 0
                    ? std::optional<uint32_t>(
                          doc->ShownHeadings(view->GetMode()).Line(static_cast<std::size_t>(section)))
                    : std::nullopt);
    }
    if (view->GetMode() == DisplayMode::Original && m_wndPageIndexBar.HasTree()) {
        MarkRow(m_wndPageIndexBar.Tree(),
                doc->PageIndex().StartLine(static_cast<std::size_t>(view->GetPageAtTop())));
    }
}

void CChildFrame::OnContentsReadingChanged() {
    CQuilletView* view = GetQuilletView();
    const CQuilletDoc* doc = view != nullptr ? view->GetDocument() : nullptr;
    if (doc == nullptr || !doc->IsLoaded())
        return;
    for (CIndexBar* bar : {static_cast<CIndexBar*>(&m_wndSectionIndexBarNoHF),
                           static_cast<CIndexBar*>(&m_wndSectionIndexBar)}) {
        // The rows go with the fill, and with them the branches that following the reader opened.
        if (bar->HasTree())
            m_followOpened.erase(&bar->Tree());
        bar->FillIndex(doc->Rfc(), doc->GetContentsReading());
    }
    // Another reading has other headings, and an erratum may now fall under another of them.
    OnViewErrataChanged(view);
    OnViewScrolled(view, 0);
}

void CChildFrame::OnViewHistoryStep(CView*, uint32_t nLine) {
    for (CIndexBar* bar : Bars())
        if (bar->IsWindowVisible())
            bar->Tree().SelectLine(nLine);
}

std::array<CIndexBar*, 3> CChildFrame::Bars() {
    return {&m_wndPageIndexBar, &m_wndSectionIndexBarNoHF, &m_wndSectionIndexBar};
}

CIndexBar& CChildFrame::SectionBarOfMode(const CQuilletView* pView) {
    if (pView->GetMode() == DisplayMode::Original)
        return m_wndSectionIndexBar;
    return m_wndSectionIndexBarNoHF;
}

CIndexBar& CChildFrame::SectionBarOfOtherMode(const CQuilletView* pView) {
    if (pView->GetMode() == DisplayMode::Original)
        return m_wndSectionIndexBarNoHF;
    return m_wndSectionIndexBar;
}

void CChildFrame::OnReserveHeaderFooter() {
    CQuilletView* view = GetQuilletView();
    CQuilletDoc* doc = view != nullptr ? view->GetDocument() : nullptr;
    if (doc == nullptr)
        return;
    // Every window on the document, this one included, rearranges its bars as its view switches.
    doc->SetDisplayMode(view->GetMode() == DisplayMode::Original ? DisplayMode::NoHeaderFooter
                                                                 : DisplayMode::Original);
}

void CChildFrame::OnUpdateReserveHeaderFooter(CCmdUI* pCmdUI) {
    const CQuilletView* view = GetQuilletView();
    if (view == nullptr) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(view->GetMode() == DisplayMode::Original ? 1 : 0);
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
    pCmdUI->Enable(view != nullptr && view->GetMode() == DisplayMode::Original);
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
        SizeBars();
    }
}

int CChildFrame::GetShownBarWidth() const {
    for (const CIndexBar* bar : {static_cast<const CIndexBar*>(&m_wndPageIndexBar),
                                 static_cast<const CIndexBar*>(&m_wndSectionIndexBarNoHF),
                                 static_cast<const CIndexBar*>(&m_wndSectionIndexBar)})
        if (bar->isVisible() && !bar->isFloating())
            return bar->width();
    return -1;
}

void CChildFrame::resizeEvent(QResizeEvent* event) {
    CMDIChildWnd::resizeEvent(event);
    m_laidOutSize = size();
    // The layout has given the window's new width to the text; the panes take back what they lost
    // in a narrower window, or give up what this one cannot spare.
    FitBars();
}

bool CChildFrame::eventFilter(QObject* watched, QEvent* event) {
    auto* bar = dynamic_cast<CSizingControlBar*>(watched);
    if (bar != nullptr && m_nPaneWidth > 0 && !m_bFittingBars) {
        if (event->type() == QEvent::Show && !bar->isFloating()) {
            // A bar that comes into sight takes the panes' width, not the one its column last had.
            FitBars();
        } else if (event->type() == QEvent::Resize && bar->isVisible() && !bar->isFloating() &&
                   m_laidOutSize.isValid() && size() == m_laidOutSize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->size().width() != resize->oldSize().width() && resize->oldSize().width() > 0) {
                m_nPaneWidth = resize->size().width();
                m_bPaneWidthDragged = true;
            }
        }
    }
    return CMDIChildWnd::eventFilter(watched, event);
}

int CChildFrame::FittedPaneWidth() const {
    // The text keeps at least half of a narrow window, and 200 pixels of a wider one.
    const int room = width() - std::min(200, width() / 2);
    return std::max(std::min(m_nPaneWidth, room), m_wndSectionIndexBar.minimumWidth());
}

void CChildFrame::FitBars() {
    if (m_nPaneWidth <= 0 || m_bFittingBars)
        return;
    const int target = FittedPaneWidth();
    const int shown = GetShownBarWidth();
    if (shown == target)
        return;
    m_bFittingBars = true;
    resizeDocks({&m_wndPageIndexBar, &m_wndSectionIndexBarNoHF, &m_wndSectionIndexBar},
                {target, target, target}, Qt::Horizontal);
    // Laid out now, while the bars' new sizes are known to be the window's own doing.
    if (layout() != nullptr)
        layout()->activate();
    m_bFittingBars = false;
}

int CChildFrame::StartingPaneWidth() {
    if (IsPaneWidthStored() || GetQuilletView() == nullptr)
        return g_nPaneWidth;
    CIndexBar& bar = SectionBarOfMode(GetQuilletView());
    if (!bar.HasTree())
        return g_nPaneWidth;
    CIndexTree& tree = bar.Tree();
    const CIndexModel& model = tree.Model();
    const QFontMetrics metrics(tree.font());
    // Real documents have a few dozen top-level sections; a file of thousands is measured no further.
    constexpr int kMeasured = 1000;
    int longest = 0;
    for (int row = 0, rows = std::min(model.rowCount(), kMeasured); row < rows; ++row) {
        QString label = model.Label(model.index(row, 0));
        while (label.endsWith(u'\n') || label.endsWith(u'\r'))
            label.chop(1);
        longest = std::max(longest, metrics.horizontalAdvance(label));
    }
    // Beside the label a row holds the branch mark, the icon and their margins; the tree its frame
    // and a scroll bar; the bar its own margins.
    const int row = tree.indentation() + tree.iconSize().width() + 4 * 3;
    const int chrome = 2 * tree.frameWidth() +
                       tree.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &tree) +
                       std::max(0, bar.width() - tree.width()) + 2;
    const int wanted = std::max(longest + row + chrome, PANE_WIDTH_DEFAULT);
    return std::min(wanted, std::max(width() / 3, PANE_WIDTH_DEFAULT));
}

void CChildFrame::SizeBars() {
    if (!m_bPaneWidthDragged)
        m_nPaneWidth = StartingPaneWidth();
    FitBars();
}
