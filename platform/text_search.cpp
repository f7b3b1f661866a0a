#include "text_search.h"

#include <algorithm>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

bool IsWordCodePoint(char32_t c) {
    // A combining mark continues the word it follows, so "cafe" is not a whole word of "cafe\u0301".
    return c == U'_' || QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

bool IsWordCharBefore(const QString& text, qsizetype pos) {
    if (pos <= 0)
        return false;
    const QChar c = text.at(pos - 1);
    if (c.isLowSurrogate() && pos >= 2 && text.at(pos - 2).isHighSurrogate())
        return IsWordCodePoint(QChar::surrogateToUcs4(text.at(pos - 2), c));
    return IsWordCodePoint(c.unicode());
}

bool IsWordCharAt(const QString& text, qsizetype pos) {
    if (pos >= text.size())
        return false;
    const QChar c = text.at(pos);
    if (c.isHighSurrogate() && pos + 1 < text.size() && text.at(pos + 1).isLowSurrogate())
        return IsWordCodePoint(QChar::surrogateToUcs4(c, text.at(pos + 1)));
    return IsWordCodePoint(c.unicode());
}

bool IsAcceptable(const QString& text, qsizetype start, qsizetype length, bool wholeWord) {
    return !wholeWord || (!IsWordCharBefore(text, start) && !IsWordCharAt(text, start + length));
}

// First acceptable match starting at or after from.
qsizetype SearchForward(const QString& text, const QString& what, qsizetype from, Qt::CaseSensitivity cs,
                        bool wholeWord) {
    while (from <= text.size() - what.size()) {
        const qsizetype idx = text.indexOf(what, from, cs);
        if (idx < 0)
            return -1;
        if (IsAcceptable(text, idx, what.size(), wholeWord))
            return idx;
        from = idx + 1;
    }
    return -1;
}

// Last acceptable match starting at or before from.
qsizetype SearchBackward(const QString& text, const QString& what, qsizetype from, Qt::CaseSensitivity cs,
                         bool wholeWord) {
    from = std::min(from, text.size() - what.size());
    // lastIndexOf counts a negative start from the end of the text, so the loop must stop at 0.
    while (from >= 0) {
        const qsizetype idx = text.lastIndexOf(what, from, cs);
        if (idx < 0)
            return -1;
        if (IsAcceptable(text, idx, what.size(), wholeWord))
            return idx;
        from = idx - 1;
    }
    return -1;
}

} // namespace

TextMatch FindInText(const QString& text, const QString& what, int selStart, int selEnd, bool matchCase,
                     bool wholeWord, bool forward) {
    TextMatch match;
    if (what.isEmpty() || what.size() > text.size())
        return match;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype size = text.size();
    const qsizetype start = std::clamp<qsizetype>(std::min(selStart, selEnd), 0, size);
    const qsizetype end = std::clamp<qsizetype>(std::max(selStart, selEnd), 0, size);

    qsizetype idx = forward ? SearchForward(text, what, end, cs, wholeWord)
                            : SearchBackward(text, what, start - 1, cs, wholeWord);
    if (idx < 0) {
        // Going round searches the whole text again: the part already searched holds no match, so
        // whatever turns up lies on the other side of the selection, or is the selection itself.
        idx = forward ? SearchForward(text, what, 0, cs, wholeWord)
                      : SearchBackward(text, what, size, cs, wholeWord);
        match.bWrapped = idx >= 0;
    }
    if (idx >= 0) {
        match.nStart = static_cast<int>(idx);
        match.nEnd = static_cast<int>(idx + what.size());
    }
    return match;
}

namespace {

template <class OnMatch>
void ForEachMatch(const QString& text, const QString& what, bool matchCase, bool wholeWord, OnMatch onMatch) {
    if (what.isEmpty())
        return;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype from = 0;
    for (;;) {
        const qsizetype idx = SearchForward(text, what, from, cs, wholeWord);
        if (idx < 0)
            return;
        onMatch(idx);
        from = idx + what.size();
    }
}

} // namespace

int CountMatches(const QString& text, const QString& what, bool matchCase, bool wholeWord) {
    int count = 0;
    ForEachMatch(text, what, matchCase, wholeWord, [&count](qsizetype) { ++count; });
    return count;
}

QList<int> MatchStarts(const QString& text, const QString& what, bool matchCase, bool wholeWord) {
    QList<int> starts;
    AppendMatchStarts(text, what, matchCase, wholeWord, 0, text.size(), starts);
    return starts;
}

qsizetype AppendMatchStarts(const QString& text, const QString& what, bool matchCase, bool wholeWord,
                            qsizetype from, qsizetype limit, QList<int>& starts) {
    limit = std::min(limit, text.size());
    if (what.isEmpty() || from >= limit)
        return std::max(from, limit);
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The search never reads past the last match that could start before limit, so that a word that
    // is rare costs a step no more than its part of the text; the word test still looks beyond it.
    const QStringView window = QStringView(text).left(std::min(text.size(), limit + what.size() - 1));
    while (from < limit) {
        const qsizetype idx = window.indexOf(what, from, cs);
        if (idx < 0 || idx >= limit)
            return limit;
        if (IsAcceptable(text, idx, what.size(), wholeWord)) {
            starts.append(static_cast<int>(idx));
            from = idx + what.size();
        } else {
            from = idx + 1;
        }
    }
    return from;
}

namespace {

// A line as the document's plain text shows it: the characters that toPlainText() turns into a line
// feed or a space read so here too, so that a search by lines finds what one over the plain text finds.
QString PlainBlockText(const QTextBlock& block) {
    QString text = block.text();
    for (QChar& c : text) {
        switch (c.unicode()) {
        case 0xfdd0: // the start and end of a frame
        case 0xfdd1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = QLatin1Char('\n');
            break;
        case QChar::Nbsp:
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return text;
}

TextMatch MatchAt(const QTextBlock& block, qsizetype idx, qsizetype length, bool wrapped) {
    TextMatch match;
    match.nStart = block.position() + static_cast<int>(idx);
    match.nEnd = match.nStart + static_cast<int>(length);
    match.bWrapped = wrapped;
    return match;
}

} // namespace

TextMatch FindInDocument(const QTextDocument& doc, const QString& what, int selStart, int selEnd,
                         bool matchCase, bool wholeWord, bool forward) {
    // A line feed in the search text matches across lines, which only the whole text shows.
    if (what.contains(QLatin1Char('\n')))
        return FindInText(doc.toPlainText(), what, selStart, selEnd, matchCase, wholeWord, forward);
    const int size = doc.characterCount() - 1;
    if (what.isEmpty() || what.size() > size)
        return {};
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int start = std::clamp(std::min(selStart, selEnd), 0, size);
    const int end = std::clamp(std::max(selStart, selEnd), 0, size);
    // A line's neighbours across its line feeds are no word characters, so that each line alone
    // tells whether a match in it is a whole word, as the plain text does.
    if (forward) {
        const QTextBlock from = doc.findBlock(end);
        for (QTextBlock block = from; block.isValid(); block = block.next()) {
            const qsizetype offset = block == from ? end - block.position() : 0;
            const qsizetype idx = SearchForward(PlainBlockText(block), what, offset, cs, wholeWord);
            if (idx >= 0)
                return MatchAt(block, idx, what.size(), false);
        }
        // Going round ends with the line the search began in: what lies beyond it holds no match.
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            const qsizetype idx = SearchForward(PlainBlockText(block), what, 0, cs, wholeWord);
            if (idx >= 0)
                return MatchAt(block, idx, what.size(), true);
            if (block == from)
                break;
        }
        return {};
    }
    // A match found going up starts before the selection.
    const QTextBlock from = start > 0 ? doc.findBlock(start - 1) : QTextBlock();
    for (QTextBlock block = from; block.isValid(); block = block.previous()) {
        const QString text = PlainBlockText(block);
        const qsizetype offset = block == from ? start - 1 - block.position() : text.size();
        const qsizetype idx = SearchBackward(text, what, offset, cs, wholeWord);
        if (idx >= 0)
            return MatchAt(block, idx, what.size(), false);
    }
    const QTextBlock stop = doc.findBlock(start);
    for (QTextBlock block = doc.lastBlock(); block.isValid(); block = block.previous()) {
        const QString text = PlainBlockText(block);
        const qsizetype idx = SearchBackward(text, what, text.size(), cs, wholeWord);
        if (idx >= 0)
            return MatchAt(block, idx, what.size(), true);
        if (block == stop)
            break;
    }
    return {};
}

qsizetype AppendMatchStarts(const QTextDocument& doc, const QString& what, bool matchCase, bool wholeWord,
                            qsizetype from, qsizetype limit, QList<int>& starts) {
    // A line feed in the search text matches across lines, which only the whole text shows.
    if (what.contains(QLatin1Char('\n')))
        return AppendMatchStarts(doc.toPlainText(), what, matchCase, wholeWord, from, limit, starts);
    const qsizetype size = doc.characterCount() - 1;
    limit = std::min(limit, size);
    if (what.isEmpty() || from >= limit)
        return std::max(from, limit);
    // Read a line at a time, never through a text cursor, which would lay out the lines it is set in.
    // No match crosses a line end, and a line's neighbours across its line feeds are no word
    // characters: each line searched alone finds what the plain text holds within it.
    qsizetype next = from;
    QTextBlock block = doc.findBlock(static_cast<int>(from));
    // A block's position is looked up in the document's tree, its length is at hand: the lines that
    // follow each other are placed by adding up their lengths.
    for (qsizetype position = block.position(); block.isValid() && position < limit;
         position += block.length(), block = block.next()) {
        const QString text = PlainBlockText(block);
        const qsizetype first = starts.size();
        const qsizetype end =
            AppendMatchStarts(text, what, matchCase, wholeWord, std::max<qsizetype>(0, next - position),
                              limit - position, starts);
        for (qsizetype i = first; i < starts.size(); ++i)
            starts[i] += static_cast<int>(position);
        next = position + end;
    }
    // Every line before limit has been read, and a match crossing it took the search beyond.
    return std::max(next, limit);
}

FindResult FindTextInEdit(QPlainTextEdit* edit, const QString& what, bool matchCase, bool wholeWord,
                          bool forward) {
    if (edit == nullptr || what.isEmpty())
        return FindResult::NotFound;
    QTextDocument* doc = edit->document();
    const QTextCursor current = edit->textCursor();
    // Line by line from the selection: a frequent word is found a few lines on, and the text is never
    // copied whole.
    const TextMatch match = FindInDocument(*doc, what, current.selectionStart(), current.selectionEnd(),
                                           matchCase, wholeWord, forward);
    if (!match.IsFound())
        return FindResult::NotFound;
    QTextCursor found(doc);
    found.setPosition(match.nStart);
    found.setPosition(match.nEnd, QTextCursor::KeepAnchor);
    edit->setTextCursor(found);
    edit->ensureCursorVisible();
    return match.bWrapped ? FindResult::FoundAfterWrap : FindResult::Found;
}

FindResult FindTextInEdit(QPlainTextEdit* edit, const FindState& state) {
    return FindTextInEdit(edit, state.strFind, state.bMatchCase, state.bWholeWord, state.bForward);
}

bool FindInEdit(QPlainTextEdit* edit, const QString& what, bool matchCase, bool wholeWord, bool forward,
                bool* pbWrapped) {
    const FindResult result = FindTextInEdit(edit, what, matchCase, wholeWord, forward);
    if (pbWrapped != nullptr)
        *pbWrapped = result == FindResult::FoundAfterWrap;
    return result != FindResult::NotFound;
}
