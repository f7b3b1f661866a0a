#include "reference_layer.h"

#include "open_link.h"
#include "plain_text.h"
#include "quillet_doc.h"
#include "quillet_view.h"
#include "win_app.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>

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

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

CReferenceLayer::CReferenceLayer(CQuilletView& view) : m_view(view) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, &m_view, [this] { UpdateReferenceMarks(); });
}

void CReferenceLayer::TextChanged() {
    // The new text has no underline yet, even where the same lines are in sight.
    m_nVisibleFirstBlock = m_nVisibleLastBlock = -1;
    m_visibleRefs.clear();
    m_visibleSpans.clear();
    m_markedSpans.clear();
    m_timer.start();
}

std::vector<CViewReference> CReferenceLayer::ReferencesOfBlocks(int nFirstBlock, int nLastBlock,
                                                                const BlockPart& part) const {
    std::vector<CViewReference> refs;
    QTextDocument* doc = m_view.document();
    QTextBlock block = doc->findBlockByNumber(std::max(0, nFirstBlock));
    if (!block.isValid())
        return refs;
    // One byte per character of the control, so that offsets within a piece are the control's
    // positions: the finder reads ASCII only, anything else stands as a byte it never takes into a
    // reference. A piece cut out of a long line is fenced by such a byte on each side it was cut, so
    // that nothing reads on over the cut and its first word does not look like a line's first.
    struct Piece {
        std::size_t byteStart;
        std::size_t byteEnd;
        int position;
        int blockNumber;
        bool cutBefore;
        bool cutAfter;
    };
    std::vector<Piece> pieces;
    std::string bytes;
    for (; block.isValid() && block.blockNumber() <= nLastBlock; block = block.next()) {
        const int length = block.length() - 1;
        const auto [from, to] = part ? part(block) : std::pair<int, int>{0, length};
        const QString text = CRichEditView::BlockSlice(block, from, to);
        m_nCharactersRead += static_cast<std::size_t>(text.size());
        Piece piece{0, 0, block.position() + from, block.blockNumber(), from > 0, to < length};
        if (piece.cutBefore)
            bytes += '\x80';
        piece.byteStart = bytes.size();
        bytes.resize(piece.byteStart + static_cast<std::size_t>(text.size()));
        const QChar* chars = text.constData();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = chars[i].unicode();
            bytes[piece.byteStart + static_cast<std::size_t>(i)] = c < 0x80 ? static_cast<char>(c) : '\x80';
        }
        piece.byteEnd = bytes.size();
        if (piece.cutAfter)
            bytes += '\x80';
        bytes += '\n';
        pieces.push_back(piece);
    }
    // The RFC's own number, as its page headers and first page give it, points nowhere new; a
    // citation without an entry in the whole text points nowhere at all.
    const CQuilletDoc* rfc = m_view.GetDocument();
    const unsigned self = rfc != nullptr ? rfc->GetRfcNumber() : 0;
    const CReferenceResolver* resolver = rfc != nullptr ? &rfc->ReferenceResolver(m_view.GetMode()) : nullptr;
    for (TextReference& r : FindReferences(bytes)) {
        const auto it =
            std::upper_bound(pieces.begin(), pieces.end(), r.offset,
                             [](std::size_t offset, const Piece& p) { return offset < p.byteStart; });
        if (it == pieces.begin())
            continue;
        const Piece& piece = *(it - 1);
        // A reference against a cut may go on beyond it: the margin of the cut keeps it out of sight.
        if ((piece.cutBefore && r.offset == piece.byteStart) ||
            (piece.cutAfter && r.offset + r.length >= piece.byteEnd))
            continue;
        if (r.IsWholeRfc(self) ||
            (resolver != nullptr && !resolver->IsLive(r, static_cast<uint32_t>(piece.blockNumber))))
            continue;
        CViewReference ref;
        ref.nStart = piece.position + static_cast<int>(r.offset - piece.byteStart);
        ref.nLength = static_cast<int>(r.length);
        static_cast<ReferenceTarget&>(ref) = std::move(r);
        refs.push_back(std::move(ref));
    }
    return refs;
}

void CReferenceLayer::UpdateReferenceMarks() {
    QTextDocument* doc = m_view.document();
    const QTextBlock first =
        doc->findBlockByNumber(static_cast<int>(m_view.GetRichEditCtrl().GetFirstVisibleLine()));
    if (!first.isValid() || doc->isEmpty()) {
        m_visibleRefs.clear();
        m_nVisibleFirstBlock = m_nVisibleLastBlock = -1;
        m_visibleSpans.clear();
        m_markedSpans.clear();
        m_view.SetHighlights(HighlightLayer::References, {});
        return;
    }
    const QFontMetricsF metrics(m_view.font());
    const int lines =
        static_cast<int>(m_view.viewport()->height() / std::max(1.0, metrics.lineSpacing())) + 2;
    // A line before and after the visible ones, for references that wrap into sight.
    const int firstBlock = std::max(0, first.blockNumber() - 1);
    const int lastBlock = first.blockNumber() + lines;
    // A long line in sight was read around the part in sight: it is read again only when the sight
    // comes within half a margin of a cut. Its underlines are those of the part in sight alone, as Qt
    // goes over the whole line again for each mark it paints on it.
    std::vector<ReadSpan> needed;
    std::vector<ReadSpan> sight;
    for (QTextBlock block = doc->findBlockByNumber(firstBlock);
         block.isValid() && block.blockNumber() <= lastBlock; block = block.next())
        if (block.length() - 1 > CRichEditView::kLongLine) {
            const auto [from, to] = m_view.SpanInSight(block, kLongLineMargin / 2);
            needed.push_back({block.blockNumber(), from, to});
            const auto [shownFrom, shownTo] = m_view.SpanInSight(block, kMarkedMargin);
            sight.push_back({block.blockNumber(), shownFrom, shownTo});
        }
    const bool sameLines = firstBlock == m_nVisibleFirstBlock && lastBlock == m_nVisibleLastBlock;
    const bool spansHeld = sameLines && needed.size() == m_visibleSpans.size() &&
                           std::equal(needed.begin(), needed.end(), m_visibleSpans.begin(),
                                      [](const ReadSpan& n, const ReadSpan& r) {
                                          return n.nBlock == r.nBlock && n.nFrom >= r.nFrom && n.nTo <= r.nTo;
                                      });
    const bool sightHeld = sight.size() == m_markedSpans.size() &&
                           std::equal(sight.begin(), sight.end(), m_markedSpans.begin(),
                                      [](const ReadSpan& n, const ReadSpan& m) {
                                          return n.nBlock == m.nBlock && n.nFrom == m.nFrom && n.nTo == m.nTo;
                                      });
    if (spansHeld && sightHeld)
        return;
    if (!spansHeld) {
        m_visibleSpans.clear();
        m_visibleRefs = ReferencesOfBlocks(firstBlock, lastBlock, [this](const QTextBlock& block) {
            const std::pair<int, int> span = m_view.SpanInSight(block, kLongLineMargin);
            if (block.length() - 1 > CRichEditView::kLongLine)
                m_visibleSpans.push_back({block.blockNumber(), span.first, span.second});
            return span;
        });
        m_nVisibleFirstBlock = firstBlock;
        m_nVisibleLastBlock = lastBlock;
    }
    m_markedSpans = std::move(sight);
    auto inSight = [this, doc](const CViewReference& ref) {
        const QTextBlock block = doc->findBlock(ref.nStart);
        for (const ReadSpan& span : m_markedSpans)
            if (span.nBlock == block.blockNumber())
                return ref.nStart + ref.nLength > block.position() + span.nFrom &&
                       ref.nStart < block.position() + span.nTo;
        return true;
    };

    QList<QTextEdit::ExtraSelection> marks;
    marks.reserve(static_cast<qsizetype>(m_visibleRefs.size()));
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    for (const CViewReference& ref : m_visibleRefs) {
        if (!inSight(ref))
            continue;
        // A reference that wraps is underlined line by line, under its own characters only: not
        // under the spaces that end its first line nor under the indent of the next.
        const int end = ref.nStart + ref.nLength;
        // Characters are read one by one: a copy of each line would copy a long line per reference.
        for (QTextBlock block = doc->findBlock(ref.nStart); block.isValid() && block.position() < end;
             block = block.next()) {
            const int blockStart = block.position();
            const int length = block.length() - 1;
            int from = std::max(ref.nStart, blockStart) - blockStart;
            int to = std::min(end - blockStart, length);
            if (blockStart > ref.nStart)
                while (from < to && IsBlank(doc->characterAt(blockStart + from)))
                    ++from;
            if (end > blockStart + length)
                while (to > from && IsBlank(doc->characterAt(blockStart + to - 1)))
                    --to;
            if (from >= to)
                continue;
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(doc);
            mark.cursor.setPosition(blockStart + from);
            mark.cursor.setPosition(blockStart + to, QTextCursor::KeepAnchor);
            mark.format = underline;
            marks.append(mark);
        }
    }
    m_view.SetHighlights(HighlightLayer::References, std::move(marks));
}

std::optional<CViewReference> CReferenceLayer::ReferenceAt(int nPos) const {
    const QTextBlock block = m_view.document()->findBlock(nPos);
    if (!block.isValid())
        return std::nullopt;
    const int number = block.blockNumber();
    auto find = [nPos](const std::vector<CViewReference>& refs) -> std::optional<CViewReference> {
        for (const CViewReference& ref : refs)
            if (nPos >= ref.nStart && nPos < ref.nStart + ref.nLength)
                return ref;
        return std::nullopt;
    };
    const bool longLine = block.length() - 1 > CRichEditView::kLongLine;
    if (number > m_nVisibleFirstBlock && number < m_nVisibleLastBlock && !longLine)
        return find(m_visibleRefs);
    // Out of sight (the caret, say), or anywhere on a long line: the lines around it, far enough back
    // for an address that goes on over several lines; of a long line, the part around the column.
    const int column = nPos - block.position();
    return find(ReferencesOfBlocks(number - 4, number + 1, [column](const QTextBlock& line) {
        const int length = line.length() - 1;
        if (length <= CRichEditView::kLongLine)
            return std::pair<int, int>{0, length};
        const int from = std::clamp(column - kLongLineMargin, 0, length);
        return std::pair<int, int>{from, std::clamp(column + kLongLineMargin, from, length)};
    }));
}

std::optional<CViewReference> CReferenceLayer::ReferenceAtPoint(const QPoint& viewportPos) const {
    const QTextCursor cursor = m_view.cursorForPosition(viewportPos);
    int pos = cursor.position();
    // The cursor stands between characters: the character under the point is the one whose box
    // holds it, before or after that place.
    const QRect caret = m_view.cursorRect(cursor);
    if (viewportPos.y() < caret.top() || viewportPos.y() > caret.bottom())
        return std::nullopt; // below the last line
    if (viewportPos.x() < caret.left())
        --pos;
    if (pos < cursor.block().position() || pos >= cursor.block().position() + cursor.block().length() - 1)
        return std::nullopt;
    return ReferenceAt(pos);
}

QString CReferenceLayer::DescribeReference(const CViewReference& ref) {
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

std::optional<uint32_t> CReferenceLayer::HeadingLine(const ReferenceAnchor& anchor) const {
    const CQuilletDoc* doc = m_view.GetDocument();
    if (doc == nullptr || anchor.number.empty())
        return std::nullopt;
    return doc->ReferenceResolver(m_view.GetMode()).HeadingLine(anchor);
}

QString CReferenceLayer::ToolTipText(const CViewReference& ref) const {
    QString tip = DescribeReference(ref);
    if (ref.document.kind == ReferencedDocument::Kind::None) {
        // The heading's words after its number ("3.1.  Details", "Appendix A.  Grammar"), as the
        // line shows them.
        if (const std::optional<uint32_t> line = HeadingLine(ref.anchor)) {
            QString heading =
                m_view.document()->findBlockByNumber(static_cast<int>(*line)).text().simplified();
            if (heading.startsWith(QStringLiteral("Appendix "), Qt::CaseInsensitive))
                heading = heading.mid(9);
            const qsizetype space = heading.indexOf(QLatin1Char(' '));
            const QString title = space < 0 ? QString() : heading.mid(space + 1);
            if (!title.isEmpty())
                tip += QStringLiteral(" \u2014 ") + title;
        }
    } else if (ref.document.kind == ReferencedDocument::Kind::Rfc) {
        // Another RFC's title, as far as the program knows it, says more than its number.
        if (const CWinApp* app = AfxGetApp())
            if (const QString title = app->GetDocumentTitle(DocumentName(ref.document)); !title.isEmpty())
                tip += QLatin1Char('\n') + title;
    } else if (const CQuilletDoc* doc = m_view.GetDocument();
               doc != nullptr && ref.document.kind == ReferencedDocument::Kind::Citation) {
        // A section cited through a tag whose entry names the document: that document, by name.
        const ReferenceLanding landing = doc->ReferenceResolver(m_view.GetMode()).Resolve(ref);
        if (landing.kind == ReferenceLanding::Kind::Document) {
            CViewReference named;
            named.document = landing.document;
            named.anchor = landing.anchor;
            tip += QLatin1Char('\n') + DescribeReference(named);
        }
    }
    return tip;
}

bool CReferenceLayer::JumpToSection(const std::string& number) {
    if (number.empty())
        return false;
    ReferenceAnchor anchor;
    anchor.kind = number[0] >= 'A' && number[0] <= 'Z' ? ReferenceAnchor::Kind::Appendix
                                                       : ReferenceAnchor::Kind::Section;
    anchor.number = number;
    const std::optional<uint32_t> line = HeadingLine(anchor);
    if (!line)
        return false;
    m_view.GoToLine(*line, LineJump::ToReference);
    return true;
}

void CReferenceLayer::FollowReference(CViewReference ref) {
    const CQuilletDoc* doc = m_view.GetDocument();
    if (doc == nullptr)
        return;
    const ReferenceLanding landing = doc->ReferenceResolver(m_view.GetMode()).Resolve(ref);
    switch (landing.kind) {
    case ReferenceLanding::Kind::Nowhere:
        if (ref.document.kind == ReferencedDocument::Kind::Citation)
            m_view.ShowStatus(QStringLiteral("[%1] is not in the references of this document.")
                                  .arg(Latin1(ref.document.name)));
        else
            m_view.ShowStatus(QStringLiteral("%1 is not in this document.").arg(DescribeReference(ref)));
        return;
    case ReferenceLanding::Kind::Line:
        m_view.GoToLine(landing.line, LineJump::ToReference);
        // The entry names no document to open: the reader learns where the part is.
        if (landing.anchor.kind != ReferenceAnchor::Kind::None) {
            CViewReference part;
            part.anchor = landing.anchor;
            m_view.ShowStatus(QStringLiteral("%1 is in [%2], not in this document.")
                                  .arg(DescribeReference(part), Latin1(ref.document.name)));
        }
        return;
    case ReferenceLanding::Kind::Document:
        break;
    }
    if (landing.document.kind == ReferencedDocument::Kind::Url) {
        OpenUrlReference(Latin1(landing.document.name));
        return;
    }
    CNamedDocument target;
    target.nRfc = landing.document.kind == ReferencedDocument::Kind::Rfc ? landing.document.rfc : 0;
    target.strDraft =
        landing.document.kind == ReferencedDocument::Kind::Draft ? Latin1(landing.document.name) : QString();
    target.strAnchor = Latin1(landing.anchor.number);
    if (CWinApp* app = AfxGetApp(); app == nullptr || !app->OpenDocumentByName(target, &m_view)) {
        CViewReference named;
        static_cast<ReferenceTarget&>(named) = ref;
        named.document = landing.document;
        m_view.ShowStatus(QStringLiteral("Cannot open %1.").arg(DescribeReference(named)));
    }
}

std::optional<CViewReference> CReferenceLayer::CommandReference() const {
    if (m_contextRef)
        return m_contextRef;
    return ReferenceAt(m_view.textCursor().position());
}

bool CReferenceLayer::ToolTipEvent(QHelpEvent* event) {
    if (const std::optional<CViewReference> ref = ReferenceAtPoint(event->pos())) {
        // The reference and the title are outside text: markup in them shows as the characters it is.
        QToolTip::showText(event->globalPos(), PlainToolTip(ToolTipText(*ref)), m_view.viewport());
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void CReferenceLayer::MousePressed(QMouseEvent* event) {
    m_pressedRef.reset();
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        m_pressedRef = ReferenceAtPoint(event->position().toPoint());
        m_pressPos = event->position().toPoint();
    }
}

void CReferenceLayer::MouseMoved(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_pressedRef && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_pressedRef.reset(); // a drag: it selects
    const bool over = event->buttons() == Qt::NoButton && ReferenceAtPoint(pos).has_value();
    if (over != m_bOverReference) {
        m_bOverReference = over;
        m_view.viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::IBeamCursor);
    }
}

void CReferenceLayer::MouseReleased(QMouseEvent* event) {
    std::optional<CViewReference> pressed;
    pressed.swap(m_pressedRef);
    if (!pressed || event->button() != Qt::LeftButton || m_view.textCursor().hasSelection())
        return;
    const std::optional<CViewReference> released = ReferenceAtPoint(event->position().toPoint());
    if (released && released->nStart == pressed->nStart)
        FollowReference(*released);
}

void CReferenceLayer::ContextMenuOpens(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse)
        m_contextRef = ReferenceAtPoint(event->pos());
    else
        m_contextRef = ReferenceAt(m_view.textCursor().position());
}
