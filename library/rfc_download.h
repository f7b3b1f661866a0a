// One download of a document into the library: the bytes are held until the transfer is complete
// and checked, then saved in one step, so that the file appears whole or not at all.
#pragma once

#include "download_check.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class CRfcDownload : public QObject {
    Q_OBJECT
public:
    enum class Result { Saved, NotFound, Failed, Cancelled };

    // label names the document in messages ("RFC 1234"); destination is the file to create.
    CRfcDownload(QNetworkAccessManager* manager, QUrl url, QString destination, QString label,
                 QObject* parent = nullptr);
    ~CRfcDownload() override;

    // Longest wait for the server's next bytes, and the most bytes taken.
    void SetInactivityTimeout(int ms) { m_nInactivityMs = ms; }
    void SetMaxBytes(qint64 bytes) { m_nMaxBytes = bytes; }
    // The RFC index lists the document: then a "not found" means that this server lacks it, and the
    // message says so and names the server, rather than that there is no such document.
    void SetListedInIndex(bool listed) { m_bListed = listed; }
    // What the file must be to be saved; an RFC's text unless told.
    void SetKind(DownloadKind kind) { m_kind = kind; }

    void Start();
    // Stops the transfer; finished() follows with Cancelled. Nothing is saved.
    void Cancel();

    const QString& Label() const { return m_strLabel; }
    const QString& Destination() const { return m_strDestination; }

    // A message that begins with the label ("the RFC index") begins with a capital; a draft's name
    // keeps its own case.
    static QString Sentence(QString message);

signals:
    void progress(qint64 received, qint64 total);
    // Once per download. The message says what happened in words for the user; for Saved it is empty,
    // or says what could not be checked of the file saved.
    void finished(CRfcDownload::Result result, const QString& message);

private:
    void OnMetaData();
    void OnReadyRead();
    void OnFinished();
    void Fail(Result result, const QString& message);
    bool Exceeds(qint64 bytes) const { return bytes > m_nMaxBytes; }

    QNetworkAccessManager* m_pManager;
    QUrl m_url;
    QString m_strDestination;
    QString m_strLabel;
    int m_nInactivityMs = 30000;
    qint64 m_nMaxBytes;
    bool m_bListed = false;
    DownloadKind m_kind = DownloadKind::RfcText;
    QPointer<QNetworkReply> m_pReply;
    QByteArray m_data;
    QTimer m_idle;
    bool m_bDone = false;
};
