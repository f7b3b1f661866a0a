// The application object: start-up in order, File New, File Open and Print Setup, the recent-file
// list.
#pragma once

#include "win_app.h"

#include <QStringList>

#include <memory>

class CMainFrame;
class CRecentFileList;
class QApplication;

// The parsed command line: files to open and the framework's switches.
struct CCommandLineInfo {
    QStringList m_files;
    bool m_bShowSplash = true;
    bool m_bPrint = false;      // /p FILE
    bool m_bPrintTo = false;    // /pt FILE PRINTER
    QString m_strPrinterName;
    bool m_bUnregister = false;
    QString m_strError;         // wrong usage

    static CCommandLineInfo Parse(const QStringList& arguments);
};

class CQuilletApp : public CWinApp {
public:
    CQuilletApp();
    ~CQuilletApp() override;

    BOOL InitInstance() override;
    // Start-up with the given arguments (without the program name).
    BOOL InitInstance(const QStringList& arguments);
    CDocument* OpenDocumentFile(const QString& path) override;
    // The framework's exit work: the recent-file list goes back to the profile.
    void ExitInstance();

    CMainFrame* MainFrame() const;
    CRecentFileList* RecentFileList() const { return m_pRecentFileList.get(); }

private:
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
