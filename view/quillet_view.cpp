#include "quillet_view.h"

#include "frame.h"
#include "open_link.h"
#include "plain_text.h"
#include "print_engine.h"
#include "quillet_doc.h"
#include "reading_settings.h"
#include "resource_tables.h"
#include "settings.h"
#include "text_decode.h"
#include "wait_cursor.h"
#include "win_app.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace {

void OpenUrlReference(const QString& url) {
    const int result = OpenLink(url, SW_SHOWNORMAL);
    if (result <= 32)
        ShowOpenError(result);
}

// A reference's words are ASCII: the finder takes no other byte into one.
QString Latin1(const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// The name by which the application opens another document and knows its title.
QString DocumentName(const ReferencedDocument& document) {
    return document.kind == ReferencedDocument::Kind::Rfc ? QStringLiteral("RFC%1").arg(document.rfc)
                                                          : Latin1(document.name);
}

} // namespace

CQuilletView::CQuilletView(QWidget* parent) : CRichEditView(parent) {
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

    viewport()->setMouseTracking(true);
    m_refTimer.setSingleShot(true);
    m_refTimer.setInterval(0);
    QObject::connect(&m_refTimer, &QTimer::timeout, this, [this] { UpdateReferenceMarks(); });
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
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(GetParentFrame()))
            frame->MDIMaximize();
    if (doc != nullptr)
        m_mode = mode;
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->OnViewShowsText(this, first);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    ctrl.SetRedraw(false);
    if (doc != nullptr)
        LoadText(*doc, mode);
    ctrl.LineScroll(-ctrl.GetFirstVisibleLine());
    ctrl.SetSel(0, 0);
    PushPosition(0);
    ctrl.SetRedraw(true);
    m_nVisibleFirstBlock = m_nVisibleLastBlock = -1;
    m_visibleRefs.clear();
    m_refTimer.start();

    m_bFirstUpdate = false;
    OnTopLineChanged();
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
    if (doc == nullptr)
        return;
    UpdatePalette();
    // The text is laid out again in the colours of the page; the reader stays where they were.
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    // Positions, not a cursor: a cursor would move with the text as it is set again.
    const int anchor = textCursor().anchor();
    const int position = textCursor().position();
    ctrl.SetRedraw(false);
    LoadText(*doc, m_mode);
    ctrl.SetSel(anchor, position);
    ctrl.SetRedraw(true);
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(left);
    // The new text has no underline yet, even where the same lines are in sight.
    m_nVisibleFirstBlock = m_nVisibleLastBlock = -1;
    m_visibleRefs.clear();
    m_refTimer.start();
}

void CQuilletView::SetDarkBackgroundOfAllViews(bool bDark) {
    const bool bChanged = (g_bDarkBackground != 0) != bDark;
    StoreDarkBackground(bDark ? 1 : 0);
    if (!bChanged)
        return;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* view = dynamic_cast<CQuilletView*>(widget))
            view->ApplyBackground();
}

void CQuilletView::OnViewportScrolled() {
    CRichEditView::OnViewportScrolled();
    OnTopLineChanged();
    m_refTimer.start();
}

void CQuilletView::OnTopLineChanged() {
    if (GetDocument() == nullptr)
        return;
    if (CFrameWnd* frame = GetParentFrame())
        frame->OnViewScrolled(this, static_cast<uint32_t>(std::max(0, verticalScrollBar()->value())));
    // The status bar's section follows at the next idle moment.
    if (auto* child = dynamic_cast<CMDIChildWnd*>(GetParentFrame()))
        if (CMDIFrameWnd* main = child->GetMDIFrame())
            main->RequestIdleUpdate();
}

int CQuilletView::IndexAtOrBefore(const CDWordArray& lines, uint32_t nLine) {
    const auto it = std::upper_bound(lines.begin(), lines.end(), nLine);
    return static_cast<int>(it - lines.begin()) - 1;
}

int CQuilletView::GetSectionAtTop() const {
    const CQuilletDoc* doc = GetDocument();
    if (doc == nullptr)
        return -1;
    const auto top = static_cast<uint32_t>(std::max(0, verticalScrollBar()->value()));
    return IndexAtOrBefore(doc->Text(m_mode).sectionLines, top);
}

int CQuilletView::GetPageAtTop() const {
    const CQuilletDoc* doc = GetDocument();
    if (doc == nullptr || m_mode != DisplayMode::Original)
        return 0;
    // Page k + 1 begins on the line after the k-th page break.
    const auto top = static_cast<uint32_t>(std::max(0, verticalScrollBar()->value()));
    return top == 0 ? 0 : IndexAtOrBefore(doc->m_arPageLines, top - 1) + 1;
}

QString CQuilletView::GetSectionAtTopText() const {
    const int section = GetSectionAtTop();
    if (section != m_nLabelSection || m_mode != m_labelMode) {
        m_nLabelSection = section;
        m_labelMode = m_mode;
        m_strLabel.clear();
        const CQuilletDoc* doc = GetDocument();
        if (doc != nullptr && section >= 0) {
            const RfcText text = doc->Text(m_mode);
            const SectionHeading& heading = text.headings[static_cast<std::size_t>(section)];
            m_strLabel = DecodeLabel(heading.text.data(), heading.text.size(),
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
    if (GetDocument() == nullptr)
        return;
    // The plain text edit scrolls by lines, so the top line stays where it is whatever the size.
    const int top = verticalScrollBar()->value();
    UpdateViewFont(g_cfDefault);
    verticalScrollBar()->setValue(top);
    m_refTimer.start(); // more or fewer lines in sight
}

void CQuilletView::SetZoomOfAllViews(int percent) {
    const int zoom = std::clamp(percent, ZOOM_MIN, ZOOM_MAX);
    if (zoom == g_nZoom)
        return;
    StoreZoom(zoom);
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* view = dynamic_cast<CQuilletView*>(widget))
            view->ApplyZoom();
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
    if (recorded)
        PushPosition(nLine);
    // The index trees mark where the reader went, unless the reader chose it in one of them.
    if (jump != LineJump::FromIndex)
        if (CFrameWnd* frame = GetParentFrame())
            frame->OnViewHistoryStep(this, nLine);
    if (recorded)
        // The Back button becomes available at once.
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(GetParentFrame()))
            if (frame->GetMDIFrame() != nullptr)
                frame->GetMDIFrame()->RequestIdleUpdate();
}

std::vector<CViewReference> CQuilletView::ReferencesOfBlocks(int nFirstBlock, int nLastBlock) const {
    std::vector<CViewReference> refs;
    QTextDocument* doc = document();
    QTextBlock block = doc->findBlockByNumber(std::max(0, nFirstBlock));
    if (!block.isValid())
        return refs;
    const int base = block.position();
    // One byte per character of the control, so that offsets are the control's positions: the
    // finder reads ASCII only, anything else stands as a byte it never takes into a reference.
    std::string bytes;
    for (; block.isValid() && block.blockNumber() <= nLastBlock; block = block.next()) {
        const QString text = block.text();
        const std::size_t at = bytes.size();
        bytes.resize(at + static_cast<std::size_t>(text.size()) + 1);
        const QChar* chars = text.constData();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = chars[i].unicode();
            bytes[at + static_cast<std::size_t>(i)] = c < 0x80 ? static_cast<char>(c) : '\x80';
        }
        bytes.back() = '\n';
    }
    // The RFC's own number, as its page headers and first page give it, points nowhere new.
    const CQuilletDoc* rfc = GetDocument();
    const unsigned self = rfc != nullptr ? rfc->GetRfcNumber() : 0;
    for (TextReference& r : FindReferences(bytes))
        if (!r.IsWholeRfc(self)) {
            CViewReference ref;
            ref.nStart = base + static_cast<int>(r.offset);
            ref.nLength = static_cast<int>(r.length);
            static_cast<ReferenceTarget&>(ref) = std::move(r);
            refs.push_back(std::move(ref));
        }
    return refs;
}

void CQuilletView::UpdateReferenceMarks() {
    const QTextBlock first = firstVisibleBlock();
    if (!first.isValid() || document()->isEmpty()) {
        m_visibleRefs.clear();
        m_nVisibleFirstBlock = m_nVisibleLastBlock = -1;
        SetHighlights(HighlightLayer::References, {});
        return;
    }
    const QFontMetricsF metrics(font());
    const int lines = static_cast<int>(viewport()->height() / std::max(1.0, metrics.lineSpacing())) + 2;
    // A line before and after the visible ones, for references that wrap into sight.
    const int firstBlock = std::max(0, first.blockNumber() - 1);
    const int lastBlock = first.blockNumber() + lines;
    if (firstBlock == m_nVisibleFirstBlock && lastBlock == m_nVisibleLastBlock)
        return;
    m_visibleRefs = ReferencesOfBlocks(firstBlock, lastBlock);
    m_nVisibleFirstBlock = firstBlock;
    m_nVisibleLastBlock = lastBlock;

    QList<QTextEdit::ExtraSelection> marks;
    marks.reserve(static_cast<qsizetype>(m_visibleRefs.size()));
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    for (const CViewReference& ref : m_visibleRefs) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document());
        mark.cursor.setPosition(ref.nStart);
        mark.cursor.setPosition(ref.nStart + ref.nLength, QTextCursor::KeepAnchor);
        mark.format = underline;
        marks.append(mark);
    }
    SetHighlights(HighlightLayer::References, std::move(marks));
}

std::optional<CViewReference> CQuilletView::ReferenceAt(int nPos) const {
    const QTextBlock block = document()->findBlock(nPos);
    if (!block.isValid())
        return std::nullopt;
    const int number = block.blockNumber();
    auto find = [nPos](const std::vector<CViewReference>& refs) -> std::optional<CViewReference> {
        for (const CViewReference& ref : refs)
            if (nPos >= ref.nStart && nPos < ref.nStart + ref.nLength)
                return ref;
        return std::nullopt;
    };
    if (number > m_nVisibleFirstBlock && number < m_nVisibleLastBlock)
        return find(m_visibleRefs);
    // Out of sight (the caret, say): the lines around it, far enough back for an address that
    // goes on over several lines.
    return find(ReferencesOfBlocks(number - 4, number + 1));
}

std::optional<CViewReference> CQuilletView::ReferenceAtPoint(const QPoint& viewportPos) const {
    const QTextCursor cursor = cursorForPosition(viewportPos);
    int pos = cursor.position();
    // The cursor stands between characters: the character under the point is the one whose box
    // holds it, before or after that place.
    const QRect caret = cursorRect(cursor);
    if (viewportPos.y() < caret.top() || viewportPos.y() > caret.bottom())
        return std::nullopt; // below the last line
    if (viewportPos.x() < caret.left())
        --pos;
    if (pos < cursor.block().position() || pos >= cursor.block().position() + cursor.block().length() - 1)
        return std::nullopt;
    return ReferenceAt(pos);
}

QString CQuilletView::DescribeReference(const CViewReference& ref) {
    const QString number = Latin1(ref.anchor.number);
    QString anchor;
    if (ref.anchor.kind == ReferenceAnchor::Kind::Section)
        anchor = QStringLiteral("Section ") + number;
    else if (ref.anchor.kind == ReferenceAnchor::Kind::Appendix)
        anchor = QStringLiteral("Appendix ") + number;
    QString document;
    switch (ref.document.kind) {
    case ReferencedDocument::Kind::None:
        return anchor;
    case ReferencedDocument::Kind::Rfc:
        document = QStringLiteral("RFC ") + QString::number(ref.document.rfc);
        break;
    case ReferencedDocument::Kind::Citation:
        document = QLatin1Char('[') + Latin1(ref.document.name) + QLatin1Char(']');
        break;
    case ReferencedDocument::Kind::Draft:
    case ReferencedDocument::Kind::Url:
        return Latin1(ref.document.name);
    }
    return anchor.isEmpty() ? document : document + QStringLiteral(", ") + anchor;
}

bool CQuilletView::JumpToSection(const std::string& number) {
    const CQuilletDoc* doc = GetDocument();
    if (doc == nullptr || number.empty())
        return false;
    const RfcText shown = doc->Text(m_mode);
    const std::string_view text(shown.text, shown.length);
    // Appendix headings are not in the section index: their heading lines are looked up in the text.
    const std::optional<uint32_t> line = number[0] >= 'A' && number[0] <= 'Z'
                                             ? FindAppendixHeading(text, number)
                                             : FindSectionHeading(text, shown.sectionLines, number);
    if (!line)
        return false;
    GoToLine(*line, LineJump::ToReference);
    return true;
}

void CQuilletView::FollowReference(const CViewReference& ref) {
    switch (ref.kind) {
    case ReferenceKind::Section:
    case ReferenceKind::Appendix:
        if (!JumpToSection(ref.anchor.number))
            ShowStatus(QStringLiteral("%1 is not in this document.").arg(DescribeReference(ref)));
        return;
    case ReferenceKind::Citation: {
        const CQuilletDoc* doc = GetDocument();
        const std::string& tag = ref.document.name;
        std::optional<uint32_t> line;
        if (doc != nullptr) {
            const RfcText shown = doc->Text(m_mode);
            line = FindCitationEntry(std::string_view(shown.text, shown.length), tag);
        }
        if (line)
            GoToLine(*line, LineJump::ToReference);
        else
            ShowStatus(QStringLiteral("[%1] is not in the references of this document.").arg(Latin1(tag)));
        return;
    }
    case ReferenceKind::Rfc:
    case ReferenceKind::Draft:
        if (CWinApp* app = AfxGetApp();
            app == nullptr || !app->OpenDocumentByName(DocumentName(ref.document), Latin1(ref.anchor.number)))
            ShowStatus(QStringLiteral("Cannot open %1.").arg(DescribeReference(ref)));
        return;
    case ReferenceKind::Url:
        OpenUrlReference(Latin1(ref.document.name));
        return;
    }
}

void CQuilletView::ShowStatus(const QString& text) const {
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd != nullptr)
        app->m_pMainWnd->statusBar()->showMessage(text, 6000);
}

void CQuilletView::OnFollowReference() {
    std::optional<CViewReference> ref = m_contextRef;
    if (!ref)
        ref = ReferenceAt(textCursor().position());
    m_contextRef.reset();
    if (ref)
        FollowReference(*ref);
}

void CQuilletView::OnUpdateFollowReference(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_contextRef.has_value() || ReferenceAt(textCursor().position()).has_value());
}

bool CQuilletView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<CViewReference> ref = ReferenceAtPoint(help->pos())) {
            QString tip = DescribeReference(*ref);
            // Another RFC's title, as far as the program knows it, says more than its number.
            if (ref->kind == ReferenceKind::Rfc)
                if (const CWinApp* app = AfxGetApp())
                    if (const QString title = app->GetDocumentTitle(DocumentName(ref->document));
                        !title.isEmpty())
                        tip += QLatin1Char('\n') + title;
            // The reference and the title are outside text: markup in them shows as the characters it is.
            QToolTip::showText(help->globalPos(), PlainToolTip(tip), viewport());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return CRichEditView::viewportEvent(event);
}

void CQuilletView::mousePressEvent(QMouseEvent* event) {
    m_pressedRef.reset();
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        m_pressedRef = ReferenceAtPoint(event->position().toPoint());
        m_pressPos = event->position().toPoint();
    }
    CRichEditView::mousePressEvent(event);
}

void CQuilletView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_pressedRef && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_pressedRef.reset(); // a drag: it selects
    const bool over = event->buttons() == Qt::NoButton && ReferenceAtPoint(pos).has_value();
    if (over != m_bOverReference) {
        m_bOverReference = over;
        viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
    CRichEditView::mouseMoveEvent(event);
}

void CQuilletView::mouseReleaseEvent(QMouseEvent* event) {
    std::optional<CViewReference> pressed;
    pressed.swap(m_pressedRef);
    CRichEditView::mouseReleaseEvent(event);
    if (!pressed || event->button() != Qt::LeftButton || textCursor().hasSelection())
        return;
    const std::optional<CViewReference> released = ReferenceAtPoint(event->position().toPoint());
    if (released && released->nStart == pressed->nStart)
        FollowReference(*released);
}

void CQuilletView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse)
        m_contextRef = ReferenceAtPoint(event->pos());
    else
        m_contextRef = ReferenceAt(textCursor().position());
    CRichEditView::contextMenuEvent(event);
    // The command runs from the menu's loop; what was chosen on is gone with the menu.
    m_contextRef.reset();
}

void CQuilletView::resizeEvent(QResizeEvent* event) {
    CRichEditView::resizeEvent(event);
    m_refTimer.start();
}

void CQuilletView::OnBack() {
    GoToLine(m_history.Back(), LineJump::HistoryStep);
}

void CQuilletView::OnForward() {
    GoToLine(m_history.Forward(), LineJump::HistoryStep);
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
    if (m_contextRef)
        if (QAction* follow = mainFrame->GetAction(ID_FOLLOW_REFERENCE)) {
            menu->addAction(follow);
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
    QVector<int> starts;
    const CQuilletDoc* doc = GetDocument();
    const CDWordArray* pageLines = doc != nullptr ? doc->Text(m_mode).pageLines : nullptr;
    if (pageLines != nullptr) {
        // Positions come from the control, one per page break, in text order.
        CRichEditCtrl& ctrl = GetRichEditCtrl();
        // A last break that closes the text starts no sheet, as it starts no page.
        const std::size_t count = pageLines->size() - (doc->LastBreakEndsText() ? 1 : 0);
        starts.reserve(static_cast<qsizetype>(count));
        for (std::size_t i = 0; i < count; ++i) {
            const uint32_t line = (*pageLines)[i];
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
    const bool bPrinted = PrintDocument(printer, *text, starts);
    if (bSwap)
        text->setDefaultFont(screenFont);
    return bPrinted;
}
