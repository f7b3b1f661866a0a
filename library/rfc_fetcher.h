// Opens RFCs and drafts by their names: from the library when it holds them, else downloaded into it
// first, with the progress and a Cancel button in the main window's status bar.
#pragma once

#include "download_progress.h"
#include "rfc_download.h"
#include "rfc_index.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class CDocument;
class CQuilletView;
class CView;
class CWinApp;
struct CNamedDocument;
class QThread;
class QNetworkAccessManager;
class QStatusBar;

class CRfcFetcher : public QObject {
    Q_OBJECT
public:
    explicit CRfcFetcher(CWinApp* app);
    ~CRfcFetcher() override;

    // name as the user or a reference gives it ("RFC9110", "9110", a draft's name); anchor a section
    // or appendix to show, or empty. False only for a name that names no RFC or draft.
    bool Open(const QString& name, const QString& anchor);
    // A document that a reference names, by its number or draft name as the reference read it, at
    // the part it names. pFrom, the view of the reference, is where Back at the start of the
    // document's history returns to. False for a draft's name that names no draft.
    bool Open(const CNamedDocument& target, CView* pFrom);

    CRfcDownload* CurrentDownload() const { return m_pDownload.get(); }

    // The RFC index, once read; null before or without one.
    const CRfcIndex* Index() const { return m_pIndex.get(); }
    // The index file in the user's library.
    static QString IndexPath();
    // Reads the index of the library in the background; its absence costs nothing. Once read, the
    // open documents show what it says of them.
    void LoadIndexInBackground();
    // Downloads the index into the library, then reads it again.
    void UpdateIndex();
    // The document's number by its file name ("rfc9110.txt") or its first page ("Request for
    // Comments: 9110"); 0 when neither tells.
    static unsigned NumberOfDocument(const CDocument* doc);
    // Shows what the index says of the document in its windows: the title in the tab's tooltip and
    // the bar of obsoleting and updating RFCs.
    void ApplyIndex(CDocument* doc);
    void CancelDownload();
    // Longest wait for the server's next bytes; a setting of the tests.
    void SetInactivityTimeout(int ms) { m_nInactivityMs = ms; }

signals:
    // After each download, whatever its end.
    void downloadEnded(CRfcDownload::Result result);
    // The index has been read (again).
    void indexLoaded();

private:
    // The open for a name already normalised ("RFC9110", a draft's name).
    bool OpenName(const QString& name, const QString& anchor, CQuilletView* from);
    void OpenFile(const QString& path, const QString& name, const QString& anchor, CQuilletView* from);
    // The open document of the RFC, or null.
    CDocument* OpenDocumentOf(const QString& name) const;
    // Activates the document's window and shows the section or appendix that anchor names.
    void ShowDocument(CDocument* doc, const QString& name, const QString& anchor, CQuilletView* from);
    void OnDownloadFinished(CRfcDownload::Result result, const QString& message);
    void StartDownload(const QString& name, const QUrl& url, const QString& destination, const QString& label,
                       qint64 maxBytes);
    QStatusBar* StatusBar() const;
    void ShowStatus(const QString& text, int ms = 0) const;
    void RemoveProgress();

    CWinApp* m_pApp;
    std::unique_ptr<QNetworkAccessManager> m_pManager;
    std::unique_ptr<CRfcDownload> m_pDownload;
    std::shared_ptr<const CRfcIndex> m_pIndex;
    QPointer<QThread> m_pIndexThread;
    QString m_strPendingName;
    QString m_strPendingAnchor;
    QPointer<CQuilletView> m_pPendingFrom;
    int m_nInactivityMs = 30000;
    CDownloadProgress m_progress;
};
