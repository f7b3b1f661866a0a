#include "rich_edit.h"

#include "banded_paint_style.h"
#include "find_dialog.h"
#include "frame.h"
#include "message_box.h"
#include "plain_text.h"
#include "print_engine.h"
#include "text_decode.h"
#include "text_search.h"
#include "win_app.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

QString ResolveFontFamily(const QString& face) {
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(face);
    if (it != cache.constEnd())
        return *it;
    QString family;
    const QStringList families = QFontDatabase::families();
    if (!face.isEmpty() && families.contains(face, Qt::CaseInsensitive)) {
        family = face;
    } else {
        // Faces named by a setting but missing here: metric-compatible stand-ins first, then the
        // system's fixed-pitch face, never a proportional one.
        static const char* const kStandIns[] = {"Liberation Mono", "Cousine", "DejaVu Sans Mono",
                                                "Noto Sans Mono"};
        const bool courier = face.startsWith(QLatin1String("Courier"), Qt::CaseInsensitive);
        if (courier || !QFontDatabase::isFixedPitch(face)) {
            for (const char* standIn : kStandIns)
                if (families.contains(QLatin1String(standIn))) {
                    family = QLatin1String(standIn);
                    break;
                }
        }
        if (family.isEmpty())
            family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }
    cache.insert(face, family);
    return family;
}

QTextCharFormat ToQTextCharFormat(const CHARFORMAT& cf) {
    QTextCharFormat format;
    if (cf.dwMask & CFM_FACE) {
        const QString face = QString::fromUtf8(cf.szFaceName, qstrnlen(cf.szFaceName, LF_FACESIZE));
        format.setFontFamilies({ResolveFontFamily(face)});
        format.setFontFixedPitch(true);
    }
    if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0)
        format.setFontPointSize(cf.yHeight / TWIPS_PER_POINT);
    if ((cf.dwMask & CFM_COLOR) && !(cf.dwEffects & CFE_AUTOCOLOR))
        format.setForeground(
            QColor(GetRValue(cf.crTextColor), GetGValue(cf.crTextColor), GetBValue(cf.crTextColor)));
    if (cf.dwMask & CFM_BOLD)
        format.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (cf.dwMask & CFM_UNDERLINE)
        format.setFontUnderline((cf.dwEffects & CFE_UNDERLINE) != 0);
    if (cf.dwMask & CFM_ITALIC)
        format.setFontItalic((cf.dwEffects & CFE_ITALIC) != 0);
    return format;
}

// ---------------------------------------------------------------------------------------------

void CRichEditCtrl::SetWindowText(const char* bytes, std::size_t length, TextCodec codec) {
    m_strPendingText = DecodeDocumentText(bytes, length, codec);
    m_bTextPending = true;
    m_bSelectAllPending = false;
    m_pendingFormat = QTextCharFormat();
    // Only while painting is suspended may the text wait; it is in place when painting resumes.
    if (!m_bRedrawOff)
        Flush();
}

void CRichEditCtrl::Flush() const {
    if (!m_bTextPending)
        return;
    m_bTextPending = false;
    auto* self = const_cast<CRichEditCtrl*>(this);
    QTextDocument* doc = m_pEdit->document();
    // A text taller than the view brings the vertical scroll bar, and the narrower view would lay
    // every line out again: the bar comes first, while the view is still empty.
    QScrollBar* bar = m_pEdit->verticalScrollBar();
    if (m_pEdit->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !bar->isVisible()) {
        const qsizetype rows =
            m_pEdit->viewport()->height() / std::max(1, m_pEdit->fontMetrics().lineSpacing());
        qsizetype lines = 0;
        for (qsizetype from = 0; lines <= rows;) {
            from = m_strPendingText.indexOf(QLatin1Char('\n'), from);
            if (from < 0)
                break;
            ++lines;
            ++from;
        }
        if (lines > rows) {
            bar->setRange(0, static_cast<int>(lines));
            // The scroll area shows its bars through a queued call.
            QCoreApplication::sendPostedEvents(m_pEdit, QEvent::MetaCall);
        }
    }
    // A cursor on the document is moved along by every insertion; the old selection goes first.
    self->m_selection = QTextCursor();
    doc->clear();
    QTextCursor cursor(doc);
    cursor.insertText(m_strPendingText, self->m_pendingFormat);
    m_strPendingText.clear();
    self->m_selection = QTextCursor(doc);
    if (self->m_bSelectAllPending) {
        self->m_selection.setPosition(doc->characterCount() - 1, QTextCursor::KeepAnchor);
        self->m_bSelectAllPending = false;
    }
    // Changes made while painting is off are laid out once, when it resumes.
    if (m_bRedrawOff)
        self->BeginEditBlock();
    else
        m_pEdit->setTextCursor(self->m_selection);
}

void CRichEditCtrl::BeginEditBlock() {
    if (m_bEditBlockOpen)
        return;
    QTextCursor(m_pEdit->document()).beginEditBlock();
    m_bEditBlockOpen = true;
}

void CRichEditCtrl::SetSel(long nStart, long nEnd) {
    if (m_bTextPending && nStart == 0 && nEnd == -1) {
        m_bSelectAllPending = true;
        return;
    }
    Flush();
    QTextDocument* doc = m_pEdit->document();
    const long last = doc->characterCount() - 1;
    auto clamp = [last](long pos) { return pos < 0 || pos > last ? last : pos; };
    const long start = nStart < 0 ? last : clamp(nStart);
    const long end = (nStart == 0 && nEnd == -1) ? last : clamp(nEnd);
    if (m_selection.isNull() || m_selection.document() != doc)
        m_selection = QTextCursor(doc);
    m_selection.setPosition(static_cast<int>(start));
    m_selection.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    if (!m_bRedrawOff)
        m_pEdit->setTextCursor(m_selection);
}

void CRichEditCtrl::GetSel(long& nStart, long& nEnd) const {
    Flush();
    const QTextCursor cursor = m_bRedrawOff ? m_selection : m_pEdit->textCursor();
    nStart = cursor.selectionStart();
    nEnd = cursor.selectionEnd();
}

QTextCharFormat CRichEditCtrl::ScreenFormat(const CHARFORMAT& cf) const {
    QTextCharFormat format = ToQTextCharFormat(cf);
    if (m_screenColorMap && (cf.dwMask & CFM_COLOR) && !(cf.dwEffects & CFE_AUTOCOLOR)) {
        format.setProperty(PRINT_FOREGROUND_PROPERTY, format.foreground().color());
        const COLORREF shown = m_screenColorMap(cf.crTextColor);
        format.setForeground(QColor(GetRValue(shown), GetGValue(shown), GetBValue(shown)));
    }
    return format;
}

void CRichEditCtrl::SetSelectionCharFormat(const CHARFORMAT& cf) {
    if (m_bTextPending && m_bSelectAllPending) {
        m_pendingFormat.merge(ScreenFormat(cf));
        return;
    }
    Flush();
    if (!m_bRedrawOff || m_selection.isNull())
        m_selection = m_pEdit->textCursor();
    m_selection.mergeCharFormat(ScreenFormat(cf));
}

long CRichEditCtrl::LineIndex(long nLine) const {
    Flush();
    if (nLine < 0)
        return -1;
    const QTextBlock block = m_pEdit->document()->findBlockByNumber(static_cast<int>(nLine));
    return block.isValid() ? block.position() : -1;
}

long CRichEditCtrl::LineLength(long nPos) const {
    Flush();
    const QTextBlock block = m_pEdit->document()->findBlock(static_cast<int>(nPos));
    return block.isValid() ? block.length() - 1 : 0;
}

long CRichEditCtrl::GetFirstVisibleLine() const {
    Flush();
    // Without wrapping every line is one block, and the plain text edit scrolls by blocks.
    return m_pEdit->verticalScrollBar()->value();
}

void CRichEditCtrl::LineScroll(long nLines) {
    Flush();
    QScrollBar* bar = m_pEdit->verticalScrollBar();
    const long target = std::clamp<long>(bar->value() + nLines, bar->minimum(), bar->maximum());
    bar->setValue(static_cast<int>(target));
}

long CRichEditCtrl::LineFromChar(long nPos) const {
    Flush();
    if (nPos < 0) {
        const QTextCursor cursor = m_bRedrawOff ? m_selection : m_pEdit->textCursor();
        return m_pEdit->document()->findBlock(cursor.selectionStart()).blockNumber();
    }
    return m_pEdit->document()->findBlock(static_cast<int>(nPos)).blockNumber();
}

long CRichEditCtrl::GetLineCount() const {
    Flush();
    return m_pEdit->document()->blockCount();
}

long CRichEditCtrl::GetTextLength() const {
    Flush();
    return m_pEdit->document()->characterCount() - 1;
}

void CRichEditCtrl::SetReadOnly(bool bReadOnly) {
    m_pEdit->setReadOnly(bReadOnly);
    if (bReadOnly)
        m_pEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void CRichEditCtrl::SetRedraw(bool bRedraw) {
    if (!bRedraw) {
        if (m_bRedrawOff)
            return;
        m_bRedrawOff = true;
        // Painting suspended by the caller around a larger change stays so until the caller resumes.
        m_bUpdatesWereOn = m_pEdit->viewport()->updatesEnabled();
        m_pEdit->viewport()->setUpdatesEnabled(false);
        if (!m_bTextPending) {
            m_selection = m_pEdit->textCursor();
            BeginEditBlock();
        }
        return;
    }
    if (!m_bRedrawOff)
        return;
    Flush();
    if (m_bEditBlockOpen) {
        QTextCursor(m_pEdit->document()).endEditBlock();
        m_bEditBlockOpen = false;
    }
    m_bRedrawOff = false;
    // The selection made meanwhile becomes the control's own; this scrolls only if the caret is
    // out of sight.
    const int scroll = m_pEdit->verticalScrollBar()->value();
    m_pEdit->setTextCursor(m_selection);
    m_pEdit->verticalScrollBar()->setValue(scroll);
    if (m_bUpdatesWereOn) {
        m_pEdit->viewport()->setUpdatesEnabled(true);
        m_pEdit->viewport()->update();
    }
}

void CRichEditCtrl::SetNoWrap() {
    m_pEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pEdit->setWordWrapMode(QTextOption::NoWrap);
}

// ---------------------------------------------------------------------------------------------

CRichEditView::CRichEditView(QWidget* parent) : QPlainTextEdit(parent), m_ctrl(this) {
    setUndoRedoEnabled(false);
    // The text's scroll bar is as tall as the window: painted in bands, it keeps Qt's painting on
    // this thread.
    verticalScrollBar()->setStyle(CBandedPaintStyle::Shared());
    m_countTimer.setSingleShot(true);
    m_countTimer.setInterval(0);
    connect(&m_countTimer, &QTimer::timeout, this, [this] { CountMatchesStep(); });
    setContextMenuPolicy(Qt::DefaultContextMenu);
    OnCommand<CRichEditView>(ID_EDIT_COPY, &CRichEditView::OnEditCopy);
    OnUpdateCommand<CRichEditView>(ID_EDIT_COPY, &CRichEditView::OnUpdateEditCopy);
    OnCommand<CRichEditView>(ID_EDIT_SELECT_ALL, &CRichEditView::OnEditSelectAll);
    OnUpdateCommand<CRichEditView>(ID_EDIT_SELECT_ALL, &CRichEditView::OnUpdateNeedText);
    OnCommand<CRichEditView>(ID_EDIT_FIND, &CRichEditView::OnEditFind);
    OnUpdateCommand<CRichEditView>(ID_EDIT_FIND, &CRichEditView::OnUpdateNeedText);
    OnCommand<CRichEditView>(ID_EDIT_REPLACE, &CRichEditView::OnEditReplace);
    OnUpdateCommand<CRichEditView>(ID_EDIT_REPLACE, &CRichEditView::OnUpdateNeedText);
    OnCommand<CRichEditView>(ID_EDIT_REPEAT, &CRichEditView::OnEditRepeat);
    OnUpdateCommand<CRichEditView>(ID_EDIT_REPEAT, &CRichEditView::OnUpdateEditRepeat);
    OnCommand<CRichEditView>(ID_FILE_PRINT, &CRichEditView::OnFilePrint);
    OnCommand<CRichEditView>(ID_FILE_PRINT_DIRECT, &CRichEditView::OnFilePrintDirect);
    OnCommand<CRichEditView>(ID_FILE_PRINT_PREVIEW, &CRichEditView::OnFilePrintPreview);
    // Paging by key scrolls the text without a signal of the scroll bar, and bringing the caret into
    // sight may scroll without a distance in the update it asks for: both sources are heard, and the
    // first line in sight tells whether the lines moved since the hook last ran.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { NoteViewportScroll(); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int) { NoteViewportScroll(); });
    m_pMargin = new QWidget(this);
    m_pMargin->setObjectName(QStringLiteral("marginMarks"));
    m_pMargin->setCursor(Qt::PointingHandCursor);
    m_pMargin->installEventFilter(this);
    m_pMargin->hide();
    connect(this, &QPlainTextEdit::updateRequest, m_pMargin, [this](const QRect&, int) {
        if (!m_marginMarks.isEmpty())
            m_pMargin->update();
    });
    // Sideways the lines in sight stay the same, but on a long line other matches come into sight.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { RequestFindHighlights(); });
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        // A change of formats alone leaves the text and its matches as they were.
        if (removed != added)
            ++m_nTextChanges;
        RequestFindHighlights();
    });
}

CRichEditView::~CRichEditView() = default;

QString CRichEditView::MatchText(int ordinal, int count) {
    return QStringLiteral("Match %1 of %2").arg(ordinal).arg(count);
}

void CRichEditView::SetFindHighlightColor(const QColor& color) {
    if (color == m_findHighlightColor)
        return;
    m_findHighlightColor = color;
    RequestFindHighlights();
}

void CRichEditView::ClearFindHighlights() {
    m_bFindHighlights = false;
    SetHighlights(HighlightLayer::FindMatches, {});
}

QRect CRichEditView::SelectionOnScreen() const {
    const QTextCursor selection = textCursor();
    QTextCursor from = selection;
    from.setPosition(selection.selectionStart());
    QTextCursor to = selection;
    to.setPosition(selection.selectionEnd());
    const QRect rect = cursorRect(from).united(cursorRect(to)).intersected(viewport()->rect());
    if (rect.isEmpty())
        return {};
    return QRect(viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

void CRichEditView::NoteViewportScroll() {
    if (m_nKeyDepth > 0)
        return;
    const int top = firstVisibleBlock().blockNumber();
    if (top == m_nScrolledTopBlock)
        return;
    m_nScrolledTopBlock = top;
    OnViewportScrolled();
}

void CRichEditView::OnViewportScrolled() {
    RequestFindHighlights();
}

void CRichEditView::RequestFindHighlights() {
    if (!m_bFindHighlights || m_bHighlightsPending)
        return;
    m_bHighlightsPending = true;
    // The marks may have been made for the same sight meanwhile (Find marks its own at once).
    QTimer::singleShot(0, this, [this] {
        if (m_bHighlightsPending)
            UpdateFindHighlights();
    });
}

void CRichEditView::ShowFindHighlights(const QStringList& words, bool matchCase, bool wholeWord) {
    m_highlightWords.clear();
    for (const QString& word : words)
        if (!word.isEmpty() && !m_highlightWords.contains(word))
            m_highlightWords << word;
    // Find Next counts the matches of its own search again, and a count still running for an earlier
    // search would say a number for words no longer marked.
    m_highlightSearch = FindState{};
    m_highlightSearch.bMatchCase = matchCase;
    m_highlightSearch.bWholeWord = wholeWord;
    m_bMatchesCounted = false;
    m_countTimer.stop();
    m_bFindHighlights = !m_highlightWords.isEmpty();
    if (m_bFindHighlights)
        UpdateFindHighlights();
    else
        ClearFindHighlights();
}

std::pair<int, int> CRichEditView::SpanInSight(const QTextBlock& block, int margin) const {
    const int length = std::max(0, block.length() - 1);
    if (length <= kLongLine)
        return {0, length};
    // Without wrapping a block is one line, and the horizontal scroll bar counts pixels of it.
    const QTextLayout* layout = block.layout();
    const qreal left = horizontalScrollBar()->value() - (layout != nullptr ? layout->position().x() : 0.0);
    const qreal right = left + viewport()->width();
    int from = 0;
    int to = 0;
    if (layout != nullptr && layout->lineCount() > 0) {
        const QTextLine line = layout->lineAt(0);
        from = line.xToCursor(std::max<qreal>(0, left));
        to = line.xToCursor(right, QTextLine::CursorOnCharacter) + 1;
    } else {
        // Not laid out yet: the columns of the fixed-pitch face, at least one character wide each.
        const qreal advance = std::max<qreal>(1, fontMetrics().horizontalAdvance(QLatin1Char(' ')));
        from = static_cast<int>(std::max<qreal>(0, left) / advance);
        to = static_cast<int>(right / advance) + 1;
    }
    from = std::clamp(from - margin, 0, length);
    to = std::clamp(to + margin, from, length);
    return {from, to};
}

QString CRichEditView::BlockSlice(const QTextBlock& block, int from, int to) {
    if (from == 0 && to >= block.length() - 1)
        return block.text();
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + from);
    cursor.setPosition(block.position() + to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

void CRichEditView::UpdateFindHighlights() {
    m_bHighlightsPending = false;
    if (!m_bFindHighlights)
        return;
    QTextCharFormat format;
    format.setBackground(m_findHighlightColor);
    QList<QTextEdit::ExtraSelection> marks;
    const qreal bottom = viewport()->height();
    const QPointF offset = contentOffset();
    qsizetype longest = 0;
    for (const QString& word : m_highlightWords)
        longest = std::max(longest, word.size());
    // A match never spans a line end (the search text is one line), so each line is searched alone;
    // a long one only around the sight, a character more on each side telling where words end.
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (blockBoundingGeometry(block).translated(offset).top() > bottom)
            break;
        const auto [spanFrom, spanTo] = SpanInSight(block, static_cast<int>(longest) + 1);
        const int from = std::max(0, spanFrom - 1);
        const int to = std::min(block.length() - 1, spanTo + 1);
        const QString text = BlockSlice(block, from, to);
        for (const QString& word : m_highlightWords) {
            const QList<int> starts =
                MatchStarts(text, word, m_highlightSearch.bMatchCase, m_highlightSearch.bWholeWord);
            for (int start : starts) {
                // A match at a cut of the line may be part of a longer word than the slice shows.
                if ((start == 0 && from > 0) ||
                    (start + word.size() == text.size() && to < block.length() - 1))
                    continue;
                QTextCursor cursor(block);
                cursor.setPosition(block.position() + from + start);
                cursor.setPosition(block.position() + from + start + static_cast<int>(word.size()),
                                   QTextCursor::KeepAnchor);
                marks.append({cursor, format});
            }
        }
    }
    SetHighlights(HighlightLayer::FindMatches, std::move(marks));
}

void CRichEditView::resizeEvent(QResizeEvent* event) {
    // Without wrapping a line is laid out the same at any width, yet the plain text edit lays every
    // line out again when the width changes, and the text document then keeps a layout object for
    // each of its lines for as long as the text lives: 11 MiB on the largest RFCs for a window that
    // comes to its size after its documents were opened (a start with files to open). A view at
    // least as wide as its text was last laid out for is told of its height alone: the width of the
    // text stays that of its widest line, all the horizontal scroll bar needs. A narrower one lays
    // its lines out again, so that the text is never wider than its lines.
    const int width = viewport()->width();
    if (lineWrapMode() == QPlainTextEdit::NoWrap && event->oldSize().width() != event->size().width() &&
        !document()->isEmpty() && width >= m_nLaidOutWidth) {
        QResizeEvent sameWidth(event->size(),
                               QSize(event->size().width(), std::max(0, event->oldSize().height())));
        QPlainTextEdit::resizeEvent(&sameWidth);
    } else {
        QPlainTextEdit::resizeEvent(event);
        if (event->oldSize().width() != event->size().width())
            m_nLaidOutWidth = width;
    }
    PlaceMargin();
    RequestFindHighlights();
}

void CRichEditView::SetMargins(int left, int top, int right, int bottom) {
    m_nMargins[0] = left;
    m_nMargins[1] = top;
    m_nMargins[2] = right;
    m_nMargins[3] = bottom;
}

void CRichEditView::SetHighlights(HighlightLayer layer, QList<QTextEdit::ExtraSelection> selections) {
    m_highlights[static_cast<int>(layer)] = std::move(selections);
    setExtraSelections(m_highlights[static_cast<int>(HighlightLayer::Errata)] +
                       m_highlights[static_cast<int>(HighlightLayer::References)] +
                       m_highlights[static_cast<int>(HighlightLayer::FindMatches)]);
}

void CRichEditView::SetMarginMarks(QList<MarginMark> marks) {
    m_marginMarks = std::move(marks);
    const bool shown = !m_marginMarks.isEmpty();
    setViewportMargins(shown ? kMarginWidth : 0, 0, 0, 0);
    m_pMargin->setVisible(shown);
    PlaceMargin();
    m_pMargin->update();
}

void CRichEditView::PlaceMargin() {
    const QRect area = contentsRect();
    m_pMargin->setGeometry(area.left(), area.top(), kMarginWidth, viewport()->height());
}

int CRichEditView::BlockAtMargin(const QPoint& marginPos) const {
    // The strip and the viewport share their top edge.
    const QTextCursor cursor = cursorForPosition(QPoint(0, marginPos.y()));
    const QTextBlock block = cursor.block();
    if (!block.isValid())
        return -1;
    const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
    return marginPos.y() <= box.bottom() ? block.blockNumber() : -1;
}

void CRichEditView::PaintMargin() {
    QPainter painter(m_pMargin);
    painter.fillRect(m_pMargin->rect(), palette().color(QPalette::Base));
    const int height = viewport()->height();
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(offset);
        if (box.top() > height)
            break;
        const int number = block.blockNumber();
        // The last mark that holds the block is the one painted: few marks share a line.
        const MarginMark* found = nullptr;
        for (const MarginMark& mark : m_marginMarks)
            if (number >= mark.nFirstBlock && number < mark.nFirstBlock + mark.nBlocks)
                found = &mark;
        if (found != nullptr)
            painter.fillRect(QRectF(1, box.top(), kMarginWidth - 2, box.height()), found->color);
    }
}

bool CRichEditView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pMargin) {
        switch (event->type()) {
        case QEvent::Paint:
            PaintMargin();
            return true;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                const int block = BlockAtMargin(mouse->position().toPoint());
                if (block >= 0)
                    OnMarginClicked(block);
            }
            return true;
        }
        case QEvent::ToolTip: {
            const auto* help = static_cast<QHelpEvent*>(event);
            const int block = BlockAtMargin(help->pos());
            const QString text = block >= 0 ? MarginToolTip(block) : QString();
            if (text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), PlainToolTip(text), m_pMargin);
            return true;
        }
        default:
            break;
        }
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

QMenu* CRichEditView::GetContextMenu() {
    return nullptr;
}

void CRichEditView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = GetContextMenu();
    if (menu == nullptr)
        return;
    // The menu is a child of this widget, which may go while the menu is open.
    QPointer<QMenu> guard(menu);
    menu->exec(event->globalPos());
    delete guard.data();
}

namespace {

// How long a search's note ("Passed the end of the document") stays in the status bar.
constexpr int kStatusMessageMs = 4000;

// The last search of the run, which Find Next repeats in whichever view is active.
FindState& LastSearch() {
    static FindState state;
    return state;
}

QPointer<CFindReplaceDialog>& TheFindDialog() {
    static QPointer<CFindReplaceDialog> dialog;
    return dialog;
}

CRichEditView* ActiveRichEditView() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pMainWnd == nullptr)
        return nullptr;
    return dynamic_cast<CRichEditView*>(app->m_pMainWnd->GetActiveView());
}

void ShowStatus(const QString& text) {
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd != nullptr)
        app->m_pMainWnd->statusBar()->showMessage(text, kStatusMessageMs);
}

const QString kReadOnly = QStringLiteral("This document is read-only: nothing was replaced.");

// The print commands print within the margins of Page Setup; a job that is not theirs (printing to a
// PDF from the command line) keeps the margins the view was given.
void TakePageSetupMargins(CRichEditView& view) {
    if (const CWinApp* app = AfxGetApp()) {
        const QMargins m = app->GetPrintMargins();
        view.SetMargins(m.left(), m.top(), m.right(), m.bottom());
    }
}

} // namespace

void CRichEditView::OnEditCopy() {
    copy();
}

void CRichEditView::OnUpdateEditCopy(CCmdUI* pCmdUI) {
    pCmdUI->Enable(textCursor().hasSelection());
}

void CRichEditView::OnEditSelectAll() {
    selectAll();
}

void CRichEditView::OnUpdateNeedText(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!document()->isEmpty());
}

void CRichEditView::OnUpdateEditRepeat(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!document()->isEmpty() && LastSearch().CanRepeat());
}

void CRichEditView::OnEditFind() {
    QPointer<CFindReplaceDialog>& dialog = TheFindDialog();
    if (!dialog) {
        dialog = new CFindReplaceDialog(window());
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        QObject::connect(dialog, &CFindReplaceDialog::findNext, dialog, [] {
            LastSearch() = TheFindDialog()->GetState();
            if (CRichEditView* view = ActiveRichEditView())
                view->FindNext(LastSearch());
        });
        auto refuse = [] {
            LastSearch() = TheFindDialog()->GetState();
            AfxMessageBox(kReadOnly, QMessageBox::Information);
        };
        QObject::connect(dialog, &CFindReplaceDialog::replaceCurrent, dialog, refuse);
        QObject::connect(dialog, &CFindReplaceDialog::replaceAll, dialog, refuse);
        dialog->SetState(LastSearch());
    }
    // A selection within one line is the likely search text.
    const QString selected = textCursor().selectedText();
    dialog->ShowDialog(false, selected.contains(QChar::ParagraphSeparator) ? QString() : selected);
}

void CRichEditView::OnEditReplace() {
    OnEditFind();
    TheFindDialog()->ShowDialog(true);
}

void CRichEditView::OnEditRepeat() {
    FindNext(LastSearch());
}

bool CRichEditView::FindNext(const FindState& state) {
    if (!state.CanRepeat())
        return false;
    const int scrollBefore = verticalScrollBar()->value();
    // Selecting the match and centring it scroll twice: what follows the lines in sight (their
    // references and matches) is marked once, for the place where the search leaves them.
    ++m_nKeyDepth;
    const FindResult result = FindTextInEdit(this, state);
    // A match that had to be scrolled into sight stands in the middle, with its context around it,
    // rather than on the window's last line.
    if (result != FindResult::NotFound && verticalScrollBar()->value() != scrollBefore)
        centerCursor();
    --m_nKeyDepth;
    NoteViewportScroll();
    if (result == FindResult::NotFound) {
        ClearFindHighlights();
        AfxMessageBox(QStringLiteral("Cannot find \"%1\".").arg(state.strFind), QMessageBox::Information);
        return false;
    }
    m_highlightSearch = state;
    m_highlightWords = QStringList{state.strFind};
    m_bFindHighlights = true;
    UpdateFindHighlights();
    if (QPointer<CFindReplaceDialog>& dialog = TheFindDialog())
        dialog->MoveClearOf(SelectionOnScreen());
    QString note;
    if (result == FindResult::FoundAfterWrap)
        note = state.bForward ? QStringLiteral("Passed the end of the document; continued from the start. ")
                              : QStringLiteral("Passed the start of the document; continued from the end. ");
    m_nCountFor = textCursor().selectionStart();
    m_strCountNote = note;
    if (m_bMatchesCounted && m_nCountedAtChange == m_nTextChanges && SameSearch(m_countedSearch, state)) {
        ShowMatchCount();
        return true;
    }
    // The selection and the marks in sight are painted first; the whole text is counted after, a part
    // at each pass of the event loop, and the status bar says the count when it is known. A search
    // repeated while its count runs waits for the same count.
    if (!m_countTimer.isActive() || m_nCountingAtChange != m_nTextChanges ||
        !SameSearch(m_countingSearch, state)) {
        m_countingSearch = state;
        m_nCountingAtChange = m_nTextChanges;
        m_countingStarts.clear();
        m_nCountNext = 0;
        m_countTimer.start();
    }
    ShowStatus(note.trimmed());
    return true;
}

bool CRichEditView::SameSearch(const FindState& a, const FindState& b) {
    return a.strFind == b.strFind && a.bMatchCase == b.bMatchCase && a.bWholeWord == b.bWholeWord;
}

void CRichEditView::CountMatchesStep() {
    // A text changed since the search began is not the one the count was for.
    if (m_nCountingAtChange != m_nTextChanges) {
        m_countingStarts.clear();
        return;
    }
    // The document is read a part of its lines at a time, never copied whole: the text did not change
    // since the count began, so its positions still hold.
    const QTextDocument& doc = *document();
    m_nCountNext = AppendMatchStarts(doc, m_countingSearch.strFind, m_countingSearch.bMatchCase,
                                     m_countingSearch.bWholeWord, m_nCountNext, m_nCountNext + kCountStep,
                                     m_countingStarts);
    if (m_nCountNext < doc.characterCount() - 1) {
        m_countTimer.start();
        return;
    }
    m_countedStarts = std::move(m_countingStarts);
    m_countingStarts.clear();
    m_countedSearch = m_countingSearch;
    m_bMatchesCounted = true;
    m_nCountedAtChange = m_nCountingAtChange;
    ShowMatchCount();
}

void CRichEditView::ShowMatchCount() {
    // The matches counted are those Find Next steps through from the start; one found by starting
    // inside another ("aa" in "aaa") counts as the one it overlaps.
    int ordinal =
        static_cast<int>(std::upper_bound(m_countedStarts.cbegin(), m_countedStarts.cend(), m_nCountFor) -
                         m_countedStarts.cbegin());
    ordinal = std::max(ordinal, 1);
    ShowStatus(m_strCountNote + MatchText(ordinal, static_cast<int>(m_countedStarts.size())));
}

bool CRichEditView::OnPreparePrinting(QPrinter& printer) {
    QPrintDialog dialog(&printer, window());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

bool CRichEditView::OnPrint(QPrinter& printer) {
    return PrintDocument(printer, *document(), {}, GetMargins());
}

void CRichEditView::OnFilePrint() {
    TakePageSetupMargins(*this);
    QPrinter& printer = AfxGetApp()->GetPrinter();
    printer.setPrintRange(QPrinter::AllPages);
    if (!OnPreparePrinting(printer))
        return;
    if (!OnPrint(printer))
        AfxMessageBox(QStringLiteral("The document could not be printed."));
}

void CRichEditView::OnFilePrintDirect() {
    TakePageSetupMargins(*this);
    QPrinter& printer = AfxGetApp()->GetPrinter();
    printer.setPrintRange(QPrinter::AllPages);
    if (!OnPrint(printer))
        AfxMessageBox(QStringLiteral("The document could not be printed."));
}

void CRichEditView::OnFilePrintPreview() {
    TakePageSetupMargins(*this);
    QPrinter& printer = AfxGetApp()->GetPrinter();
    // A page range chosen for an earlier job must not hide sheets from the preview.
    printer.setPrintRange(QPrinter::AllPages);
    QPrintPreviewDialog preview(&printer, window());
    preview.setWindowTitle(QStringLiteral("Print Preview"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter* target) { OnPrint(*target); });
    preview.resize(window()->size() * 0.9);
    CMDIFrameWnd* frame = AfxGetApp() != nullptr ? AfxGetApp()->m_pMainWnd : nullptr;
    if (frame != nullptr)
        frame->OnSetPreviewMode(TRUE);
    preview.exec();
    if (frame != nullptr)
        frame->OnSetPreviewMode(FALSE);
}

void CRichEditView::keyPressEvent(QKeyEvent* event) {
    // Read-only: keys that would change the text do nothing; the rest move and select.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_bFindHighlights) {
        ClearFindHighlights();
        event->accept();
        return;
    }
    // A key may scroll more than once on its way, Page Down first bringing the caret into sight:
    // the hook hears of the place where the key leaves the text.
    ++m_nKeyDepth;
    QPlainTextEdit::keyPressEvent(event);
    --m_nKeyDepth;
    NoteViewportScroll();
}

// Read-only stops keys only: while its text is selectable by keyboard the plain text edit still offers
// itself to input methods and inserts what they commit. So none is offered the text, and a commit that
// arrives anyway is refused.
QVariant CRichEditView::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImEnabled && isReadOnly())
        return false;
    return QPlainTextEdit::inputMethodQuery(query);
}

void CRichEditView::inputMethodEvent(QInputMethodEvent* event) {
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool CRichEditView::canInsertFromMimeData(const QMimeData*) const {
    return false;
}

void CRichEditView::insertFromMimeData(const QMimeData*) {}
