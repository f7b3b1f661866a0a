/*
 * Converts file names between text and bytes, and resolves, inspects and opens the files they
 * name. The Unix half hands the stored bytes to the system calls undecoded, so a name that is not
 * valid text still reaches its file. The other half goes through ToText and Qt's file classes.
 * Each method exists in both halves, so a change to one has to be weighed against the other.
 */
#include "native_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

CNativePath CNativePath::FromText(const QString& path) {
    return CNativePath(QFile::encodeName(path));
}

QString CNativePath::ToText() const {
    return QFile::decodeName(m_bytes);
}

#ifdef Q_OS_UNIX

CNativePath CNativePath::Absolute() const {
    if (m_bytes.isEmpty())
        return {};
    QByteArray whole = m_bytes;
    // In /home/u, "b/../c" becomes "/home/u/b/../c" and leaves the loop below as "/home/u/c".
    if (!whole.startsWith('/'))
        whole = QFile::encodeName(QDir::currentPath()) + '/' + whole;
    // The names between slashes are bytes; only "/", "." and ".." mean anything here, and none of
    // them can be part of a longer UTF-8 sequence, so this is safe on any bytes.
    QList<QByteArray> kept;
    for (const QByteArray& name : whole.split('/')) {
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            // At the root ".." has nothing to remove, so "/../x" gives "/x".
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept << name;
    }
    return CNativePath('/' + kept.join('/'));
}

CNativePath CNativePath::Canonical() const {
    if (m_bytes.isEmpty())
        return {};
    char* resolved = ::realpath(m_bytes.constData(), nullptr);
    if (resolved == nullptr)
        return {};
    // The bytes are copied before free, because realpath allocated the buffer and leaves it to the
    // caller.
    CNativePath result{QByteArray(resolved)};
    std::free(resolved);
    return result;
}

CNativePath::Kind CNativePath::GetKind() const {
    struct stat st {};
    // stat follows links: a link to a folder is a Folder, a dangling link is Missing.
    if (m_bytes.isEmpty() || ::stat(m_bytes.constData(), &st) != 0)
        return Kind::Missing;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
}

qint64 CNativePath::Size() const {
    struct stat st {};
    // A failed query gives 0 as well, so 0 alone does not prove an empty file.
    if (m_bytes.isEmpty() || ::stat(m_bytes.constData(), &st) != 0)
        return 0;
    return static_cast<qint64>(st.st_size);
}

bool CNativePath::OpenReadOnly(QFile& file, QString* error) const {
    const int fd = ::open(m_bytes.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // errno is read before another system call can overwrite it.
        if (error != nullptr)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (error != nullptr)
            *error = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

#else

// Elsewhere the system's names are text already.

CNativePath CNativePath::Absolute() const {
    return m_bytes.isEmpty() ? CNativePath() : FromText(QFileInfo(ToText()).absoluteFilePath());
}

CNativePath CNativePath::Canonical() const {
    // Qt returns an empty string when the file does not exist.
    const QString canonical = QFileInfo(ToText()).canonicalFilePath();
    return canonical.isEmpty() ? CNativePath() : FromText(canonical);
}

CNativePath::Kind CNativePath::GetKind() const {
    const QFileInfo info(ToText());
    if (!info.exists())
        return Kind::Missing;
    if (info.isDir())
        return Kind::Folder;
    return info.isFile() ? Kind::Regular : Kind::Other;
}

qint64 CNativePath::Size() const {
    return QFileInfo(ToText()).size();
}

bool CNativePath::OpenReadOnly(QFile& file, QString* error) const {
    file.setFileName(ToText());
    if (file.open(QIODevice::ReadOnly))
        return true;
    if (error != nullptr)
        *error = file.errorString();
    return false;
}

#endif
