/*
 * Fetches one URL into memory, checks the bytes and writes them to the destination. Start sends
 * the request; from then on the reply's signals and the idle timer drive the work, with OnFinished
 * making the final checks and saving. Every failure, and Cancel too, ends in Fail. m_bDone is set
 * before finished() is emitted, so whichever outcome comes first is the only one reported. Start
 * is meant to be called once, after the setters.
 */
#include "rfc_download.h"

#include "rfc_text.h"
#include "whole_file.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

CRfcDownload::CRfcDownload(QNetworkAccessManager* manager, QUrl url, QString destination, QString label,
                           QObject* parent)
    : QObject(parent), m_pManager(manager), m_url(std::move(url)), m_strDestination(std::move(destination)),
      m_strLabel(std::move(label)), m_nMaxBytes(static_cast<qint64>(RFC_READ_LIMIT)) {
    // Each start() on a running timer begins the full wait again, so this limits the silence
    // between arrivals, not the length of the whole download.
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this,
            [this] { Fail(Result::Failed, QStringLiteral("the server stopped sending")); });
}

// Disconnected first, because abort() emits the reply's finished signal at once and would call
// into an object being destroyed. No finished() of this class is sent from here.
CRfcDownload::~CRfcDownload() {
    if (m_pReply) {
        m_pReply->disconnect(this);
        m_pReply->abort();
        m_pReply->deleteLater();
    }
}

void CRfcDownload::Start() {
    QNetworkRequest request(m_url);
    // A redirect from https to plain http is refused.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Scrivolo"));
    m_pReply = m_pManager->get(request);
    connect(m_pReply, &QNetworkReply::metaDataChanged, this, &CRfcDownload::OnMetaData);
    connect(m_pReply, &QNetworkReply::readyRead, this, &CRfcDownload::OnReadyRead);
    connect(m_pReply, &QNetworkReply::finished, this, &CRfcDownload::OnFinished);
    // Started with the request, so the wait for a connection counts as silence too.
    m_idle.start(m_nInactivityMs);
}

void CRfcDownload::Cancel() {
    Fail(Result::Cancelled, QStringLiteral("Download of %1 cancelled.").arg(m_strLabel));
}

// Headers count as a sign of life. A missing length is no error here; the size is then checked as
// the bytes arrive.
void CRfcDownload::OnMetaData() {
    m_idle.start(m_nInactivityMs);
    const QVariant length = m_pReply->header(QNetworkRequest::ContentLengthHeader);
    // Said at once rather than after two megabytes.
    if (length.isValid() && Exceeds(length.toLongLong()))
        Fail(Result::Failed, QStringLiteral("the file is larger than the %1 bytes that Scrivolo reads")
                                 .arg(QString::number(m_nMaxBytes)));
}

void CRfcDownload::OnReadyRead() {
    if (m_bDone || !m_pReply)
        return;
    m_idle.start(m_nInactivityMs);
    m_data += m_pReply->readAll();
    // Exactly m_nMaxBytes bytes still pass; one more ends the transfer.
    if (Exceeds(m_data.size())) {
        Fail(Result::Failed, QStringLiteral("the file is larger than the %1 bytes that Scrivolo reads")
                                 .arg(QString::number(m_nMaxBytes)));
        return;
    }
    // Told at each arrival: the reply's own progress signal holds back small steps.
    const QVariant length = m_pReply->header(QNetworkRequest::ContentLengthHeader);
    // A total of -1 tells listeners that the server declared no length.
    emit progress(m_data.size(), length.isValid() ? length.toLongLong() : -1);
}

void CRfcDownload::OnFinished() {
    if (m_bDone || !m_pReply)
        return;
    m_idle.stop();
    // Takes what is still buffered in the reply, so the size checks below see every byte.
    m_data += m_pReply->readAll();
    const int status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Must come before the general error check: Qt reports these statuses as errors as well, and
    // the result would be Failed instead of NotFound.
    if (status == 404 || status == 410) {
        // The server that answered, after any redirect.
        const QString server = m_pReply->url().host().isEmpty() ? m_url.host() : m_pReply->url().host();
        // An empty reason makes Fail say that the document does not exist.
        Fail(Result::NotFound, m_bListed && !server.isEmpty()
                                   ? QStringLiteral("%1 is not on %2.").arg(m_strLabel, server)
                                   : QString());
        return;
    }
    if (m_pReply->error() != QNetworkReply::NoError) {
        Fail(Result::Failed, m_pReply->errorString());
        return;
    }
    // Qt sees no error in other successful answers such as 204 or 206, but they do not stand for a
    // whole file.
    if (status != 200) {
        const QString phrase = m_pReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        Fail(Result::Failed, QStringLiteral("the server answered %1 %2").arg(status).arg(phrase).trimmed());
        return;
    }
    const QVariant length = m_pReply->header(QNetworkRequest::ContentLengthHeader);
    // With 5000 bytes declared and 4200 received, the transfer was cut and nothing is saved.
    if (length.isValid() && length.toLongLong() != m_data.size()) {
        Fail(Result::Failed, QStringLiteral("the transfer ended before the whole file had come"));
        return;
    }
    if (Exceeds(m_data.size())) {
        Fail(Result::Failed, QStringLiteral("the file is larger than the %1 bytes that Scrivolo reads")
                                 .arg(QString::number(m_nMaxBytes)));
        return;
    }
    if (m_data.isEmpty()) {
        Fail(Result::Failed, QStringLiteral("the server sent an empty file"));
        return;
    }
    // An empty refusal means that the content passes for the kind of file expected.
    if (const QString refusal = DownloadRefusal(m_kind, m_data); !refusal.isEmpty()) {
        Fail(Result::Failed, refusal);
        return;
    }
    // Without a declared length the end of the connection is all that tells the end of the file; the
    // text's own end tells the rest, where the format has one.
    QString note;
    if (m_kind == DownloadKind::RfcText && !length.isValid()) {
        switch (EndOfText(m_data)) {
        case TextEnd::Complete:
            break;
        case TextEnd::Cut:
            Fail(Result::Failed, QStringLiteral("the transfer ended before the whole file had come"));
            return;
        case TextEnd::Uncheckable:
            note = QStringLiteral("%1 downloaded into the library. The server did not say its length and "
                                  "its text has no last page footer or closing section, so whether it came "
                                  "whole cannot be checked.")
                       .arg(m_strLabel);
            break;
        }
    }
    // Nothing touches the destination before this point, so each failure above leaves the disk as
    // it was.
    if (const QString reason = SaveWholeFile(m_strDestination, m_data); !reason.isEmpty()) {
        Fail(Result::Failed,
             QStringLiteral("cannot save %1: %2").arg(QDir::toNativeSeparators(m_strDestination), reason));
        return;
    }
    // Set before the signal, so that a listener calling Cancel from its slot has no effect.
    m_bDone = true;
    m_data.clear();
    m_pReply->deleteLater();
    emit finished(Result::Saved, Sentence(note));
}

// The first call wins and later ones return at once. The reply is disconnected before abort(),
// whose finished signal would otherwise reach OnFinished, and is deleted later because this may
// run inside one of its own signals.
void CRfcDownload::Fail(Result result, const QString& reason) {
    if (m_bDone)
        return;
    m_bDone = true;
    m_idle.stop();
    m_data.clear();
    if (m_pReply) {
        m_pReply->disconnect(this);
        m_pReply->abort();
        m_pReply->deleteLater();
    }
    // Only a Failed reason is wrapped, as in "Cannot download RFC 1234: the server sent an empty
    // file.", so it must come without its full stop. Cancelled and a NotFound with a reason pass
    // as whole sentences.
    QString message = reason;
    if (result == Result::NotFound && reason.isEmpty())
        message = QStringLiteral("%1 does not exist.").arg(m_strLabel);
    else if (result == Result::Failed)
        message = QStringLiteral("Cannot download %1: %2.").arg(m_strLabel, reason);
    emit finished(result, Sentence(message));
}

// An empty message stays empty, which is how a plain Saved is reported.
QString CRfcDownload::Sentence(QString message) {
    if (message.startsWith(QLatin1String("the ")))
        message[0] = u'T';
    return message;
}
