#include "download_check.h"

#include "errata_list.h"
#include "rfc_index.h"

#include <QList>
#include <QRegularExpression>

namespace {

// An RFC begins with its header block of plain words; a page of markup begins with a tag. Only the
// first lines are looked at: the text of an RFC may well speak of "<html>" further on.
bool StartsAsMarkup(const QByteArray& bytes) {
    QByteArray head = bytes.left(1024);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    const QByteArray first = head.trimmed();
    if (first.startsWith('<'))
        return true;
    const QByteArray lower = head.toLower();
    return lower.contains("<!doctype html") || lower.contains("<html") || lower.contains("<head>") ||
           lower.contains("<body");
}

// The lines of the text's end that are not blank, the last one last; form feeds are blanks.
QList<QByteArray> LastLines(const QByteArray& text, int count) {
    QList<QByteArray> lines;
    qsizetype end = text.size();
    while (end > 0 && lines.size() < count) {
        const qsizetype start = text.lastIndexOf('\n', end - 1);
        QByteArray line = text.mid(start + 1, end - start - 1);
        line.replace('\f', ' ');
        line = line.trimmed();
        if (!line.isEmpty())
            lines.prepend(line);
        if (start < 0)
            break;
        end = start;
    }
    return lines;
}

bool IsPageFooter(const QByteArray& line) {
    static const QRegularExpression footer(QStringLiteral("\\[Page \\d+\\]$"));
    return footer.match(QString::fromLatin1(line)).hasMatch();
}

bool IsClosingHeading(const QByteArray& line) {
    static const QRegularExpression heading(
        QStringLiteral("^(\\d+\\.|[A-Z]\\.|Appendix [A-Z]\\.)?\\s*(Authors' Addresses|Author's Address|"
                       "Authors' Address|Full Copyright Statement)$"),
        QRegularExpression::CaseInsensitiveOption);
    return heading.match(QString::fromLatin1(line)).hasMatch();
}

} // namespace

TextEnd EndOfText(const QByteArray& text) {
    // A last page is at most some sixty lines: its closing section, when it has one, is among them.
    const QList<QByteArray> tail = LastLines(text, 60);
    if (tail.isEmpty())
        return TextEnd::Uncheckable;
    if (IsPageFooter(tail.back()))
        return TextEnd::Complete;
    for (const QByteArray& line : tail)
        if (IsClosingHeading(line))
            return TextEnd::Complete;
    static const QRegularExpression anyFooter(QStringLiteral("\\[Page \\d+\\][ \\t]*\\r?\\n"));
    return anyFooter.match(QString::fromLatin1(text)).hasMatch() ? TextEnd::Cut : TextEnd::Uncheckable;
}

QString DownloadRefusal(DownloadKind kind, const QByteArray& bytes) {
    if (kind == DownloadKind::ErrataList) {
        // The list that the library holds is replaced only by one that reads whole: a list cut short
        // or answered with a web page would lose errata the old one had.
        const ErrataList list =
            ReadErrataList(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (!list.error.empty())
            return QStringLiteral("the server sent no errata list (%1)")
                .arg(QString::fromStdString(list.error));
        if (list.errata.empty())
            return QStringLiteral("the server sent an errata list without errata");
        return QString();
    }
    if (kind == DownloadKind::RfcIndex) {
        CRfcIndex index;
        QString error;
        if (!index.Parse(bytes, &error))
            return QStringLiteral("the server sent no RFC index (%1)").arg(error);
        if (index.IsEmpty())
            return QStringLiteral("the server sent an RFC index without entries");
        return QString();
    }
    if (StartsAsMarkup(bytes))
        return QStringLiteral("the server sent a web page, not the text of the document");
    return QString();
}
