// One program per user: a later start hands the files and the RFCs it was given to the program already
// running, through a local socket that only the user can reach, and ends; the running program opens
// them and comes to the front.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;
class QLocalSocket;

class CInstanceChannel : public QObject {
public:
    // Told what each later start asks for: files as the bytes of their absolute names, and RFCs or
    // drafts by name ("RFC9110", "draft-ietf-quic-http-34"), as the start was given them.
    using RequestHandler = std::function<void(const QList<QByteArray>& files, const QStringList& rfcNames)>;

    explicit CInstanceChannel(RequestHandler onRequest, QObject* parent = nullptr);
    ~CInstanceChannel() override;

    // The socket of the user's running program: in the user's private runtime folder when there is
    // one, else in a folder of the user's own (mode 0700, owner checked) in the temporary folder or
    // the home; empty when there is none to be had.
    static QString DefaultName();

    // Gives files (absolute names) and RFC names to the program that listens on name; true when it
    // took them. False when none listens, when they do not fit in one hand-over, or it does not answer within
    // timeoutMs, or it is a program too old to know RFC names: then this start runs on its own.
    static bool HandOver(const QString& name, const QList<QByteArray>& files, int timeoutMs = 3000);
    static bool HandOver(const QString& name, const QList<QByteArray>& files, const QStringList& rfcNames,
                         int timeoutMs = 3000);

    // The most that one start hands over, in bytes of its message: hundreds of the longest paths a
    // file can have. A larger message is refused whole, by both ends.
    static constexpr qint64 MAX_HAND_OVER = 1024 * 1024;
    // Whether these files and names fit in one hand-over.
    static bool FitsHandOver(const QList<QByteArray>& files, const QStringList& rfcNames);

    // Listens for later starts; a socket left behind by a program that ended without closing it is
    // replaced. False when the name cannot be taken.
    bool Listen(const QString& name);

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    RequestHandler m_onRequest;
    QLocalServer* m_pServer = nullptr;
};
