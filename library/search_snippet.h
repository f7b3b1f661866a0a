// The snippets of the library search as the search pane shows them: the words that the index marks
// bold, everything else as the characters it is (a document's text never becomes markup), and the
// marked words themselves, which the opened document highlights.
#pragma once

#include <QString>
#include <QStringList>

// Rich text for a label or a delegate: the text between open and close marks in bold, the rest
// escaped. A mark left open runs to the end; a close mark without an open one is dropped.
QString SnippetHtml(const QString& snippet, const QString& open, const QString& close);
// The distinct words between the marks, in their first order ("Retransmission", "timeout").
QStringList MarkedWords(const QString& snippet, const QString& open, const QString& close);
