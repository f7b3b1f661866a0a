/*
 * Brings document names to one form and maps that form to labels, file paths and download
 * addresses. Normalise comes first: the other methods tell a draft from an RFC by its prefix alone
 * and cut three characters off an RFC's name to reach the number. Find goes through the list from
 * Folders, which starts with the folder that DownloadPath saves into, so a finished download is
 * found before a copy elsewhere.
 */
#include "rfc_library.h"

#include "library_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

QString CRfcLibrary::Normalise(const QString& text) {
    QString s = text.trimmed();
    if (s.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        s.chop(4);
    // Leading zeros stay outside the captured group, so "rfc0793.txt" gives "RFC793"; a number is
    // one to five digits and not zero.
    static const QRegularExpression rfc(QStringLiteral("^(?:rfc\\s*)?0*([1-9][0-9]{0,4})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression draft(QStringLiteral("^draft-[a-z0-9]+(?:-[a-z0-9]+)*$"));
    if (const QRegularExpressionMatch m = rfc.match(s); m.hasMatch())
        return QStringLiteral("RFC") + m.captured(1);
    const QString lower = s.toLower();
    if (lower.size() <= 200 && draft.match(lower).hasMatch())
        return lower;
    return QString();
}

QString CRfcLibrary::Label(const QString& name) {
    return IsDraft(name) ? name : QStringLiteral("RFC ") + name.mid(3);
}

unsigned CRfcLibrary::Number(const QString& name) {
    return IsDraft(name) ? 0 : name.mid(3).toUInt();
}

namespace {

// A static inside a function is built on first use, so no order of static initialisation matters.
QString& UserFolderOverride() {
    static QString folder;
    return folder;
}

} // namespace

void CRfcLibrary::SetUserFolder(const QString& folder) {
    UserFolderOverride() = folder;
}

QString CRfcLibrary::UserFolder() {
    if (!UserFolderOverride().isEmpty())
        return UserFolderOverride();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("rfc"));
}

QStringList CRfcLibrary::Folders() {
    QStringList folders{UserFolder()};
    // Compared in cleaned form, so a folder listed twice, once with a trailing slash, is searched
    // once.
    for (const QString& folder : CLibrarySettings::Load().folders)
        if (!folder.isEmpty() && !folders.contains(QDir::cleanPath(folder)))
            folders << QDir::cleanPath(folder);
    return folders;
}

namespace {

// File names are lower case: "RFC9110" becomes "rfc9110", while Normalise has already lowered a
// draft's name.
QString FileStem(const QString& name) {
    return CRfcLibrary::IsDraft(name) ? name : name.toLower();
}

} // namespace

QString CRfcLibrary::Find(const QString& name) {
    if (name.isEmpty())
        return QString();
    const QString stem = FileStem(name);
    // The folder outranks the suffix: a .txt.gz in an earlier folder wins over a .txt in a later
    // one.
    for (const QString& folder : Folders()) {
        const QDir dir(folder);
        for (const QString& file : {stem + QStringLiteral(".txt"), stem + QStringLiteral(".txt.gz")}) {
            const QFileInfo info(dir.filePath(file));
            if (info.isFile() && info.isReadable())
                return info.absoluteFilePath();
        }
    }
    return QString();
}

QString CRfcLibrary::DownloadPath(const QString& name) {
    return QDir(UserFolder()).filePath(FileStem(name) + QStringLiteral(".txt"));
}

QUrl CRfcLibrary::DownloadUrl(const QString& name) {
    const CLibrarySettings settings = CLibrarySettings::Load();
    QString base = IsDraft(name) ? settings.draftBaseUrl : settings.rfcBaseUrl;
    // The settings may give the base with or without its final slash; without one, the file name
    // would run into the last part of the path.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base + FileStem(name) + QStringLiteral(".txt"));
}
