// Searching the text of a plain text edit from its selection, as Find and Find Next do.
#pragma once

#include <QList>
#include <QString>

class QPlainTextEdit;
class QTextDocument;

enum class FindResult {
    Found,          // found between the selection and the end of the text in the search direction
    FoundAfterWrap, // found only after going round to the other end of the text
    NotFound,
};

// The last search, kept by the owner of the find dialog so that Find Next can repeat it without the dialog.
struct FindState {
    QString strFind;
    QString strReplace;
    bool bMatchCase = false;
    bool bWholeWord = false;
    bool bForward = true;

    bool CanRepeat() const { return !strFind.isEmpty(); }
};

// A match in a text, as start and end positions; start is -1 when nothing was found.
struct TextMatch {
    int nStart = -1;
    int nEnd = -1;
    bool bWrapped = false;

    bool IsFound() const { return nStart >= 0; }
};

// Searches text for what: forward from selEnd or backward from selStart (a match must start before
// selStart), going round once to the other end of the text when that end is reached. With wholeWord
// a match is neither preceded nor followed by a letter, digit or underscore.
TextMatch FindInText(const QString& text, const QString& what, int selStart, int selEnd, bool matchCase,
                     bool wholeWord, bool forward);

// The same search in a text document's plain text, read a line at a time from the selection on, so
// that a match near it costs no more than its lines (a search text with a line feed reads it all).
TextMatch FindInDocument(const QTextDocument& doc, const QString& what, int selStart, int selEnd,
                         bool matchCase, bool wholeWord, bool forward);

// The matches that Find Next steps through from the start of text to its end, each search going on
// from the end of the last match: their number, and where each starts.
int CountMatches(const QString& text, const QString& what, bool matchCase, bool wholeWord);
QList<int> MatchStarts(const QString& text, const QString& what, bool matchCase, bool wholeWord);
// The same a part at a time, so that a long text can be counted between other events: appends the
// starts of the matches found from from on that start before limit, and returns where the search goes
// on (limit, or beyond it when a match crosses it). Steps that follow each other from 0 to the end of
// the text find what MatchStarts finds.
qsizetype AppendMatchStarts(const QString& text, const QString& what, bool matchCase, bool wholeWord,
                            qsizetype from, qsizetype limit, QList<int>& starts);

// The same over a text document's plain text, read a line at a time, with positions of the document
// (which count one character between lines, as the plain text's line feeds do): a long text is counted
// without a copy of it. A search text with a line feed reads the whole plain text, as FindInDocument does.
qsizetype AppendMatchStarts(const QTextDocument& doc, const QString& what, bool matchCase, bool wholeWord,
                            qsizetype from, qsizetype limit, QList<int>& starts);

// Searches the edit's text from its selection, then selects the match and scrolls it into view. When
// nothing is found the selection stays as it was.
FindResult FindTextInEdit(QPlainTextEdit* edit, const QString& what, bool matchCase, bool wholeWord,
                          bool forward);
FindResult FindTextInEdit(QPlainTextEdit* edit, const FindState& state);

// The same, reporting only whether something was found and, in pbWrapped, whether the search went round.
bool FindInEdit(QPlainTextEdit* edit, const QString& what, bool matchCase, bool wholeWord, bool forward,
                bool* pbWrapped = nullptr);
