/*
 * Reads a list of errata on a worker thread, indexes it by RFC number and turns it into marks,
 * notice bar text and a dock panel for the open documents. A reading ends in UseList, which
 * rebuilds m_byRfc and refreshes the windows through ApplyAll and Apply; Update fetches a new file
 * and, once it is saved, starts the same reading. ErrataOf is the common filter for windows and
 * panel, and its pointers lead into the list in use, so they must not be kept past the next
 * UseList.
 */
#include "rfc_errata.h"

#include "doc_template.h"
#include "document.h"
#include "errata_bar.h"
#include "errata_layer.h"
#include "errata_placing.h"
#include "frame.h"
#include "library_panes.h"
#include "library_settings.h"
#include "message_box.h"
#include "quillet_doc.h"
#include "quillet_view.h"
#include "rfc_library.h"
#include "rfc_notice_bar.h"
#include "win_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QStatusBar>
#include <QThread>

#include <algorithm>

namespace {

// The RFC Editor's whole list is some tens of megabytes; the reader's own limit is higher still.
constexpr qint64 kMaxListBytes = 200 * 1024 * 1024;

QString Text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool IsRejected(const Erratum& e) {
    return e.status == "Rejected";
}

} // namespace

CRfcErrata::CRfcErrata(CWinApp* app) : m_pApp(app) {}

// Blocks until a running read has ended, so that no worker outlives the object. UseList is not
// called for that read, since Qt drops the finished handler with its context object.
CRfcErrata::~CRfcErrata() {
    RemoveProgress();
    if (m_pThread)
        m_pThread->wait();
}

bool CRfcErrata::IsLoading() const {
    return m_pThread != nullptr;
}

CErrataBar* CRfcErrata::Bar() const {
    return m_pBar.data();
}

QString CRfcErrata::ListPath() {
    return QDir(CRfcLibrary::UserFolder()).filePath(QString::fromLatin1(ERRATA_LIST_FILE_NAME));
}

// The worker gets path and list by value and touches no member. A call during a reading only sets
// m_bReloadWanted: the file may have been replaced after the worker opened it, so one more reading
// follows, however many calls came in.
void CRfcErrata::LoadInBackground() {
    const QString path = ListPath();
    if (m_pThread) {
        m_bReloadWanted = true;
        return;
    }
    if (!QFileInfo(path).isFile())
        return;
    auto list = std::make_shared<ErrataList>();
    QThread* thread =
        QThread::create([path, list] { *list = ReadErrataFile(QFile::encodeName(path).toStdString()); });
    m_pThread = thread;
    connect(thread, &QThread::finished, this, [this, thread, list] {
        thread->deleteLater();
        // Cleared before the reload below, as LoadInBackground would otherwise see a reading under
        // way and merely set the flag again.
        m_pThread = nullptr;
        UseList(list);
        if (m_bReloadWanted) {
            m_bReloadWanted = false;
            LoadInBackground();
        }
    });
    thread->start(QThread::LowPriority);
}

// List and index change together, because m_byRfc holds positions in m_pList->errata that mean
// nothing for another list. An unreadable list returns before either is touched. Errata with RFC
// number 0 are left out of the index.
void CRfcErrata::UseList(std::shared_ptr<const ErrataList> list) {
    if (list->Unreadable()) {
        // Said once for this reading; the errata read before, if any, stay in use.
        AfxMessageBox(QStringLiteral("The errata list %1 cannot be read: %2.")
                          .arg(QDir::toNativeSeparators(ListPath()), Text(list->error)),
                      QMessageBox::Warning);
        return;
    }
    m_pList = std::move(list);
    m_byRfc.clear();
    for (std::size_t i = 0; i < m_pList->errata.size(); ++i)
        if (m_pList->errata[i].rfc != 0)
            m_byRfc[m_pList->errata[i].rfc].push_back(i);
    ApplyAll();
    emit listLoaded();
}

bool CRfcErrata::ShowRejected() const {
    return CLibrarySettings::ShowRejectedErrata();
}

// The setting is stored first because Apply reads it back through ShowRejected; the object keeps
// no copy.
void CRfcErrata::SetShowRejected(bool bShow) {
    CLibrarySettings::StoreShowRejectedErrata(bShow);
    ApplyAll();
}

// Keeps the order of the list. Number 0, a number without errata or no list yet gives an empty
// vector.
std::vector<const Erratum*> CRfcErrata::ErrataOf(unsigned rfc, bool bShowRejected) const {
    std::vector<const Erratum*> errata;
    const auto it = m_byRfc.find(rfc);
    if (!m_pList || rfc == 0 || it == m_byRfc.end())
        return errata;
    for (const std::size_t i : it->second)
        if (bShowRejected || !IsRejected(m_pList->errata[i]))
            errata.push_back(&m_pList->errata[i]);
    return errata;
}

// Counts by status and joins the nonzero counts in a fixed order. One reported and two rejected
// errata give "1 reported erratum, 2 rejected": the noun stands in the first part alone and agrees
// with that count.
QString CRfcErrata::Summary(const std::vector<const Erratum*>& errata) {
    int verified = 0, reported = 0, held = 0, rejected = 0, other = 0;
    for (const Erratum* e : errata) {
        if (e->status == "Verified")
            ++verified;
        else if (e->status == "Reported")
            ++reported;
        else if (e->status.rfind("Held", 0) == 0)
            ++held;
        else if (IsRejected(*e))
            ++rejected;
        else
            ++other;
    }
    QStringList parts;
    const auto add = [&parts](int count, const char* word) {
        if (count == 0)
            return;
        // The first count names what is counted; the others only say which.
        QString part = QStringLiteral("%1 %2").arg(count).arg(QLatin1String(word));
        if (parts.isEmpty())
            part += count == 1 ? QStringLiteral(" erratum") : QStringLiteral(" errata");
        parts << part;
    };
    add(verified, "verified");
    add(reported, "reported");
    add(held, "held for document update");
    add(rejected, "rejected");
    add(other, "of other status");
    return parts.join(QStringLiteral(", "));
}

// Blank lines at both ends go before the cut, so they do not use up the four lines shown. A
// correction of six lines shows four and "...", one of four shows whole, and one without text
// leaves the heading alone.
QString CRfcErrata::ToolTip(const Erratum& e) {
    QString head = QStringLiteral("Erratum %1: %2, %3").arg(e.id).arg(Text(e.status), Text(e.type));
    if (!e.submitDate.empty())
        head += QStringLiteral(", reported %1").arg(Text(e.submitDate));
    QString correction = Text(e.correctText);
    correction.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = correction.split(u'\n');
    while (!lines.isEmpty() && lines.front().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return head;
    constexpr int kShown = 4;
    const bool more = lines.size() > kShown;
    lines = lines.mid(0, kShown);
    if (more)
        lines << QStringLiteral("...");
    return head + QStringLiteral("\nIt should say:\n") + lines.join(u'\n');
}

// Fills the line numbers of both display modes. A place of 0 lines is raised to 1, so that a mark
// covers at least one line; 3 stays 3.
ErratumMark CRfcErrata::MarkOf(const Erratum& e, const ErratumPlace& place) {
    ErratumMark mark;
    mark.id = e.id;
    mark.bTechnical = e.type == "Technical";
    mark.line[static_cast<int>(DisplayMode::Original)] = place.original.line;
    mark.lines[static_cast<int>(DisplayMode::Original)] = std::max<uint32_t>(1, place.original.lines);
    mark.line[static_cast<int>(DisplayMode::NoHeaderFooter)] = place.noHF.line;
    mark.lines[static_cast<int>(DisplayMode::NoHeaderFooter)] = std::max<uint32_t>(1, place.noHF.lines);
    mark.toolTip = ToolTip(e);
    return mark;
}

void CRfcErrata::ApplyAll() {
    if (m_pApp != nullptr && m_pApp->GetDocTemplate() != nullptr)
        for (const auto& doc : m_pApp->GetDocTemplate()->GetDocuments())
            Apply(doc.get());
}

// Works out the marks once and gives the same set to each CQuilletView of the document. With no
// errata to show, the views still get an empty set and an existing bar an empty summary, which
// clears what an earlier list or setting had put there.
void CRfcErrata::Apply(CDocument* doc) {
    auto* quillet = dynamic_cast<CQuilletDoc*>(doc);
    if (quillet == nullptr || !quillet->IsLoaded())
        return;
    const unsigned number = quillet->GetRfcNumber();
    const std::vector<const Erratum*> shown = ErrataOf(number, ShowRejected());
    std::vector<ErratumMark> marks;
    if (!shown.empty()) {
        // PlaceErrata is given the errata themselves, not pointers, hence the copies; places[i]
        // then belongs to errata[i].
        std::vector<Erratum> errata;
        errata.reserve(shown.size());
        for (const Erratum* e : shown)
            errata.push_back(*e);
        const std::vector<ErratumPlace> places = PlaceErrata(quillet->Rfc(), errata);
        for (std::size_t i = 0; i < errata.size() && i < places.size(); ++i)
            marks.push_back(MarkOf(errata[i], places[i]));
    }
    const QString summary = Summary(shown);
    for (CView* view : doc->GetViews()) {
        if (auto* quilletView = dynamic_cast<CQuilletView*>(view)) {
            quilletView->Errata().SetOpenHandler(
                [this, doc](const std::vector<uint64_t>& ids) { ShowErrata(doc, ids); });
            quilletView->Errata().SetMarks(marks);
        }
        CFrameWnd* frame = view->GetParentFrame();
        if (frame == nullptr)
            continue;
        // CRfcFetcher::ApplyIndex looks for the bar under the same object name, so whichever comes
        // first makes it and the other adds its part.
        auto* bar = dynamic_cast<CRfcNoticeBar*>(frame->GetTopBar(QLatin1String(CRfcNoticeBar::OBJECT_NAME)));
        if (bar == nullptr && !summary.isEmpty()) {
            bar = new CRfcNoticeBar([](const QString& name) { OpenLibraryDocument(name, QString()); });
            // A frame that refuses the bar has not taken it over, so it is deleted here.
            if (!frame->AddTopBar(bar)) {
                delete bar;
                bar = nullptr;
            }
        }
        if (bar != nullptr)
            bar->SetErrata(summary, [this, doc] { ShowErrata(doc, {}); });
    }
}

// Filters through ErrataOf again, so the id of a rejected erratum finds nothing while those are
// hidden. If nothing is left, the panel is neither made nor changed.
void CRfcErrata::ShowErrata(CDocument* doc, const std::vector<uint64_t>& ids) {
    auto* quillet = dynamic_cast<CQuilletDoc*>(doc);
    if (quillet == nullptr || m_pApp == nullptr || m_pApp->m_pMainWnd == nullptr)
        return;
    const unsigned number = quillet->GetRfcNumber();
    std::vector<const Erratum*> chosen;
    for (const Erratum* e : ErrataOf(number, ShowRejected()))
        if (ids.empty() || std::find(ids.begin(), ids.end(), e->id) != ids.end())
            chosen.push_back(e);
    if (chosen.empty())
        return;
    // Made on first use with the main window as parent; the QPointer turns null if the panel is
    // deleted, and the next call makes another.
    if (!m_pBar) {
        m_pBar = new CErrataBar(m_pApp->m_pMainWnd);
        m_pApp->m_pMainWnd->addDockWidget(Qt::RightDockWidgetArea, m_pBar);
    }
    m_pBar->ShowErrata(QStringLiteral("RFC %1").arg(number), chosen);
}

void CRfcErrata::ShowStatus(const QString& text, int ms) const {
    if (m_pApp != nullptr && m_pApp->m_pMainWnd != nullptr)
        m_pApp->m_pMainWnd->ShowStatus(text, ms);
}

// One download at a time: m_pDownload stays set until OnDownloadFinished releases it. Signals and
// progress are set up before Start, so that an early end finds them in place.
void CRfcErrata::Update() {
    if (m_pDownload) {
        ShowStatus(QStringLiteral("Still downloading the errata list: cancel it or wait for it to end."),
                   6000);
        return;
    }
    if (!m_pManager)
        m_pManager = std::make_unique<QNetworkAccessManager>();
    const QString label = QStringLiteral("the errata list");
    m_pDownload = std::make_unique<CRfcDownload>(m_pManager.get(), QUrl(CLibrarySettings::Load().errataUrl),
                                                 ListPath(), label);
    m_pDownload->SetInactivityTimeout(m_nInactivityMs);
    m_pDownload->SetMaxBytes(kMaxListBytes);
    m_pDownload->SetKind(DownloadKind::ErrataList);
    connect(m_pDownload.get(), &CRfcDownload::finished, this, &CRfcErrata::OnDownloadFinished);
    connect(m_pDownload.get(), &CRfcDownload::progress, this, [this, label](qint64 received, qint64 total) {
        m_progress.Update(received, total);
        // Rounds up to whole KB: 1 byte shows as 1, and 1025 bytes as (1025 + 1023) / 1024 = 2.
        ShowStatus(QStringLiteral("Downloading %1: %2 KB").arg(label).arg((received + 1023) / 1024));
    });
    m_progress.Show(m_pApp != nullptr && m_pApp->m_pMainWnd != nullptr ? m_pApp->m_pMainWnd->statusBar()
                                                                       : nullptr,
                    label, [this] { CancelDownload(); });
    // The library folder may not exist yet on a first start.
    QDir().mkpath(QFileInfo(ListPath()).absolutePath());
    ShowStatus(QStringLiteral("Downloading %1...").arg(label));
    m_pDownload->Start();
}

void CRfcErrata::CancelDownload() {
    if (m_pDownload)
        m_pDownload->Cancel();
}

void CRfcErrata::RemoveProgress() {
    m_progress.Remove();
}

// m_pDownload is emptied before the result is handled, so Update can start anew even while the
// message box is open. After a save downloadEnded goes out without waiting for the reading;
// listLoaded tells of that.
void CRfcErrata::OnDownloadFinished(CRfcDownload::Result result, const QString& message) {
    RemoveProgress();
    // The download goes once its signal has returned.
    CRfcDownload* done = m_pDownload.release();
    done->deleteLater();
    switch (result) {
    case CRfcDownload::Result::Saved:
        ShowStatus(message.isEmpty() ? QStringLiteral("The errata list downloaded into the library.")
                                     : message,
                   6000);
        LoadInBackground();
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
