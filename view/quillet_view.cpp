#include "quillet_view.h"

#include "frame.h"
#include "plain_text.h"
#include "print_engine.h"
#include "quillet_doc.h"
#include "reading_settings.h"
#include "resource_tables.h"
#include "settings.h"
#include "text_decode.h"
#include "wait_cursor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>

CQuilletView::CQuilletView(QWidget* parent) : CRichEditView(parent), m_references(*this), m_errata(*this) {
    ResetHistory();
    OnCommand<CQuilletView>(ID_HISTORY_BACK, &CQuilletView::OnBack);
    OnUpdateCommand<CQuilletView>(ID_HISTORY_BACK, &CQuilletView::OnUpdateBack);
    OnCommand<CQuilletView>(ID_HISTORY_FORWARD, &CQuilletView::OnForward);
    OnUpdateCommand<CQuilletView>(ID_HISTORY_FORWARD, &CQuilletView::OnUpdateForward);
    OnCommand<CQuilletView>(ID_VIEW_ZOOM_IN, &CQuilletView::OnViewZoomIn);
    OnUpdateCommand<CQuilletView>(ID_VIEW_ZOOM_IN, &CQuilletView::OnUpdateViewZoomIn);
    OnCommand<CQuilletView>(ID_VIEW_ZOOM_OUT, &CQuilletView::OnViewZoomOut);
    OnUpdateCommand<CQuilletView>(ID_VIEW_ZOOM_OUT, &CQuilletView::OnUpdateViewZoomOut);
    OnCommand<CQuilletView>(ID_VIEW_ZOOM_NORMAL, &CQuilletView::OnViewZoomNormal);
    OnCommand<CQuilletView>(ID_FOLLOW_REFERENCE, &CQuilletView::OnFollowReference);
    OnUpdateCommand<CQuilletView>(ID_FOLLOW_REFERENCE, &CQuilletView::OnUpdateFollowReference);
    OnCommand<CQuilletView>(ID_NEXT_ERRATUM, &CQuilletView::OnNextErratum);
    OnUpdateCommand<CQuilletView>(ID_NEXT_ERRATUM, &CQuilletView::OnUpdateErratumStep);
    OnCommand<CQuilletView>(ID_PREVIOUS_ERRATUM, &CQuilletView::OnPreviousErratum);
    OnUpdateCommand<CQuilletView>(ID_PREVIOUS_ERRATUM, &CQuilletView::OnUpdateErratumStep);
    OnCommand<CQuilletView>(ID_SHOW_ERRATUM, &CQuilletView::OnShowErratum);
    OnUpdateCommand<CQuilletView>(ID_SHOW_ERRATUM, &CQuilletView::OnUpdateShowErratum);

    viewport()->setMouseTracking(true);
    // Sideways the lines in sight stay, but a long line shows other references.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_references.SightChanged(); });
    // The zoom and the background are one for all views: whichever view or command changes them,
    // each view hears of it here and shows the change.
    connect(&ReadingSettings(), &CReadingSettings::zoomChanged, this, [this] { ApplyZoom(); });
    connect(&ReadingSettings(), &CReadingSettings::backgroundChanged, this, [this] { ApplyBackground(); });
}

CQuilletView::~CQuilletView() = default;

CQuilletDoc* CQuilletView::GetDocument() const {
    return dynamic_cast<CQuilletDoc*>(m_pDocument);
}

void CQuilletView::OnInitialUpdate() {
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    ctrl.SetReadOnly(true);
    ctrl.SetNoWrap();
    SetMargins(PRINT_MARGIN_TWIPS, PRINT_MARGIN_TWIPS, PRINT_MARGIN_TWIPS, PRINT_MARGIN_TWIPS);
    ShowText(g_bShowOriginal ? DisplayMode::Original : DisplayMode::NoHeaderFooter);
}

void CQuilletView::ShowText(DisplayMode mode) {
    CWaitCursor wait;
    // A new text starts at its top: nothing of a resting place is left to put back.
    m_bResting = false;
    ResetHistory();
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    const CQuilletDoc* doc = GetDocument();
    const bool first = m_bFirstUpdate;

    if (doc != nullptr) {
        UpdateViewFont(g_cfDefault);
        UpdatePalette();
    }
    // The window is maximised, and what the frame shows beside the view takes its place, before
    // the text goes in: each change of the view's width lays out every line again.
    if (m_bFirstUpdate && g_bMaximise)
        if (CFrameWnd* frame = GetParentFrame())
            frame->MaximizeFrame();
    if (doc != nullptr)
        m_mode = mode;
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->OnViewShowsText(this, first);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    // A switch between the texts of a shown document is painted once, in its final state: the new
    // text at its place, the references in sight underlined, the trees and the status bar following.
    // The first text's first paint shows its references too, found before it from the lines in sight.
    QWidget* port = viewport();
    const bool suspend = !first && port->updatesEnabled();
    if (suspend)
        port->setUpdatesEnabled(false);
    ctrl.SetRedraw(false);
    if (doc != nullptr)
        LoadText(*doc, mode);
    ctrl.LineScroll(-ctrl.GetFirstVisibleLine());
    ctrl.SetSel(0, 0);
    PushPosition(0);
    ctrl.SetRedraw(true);
    m_references.TextChanged();
    m_errata.TextChanged();

    m_bFirstUpdate = false;
    OnTopLineChanged();
    m_references.MarkSightNow();
    if (suspend) {
        if (CFrameWnd* frame = GetParentFrame())
            if (CMDIFrameWnd* main = frame->GetMDIFrame())
                main->OnIdle();
        port->setUpdatesEnabled(true);
        port->update();
    }
    wait.Restore();
}

void CQuilletView::LoadText(const CQuilletDoc& doc, DisplayMode mode) {
    // Copies: the settings may change while the text is laid out by a later update. The size is the
    // widget's, so that zooming needs no pass over the text.
    CHARFORMAT cfDefault = g_cfDefault;
    CHARFORMAT cfSection = g_cfSection;
    CHARFORMAT cfHeaderFooter = g_cfHeaderFooter;
    for (CHARFORMAT* cf : {&cfDefault, &cfSection, &cfHeaderFooter})
        cf->dwMask &= ~CFM_SIZE;

    CRichEditCtrl& ctrl = GetRichEditCtrl();
    // On a dark page each configured colour shows as its dark counterpart and still prints as itself.
    ctrl.SetScreenColorMap(g_bDarkBackground ? &DarkTextColor : nullptr);
    const RfcText text = doc.Text(mode);
    ctrl.SetWindowText(text.text, text.length, doc.IsUtf8() ? TextCodec::Utf8 : TextCodec::Windows1252);
    ctrl.SetSel(0, -1);
    ctrl.SetSelectionCharFormat(cfDefault);
    m_mode = mode;
    // Sections first: a heading beside a page break ends in the header and footer format.
    FormatLines(text.sectionLines, cfSection, FALSE);
    if (text.pageLines != nullptr)
        FormatLines(*text.pageLines, cfHeaderFooter, TRUE);
}

void CQuilletView::Rest() {
    const CQuilletDoc* doc = GetDocument();
    if (m_bResting || m_bFirstUpdate || doc == nullptr)
        return;
    m_rest = CurrentPlace();
    // From here on the empty control's scrolls are no moves of the reader's: the trees and the
    // status bar keep the place above.
    m_bResting = true;
    // The marks' cursors go before the text does: a cursor that a slot drops while the document
    // clears itself stays behind in the document's list of cursors. With painting suspended the
    // scroll of the emptied control marks nothing until the events in hand are done.
    for (const HighlightLayer layer :
         {HighlightLayer::References, HighlightLayer::FindMatches, HighlightLayer::Errata})
        SetHighlights(layer, {});
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    ctrl.SetRedraw(false);
    ctrl.SetWindowText("", 0, doc->IsUtf8() ? TextCodec::Utf8 : TextCodec::Windows1252);
    ctrl.SetRedraw(true);
    m_references.TextChanged();
    m_errata.TextChanged();
}

void CQuilletView::Wake() {
    const CQuilletDoc* doc = GetDocument();
    if (!m_bResting || doc == nullptr)
        return;
    m_bResting = false;
    // One paint, of the text at its place: the zoom and background of the settings may have changed
    // meanwhile, and apply now.
    QWidget* port = viewport();
    const bool suspend = port->updatesEnabled();
    if (suspend)
        port->setUpdatesEnabled(false);
    UpdateViewFont(g_cfDefault);
    UpdatePalette();
    ReloadAt(*doc, m_rest);
    OnTopLineChanged();
    m_references.MarkSightNow();
    if (suspend) {
        port->setUpdatesEnabled(true);
        port->update();
    }
}

CQuilletView::Place CQuilletView::CurrentPlace() const {
    return {verticalScrollBar()->value(), horizontalScrollBar()->value(), textCursor().anchor(),
            textCursor().position()};
}

void CQuilletView::ReloadAt(const CQuilletDoc& doc, const Place& place) {
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    ctrl.SetRedraw(false);
    LoadText(doc, m_mode);
    ctrl.SetSel(place.anchor, place.position);
    ctrl.SetRedraw(true);
    verticalScrollBar()->setValue(place.top);
    horizontalScrollBar()->setValue(place.left);
    m_references.TextChanged();
    m_errata.TextChanged();
}

long CQuilletView::TopLine() const {
    return m_bResting ? m_rest.top : std::max(0, verticalScrollBar()->value());
}

void CQuilletView::UpdatePalette() {
    QPalette palette = QApplication::palette(this);
    if (g_bDarkBackground) {
        const COLORREF page = DARK_BACKGROUND_COLOR;
        palette.setColor(QPalette::Base, QColor(GetRValue(page), GetGValue(page), GetBValue(page)));
        const COLORREF text = DarkTextColor(RGB(0, 0, 0));
        palette.setColor(QPalette::Text, QColor(GetRValue(text), GetGValue(text), GetBValue(text)));
        palette.setColor(QPalette::Highlight, QColor(38, 79, 120));
        palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    }
    setPalette(palette);
    SetFindHighlightColor(g_bDarkBackground ? QColor(96, 80, 16) : QColor(255, 232, 128));
}

void CQuilletView::ApplyBackground() {
    const CQuilletDoc* doc = GetDocument();
    // A resting view takes the background as it wakes.
    if (doc == nullptr || m_bResting)
        return;
    // The text is laid out again in the colours of the page; the reader stays where they were.
    const Place place = CurrentPlace();
    UpdatePalette();
    ReloadAt(*doc, place);
}

void CQuilletView::SetDarkBackgroundOfAllViews(bool bDark) {
    ReadingSettings().SetDarkBackground(bDark);
}

void CQuilletView::OnViewportScrolled() {
    CRichEditView::OnViewportScrolled();
    OnTopLineChanged();
    // The lines that came into sight are underlined before the paint of the scroll, so that each step
    // of a held key paints once; a scroll while painting is suspended waits for the text to settle.
    if (viewport()->updatesEnabled())
        m_references.MarkSightNow();
    else
        m_references.SightChanged();
}

void CQuilletView::OnTopLineChanged() {
    if (GetDocument() == nullptr || m_bResting)
        return;
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->OnViewScrolled(this, static_cast<uint32_t>(std::max(0, verticalScrollBar()->value())));
        // The status bar's section follows at the next idle moment.
        frame->RequestIdleUpdate();
    }
}

int CQuilletView::IndexAtOrBefore(const CDWordArray& lines, uint32_t nLine) {
    const auto it = std::upper_bound(lines.begin(), lines.end(), nLine);
    return static_cast<int>(it - lines.begin()) - 1;
}

int CQuilletView::GetSectionAtTop() const {
    const CQuilletDoc* doc = GetDocument();
    if (doc == nullptr)
        return -1;
    const auto top = static_cast<uint32_t>(TopLine());
    return IndexAtOrBefore(doc->ShownHeadings(m_mode).Lines(), top);
}

int CQuilletView::GetPageAtTop() const {
    const CQuilletDoc* doc = GetDocument();
    if (doc == nullptr || m_mode != DisplayMode::Original)
        return 0;
    const auto top = static_cast<uint32_t>(TopLine());
    return static_cast<int>(doc->PageIndex().PageOfLine(top));
}

QString CQuilletView::GetSectionAtTopText() const {
    const int section = GetSectionAtTop();
    const CQuilletDoc* doc = GetDocument();
    const ContentsReading reading = doc != nullptr ? doc->GetContentsReading() : ContentsReading::Sections;
    if (section != m_nLabelSection || m_mode != m_labelMode || reading != m_labelReading) {
        m_nLabelSection = section;
        m_labelMode = m_mode;
        m_labelReading = reading;
        m_strLabel.clear();
        if (doc != nullptr && section >= 0) {
            const std::string& heading = doc->ShownHeadings(m_mode).Text(static_cast<std::size_t>(section));
            m_strLabel = DecodeLabel(heading.data(), heading.size(),
                                     doc->IsUtf8() ? TextCodec::Utf8 : TextCodec::Windows1252)
                             .simplified();
        }
    }
    return m_strLabel;
}

void CQuilletView::UpdateViewFont(const CHARFORMAT& cfDefault) {
    // The widget's own font sets the caret and the empty area in the same face and size.
    const QTextCharFormat base = ToQTextCharFormat(cfDefault);
    QFont font = this->font();
    if (!base.fontFamilies().toStringList().isEmpty())
        font.setFamilies(base.fontFamilies().toStringList());
    const int height = cfDefault.yHeight > 0 ? cfDefault.yHeight : 200;
    font.setPointSizeF(ZoomedPointSize(height, g_nZoom));
    m_dPrintPointSize = ZoomedPointSize(height, ZOOM_NORMAL);
    font.setStyleHint(QFont::TypeWriter);
    if (font != this->font()) {
        setFont(font);
        setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * TAB_COLUMNS);
    }
}

void CQuilletView::ApplyZoom() {
    // A resting view takes the zoom as it wakes.
    if (GetDocument() == nullptr || m_bResting)
        return;
    // The plain text edit scrolls by lines, so the top line stays where it is whatever the size.
    const int top = verticalScrollBar()->value();
    UpdateViewFont(g_cfDefault);
    verticalScrollBar()->setValue(top);
    m_references.SightChanged(); // more or fewer lines in sight
}

void CQuilletView::SetZoomOfAllViews(int percent) {
    ReadingSettings().SetZoom(percent);
}

void CQuilletView::OnViewZoomIn() {
    SetZoomOfAllViews(ZoomStep(g_nZoom, 1));
}

void CQuilletView::OnViewZoomOut() {
    SetZoomOfAllViews(ZoomStep(g_nZoom, -1));
}

void CQuilletView::OnViewZoomNormal() {
    SetZoomOfAllViews(ZOOM_NORMAL);
}

void CQuilletView::OnUpdateViewZoomIn(CCmdUI* pCmdUI) {
    pCmdUI->Enable(g_nZoom < ZOOM_MAX);
}

void CQuilletView::OnUpdateViewZoomOut(CCmdUI* pCmdUI) {
    pCmdUI->Enable(g_nZoom > ZOOM_MIN);
}

void CQuilletView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        m_nWheelDelta = 0;
        CRichEditView::wheelEvent(event);
        return;
    }
    event->accept();
    m_nWheelDelta += event->angleDelta().y();
    const int steps = m_nWheelDelta / QWheelEvent::DefaultDeltasPerStep;
    if (steps == 0)
        return;
    m_nWheelDelta -= steps * QWheelEvent::DefaultDeltasPerStep;
    SetZoomOfAllViews(ZoomStep(g_nZoom, steps));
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

void CQuilletView::GoToLine(uint32_t nLine, LineJump jump) {
    Wake();
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    const long target = static_cast<long>(nLine);
    ctrl.LineScroll(target - ctrl.GetFirstVisibleLine());
    const bool recorded = jump != LineJump::HistoryStep;
    if (recorded) {
        // The first scroll may fall short while the lines on the way are still being laid out.
        const long reached = ctrl.GetFirstVisibleLine();
        if (reached != target)
            ctrl.LineScroll(target - reached);
    }
    const long pos = ctrl.LineIndex(target);
    if (pos >= 0) {
        // The caret goes with the jump, without scrolling again: Down, Find and F3 go on from here.
        const int scroll = verticalScrollBar()->value();
        QTextCursor cursor = textCursor();
        cursor.setPosition(static_cast<int>(pos));
        setTextCursor(cursor);
        verticalScrollBar()->setValue(scroll);
    }
    if (recorded) {
        PushPosition(nLine);
        m_pCitedView.clear(); // a jump of its own: Forward no longer leads to the cited document
    }
    // The index trees mark where the reader went, unless the reader chose it in one of them.
    if (jump != LineJump::FromIndex)
        if (CFrameWnd* frame = GetParentFrame())
            frame->OnViewHistoryStep(this, nLine);
    if (recorded)
        // The Back button becomes available at once.
        if (CFrameWnd* frame = GetParentFrame())
            frame->RequestIdleUpdate();
}

void CQuilletView::ShowStatus(const QString& text) const {
    if (CFrameWnd* frame = GetParentFrame())
        frame->ShowStatus(text, 6000);
}

void CQuilletView::OnFollowReference() {
    const std::optional<CViewReference> ref = m_references.CommandReference();
    m_references.ContextMenuClosed();
    if (ref)
        m_references.FollowReference(*ref);
}

void CQuilletView::OnUpdateFollowReference(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_references.CommandReference().has_value());
}

void CQuilletView::StepErratum(bool bForward) {
    const auto caret = static_cast<uint32_t>(std::max(0, textCursor().blockNumber()));
    if (const std::optional<uint32_t> line = m_errata.StepFrom(caret, bForward))
        GoToLine(*line, LineJump::ToReference);
    else
        ShowStatus(bForward ? QStringLiteral("No erratum after this line.")
                            : QStringLiteral("No erratum before this line."));
}

void CQuilletView::OnNextErratum() {
    StepErratum(true);
}

void CQuilletView::OnPreviousErratum() {
    StepErratum(false);
}

void CQuilletView::OnUpdateErratumStep(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_errata.Marks().empty());
}

void CQuilletView::OnShowErratum() {
    const std::vector<uint64_t> ids = m_errata.CommandErrata();
    m_errata.ContextMenuClosed();
    m_errata.Open(ids);
}

void CQuilletView::OnUpdateShowErratum(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_errata.CommandErrata().empty());
}

void CQuilletView::OnMarginClicked(int nBlock) {
    m_errata.Open([&] {
        std::vector<uint64_t> ids;
        for (const ErratumMark* mark : m_errata.MarksAtLine(static_cast<uint32_t>(nBlock)))
            ids.push_back(mark->id);
        return ids;
    }());
}

QString CQuilletView::MarginToolTip(int nBlock) const {
    return m_errata.ToolTipAtLine(static_cast<uint32_t>(nBlock));
}

bool CQuilletView::viewportEvent(QEvent* event) {
    // Whatever brought a resting view into sight without its frame knowing, the text follows at
    // once; the paint under way shows the page without it.
    if (event->type() == QEvent::Paint && m_bResting)
        QTimer::singleShot(0, this, [this] { Wake(); });
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // A reference's own tooltip comes before its line's errata.
        if (!m_references.ReferenceAtPoint(help->pos()) && m_errata.ToolTipEvent(help))
            return true;
        return m_references.ToolTipEvent(help);
    }
    return CRichEditView::viewportEvent(event);
}

void CQuilletView::mousePressEvent(QMouseEvent* event) {
    m_references.MousePressed(event);
    // A click on a reference follows it; only elsewhere on the line does it open the line's errata.
    if (!m_references.ReferenceAtPoint(event->position().toPoint()))
        m_errata.MousePressed(event);
    else
        m_errata.MousePressed(nullptr);
    CRichEditView::mousePressEvent(event);
}

void CQuilletView::mouseMoveEvent(QMouseEvent* event) {
    m_references.MouseMoved(event);
    m_errata.MouseMoved(event);
    CRichEditView::mouseMoveEvent(event);
}

void CQuilletView::mouseReleaseEvent(QMouseEvent* event) {
    CRichEditView::mouseReleaseEvent(event);
    m_references.MouseReleased(event);
    m_errata.MouseReleased(event);
}

void CQuilletView::contextMenuEvent(QContextMenuEvent* event) {
    m_references.ContextMenuOpens(event);
    m_errata.ContextMenuOpens(event);
    CRichEditView::contextMenuEvent(event);
    // The command runs from the menu's loop; what was chosen on is gone with the menu.
    m_references.ContextMenuClosed();
    m_errata.ContextMenuClosed();
}

void CQuilletView::resizeEvent(QResizeEvent* event) {
    CRichEditView::resizeEvent(event);
    m_references.SightChanged();
}

void CQuilletView::LinkCitingView(CQuilletView* citing) {
    if (citing == nullptr || citing == this)
        return;
    m_pCitingView = citing;
    m_nCitingLine = static_cast<uint32_t>(citing->TopLine());
    m_nArrivalPos = m_history.m_nHistoryPos;
    citing->m_pCitedView = this;
}

void CQuilletView::Activate(CQuilletView* view) {
    if (CFrameWnd* frame = view->GetParentFrame())
        frame->ActivateFrame();
}

void CQuilletView::OnBack() {
    CQuilletView* citing = m_pCitingView.data();
    if (m_history.CanGoBack() && (citing == nullptr || m_history.m_nHistoryPos > m_nArrivalPos)) {
        GoToLine(m_history.Back(), LineJump::HistoryStep);
    } else if (citing != nullptr) {
        Activate(citing);
        citing->GoToLine(m_nCitingLine, LineJump::HistoryStep);
        citing->m_pCitedView = this;
    }
}

void CQuilletView::OnForward() {
    if (m_history.CanGoForward())
        GoToLine(m_history.Forward(), LineJump::HistoryStep);
    else if (CQuilletView* cited = m_pCitedView.data())
        Activate(cited);
}

void CQuilletView::OnUpdateBack(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_history.CanGoBack() || !m_pCitingView.isNull());
}

void CQuilletView::OnUpdateForward(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_history.CanGoForward() || !m_pCitedView.isNull());
}

QMenu* CQuilletView::GetContextMenu() {
    CFrameWnd* frame = GetParentFrame();
    CMDIFrameWnd* mainFrame = frame != nullptr ? frame->GetMDIFrame() : nullptr;
    if (mainFrame == nullptr)
        return nullptr;
    // The view's window becomes the active one first, so that the commands reach this view.
    frame->ActivateFrame();
    mainFrame->UpdateAllCommands();
    const MenuResource& resource = ContextMenuResource(IDR_EDIT_CONTEXT);
    auto* menu = new QMenu(this);
    menu->setTitle(QString::fromUtf8(resource.title));
    if (m_references.HasContextReference())
        if (QAction* follow = mainFrame->GetAction(ID_FOLLOW_REFERENCE)) {
            menu->addAction(follow);
            menu->addSeparator();
        }
    if (!m_errata.CommandErrata().empty())
        if (QAction* show = mainFrame->GetAction(ID_SHOW_ERRATUM)) {
            menu->addAction(show);
            menu->addSeparator();
        }
    for (const MenuItemResource& item : resource.items) {
        if (item.id == ID_SEPARATOR)
            menu->addSeparator();
        else if (QAction* action = mainFrame->GetAction(item.id))
            menu->addAction(action);
    }
    return menu;
}

bool CQuilletView::OnPrint(QPrinter& printer) {
    Wake();
    QVector<int> starts;
    const CQuilletDoc* doc = GetDocument();
    // Only the text with its furniture has pages to lay out one to a sheet.
    if (doc != nullptr && doc->Text(m_mode).pageLines != nullptr) {
        // Positions come from the control, one per sheet break, in text order.
        CRichEditCtrl& ctrl = GetRichEditCtrl();
        const RfcText shown = doc->Text(m_mode);
        const CDWordArray sheetBreaks = doc->PageIndex().SheetBreaks(shown.text, shown.length);
        starts.reserve(static_cast<qsizetype>(sheetBreaks.size()));
        for (const uint32_t line : sheetBreaks) {
            const long pos = ctrl.LineIndex(static_cast<long>(line));
            if (pos >= 0)
                starts << static_cast<int>(pos);
        }
    }
    // Sheets show the configured size whatever the zoom: the formats leave the size to the
    // document's default font, which is the zoomed one only on screen.
    QTextDocument* text = document();
    const QFont screenFont = text->defaultFont();
    QFont printFont = screenFont;
    printFont.setPointSizeF(m_dPrintPointSize);
    const bool bSwap = printFont != screenFont;
    if (bSwap)
        text->setDefaultFont(printFont);
    const bool bPrinted = PrintDocument(printer, *text, starts, GetMargins());
    if (bSwap)
        text->setDefaultFont(screenFont);
    return bPrinted;
}
