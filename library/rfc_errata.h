// The errata of the RFCs the reader opens: the RFC Editor's list kept in the library folder, read on
// a thread when the program starts and again after File > Update Errata has downloaded it (whole or
// not at all, with progress and Cancel in the status bar), and shown in each document's windows: the
// marks beside the lines, the line of the notice bar, the flags of the section trees, and the erratum
// panel of the main window.
#pragma once

#include "download_progress.h"
#include "errata_list.h"
#include "rfc_download.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class CDocument;
class CErrataBar;
class CWinApp;
class QNetworkAccessManager;
class QThread;
struct ErratumMark;
struct ErratumPlace;

class CRfcErrata : public QObject {
    Q_OBJECT
public:
    explicit CRfcErrata(CWinApp* app);
    ~CRfcErrata() override;

    // The list's file in the user's library.
    static QString ListPath();
    // Reads the list of the library on a thread; its absence costs nothing. Once read, the open
    // documents show their errata. A list that cannot be read at all is said once, in a message box.
    void LoadInBackground();
    bool IsLoading() const;
    // Takes a list read elsewhere as the one in use, as a reading of the file does: the open
    // documents show it. A list that cannot be read at all is said and not taken.
    void UseList(std::shared_ptr<const ErrataList> list);
    // The list as last read; null before, or without one.
    const ErrataList* List() const { return m_pList.get(); }

    // Downloads the list from the address of the settings into the library, then reads it again.
    void Update();
    void CancelDownload();
    CRfcDownload* CurrentDownload() const { return m_pDownload.get(); }
    // Longest wait for the server's next bytes; a setting of the tests.
    void SetInactivityTimeout(int ms) { m_nInactivityMs = ms; }

    // Shows the document's errata in its windows, or takes them away when the list has none for it.
    void Apply(CDocument* doc);
    void ApplyAll();
    // View > "Show Rejected Errata", stored per user.
    bool ShowRejected() const;
    void SetShowRejected(bool bShow);

    // The errata of the document with these ids (all shown ones for none), in the erratum panel.
    void ShowErrata(CDocument* doc, const std::vector<uint64_t>& ids);
    // The panel, once made.
    CErrataBar* Bar() const;

    // The errata of an RFC that are shown: rejected ones only with bShowRejected.
    std::vector<const Erratum*> ErrataOf(unsigned rfc, bool bShowRejected) const;
    // "3 verified errata, 2 reported": the shown errata by status; empty for none.
    static QString Summary(const std::vector<const Erratum*>& errata);
    // What the pointer over an erratum's lines shows: its number, status, type and date, then the
    // first lines of the correction.
    static QString ToolTip(const Erratum& erratum);
    static ErratumMark MarkOf(const Erratum& erratum, const ErratumPlace& place);

signals:
    void listLoaded();
    void downloadEnded(CRfcDownload::Result result);

private:
    void OnDownloadFinished(CRfcDownload::Result result, const QString& message);
    void ShowStatus(const QString& text, int ms = 0) const;
    void RemoveProgress();

    CWinApp* m_pApp;
    std::shared_ptr<const ErrataList> m_pList;
    std::unordered_map<unsigned, std::vector<std::size_t>> m_byRfc;
    QPointer<QThread> m_pThread;
    bool m_bReloadWanted = false;
    std::unique_ptr<QNetworkAccessManager> m_pManager;
    std::unique_ptr<CRfcDownload> m_pDownload;
    int m_nInactivityMs = 30000;
    CDownloadProgress m_progress;
    QPointer<CErrataBar> m_pBar;
};
