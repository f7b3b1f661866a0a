// A small HTTP server on 127.0.0.1 for the download tests: each path answers as the test says, in
// full, cut short, without end, or not at all.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace http_test {

// The tests fill this by position, so the order of the fields matters: {200, body, 4000, 1500}
// declares 4000 bytes and sends 1500 of them.
struct Response {
    int status = 200;
    QByteArray body;
    qint64 declaredLength = -1; // the Content-Length sent; -1: the body's size, -2: none
    qint64 sendBytes = -1;      // bytes of the body sent; -1: all of them
    bool hang = false;          // keep the connection open after sending
    QByteArray location = {};   // a Location header, for redirects
    int trickleMs = 0;          // > 0: the body goes out a few bytes at a time, this far apart
};

// Requests are answered from the event loop, so a test has to keep it turning while it waits.
// Listen() comes before BaseUrl(), which needs the port, and Set() before the request, since a
// path is looked up when its request arrives.
class CTestHttpServer : public QObject {
public:
    CTestHttpServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { Accept(); });
    }
    ~CTestHttpServer() override {
        // The sockets are aborted while the members still exist, because their handlers use them;
        // the QPointer of a socket already deleted is null.
        for (const QPointer<QTcpSocket>& socket : m_open)
            if (socket)
                socket->abort();
    }
    // Port 0 lets the system choose a free port.
    bool Listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    void Set(const QString& path, Response response) { m_responses.insert(path, std::move(response)); }
    const QStringList& Requests() const { return m_requests; }

private:
    void Accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            m_open << socket;
            auto* request = new QByteArray;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, request] {
                delete request;
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
                *request += socket->readAll();
                // A request may arrive in pieces, so nothing is answered before the blank line
                // that ends its headers.
                const qsizetype end = request->indexOf("\r\n\r\n");
                if (end < 0 || request->isEmpty())
                    return;
                const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
                // The buffer is emptied before Answer(), which may close the connection, and the
                // end of the connection deletes the buffer.
                request->clear();
                Answer(socket, words.size() >= 2 ? QString::fromLatin1(words[1]) : QString());
            });
        }
    }

    void Answer(QTcpSocket* socket, const QString& path) {
        m_requests << path;
        const auto it = m_responses.constFind(path);
        const Response r = it != m_responses.constEnd() ? *it : Response{404, "Not Found", -1, -1, false};
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Not Found") + "\r\n";
        head += "Content-Type: text/plain\r\nConnection: close\r\n";
        if (!r.location.isEmpty())
            head += "Location: " + r.location + "\r\n";
        // Without a length, only the close of the connection ends the body. With -1 the full size
        // is declared even when sendBytes cuts the body short.
        if (r.declaredLength != -2)
            head += "Content-Length: " +
                    QByteArray::number(r.declaredLength >= 0 ? r.declaredLength : r.body.size()) + "\r\n";
        head += "\r\n";
        socket->write(head);
        const QByteArray body = r.sendBytes >= 0 ? r.body.left(r.sendBytes) : r.body;
        if (r.trickleMs > 0) {
            Trickle(socket, body, r.trickleMs, r.hang);
            return;
        }
        socket->write(body);
        if (!r.hang)
            socket->disconnectFromHost();
    }

    void Trickle(QPointer<QTcpSocket> socket, QByteArray rest, int ms, bool hang) {
        if (!socket)
            return;
        // An empty rest ends the chain: 130 bytes go out as 64, 64 and 2, and the close follows
        // one interval after the last piece.
        if (rest.isEmpty()) {
            if (!hang)
                socket->disconnectFromHost();
            return;
        }
        socket->write(rest.left(64));
        // The server is the timer's context, so a waiting piece is dropped when the server goes;
        // the QPointer covers a socket deleted in the meantime.
        QTimer::singleShot(
            ms, this, [this, socket, rest = rest.mid(64), ms, hang] { Trickle(socket, rest, ms, hang); });
    }

    QTcpServer m_server;
    QHash<QString, Response> m_responses;
    QStringList m_requests;
    QList<QPointer<QTcpSocket>> m_open;
};

} // namespace http_test
