/*
 * Hands a link to the desktop and, if that fails, starts a browser found through the desktop's own
 * configuration files. OpenLink sorts the target into address or path, turns away local files that
 * cannot be read, and calls the desktop opener. The fallback takes entry ids from the MIME lists,
 * finds each entry's file, splits its Exec line and fills the target into the arguments. Lookups
 * that find nothing return an empty result, which sends the search on to the next candidate. The
 * only state kept between calls that changes is the replaceable opener.
 */
#include "open_link.h"

#include "message_box.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

DesktopOpener& Opener() {
    // Built on first use, so setting an opener does not depend on the order in which static
    // objects are initialised.
    static DesktopOpener opener;
    return opener;
}

bool OpenOnDesktop(const QUrl& url) {
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

// A target with a scheme of two or more letters is an address; anything else, "C:\x" included, is a
// path.
bool IsAddress(const QString& target) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

// Why a local file cannot be opened, or 0 when it can be.
int LocalFileError(const QString& path) {
    const QFileInfo info(path);
    // For a missing "/a/b.txt" the code is 2 when the folder "/a" exists and 3 when it does not.
    if (!info.exists())
        return QFileInfo(info.absolutePath()).isDir() ? OPEN_FILE_NOT_FOUND : OPEN_PATH_NOT_FOUND;
    if (!info.isReadable())
        return OPEN_ACCESS_DENIED;
    // Here 0 means no error, although OPEN_OUT_OF_RESOURCES has the same value; callers must test
    // it and not pass it on as a result.
    return 0;
}

QString EnvOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    // A variable that is set but empty counts as unset.
    return value.isEmpty() ? fallback : value;
}

QStringList EnvList(const char* name, const QString& fallback) {
    // Empty parts are skipped: "/a::/b" gives "/a" and "/b". An empty part would otherwise turn
    // into a folder at the root once a suffix is added.
    return EnvOr(name, fallback).split(u':', Qt::SkipEmptyParts);
}

// The folders of the XDG base directories that hold desktop entries, most important first.
QStringList ApplicationDirs() {
    QStringList dirs;
    dirs << EnvOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")) +
                QStringLiteral("/applications");
    for (const QString& dir : EnvList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        dirs << dir + QStringLiteral("/applications");
    return dirs;
}

// The files that name the default applications of MIME types, most important first.
QStringList MimeAppsLists() {
    QStringList files;
    files << EnvOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")) +
                 QStringLiteral("/mimeapps.list");
    for (const QString& dir : EnvList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        files << dir + QStringLiteral("/mimeapps.list");
    // These come after the configuration folders, so a choice made there wins over one in a data
    // folder.
    for (const QString& dir : ApplicationDirs())
        files << dir + QStringLiteral("/mimeapps.list");
    return files;
}

// The value of key in group of a desktop-entry style file, as written (escapes not resolved).
std::optional<QString> IniValue(const QString& path, const QString& group, const QString& key) {
    QFile file(path);
    // An unreadable file looks the same to the caller as one without the key, so the search simply
    // moves on.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == u'[' + group + u']';
            continue;
        }
        if (!inGroup || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The first match in the group wins. Only the first "=" separates, so "Exec=env A=1 app"
        // yields "env A=1 app". A key with nothing after the "=" yields an empty string, not
        // nullopt.
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

// The string escapes of a desktop entry's values.
QString Unescape(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // Taking the next character here advances i past it, so the second of two backslashes
        // cannot start a new escape. A character without a meaning of its own stands for itself.
        const QChar c = value[++i];
        if (c == u's')
            out += u' ';
        else if (c == u'n')
            out += u'\n';
        else if (c == u't')
            out += u'\t';
        else if (c == u'r')
            out += u'\r';
        else
            out += c;
    }
    return out;
}

// The path of a desktop file id: "a-b.desktop" may also live as "a/b.desktop".
QString FindDesktopFile(const QString& id) {
    for (const QString& dir : ApplicationDirs()) {
        QString candidate = dir + u'/' + id;
        if (QFileInfo(candidate).isFile())
            return candidate;
        QString nested = id;
        // Dashes turn into slashes one after another and stay turned: "a-b-c.desktop" is tried as
        // "a/b-c.desktop", then "a/b/c.desktop". All spellings are tried in one folder before the
        // next, so the more important folder wins. A leading dash ends the loop, since it would
        // leave an empty folder name.
        for (qsizetype dash = nested.indexOf(u'-'); dash > 0; dash = nested.indexOf(u'-', dash + 1)) {
            nested[dash] = u'/';
            candidate = dir + u'/' + nested;
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
    }
    return QString();
}

// Gives the split command of an entry, or nullopt when the entry has no file, is hidden or names
// no program.
std::optional<QStringList> CommandOfEntry(const QString& id) {
    const QString path = FindDesktopFile(id);
    if (path.isEmpty())
        return std::nullopt;
    const QString group = QStringLiteral("Desktop Entry");
    // Only the first file found for the id is looked at, so a user's copy with Hidden=true also
    // hides the system's entry of that id.
    if (IniValue(path, group, QStringLiteral("Hidden")).value_or(QString()) == QStringLiteral("true"))
        return std::nullopt;
    const std::optional<QString> exec = IniValue(path, group, QStringLiteral("Exec"));
    if (!exec)
        return std::nullopt;
    // The order matters: value escapes go first, then quoting. Four backslashes inside quotes in
    // the file become two in Unescape and one in SplitExec.
    QStringList command = open_link_detail::SplitExec(Unescape(*exec));
    // An Exec value of two quote marks alone splits into one empty argument, which names no
    // program.
    if (command.isEmpty() || command.first().isEmpty())
        return std::nullopt;
    return command;
}

} // namespace

namespace open_link_detail {

QStringList SplitExec(const QString& exec) {
    QStringList args;
    QString current;
    // Kept apart from current being non-empty, so that a quoted empty string still counts as an
    // argument: a "" b gives three.
    bool inArg = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size()) {
                // Backslashes escape only within quotes; outside them they are ordinary
                // characters.
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
            inArg = true;
        } else if (c == u' ' || c == u'\t') {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    // The last argument has no blank after it to end it. An unclosed quote ends here too, with the
    // rest of the text in it.
    if (inArg)
        args << current;
    return args;
}

std::optional<QStringList> DefaultBrowserCommand() {
    // The type of web pages first, as the page that opens is most often one, then the schemes.
    const QStringList types = {QStringLiteral("text/html"), QStringLiteral("x-scheme-handler/https"),
                               QStringLiteral("x-scheme-handler/http")};
    // The type is the outer loop, so a text/html default in the last list still beats an https
    // default in the first.
    for (const QString& type : types) {
        for (const QString& list : MimeAppsLists()) {
            const std::optional<QString> ids = IniValue(list, QStringLiteral("Default Applications"), type);
            if (!ids)
                continue;
            // Ids are tried in the order listed, and one whose entry is unusable gives way to the
            // next.
            for (const QString& id : ids->split(u';', Qt::SkipEmptyParts))
                if (std::optional<QStringList> command = CommandOfEntry(id.trimmed()))
                    return command;
        }
    }
    // No default chosen: the first entry that says it handles web pages.
    for (const QString& type : types) {
        for (const QString& dir : ApplicationDirs()) {
            const std::optional<QString> ids =
                IniValue(dir + QStringLiteral("/mimeinfo.cache"), QStringLiteral("MIME Cache"), type);
            if (!ids)
                continue;
            for (const QString& id : ids->split(u';', Qt::SkipEmptyParts))
                if (std::optional<QStringList> command = CommandOfEntry(id.trimmed()))
                    return command;
        }
    }
    return std::nullopt;
}

QStringList BrowserArguments(const QStringList& command, const QString& target) {
    QStringList args;
    bool placed = false;
    // Element 0 is the program itself. With "--url=%u" and "%i" after it, target T gives the
    // single argument "--url=T".
    for (qsizetype n = 1; n < command.size(); ++n) {
        const QString& token = command[n];
        QString out;
        bool droppedCode = false;
        for (qsizetype i = 0; i < token.size(); ++i) {
            // A percent sign that ends the token is kept as text.
            if (token[i] != u'%' || i + 1 == token.size()) {
                out += token[i];
                continue;
            }
            const QChar code = token[++i];
            if (code == u'%') {
                out += u'%';
            } else if (QStringLiteral("uUfF").contains(code) && !placed) {
                // The target goes into out, which is not scanned again, so a "%20" in an address
                // survives. A plain path has no scheme and is therefore not a local-file URL; it
                // is inserted as it stands.
                const QUrl url(target);
                // A file code wants a path; an address of a local file is given as one.
                out += (code == u'f' || code == u'F') && url.isLocalFile() ? url.toLocalFile() : target;
                placed = true;
            } else {
                // Reached by other codes and by a second target code, since the target is placed
                // once.
                droppedCode = true;
            }
        }
        // An argument that consisted only of dropped codes disappears, while one that was empty in
        // the Exec line stays.
        if (droppedCode && out.isEmpty())
            continue;
        args << out;
    }
    if (!placed)
        args << target;
    return args;
}

} // namespace open_link_detail

int OpenLink(const QString& target, int nShowCmd) {
    Q_UNUSED(nShowCmd);
    if (target.isEmpty())
        return OPEN_FILE_NOT_FOUND;
    QUrl url;
    if (IsAddress(target)) {
        url = QUrl(target);
    } else {
        // A file that is not there cannot be opened by anyone; a browser would only say so later.
        if (const int error = LocalFileError(target))
            return error;
        // Made absolute because the program that opens it may run in another folder.
        url = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    }
    // Needed for "file:" addresses, which skipped the check in the path branch.
    if (url.isLocalFile())
        if (const int error = LocalFileError(url.toLocalFile()))
            return error;
    if (OpenOnDesktop(url))
        return OPEN_SUCCEEDED;

    // The desktop knows nothing that opens it: the user's web browser, started directly.
    const std::optional<QStringList> command = open_link_detail::DefaultBrowserCommand();
    if (!command)
        return OPEN_NO_ASSOCIATION;
    QString program = command->first();
    // A bare name is searched for in PATH; an empty result means it was not found and is caught by
    // the next test.
    if (!program.contains(u'/'))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty() || !QFileInfo(program).isFile())
        return OPEN_FILE_NOT_FOUND;
    if (!QFileInfo(program).isExecutable())
        return OPEN_ACCESS_DENIED;
    // The browser is given target as the caller wrote it, not the URL built above.
    if (!QProcess::startDetached(program, open_link_detail::BrowserArguments(*command, target)))
        return OPEN_BAD_PROGRAM;
    return OPEN_SUCCEEDED;
}

// Covers more codes than OpenLink returns. A success value such as 42 would come out as an unknown
// error, so test the result before asking for its text.
QString OpenErrorText(int code) {
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred. ");
    case 27:
        return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28:
        return QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not\nbe completed because other DDE transactions\n"
                              "were being processed.");
    case 31:
        return QStringLiteral("There is no application associated\nwith the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    }
}

// Goes through AfxMessageBox, so an installed message box hook receives the text and no box
// appears; otherwise this blocks until the box is closed.
void ShowOpenError(int code) {
    AfxMessageBox(QStringLiteral("Unable to open hyperlink:\n\n") + OpenErrorText(code), QMessageBox::Warning,
                  QMessageBox::Ok);
}

void SetDesktopOpener(DesktopOpener opener) {
    // There is one slot: the new opener replaces the one before and is used from the next OpenLink
    // on.
    Opener() = std::move(opener);
}
