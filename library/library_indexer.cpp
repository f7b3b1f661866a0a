/*
 * Runs library updates on a worker thread and hands their progress and outcome back to the thread
 * this object lives on. Update() gathers the folders, puts up the progress widgets and starts
 * Run(), which posts OnProgress() and OnFinished() as queued calls. OnFinished() joins the thread,
 * renews the search connection, passes on new messages and starts the follow-up update if one was
 * asked for. The cancel flag is atomic because both threads use it; the running and again flags
 * stay off the worker.
 */
#include "library_indexer.h"

#include <QFile>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <exception>

CLibraryIndexer::CLibraryIndexer(QString databasePath, FoldersFn folders)
    : m_strDatabase(std::move(databasePath)), m_folders(std::move(folders)) {}

// The worker holds a pointer to this object, so it must have ended before any member goes. Calls
// it had still queued are dropped by Qt along with the object.
CLibraryIndexer::~CLibraryIndexer() {
    m_bCancel = true;
    if (m_thread.joinable())
        m_thread.join();
    RemoveProgress();
}

void CLibraryIndexer::SetStatusBar(QStatusBar* bar) {
    m_pStatusBar = bar;
}

// The reference lasts until the next OnFinished(), which replaces the reader, so callers should
// fetch it anew rather than keep it.
const CLibraryIndex& CLibraryIndexer::Reader() {
    if (!m_pReader)
        m_pReader = std::make_unique<CLibraryIndex>(QFile::encodeName(m_strDatabase).toStdString(),
                                                    CLibraryIndex::Access::SearchOnly);
    return *m_pReader;
}

void CLibraryIndexer::Update() {
    if (m_bRunning) {
        // Requests during a run collapse into one: three calls still give a single follow-up.
        m_bAgain = true;
        return;
    }
    if (m_thread.joinable())
        m_thread.join();
    std::vector<std::string> folders;
    for (const QString& folder : m_folders ? m_folders() : QStringList())
        folders.push_back(QFile::encodeName(folder).toStdString());
    // Cleared before the thread starts, or a cancel left from the previous run would stop this one
    // at once.
    m_bCancel = false;
    m_bRunning = true;
    if (m_pStatusBar) {
        m_pProgress = new QProgressBar(m_pStatusBar);
        // An empty range shows a busy bar until the first progress call brings the total.
        m_pProgress->setRange(0, 0);
        m_pProgress->setMaximumWidth(200);
        m_pProgress->setFormat(QStringLiteral("Library %v of %m"));
        m_pProgress->setObjectName(QStringLiteral("libraryIndexProgress"));
        m_pCancel = new QPushButton(QStringLiteral("Cancel"), m_pStatusBar);
        m_pCancel->setObjectName(QStringLiteral("libraryIndexCancel"));
        m_pCancel->setToolTip(QStringLiteral("Stop indexing the library; what is indexed is kept"));
        connect(m_pCancel, &QPushButton::clicked, this, &CLibraryIndexer::Cancel);
        m_pStatusBar->addPermanentWidget(m_pProgress);
        m_pStatusBar->addPermanentWidget(m_pCancel);
    }
    m_thread = std::thread([this, folders = std::move(folders)]() mutable { Run(std::move(folders)); });
}

void CLibraryIndexer::Cancel() {
    m_bCancel = true;
    // Drops the waiting follow-up too, otherwise cancelling would just start the next update.
    m_bAgain = false;
}

void CLibraryIndexer::Run(std::vector<std::string> folders) {
    LibraryUpdateResult result;
    std::vector<std::string> messages;
    bool otherCopy = false;
    try {
        if (!m_pWriter)
            m_pWriter = std::make_unique<CLibraryIndex>(QFile::encodeName(m_strDatabase).toStdString());
        // Half the cores: the reader's own work goes on beside the update.
        const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
        std::size_t shown = 0;
        result = m_pWriter->Update(
            folders,
            [this, &shown](const LibraryProgress& p) {
                // Some hundred steps at most cross to the window's thread, however large the library.
                const std::size_t step = p.total > 0 ? p.done * 200 / p.total : 0;
                // With 1000 files the step rises every fifth file, so files 1 to 4 post nothing
                // and file 5 posts step 1. The last file is let through whatever its step, so that
                // the bar ends full.
                if (step == shown && p.done != p.total)
                    return;
                shown = step;
                QMetaObject::invokeMethod(
                    this, [this, done = p.done, total = p.total] { OnProgress(done, total); },
                    Qt::QueuedConnection);
            },
            &m_bCancel, threads);
        messages = m_pWriter->Messages();
        otherCopy = m_pWriter->OtherCopyWrites();
    } catch (const std::exception& e) {
        // Copied before the reset below, which destroys the writer and its list.
        if (m_pWriter)
            messages = m_pWriter->Messages();
        messages.push_back(std::string("The library index cannot be updated: ") + e.what());
        // A writer that failed is opened again by the next update.
        m_pWriter.reset();
    }
    // Captured by value, since these locals are gone by the time the queued call runs.
    QMetaObject::invokeMethod(
        this, [this, result, messages, otherCopy] { OnFinished(result, messages, otherCopy); },
        Qt::QueuedConnection);
}

void CLibraryIndexer::OnProgress(qulonglong done, qulonglong total) {
    if (m_pProgress) {
        // At least 1, because a range of 0 to 0 would turn the bar back to busy.
        m_pProgress->setRange(0, static_cast<int>(std::max<qulonglong>(total, 1)));
        m_pProgress->setValue(static_cast<int>(done));
    }
    emit progress(done, total);
}

void CLibraryIndexer::RemoveProgress() {
    // The pointers are QPointers, null if the status bar already deleted its children, so repeated
    // calls do no harm.
    delete m_pProgress.data();
    delete m_pCancel.data();
}

void CLibraryIndexer::OnFinished(const LibraryUpdateResult& result, const std::vector<std::string>& messages,
                                 bool otherCopy) {
    // Joined first: after this the worker can no longer touch the writer, which is read below.
    if (m_thread.joinable())
        m_thread.join();
    m_bRunning = false;
    m_lastResult = result;
    RemoveProgress();
    // What the writer changed is seen by a connection opened now, the database's creation included.
    m_pReader.reset();
    Reader();
    // The writer keeps its messages; each is told once.
    for (std::size_t i = m_nMessagesTold; i < messages.size(); ++i) {
        const QString text = QString::fromStdString(messages[i]);
        m_messages << text;
        emit message(text, !otherCopy);
    }
    // A writer that failed is made again, and says its messages again from the first.
    m_nMessagesTold = m_pWriter ? messages.size() : 0;
    // The counts go to the search pane's summary; the status bar keeps what the reader was told.
    if (m_pStatusBar && result.written && result.cancelled)
        m_pStatusBar->showMessage(QStringLiteral("Indexing the library was cancelled; what was indexed is "
                                                 "searched."),
                                  6000);
    emit updated();
    // The running flag is already false here, so Update() starts a new run instead of setting the
    // flag again.
    if (m_bAgain) {
        m_bAgain = false;
        Update();
    }
}
