// Keeps the library index up to date on a thread of its own, so that the reader never waits for it:
// an update runs after start-up and again whenever a file comes into the library, with its progress
// and a Cancel button in the main window's status bar. The window program searches through a
// read-only connection of its own, made again after each update, beside the writer of the thread.
#pragma once

#include "library_index.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QProgressBar;
class QPushButton;
class QStatusBar;

class CLibraryIndexer : public QObject {
    Q_OBJECT
public:
    using FoldersFn = std::function<QStringList()>;
    // The folders are asked for at the start of each update, so that a folder the settings add is
    // read by the next one.
    CLibraryIndexer(QString databasePath, FoldersFn folders);
    ~CLibraryIndexer() override;

    // Starts an update on the indexer's thread; while one runs, another follows it.
    void Update();
    // Stops the update under way between two files; what it did is kept.
    void Cancel();
    bool IsUpdating() const { return m_bRunning; }
    // Where the progress and the Cancel button show while an update runs; null shows none.
    void SetStatusBar(QStatusBar* bar);

    // The index to search on this thread; never null, finding nothing before the first update.
    const CLibraryIndex& Reader();
    QString DatabasePath() const { return m_strDatabase; }
    // What the database's state made the reader be told, once each: moved aside, newer schema,
    // another copy writing.
    const QStringList& Messages() const { return m_messages; }
    // How the last update ended, for the search pane's details.
    const LibraryUpdateResult& LastResult() const { return m_lastResult; }

signals:
    void progress(qulonglong done, qulonglong total);
    // After each update, whatever its end; the reader already sees what it wrote.
    void updated();
    // A message of the database, which the caller shows once.
    void message(const QString& text, bool isFault);

private:
    void Run(std::vector<std::string> folders);
    void OnFinished(const LibraryUpdateResult& result, const std::vector<std::string>& messages,
                    bool otherCopy);
    void OnProgress(qulonglong done, qulonglong total);
    void RemoveProgress();

    QString m_strDatabase;
    FoldersFn m_folders;
    // Used on the indexer's thread only, one update at a time.
    std::unique_ptr<CLibraryIndex> m_pWriter;
    std::unique_ptr<CLibraryIndex> m_pReader;
    std::thread m_thread;
    std::atomic<bool> m_bCancel{false};
    bool m_bRunning = false;
    bool m_bAgain = false;
    std::size_t m_nMessagesTold = 0;
    QStringList m_messages;
    LibraryUpdateResult m_lastResult;
    QPointer<QStatusBar> m_pStatusBar;
    QPointer<QProgressBar> m_pProgress;
    QPointer<QPushButton> m_pCancel;
};
