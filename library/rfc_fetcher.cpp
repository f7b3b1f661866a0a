/*
 * Brings a named RFC or draft to the screen by the shortest way: a document already open, then a
 * file of the library, then a download that ends in OpenFile. The index of RFCs goes through the
 * same single download slot, told apart by an empty m_strPendingName, and is then parsed on a
 * worker thread and applied to the open documents. While a download runs, the m_strPending and
 * m_pPendingFrom fields remember what to show at its end; StartDownload resets them and
 * OnDownloadFinished takes them out.
 */
#include "rfc_fetcher.h"

#include "doc_template.h"
#include "document.h"
#include "frame.h"
#include "library_settings.h"
#include "message_box.h"
#include "quillet_doc.h"
#include "quillet_view.h"
#include "rfc_document.h"
#include "rfc_library.h"
#include "rfc_notice_bar.h"
#include "rfc_title.h"
#include "win_app.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QStatusBar>
#include <QThread>

#include <algorithm>

CRfcFetcher::CRfcFetcher(CWinApp* app) : m_pApp(app) {}

CRfcFetcher::~CRfcFetcher() {
    RemoveProgress();
    if (m_pIndexThread)
        m_pIndexThread->wait();
}

namespace {

// The index is far larger than any RFC.
constexpr qint64 kMaxIndexBytes = 64 * 1024 * 1024;

} // namespace

QString CRfcFetcher::IndexPath() {
    return QDir(CRfcLibrary::UserFolder()).filePath(QStringLiteral("rfc-index.xml"));
}

// The size is tested in the worker, and a file above kMaxIndexBytes is not parsed. The handler
// runs on the object's own thread and sets m_pIndex before ApplyIndex, which reads it.
void CRfcFetcher::LoadIndexInBackground() {
    const QString path = IndexPath();
    if (m_pIndexThread || !QFileInfo(path).isFile())
        return;
    auto index = std::make_shared<CRfcIndex>();
    QThread* thread = QThread::create([path, index] {
        if (QFileInfo(path).size() <= kMaxIndexBytes)
            index->Load(path);
    });
    m_pIndexThread = thread;
    connect(thread, &QThread::finished, this, [this, thread, index] {
        thread->deleteLater();
        m_pIndex = index;
        if (m_pApp != nullptr && m_pApp->GetDocTemplate() != nullptr)
            for (const auto& doc : m_pApp->GetDocTemplate()->GetDocuments())
                ApplyIndex(doc.get());
        emit indexLoaded();
    });
    thread->start(QThread::LowPriority);
}

void CRfcFetcher::UpdateIndex() {
    if (m_pDownload) {
        ShowStatus(QStringLiteral("Still downloading %1: cancel it or wait for it to end.")
                       .arg(m_pDownload->Label()),
                   6000);
        return;
    }
    const CLibrarySettings settings = CLibrarySettings::Load();
    // The file name is appended as plain text, so the base needs its slash: "/rfc" would otherwise
    // give "/rfcrfc-index.xml".
    QString base = settings.rfcBaseUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    StartDownload(QString(), QUrl(base + QStringLiteral("rfc-index.xml")), IndexPath(),
                  QStringLiteral("the RFC index"), kMaxIndexBytes);
}

// A null document or one of another class counts as 0, the value for no number.
unsigned CRfcFetcher::NumberOfDocument(const CDocument* doc) {
    const auto* quillet = dynamic_cast<const CQuilletDoc*>(doc);
    return quillet != nullptr ? quillet->GetRfcNumber() : 0;
}

// Needs an index that has been read; before that the windows are left alone. A document without an
// entry has its title property emptied and an existing bar given a null entry, so nothing stale
// remains, but no bar is made for it. The bar may already be there from CRfcErrata::Apply, which
// uses the same object name.
void CRfcFetcher::ApplyIndex(CDocument* doc) {
    if (doc == nullptr || !m_pIndex)
        return;
    const unsigned number = NumberOfDocument(doc);
    const RfcIndexEntry* entry = number > 0 ? m_pIndex->Find(number) : nullptr;
    for (CView* view : doc->GetViews()) {
        CFrameWnd* frame = view->GetParentFrame();
        if (frame == nullptr)
            continue;
        frame->SetWindowProperty(RFC_TITLE_PROPERTY,
                                 entry != nullptr ? QStringLiteral("RFC %1: %2").arg(number).arg(entry->title)
                                                  : QString());
        auto* bar = dynamic_cast<CRfcNoticeBar*>(frame->GetTopBar(QLatin1String(CRfcNoticeBar::OBJECT_NAME)));
        if (bar == nullptr && entry != nullptr) {
            bar = new CRfcNoticeBar([this](const QString& name) { Open(name, QString()); });
            // Ownership passes to the frame only when it accepts the bar.
            if (!frame->AddTopBar(bar)) {
                delete bar;
                bar = nullptr;
            }
        }
        if (bar != nullptr)
            bar->SetEntry(entry);
    }
    if (m_pApp->m_pMainWnd != nullptr)
        m_pApp->m_pMainWnd->RequestIdleUpdate();
}

QStatusBar* CRfcFetcher::StatusBar() const {
    return m_pApp != nullptr && m_pApp->m_pMainWnd != nullptr ? m_pApp->m_pMainWnd->statusBar() : nullptr;
}

void CRfcFetcher::ShowStatus(const QString& text, int ms) const {
    if (m_pApp != nullptr && m_pApp->m_pMainWnd != nullptr)
        m_pApp->m_pMainWnd->ShowStatus(text, ms);
}

bool CRfcFetcher::Open(const QString& text, const QString& anchor) {
    return OpenName(CRfcLibrary::Normalise(text), anchor, nullptr);
}

namespace {

// What a draft's name makes (a file name, an address) holds nothing but letters, digits and hyphens.
bool IsDraftName(const QString& name) {
    // "draft-a-00" passes. "draft-" alone fails by its last hyphen, and capitals, dots and slashes
    // fail the character test, so a name such as "draft-a/../b" cannot lead to another folder.
    if (!name.startsWith(QLatin1String("draft-")) || name.size() > 200 || name.endsWith(QLatin1Char('-')))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
    });
}

} // namespace

// Builds the name in the form OpenName expects: 42 gives "RFC42". A number above 99999 leaves the
// name empty, and so returns false, even if a draft's name is set too, because the draft counts
// only with number 0.
bool CRfcFetcher::Open(const CNamedDocument& target, CView* pFrom) {
    QString name;
    if (target.nRfc > 0 && target.nRfc <= 99999)
        name = QStringLiteral("RFC%1").arg(target.nRfc);
    else if (target.nRfc == 0 && IsDraftName(target.strDraft))
        name = target.strDraft;
    return OpenName(name, target.strAnchor, dynamic_cast<CQuilletView*>(pFrom));
}

// True means the request was taken up, not that a document is on screen: a download may have just
// begun, or another one may be in the way and the reader told so.
bool CRfcFetcher::OpenName(const QString& name, const QString& anchor, CQuilletView* from) {
    if (name.isEmpty())
        return false;
    // An RFC that is open already, from wherever it was opened, is shown again rather than fetched.
    if (CDocument* open = OpenDocumentOf(name)) {
        ShowDocument(open, name, anchor, from);
        return true;
    }
    const QString path = CRfcLibrary::Find(name);
    if (!path.isEmpty()) {
        OpenFile(path, name, anchor, from);
        return true;
    }
    if (m_pDownload) {
        // A second request for the RFC being fetched only moves the target: section 4 and then
        // section 7 opens at 7. While the index is fetched the pending name is empty and cannot
        // match.
        if (m_strPendingName == name) {
            m_strPendingAnchor = anchor;
            m_pPendingFrom = from;
        } else
            ShowStatus(QStringLiteral("Still downloading %1: cancel it or wait for it to end.")
                           .arg(m_pDownload->Label()),
                       6000);
        return true;
    }
    StartDownload(name, CRfcLibrary::DownloadUrl(name), CRfcLibrary::DownloadPath(name),
                  CRfcLibrary::Label(name), static_cast<qint64>(RFC_READ_LIMIT));
    // Set after StartDownload, which clears both fields.
    m_strPendingAnchor = anchor;
    m_pPendingFrom = from;
    return true;
}

// Callers make sure that m_pDownload is empty, since a new download replaces whatever it holds.
// The pending name is set here because OnDownloadFinished chooses by it between opening a document
// and reading the index.
void CRfcFetcher::StartDownload(const QString& name, const QUrl& url, const QString& destination,
                                const QString& label, qint64 maxBytes) {
    if (!m_pManager)
        m_pManager = std::make_unique<QNetworkAccessManager>();
    m_strPendingName = name;
    m_strPendingAnchor.clear();
    m_pPendingFrom.clear();
    m_pDownload = std::make_unique<CRfcDownload>(m_pManager.get(), url, destination, label);
    m_pDownload->SetInactivityTimeout(m_nInactivityMs);
    m_pDownload->SetMaxBytes(maxBytes);
    // A download without a document's name is the index.
    m_pDownload->SetKind(name.isEmpty() ? DownloadKind::RfcIndex : DownloadKind::RfcText);
    // Stays false without an index, for the index itself and for a name whose number has no entry.
    m_pDownload->SetListedInIndex(m_pIndex && !name.isEmpty() &&
                                  m_pIndex->Find(CRfcLibrary::Number(name)) != nullptr);
    connect(m_pDownload.get(), &CRfcDownload::finished, this, &CRfcFetcher::OnDownloadFinished);
    connect(m_pDownload.get(), &CRfcDownload::progress, this, [this, label](qint64 received, qint64 total) {
        m_progress.Update(received, total);
        ShowStatus(QStringLiteral("Downloading %1: %2 KB").arg(label).arg((received + 1023) / 1024));
    });
    m_progress.Show(StatusBar(), label, [this] { CancelDownload(); });
    ShowStatus(QStringLiteral("Downloading %1...").arg(label));
    m_pDownload->Start();
}

void CRfcFetcher::CancelDownload() {
    if (m_pDownload)
        m_pDownload->Cancel();
}

void CRfcFetcher::RemoveProgress() {
    m_progress.Remove();
}

// The slot and the pending fields are emptied before the result is handled, because opening a
// document or showing a message box may lead to a new request, which must find them free. The
// local copies serve this call. The citing view is held by a QPointer, so one closed during the
// download arrives as null.
void CRfcFetcher::OnDownloadFinished(CRfcDownload::Result result, const QString& message) {
    RemoveProgress();
    // The download goes once its signal has returned.
    CRfcDownload* done = m_pDownload.release();
    done->deleteLater();
    const QString name = m_strPendingName;
    const QString anchor = m_strPendingAnchor;
    const QPointer<CQuilletView> from = m_pPendingFrom;
    m_strPendingName.clear();
    m_strPendingAnchor.clear();
    m_pPendingFrom.clear();
    switch (result) {
    case CRfcDownload::Result::Saved:
        // A note says what could not be checked of the file; it stays until the next message.
        if (!message.isEmpty())
            ShowStatus(message);
        else
            ShowStatus(
                CRfcDownload::Sentence(QStringLiteral("%1 downloaded into the library.").arg(done->Label())),
                6000);
        if (name.isEmpty())
            LoadIndexInBackground(); // the index
        else
            OpenFile(done->Destination(), name, anchor, from.data());
        break;
    case CRfcDownload::Result::Cancelled:
        ShowStatus(message, 6000);
        break;
    case CRfcDownload::Result::NotFound:
    case CRfcDownload::Result::Failed:
        ShowStatus(QString());
        AfxMessageBox(message, QMessageBox::Warning);
        break;
    }
    emit downloadEnded(result);
}

// The document may be null when the file could not be opened; ShowDocument then does nothing.
void CRfcFetcher::OpenFile(const QString& path, const QString& name, const QString& anchor,
                           CQuilletView* from) {
    ShowDocument(m_pApp->OpenDocumentFile(path), name, anchor, from);
}

// Number 0 must not be searched for: NumberOfDocument gives 0 for documents that are no RFC, and
// the first of those would match.
CDocument* CRfcFetcher::OpenDocumentOf(const QString& name) const {
    const unsigned number = CRfcLibrary::Number(name);
    if (number == 0 || m_pApp->GetDocTemplate() == nullptr)
        return nullptr;
    for (const auto& doc : m_pApp->GetDocTemplate()->GetDocuments())
        if (NumberOfDocument(doc.get()) == number)
            return doc.get();
    return nullptr;
}

// Activates the window first, so the document comes to the front even if the anchor is not found.
// In that case it stays where it was and the status bar says so: "4.2" is reported as "Section
// 4.2", "A.1" as "Appendix A.1".
void CRfcFetcher::ShowDocument(CDocument* doc, const QString& name, const QString& anchor,
                               CQuilletView* from) {
    if (doc == nullptr)
        return;
    if (!doc->GetViews().empty())
        if (CFrameWnd* frame = doc->GetViews().front()->GetParentFrame())
            frame->ActivateFrame();
    CQuilletView* shown = nullptr;
    // A failed cast sets shown back to null, so after the loop it is either the first CQuilletView
    // or null.
    for (CView* view : doc->GetViews())
        if ((shown = dynamic_cast<CQuilletView*>(view)) != nullptr)
            break;
    if (shown == nullptr)
        return;
    if (!anchor.isEmpty() && !shown->JumpToSection(anchor.toStdString())) {
        const QString part = anchor[0].isLetter() ? QStringLiteral("Appendix ") : QStringLiteral("Section ");
        ShowStatus(QStringLiteral("%1%2 is not in %3.").arg(part, anchor, CRfcLibrary::Label(name)), 6000);
    }
    // Back from where the reference brought the reader returns to the reference's window and place.
    if (from != nullptr && from != shown)
        shown->LinkCitingView(from);
}
