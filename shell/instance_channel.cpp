#include "instance_channel.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#endif

namespace {

// The message: the magic text, then the list of files; in the second layout the list of RFC names
// follows. The answer: one byte, once everything is taken. A start with files alone sends the first
// layout, which every program of ours takes; RFC names go only in the second, which an older program
// refuses, so that what it cannot open is not answered as taken.
const QByteArray kMagicFiles = QByteArrayLiteral("scrivolo-open-1");
const QByteArray kMagicFilesAndNames = QByteArrayLiteral("scrivolo-open-2");
constexpr char kTaken = 'k';
// A message larger than this, or with more names, is no message of ours: a larger one cost the
// running program its answers for as long as it took to read and open.
constexpr qint64 kMaxMessage = CInstanceChannel::MAX_HAND_OVER;
constexpr qsizetype kMaxFiles = 4096;
constexpr quint32 kMaxRfcNames = 4096;

// Only a program of the same user may give files or take them: the socket's folder or its
// permissions see to that, and on Linux the peer's id is checked as well.
bool PeerIsThisUser(const QLocalSocket& socket) {
#if defined(Q_OS_LINUX)
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

QByteArray Frame(const QList<QByteArray>& files, const QStringList& rfcNames) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << (rfcNames.isEmpty() ? kMagicFiles : kMagicFilesAndNames) << static_cast<quint32>(files.size());
    for (const QByteArray& file : files)
        out << file;
    if (!rfcNames.isEmpty()) {
        out << static_cast<quint32>(rfcNames.size());
        for (const QString& rfcName : rfcNames)
            out << rfcName;
    }
    QByteArray message;
    QDataStream head(&message, QIODevice::WriteOnly);
    head.setVersion(QDataStream::Qt_6_0);
    head << static_cast<quint32>(body.size());
    return message + body;
}

} // namespace

CInstanceChannel::CInstanceChannel(RequestHandler onRequest, QObject* parent)
    : QObject(parent), m_onRequest(std::move(onRequest)) {}

CInstanceChannel::~CInstanceChannel() = default;

namespace {

#if defined(Q_OS_UNIX)
// A folder that is the user's alone: made with mode 0700 when missing, and taken only when it is a
// folder itself (not a link), owned by the user and closed to everyone else. Anyone may make a
// folder of that name in the temporary folder first; it is then refused, not used.
bool IsPrivateFolder(const QString& path, bool make) {
    const QByteArray bytes = QFile::encodeName(path);
    if (make)
        mkdir(bytes.constData(), 0700);
    struct stat st {};
    return lstat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}
#endif

} // namespace

QString CInstanceChannel::DefaultName() {
#if defined(Q_OS_UNIX)
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo folder(runtime);
    if (!runtime.isEmpty() && folder.isAbsolute() && folder.isDir() && folder.ownerId() == getuid())
        return QDir(runtime).filePath(QStringLiteral("scrivolo-instance"));
    // Without a runtime folder: one of the user's own in the temporary folder, else in the home.
    const QString inTemp = QDir(QDir::tempPath()).filePath(QStringLiteral("scrivolo-%1").arg(getuid()));
    const QString inHome = QDir(QDir::homePath()).filePath(QStringLiteral(".scrivolo-runtime"));
    for (const QString& candidate : {inTemp, inHome})
        if (IsPrivateFolder(candidate, true))
            return QDir(candidate).filePath(QStringLiteral("scrivolo-instance"));
    // Nowhere private: no socket that anyone else could have made, so each start runs alone.
    return QString();
#else
    return QStringLiteral("scrivolo-instance-%1").arg(qEnvironmentVariable("USERNAME"));
#endif
}

bool CInstanceChannel::FitsHandOver(const QList<QByteArray>& files, const QStringList& rfcNames) {
    return files.size() <= kMaxFiles && rfcNames.size() <= static_cast<qsizetype>(kMaxRfcNames) &&
           Frame(files, rfcNames).size() - 4 <= kMaxMessage;
}

bool CInstanceChannel::HandOver(const QString& name, const QList<QByteArray>& files, int timeoutMs) {
    return HandOver(name, files, QStringList(), timeoutMs);
}

bool CInstanceChannel::HandOver(const QString& name, const QList<QByteArray>& files,
                                const QStringList& rfcNames, int timeoutMs) {
    if (name.isEmpty() || !FitsHandOver(files, rfcNames))
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs) || !PeerIsThisUser(socket))
        return false;
    socket.write(Frame(files, rfcNames));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken;
}

bool CInstanceChannel::Listen(const QString& name) {
    if (name.isEmpty())
        return false;
    // Someone answering on the name is the program of this user, which this one does not displace;
    // a socket that nobody answers on is what an ended program left behind.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500))
        return false;
    QLocalServer::removeServer(name);
    delete m_pServer;
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_pServer, &QLocalServer::newConnection, this, [this] { OnConnection(); });
    return m_pServer->listen(name);
}

void CInstanceChannel::OnConnection() {
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        OnReadable(socket);
    }
}

void CInstanceChannel::OnReadable(QLocalSocket* socket) {
    if (socket->bytesAvailable() < 4)
        return;
    quint32 size = 0;
    {
        const QByteArray head = socket->peek(4);
        QDataStream in(head);
        in.setVersion(QDataStream::Qt_6_0);
        in >> size;
    }
    if (size > kMaxMessage) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(size))
        return;
    socket->read(4);
    const QByteArray body = socket->read(size);
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);
    QByteArray magic;
    quint32 count = 0;
    in >> magic >> count;
    const bool known = magic == kMagicFiles || magic == kMagicFilesAndNames;
    QList<QByteArray> files;
    // Each count is checked before anything is kept for it.
    for (quint32 i = 0; in.status() == QDataStream::Ok && known && count <= kMaxFiles && i < count; ++i) {
        QByteArray file;
        in >> file;
        files << file;
    }
    QStringList rfcNames;
    quint32 nameCount = 0;
    if (in.status() == QDataStream::Ok && known && count <= kMaxFiles && magic == kMagicFilesAndNames) {
        in >> nameCount;
        for (quint32 i = 0; in.status() == QDataStream::Ok && nameCount <= kMaxRfcNames && i < nameCount;
             ++i) {
            QString rfcName;
            in >> rfcName;
            rfcNames << rfcName;
        }
    }
    if (in.status() != QDataStream::Ok || !known || count > kMaxFiles || nameCount > kMaxRfcNames) {
        socket->abort();
        return;
    }
    socket->putChar(kTaken);
    socket->flush();
    if (m_onRequest)
        m_onRequest(files, rfcNames);
}
