// What a downloaded file must look like before it may replace or join the files of the library: an
// RFC or draft is plain text, not a web page that a portal answered with; the RFC index is an RFC
// index; and a text sent without its length ends as the format lets one see a whole document end.
#pragma once

#include <QByteArray>
#include <QString>

enum class DownloadKind { RfcText, RfcIndex, ErrataList };

// How a text that came without a declared length ends.
enum class TextEnd {
    Complete,   // its last page footer ("[Page 12]") or its closing section is there
    Cut,        // it has page footers, but the last lines are neither a footer nor a closing section
    Uncheckable // nothing in the format tells where it ends
};

// Why the bytes may not be saved as that kind of file; empty when they may.
QString DownloadRefusal(DownloadKind kind, const QByteArray& bytes);

TextEnd EndOfText(const QByteArray& text);
