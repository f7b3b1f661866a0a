/*
 * Turns errata already placed in both texts into margin bars and line backgrounds for the view's
 * current mode, and works out which errata a point, a line or a command refers to. SetMarks stores
 * the list and Apply hands the view fresh bars and backgrounds; lines are block numbers from 0 in
 * the current text, so Apply has to run again when the text or the colours change. Mouse input
 * goes from a viewport point to a line, then to the marks on it, and ends in a tooltip or the open
 * handler. Press, move and release share one remembered line, and the context menu shares another
 * with CommandErrata.
 */
#include "errata_layer.h"

#include "frame.h"
#include "plain_text.h"
#include "quillet_view.h"
#include "reading_settings.h"
#include "settings.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>

namespace {

// A COLORREF keeps red in its lowest byte while QRgb keeps blue there, so the channels are taken
// one by one.
QColor ToColor(COLORREF c) {
    return QColor(static_cast<int>(GetRValue(c)), static_cast<int>(GetGValue(c)),
                  static_cast<int>(GetBValue(c)));
}

// A tint of the bar's colour over the page: soft enough that every format of the text reads on it.
QColor Tint(const QColor& bar, const QColor& page, double share) {
    // Blends per channel: a share of 0 gives the page, 1 the bar. With share 0.10, a page channel
    // of 1.0 and a bar channel of 0.5 give 0.95.
    return QColor::fromRgbF(static_cast<float>(page.redF() * (1 - share) + bar.redF() * share),
                            static_cast<float>(page.greenF() * (1 - share) + bar.greenF() * share),
                            static_cast<float>(page.blueF() * (1 - share) + bar.blueF() * share));
}

} // namespace

void CErrataLayer::SetMarks(std::vector<ErratumMark> marks) {
    m_marks = std::move(marks);
    // Both lines were chosen under the old marks; kept, they could open errata that the reader did
    // not point at.
    m_pressedLine.reset();
    m_contextLine.reset();
    Apply();
    if (CFrameWnd* frame = m_view.GetParentFrame())
        frame->OnViewErrataChanged(&m_view);
}

// Builds both lists from scratch and replaces the view's former ones, so an empty m_marks clears
// the display.
void CErrataLayer::Apply() {
    const DisplayMode mode = m_view.GetMode();
    QList<MarginMark> bars;
    QList<QTextEdit::ExtraSelection> backgrounds;
    const QColor page = m_view.palette().color(QPalette::Base);
    QTextDocument* text = m_view.document();
    for (const ErratumMark& mark : m_marks) {
        COLORREF configured = mark.bTechnical ? g_crErrataTechnical : g_crErrataEditorial;
        // On a dark page the bar keeps its contrast as the text's colours do.
        if (g_bDarkBackground)
            configured = DarkTextColor(configured);
        const QColor bar = ToColor(configured);
        const int first = static_cast<int>(mark.Line(mode));
        // A mark of zero lines still gets one. MarksAtLine applies the same minimum, and the two
        // must agree so that what is drawn can also be clicked.
        const int count = static_cast<int>(std::max<uint32_t>(1, mark.Lines(mode)));
        bars.append({first, count, bar});
        QTextCharFormat format;
        format.setBackground(Tint(bar, page, g_bDarkBackground ? 0.22 : 0.10));
        // The cursor below selects no characters; this property is what makes the background show,
        // across the full width and on empty lines too.
        format.setProperty(QTextFormat::FullWidthSelection, true);
        for (int n = first; n < first + count; ++n) {
            const QTextBlock block = text->findBlockByNumber(n);
            // A mark may run past the end of the text: with 100 blocks, one of 5 lines from 98
            // colours 98 and 99 and stops.
            if (!block.isValid())
                break;
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(block);
            selection.format = format;
            backgrounds.append(selection);
        }
    }
    m_view.SetMarginMarks(std::move(bars));
    m_view.SetHighlights(HighlightLayer::Errata, std::move(backgrounds));
}

void CErrataLayer::Open(const std::vector<uint64_t>& ids) const {
    if (m_open && !ids.empty())
        m_open(ids);
}

std::vector<const ErratumMark*> CErrataLayer::MarksAtLine(uint32_t nLine) const {
    const DisplayMode mode = m_view.GetMode();
    std::vector<const ErratumMark*> found;
    for (const ErratumMark& mark : m_marks)
        if (nLine >= mark.Line(mode) && nLine < mark.Line(mode) + std::max<uint32_t>(1, mark.Lines(mode)))
            found.push_back(&mark);
    return found;
}

std::vector<uint64_t> CErrataLayer::IdsAtLine(uint32_t nLine) const {
    std::vector<uint64_t> ids;
    for (const ErratumMark* mark : MarksAtLine(nLine))
        ids.push_back(mark->id);
    return ids;
}

std::optional<uint32_t> CErrataLayer::LineAtPoint(const QPoint& viewportPos) const {
    const QTextBlock block = m_view.cursorForPosition(viewportPos).block();
    if (!block.isValid())
        return std::nullopt;
    // cursorForPosition gives the nearest position even for a point below the text, so the block's
    // box decides whether the point is really on the line.
    const QRectF box = m_view.BlockBox(block);
    if (viewportPos.y() < box.top() || viewportPos.y() > box.bottom())
        return std::nullopt;
    return static_cast<uint32_t>(block.blockNumber());
}

QString CErrataLayer::ToolTipAtLine(uint32_t nLine) const {
    QStringList parts;
    for (const ErratumMark* mark : MarksAtLine(nLine))
        parts << mark->toolTip;
    return parts.join(QStringLiteral("\n\n"));
}

// Scans the whole list, so the marks need no order. With marks starting at 10, 40 and 25, a step
// forward from 10 gives 25 and a step back gives none; it does not wrap around.
std::optional<uint32_t> CErrataLayer::StepFrom(uint32_t nLine, bool bForward) const {
    const DisplayMode mode = m_view.GetMode();
    std::optional<uint32_t> best;
    for (const ErratumMark& mark : m_marks) {
        const uint32_t line = mark.Line(mode);
        if (bForward ? line > nLine && (!best || line < *best) : line < nLine && (!best || line > *best))
            best = line;
    }
    return best;
}

bool CErrataLayer::ToolTipEvent(QHelpEvent* event) {
    const std::optional<uint32_t> line = LineAtPoint(event->pos());
    const QString text = line ? ToolTipAtLine(*line) : QString();
    if (text.isEmpty())
        return false;
    QToolTip::showText(event->globalPos(), PlainToolTip(text), m_view.viewport());
    return true;
}

void CErrataLayer::MousePressed(QMouseEvent* event) {
    // Cleared before the tests, so a press that fails one of them also ends an earlier click.
    m_pressedLine.reset();
    if (event == nullptr || m_marks.empty() || event->button() != Qt::LeftButton ||
        event->modifiers() != Qt::NoModifier)
        return;
    m_pressPos = event->position().toPoint();
    const std::optional<uint32_t> line = LineAtPoint(m_pressPos);
    if (line && !MarksAtLine(*line).empty())
        m_pressedLine = line;
}

void CErrataLayer::MouseMoved(QMouseEvent* event) {
    // Measured as across plus down: with a start distance of 10, a move of 6 and 4 cancels the
    // click. Moving back does not revive it.
    if (m_pressedLine &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_pressedLine.reset(); // a drag selects
}

void CErrataLayer::MouseReleased(QMouseEvent* event) {
    std::optional<uint32_t> pressed;
    // Taken and cleared in one step, so a release of whatever button ends the click, and the state
    // is already clean when the handler runs.
    pressed.swap(m_pressedLine);
    if (!pressed || event->button() != Qt::LeftButton || m_view.textCursor().hasSelection())
        return;
    // A release below the last line gives no line, which never equals the pressed one.
    if (LineAtPoint(event->position().toPoint()) == pressed)
        Open(IdsAtLine(*pressed));
}

void CErrataLayer::ContextMenuOpens(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse)
        m_contextLine = LineAtPoint(event->pos());
    else
        m_contextLine = static_cast<uint32_t>(m_view.textCursor().blockNumber());
}

std::vector<uint64_t> CErrataLayer::CommandErrata() const {
    // Without a line from the menu, as when the command comes from elsewhere or the pointer was
    // below the text, the caret's line counts.
    const uint32_t line =
        m_contextLine ? *m_contextLine : static_cast<uint32_t>(m_view.textCursor().blockNumber());
    return IdsAtLine(line);
}
