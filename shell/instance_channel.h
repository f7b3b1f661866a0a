// One program per user: a later start hands the files it was given to the program already running,
// through a local socket that only the user can reach, and ends; the running program opens them and
// comes to the front.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

class CInstanceChannel : public QObject {
public:
    // Told the files of each later start, as the bytes of their absolute names.
    using FilesHandler = std::function<void(const QList<QByteArray>& files)>;

    explicit CInstanceChannel(FilesHandler onFiles, QObject* parent = nullptr);
    ~CInstanceChannel() override;

    // The socket of the user's running program: in the user's private runtime folder when there is
    // one, else named with the user's id in the temporary folder.
    static QString DefaultName();

    // Gives files (absolute names) to the program that listens on name; true when it took them.
    // False when none listens, or it does not answer within timeoutMs: then this start runs on its own.
    static bool HandOver(const QString& name, const QList<QByteArray>& files, int timeoutMs = 3000);

    // Listens for later starts; a socket left behind by a program that ended without closing it is
    // replaced. False when the name cannot be taken.
    bool Listen(const QString& name);
    QString ServerName() const;

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    FilesHandler m_onFiles;
    QLocalServer* m_pServer = nullptr;
};
