/*
 * Splits a search snippet at its open and close marks and makes either rich text or a list of the
 * marked words from the runs. ForEachRun does the splitting for both, so they agree on what counts
 * as marked.
 */
#include "search_snippet.h"

namespace {

// Calls part(text, marked) for each run of the snippet.
template <class Part>
void ForEachRun(const QString& snippet, const QString& open, const QString& close, Part part) {
    qsizetype at = 0;
    bool marked = false;
    while (at < snippet.size()) {
        const QString& mark = marked ? close : open;
        // An empty mark would be found at every position without moving on, so it counts as
        // absent.
        qsizetype next = mark.isEmpty() ? -1 : snippet.indexOf(mark, at);
        // A close mark outside a marked run is no text of the document.
        if (!marked && !close.isEmpty()) {
            const qsizetype stray = snippet.indexOf(close, at);
            // Strictly less, so that equal open and close marks still open a run. With marks [ and
            // ], "x] a [b]" gives "x", " a " and then "b" marked.
            if (stray >= 0 && (next < 0 || stray < next)) {
                part(snippet.mid(at, stray - at), false);
                at = stray + close.size();
                continue;
            }
        }
        if (next < 0) {
            part(snippet.mid(at), marked);
            return;
        }
        part(snippet.mid(at, next - at), marked);
        at = next + mark.size();
        marked = !marked;
    }
}

} // namespace

QString SnippetHtml(const QString& snippet, const QString& open, const QString& close) {
    QString html;
    ForEachRun(snippet, open, close, [&html](const QString& text, bool marked) {
        if (text.isEmpty())
            return;
        // Escaping comes after the split, so it cannot alter the marks that the split looks for.
        if (marked)
            html += QStringLiteral("<b>") + text.toHtmlEscaped() + QStringLiteral("</b>");
        else
            html += text.toHtmlEscaped();
    });
    return html;
}

QStringList MarkedWords(const QString& snippet, const QString& open, const QString& close) {
    QStringList words;
    ForEachRun(snippet, open, close, [&words](const QString& text, bool marked) {
        const QString word = text.trimmed();
        // The first spelling is kept: "Timeout" followed by "timeout" gives one word.
        if (marked && !word.isEmpty() && !words.contains(word, Qt::CaseInsensitive))
            words << word;
    });
    return words;
}
