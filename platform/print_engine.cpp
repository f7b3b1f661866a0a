#include "print_engine.h"

#include "charformat.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>

namespace {

constexpr qreal POINTS_PER_INCH = 72.0;
// Sub-pixel slack, so that lines that fill the rectangle exactly are not pushed to the next sheet by
// rounding.
constexpr qreal FIT_TOLERANCE = 1e-3;

// What a character format needs for printing, resolved once per format for the device.
struct PrintFormat {
    QFont font;
    qreal ascent = 0;
    qreal descent = 0;
    qreal leading = 0;
    qreal tabWidth = 0;
    QColor color;
    QBrush background;
    bool bDrawsBlanks = false; // underline, strike-out or a background make spaces visible
};

struct LineBox {
    qreal ascent = 0;
    qreal height = 0;
};

class LineLayouter {
public:
    LineLayouter(const QPaintDevice& device, const QTextDocument& doc) : m_device(device), m_doc(doc) {}

    // A block's line from position from to position to, both inside the block.
    LineBox Measure(const QTextBlock& block, int from, int to) {
        qreal ascent = 0;
        qreal descent = 0;
        qreal leading = 0;
        bool bAny = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!Overlaps(fragment, from, to))
                continue;
            const PrintFormat& format = Format(fragment.charFormatIndex(), fragment);
            ascent = std::max(ascent, format.ascent);
            descent = std::max(descent, format.descent);
            leading = std::max(leading, format.leading);
            bAny = true;
        }
        if (!bAny) {
            // An empty line is as tall as its block's own character format, as on screen.
            const PrintFormat& format = BlockFormat(block);
            ascent = format.ascent;
            descent = format.descent;
            leading = format.leading;
        }
        return {ascent, ascent + descent + leading};
    }

    void Draw(QPainter& painter, const QTextBlock& block, int from, int to, const QRectF& rect, qreal top,
              const LineBox& box) {
        const qreal baseline = top + box.ascent;
        qreal x = rect.left();
        for (auto it = block.begin(); !it.atEnd() && x < rect.right(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!Overlaps(fragment, from, to))
                continue;
            const PrintFormat& format = Format(fragment.charFormatIndex(), fragment);
            const int begin = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            const QString text = fragment.text().mid(begin - fragment.position(), end - begin);
            painter.setFont(format.font);
            painter.setPen(format.color);
            const QFontMetricsF metrics(format.font, &m_device);
            qsizetype pieceStart = 0;
            while (pieceStart <= text.size() && x < rect.right()) {
                qsizetype tab = text.indexOf(QLatin1Char('\t'), pieceStart);
                const qsizetype pieceEnd = tab < 0 ? text.size() : tab;
                QString piece = text.mid(pieceStart, pieceEnd - pieceStart);
                // A line can be a whole file long; only what can reach the right edge is worth shaping.
                // No glyph is narrower than a sixteenth of the line height, zero-width marks aside.
                const qsizetype maxChars =
                    static_cast<qsizetype>((rect.right() - x) * 16 / std::max<qreal>(box.height, 1)) + 16;
                if (piece.size() > maxChars) {
                    const bool bSplitsPair = piece.at(maxChars).isLowSurrogate();
                    piece.truncate(bSplitsPair ? maxChars + 1 : maxChars);
                }
                if (!piece.isEmpty()) {
                    const qreal advance = metrics.horizontalAdvance(piece);
                    if (format.background.style() != Qt::NoBrush)
                        painter.fillRect(QRectF(x, top, advance, box.height), format.background);
                    if (format.bDrawsBlanks || !piece.trimmed().isEmpty())
                        painter.drawText(QPointF(x, baseline), piece);
                    x += advance;
                }
                if (tab < 0)
                    break;
                const qreal column = std::floor((x - rect.left()) / format.tabWidth + FIT_TOLERANCE) + 1;
                x = rect.left() + column * format.tabWidth;
                pieceStart = tab + 1;
            }
        }
    }

private:
    static bool Overlaps(const QTextFragment& fragment, int from, int to) {
        return fragment.position() < to && fragment.position() + fragment.length() > from;
    }

    const PrintFormat& Format(int index, const QTextFragment& fragment) {
        auto it = m_formats.find(index);
        if (it == m_formats.end())
            it = m_formats.insert(index, Resolve(fragment.charFormat()));
        return it.value();
    }

    const PrintFormat& BlockFormat(const QTextBlock& block) {
        auto it = m_blockFormats.find(block.charFormatIndex());
        if (it == m_blockFormats.end())
            it = m_blockFormats.insert(block.charFormatIndex(), Resolve(block.charFormat()));
        return it.value();
    }

    PrintFormat Resolve(const QTextCharFormat& charFormat) const {
        PrintFormat format;
        // Properties that the format leaves unset come from the document, and the point size is turned
        // into pixels of the device, not of the screen.
        format.font = QFont(charFormat.font().resolve(m_doc.defaultFont()), &m_device);
        const QFontMetricsF metrics(format.font, &m_device);
        format.ascent = metrics.ascent();
        format.descent = metrics.descent();
        format.leading = std::max<qreal>(0, metrics.leading());
        format.tabWidth = std::max<qreal>(1, TAB_COLUMNS * metrics.horizontalAdvance(QLatin1Char(' ')));
        const QBrush foreground = charFormat.foreground();
        format.color = foreground.style() == Qt::NoBrush ? QColor(Qt::black) : foreground.color();
        if (charFormat.hasProperty(PRINT_FOREGROUND_PROPERTY))
            format.color = charFormat.colorProperty(PRINT_FOREGROUND_PROPERTY);
        if (charFormat.hasProperty(QTextFormat::BackgroundBrush))
            format.background = charFormat.background();
        format.bDrawsBlanks =
            format.font.underline() || format.font.strikeOut() || format.background.style() != Qt::NoBrush;
        return format;
    }

    const QPaintDevice& m_device;
    const QTextDocument& m_doc;
    QHash<int, PrintFormat> m_formats;
    QHash<int, PrintFormat> m_blockFormats;
};

int LayoutRange(const QPaintDevice& device, QPainter* painter, const QTextDocument& doc,
                const QRectF& printRect, int start, int stop) {
    const int end = doc.characterCount() - 1;
    if (stop < 0 || stop > end)
        stop = end;
    start = std::clamp(start, 0, end);
    if (start >= stop)
        return std::max(start, stop);

    LineLayouter layouter(device, doc);
    if (painter != nullptr) {
        painter->save();
        painter->setClipRect(printRect, Qt::IntersectClip);
    }
    int result = stop;
    qreal y = printRect.top();
    bool bFirst = true;
    for (QTextBlock block = doc.findBlock(start); block.isValid() && block.position() < stop;
         block = block.next()) {
        const int from = std::max(start, block.position());
        const int to = std::min(stop, block.position() + block.length() - 1);
        const LineBox box = layouter.Measure(block, from, to);
        if (!bFirst && y + box.height > printRect.bottom() + FIT_TOLERANCE) {
            result = block.position();
            break;
        }
        if (painter != nullptr)
            layouter.Draw(*painter, block, from, to, printRect, y, box);
        y += box.height;
        bFirst = false;
    }
    if (painter != nullptr)
        painter->restore();
    return result;
}

// The end of the last character in [from, to) that is not white space, or from when there is none:
// a sheet starting at or after it would hold blank lines only. The search runs backwards from to,
// so a page costs one pass however many sheets its blank lines fill.
int EndOfLastInk(const QTextDocument& doc, int from, int to) {
    if (from >= to)
        return from;
    for (QTextBlock block = doc.findBlock(to - 1);
         block.isValid() && block.position() + block.length() > from; block = block.previous()) {
        const int begin = std::max(from, block.position()) - block.position();
        const int end = std::min(to, block.position() + block.length() - 1) - block.position();
        const QString text = block.text();
        for (int i = end - 1; i >= begin; --i) {
            if (!text.at(i).isSpace())
                return block.position() + i + 1;
        }
        if (block.position() <= from)
            break;
    }
    return from;
}

} // namespace

QRectF PrintRectangle(const QPagedPaintDevice& device, const QMargins& marginsTwips) {
    const QPageLayout layout = device.pageLayout();
    const QMarginsF margins = QMarginsF(marginsTwips) / TWIPS_PER_POINT;
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    // A painter's origin is the top left of the printable area, which lies inside the paper unless the
    // device prints the full page.
    const QPointF origin = layout.paintRect(QPageLayout::Point).topLeft();
    QRectF rect = paper.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom())
                      .translated(-origin);
    rect.setWidth(std::max<qreal>(0, rect.width()));
    rect.setHeight(std::max<qreal>(0, rect.height()));
    const qreal sx = device.logicalDpiX() / POINTS_PER_INCH;
    const qreal sy = device.logicalDpiY() / POINTS_PER_INCH;
    return QRectF(rect.x() * sx, rect.y() * sy, rect.width() * sx, rect.height() * sy);
}

int FormatRange(QPainter& painter, const QTextDocument& doc, const QRectF& printRect, int start, int stop,
                bool draw) {
    const QPaintDevice* device = painter.device();
    if (device == nullptr)
        return start;
    return LayoutRange(*device, draw ? &painter : nullptr, doc, printRect, start, stop);
}

int MeasureRange(const QPaintDevice& device, const QTextDocument& doc, const QRectF& printRect, int start,
                 int stop) {
    return LayoutRange(device, nullptr, doc, printRect, start, stop);
}

QVector<SheetRange> PlanSheets(const QTextDocument& doc, const QPagedPaintDevice& device,
                               const QVector<int>& pageBreakStarts, const QMargins& marginsTwips) {
    const int end = doc.characterCount() - 1;
    const QRectF rect = PrintRectangle(device, marginsTwips);

    // Positions out of order or beyond the text would make ranges run backwards; they are held to the
    // text and to the break before them, which leaves an empty sheet in their place.
    QVector<int> bounds;
    bounds.reserve(pageBreakStarts.size() + 2);
    bounds.append(0);
    for (int pos : pageBreakStarts)
        bounds.append(std::clamp(pos, bounds.last(), end));
    bounds.append(end);

    QVector<SheetRange> sheets;
    sheets.reserve(bounds.size() - 1);
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
        const int pageStop = bounds[i + 1];
        int pos = bounds[i];
        const int inkEnd = EndOfLastInk(doc, pos, pageStop);
        do {
            const int next = pos < pageStop ? MeasureRange(device, doc, rect, pos, pageStop) : pageStop;
            sheets.append({pos, next});
            pos = next;
        } while (pos < pageStop && pos < inkEnd);
    }
    // Every page break starts a sheet, the last one included: k breaks give at least k + 1 sheets,
    // so sheet numbers match the page index, which leaves out the same breaks as the caller.
    return sheets;
}

bool PrintSheets(QPrinter& printer, const QTextDocument& doc, const QVector<SheetRange>& sheets, int fromPage,
                 int toPage, const QMargins& marginsTwips) {
    const int count = static_cast<int>(sheets.size());
    const int first = fromPage > 0 ? fromPage : 1;
    const int last = toPage > 0 ? std::min(toPage, count) : count;
    if (first > last)
        return true; // nothing in the chosen range: no job rather than an empty page

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF rect = PrintRectangle(printer, marginsTwips);
    const bool bReverse = printer.pageOrder() == QPrinter::LastPageFirst;
    for (int n = 0; n <= last - first; ++n) {
        const int page = bReverse ? last - n : first + n;
        if (n > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        const SheetRange& sheet = sheets[page - 1];
        FormatRange(painter, doc, rect, sheet.start, sheet.stop, true);
    }
    return painter.end();
}

bool PrintDocument(QPrinter& printer, const QTextDocument& doc, const QVector<int>& pageBreakStarts,
                   const QMargins& marginsTwips) {
    const QVector<SheetRange> sheets = PlanSheets(doc, printer, pageBreakStarts, marginsTwips);
    const bool bRange = printer.printRange() == QPrinter::PageRange;
    return PrintSheets(printer, doc, sheets, bRange ? printer.fromPage() : 0, bRange ? printer.toPage() : 0,
                       marginsTwips);
}
