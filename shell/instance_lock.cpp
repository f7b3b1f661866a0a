#include "instance_lock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CInstanceLock::~CInstanceLock() {
    if (m_nFd >= 0)
        close(m_nFd);
}

bool CInstanceLock::TryLock(const QString& socketName) {
    if (m_nFd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(socketName + QStringLiteral(".lock"));
    // Not kept by the programs that this one starts (a browser), which would hold it on; a link in
    // its place is not followed.
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() ||
        flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_nFd = fd;
    return true;
}
