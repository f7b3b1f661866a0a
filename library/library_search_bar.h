// The search pane of the main window: a field whose words search the whole library as the reader
// types (after a short pause), the hits best first with RFC number, title, section heading, a
// snippet with the matched words in bold and the status (obsoleted RFCs marked, and hidden on
// request), and the details of the index: how many documents, the files skipped and why, and what
// the database's state made the program say. Down goes from the field into the results, Enter opens.
#pragma once

#include "control_bar.h"
#include "library_index.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CLibraryIndexer;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QTimer;
class QToolButton;

class CLibrarySearchBar : public CSizingControlBarG {
public:
    // open opens the document of a hit at its section and marks the words in it.
    using OpenFn =
        std::function<void(const QString& document, const QString& anchor, const QStringList& words)>;
    CLibrarySearchBar(CLibraryIndexer* indexer, OpenFn open);

    void OnCreate() override;
    // Shows the pane, docked on the right of the main window the first time, with the field's
    // text selected for a new search.
    void Activate();

    QLineEdit* GetQueryField() const { return m_pQuery; }
    QListWidget* GetResults() const { return m_pResults; }
    QCheckBox* GetHideObsoleted() const { return m_pHideObsoleted; }
    QLabel* GetSummary() const { return m_pSummary; }
    QPlainTextEdit* GetDetails() const { return m_pDetails; }
    const std::vector<LibrarySearchHit>& Hits() const { return m_hits; }

    // The pause between the last key and the search.
    static constexpr int kTypingPauseMs = 250;
    // Item data: the document's name, the section's anchor, the marked words of the snippet.
    static constexpr int kDocumentRole = 0x0100 + 1;
    static constexpr int kAnchorRole = 0x0100 + 2;
    static constexpr int kWordsRole = 0x0100 + 3;
    static constexpr int kHtmlRole = 0x0100 + 4;

    // Runs the search of the field now (the timer's work), and the details after an update.
    void RunSearch();
    void RefreshDetails();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenItem(QListWidgetItem* item);

    CLibraryIndexer* m_pIndexer;
    OpenFn m_open;
    QLineEdit* m_pQuery = nullptr;
    QCheckBox* m_pHideObsoleted = nullptr;
    QListWidget* m_pResults = nullptr;
    QLabel* m_pSummary = nullptr;
    QToolButton* m_pDetailsButton = nullptr;
    QPlainTextEdit* m_pDetails = nullptr;
    QTimer* m_pTimer = nullptr;
    std::vector<LibrarySearchHit> m_hits;
};
