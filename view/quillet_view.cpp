#include "quillet_view.h"

#include "frame.h"
#include "print_engine.h"
#include "quillet_doc.h"
#include "resource_tables.h"
#include "settings.h"
#include "wait_cursor.h"

#include <QFontMetricsF>
#include <QMenu>

CQuilletView::CQuilletView(QWidget* parent) : CRichEditView(parent) {
    ResetHistory();
    OnCommand<CQuilletView>(ID_HISTORY_BACK, &CQuilletView::OnBack);
    OnUpdateCommand<CQuilletView>(ID_HISTORY_BACK, &CQuilletView::OnUpdateBack);
    OnCommand<CQuilletView>(ID_HISTORY_FORWARD, &CQuilletView::OnForward);
    OnUpdateCommand<CQuilletView>(ID_HISTORY_FORWARD, &CQuilletView::OnUpdateForward);
}

CQuilletView::~CQuilletView() = default;

CQuilletDoc* CQuilletView::GetDocument() const {
    return dynamic_cast<CQuilletDoc*>(m_pDocument);
}

void CQuilletView::OnInitialUpdate() {
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    ctrl.SetReadOnly(true);
    ctrl.SetNoWrap();
    SetMargins(720, 720, 720, 720);
    ShowText(g_bShowOriginal ? DisplayMode::Original : DisplayMode::NoHeaderFooter);
}

void CQuilletView::ShowText(DisplayMode mode) {
    CWaitCursor wait;
    ResetHistory();
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    const CQuilletDoc* doc = GetDocument();
    const bool first = m_bFirstUpdate;

    // Copies: the settings may change while the text is laid out by a later update.
    const CHARFORMAT cfDefault = g_cfDefault;
    const CHARFORMAT cfSection = g_cfSection;
    const CHARFORMAT cfHeaderFooter = g_cfHeaderFooter;

    if (doc != nullptr) {
        // The widget's own font sets the caret and the empty area in the same face and size.
        const QTextCharFormat base = ToQTextCharFormat(cfDefault);
        QFont font = this->font();
        if (!base.fontFamilies().toStringList().isEmpty())
            font.setFamilies(base.fontFamilies().toStringList());
        if (base.hasProperty(QTextFormat::FontPointSize))
            font.setPointSizeF(base.fontPointSize());
        font.setStyleHint(QFont::TypeWriter);
        if (font != this->font()) {
            setFont(font);
            setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * 8);
        }
    }

    ctrl.SetRedraw(false);
    if (doc != nullptr) {
        const RfcText text = doc->Text(mode);
        ctrl.SetWindowText(text.text, text.length);
        ctrl.SetSel(0, -1);
        ctrl.SetSelectionCharFormat(cfDefault);
        m_mode = mode;
        // Sections first: a heading beside a page break ends in the header and footer format.
        FormatLines(text.sectionLines, cfSection, FALSE);
        if (text.pageLines != nullptr)
            FormatLines(*text.pageLines, cfHeaderFooter, TRUE);
    }
    ctrl.LineScroll(-ctrl.GetFirstVisibleLine());
    ctrl.SetSel(0, 0);
    PushPosition(0);
    ctrl.SetRedraw(true);

    if (m_bFirstUpdate) {
        if (g_bMaximise)
            if (auto* frame = dynamic_cast<CMDIChildWnd*>(GetParentFrame()))
                frame->MDIMaximize();
        m_bFirstUpdate = false;
    }
    if (CFrameWnd* frame = GetParentFrame())
        frame->OnViewShowsText(this, first);
    wait.Restore();
}

void CQuilletView::FormatLines(const CDWordArray& lines, const CHARFORMAT& cf, BOOL bWithNeighbours) {
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    for (const uint32_t n : lines) {
        const long line = static_cast<long>(n);
        long start = 0;
        long end = 0;
        if (!bWithNeighbours) {
            start = ctrl.LineIndex(line);
            if (start < 0)
                continue; // a line the control does not have
            end = start + ctrl.LineLength(start);
        } else {
            start = ctrl.LineIndex(line > 0 ? line - 1 : line);
            if (start < 0)
                continue;
            const long next = ctrl.LineIndex(line + 1);
            if (next == -1) {
                const long own = ctrl.LineIndex(line);
                end = own < 0 ? start + ctrl.LineLength(start) : own + ctrl.LineLength(own);
            } else {
                end = next + ctrl.LineLength(next);
            }
        }
        ctrl.SetSel(start, end);
        ctrl.SetSelectionCharFormat(cf);
    }
}

void CQuilletView::ScrollToLine(uint32_t nLine) {
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    ctrl.LineScroll(static_cast<long>(nLine) - ctrl.GetFirstVisibleLine());
}

void CQuilletView::OnBack() {
    ScrollToLine(m_history.Back());
}

void CQuilletView::OnForward() {
    ScrollToLine(m_history.Forward());
}

void CQuilletView::OnUpdateBack(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_history.CanGoBack());
}

void CQuilletView::OnUpdateForward(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_history.CanGoForward());
}

QMenu* CQuilletView::GetContextMenu() {
    auto* frame = dynamic_cast<CMDIChildWnd*>(GetParentFrame());
    CMDIFrameWnd* mainFrame = frame != nullptr ? frame->GetMDIFrame() : nullptr;
    if (mainFrame == nullptr)
        return nullptr;
    // The view's window becomes the active one first, so that the commands reach this view.
    frame->MDIActivate();
    mainFrame->UpdateAllCommands();
    const MenuResource& resource = ContextMenuResource(IDR_EDIT_CONTEXT);
    auto* menu = new QMenu(this);
    menu->setTitle(QString::fromUtf8(resource.title));
    for (const MenuItemResource& item : resource.items) {
        if (item.id == ID_SEPARATOR)
            menu->addSeparator();
        else if (QAction* action = mainFrame->GetAction(item.id))
            menu->addAction(action);
    }
    return menu;
}

bool CQuilletView::OnPrint(QPrinter& printer) {
    QVector<int> starts;
    const CQuilletDoc* doc = GetDocument();
    const CDWordArray* pageLines = doc != nullptr ? doc->Text(m_mode).pageLines : nullptr;
    if (pageLines != nullptr) {
        // Positions come from the control, one per page break, in text order.
        CRichEditCtrl& ctrl = GetRichEditCtrl();
        starts.reserve(static_cast<qsizetype>(pageLines->size()));
        for (const uint32_t line : *pageLines) {
            const long pos = ctrl.LineIndex(static_cast<long>(line));
            if (pos >= 0)
                starts << static_cast<int>(pos);
        }
    }
    return PrintDocument(printer, *document(), starts);
}
