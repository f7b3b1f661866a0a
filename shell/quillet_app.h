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
    bool m_bPrint = false;   // /p FILE
    bool m_bPrintTo = false; // /pt FILE PRINTER
    QString m_strPrinterName;
    bool m_bUnregister = false;
    QString m_strError; // wrong usage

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

    // Prints FILE as the Print command would into a PDF file, without showing a window. mode is
    // "original", "nohf" or empty for the setting. Errors go to standard error; returns the exit
    // status.
    int PrintToPdf(const QString& outPath, const QString& mode, const QString& file);
    // /p and /pt: prints the file to the default or the named printer and ends.
    int PrintToPrinter(const CCommandLineInfo& info);

    CMainFrame* MainFrame() const;
    CRecentFileList* RecentFileList() const { return m_pRecentFileList.get(); }

private:
    // Everything that start-up makes before it carries out the command line.
    BOOL CreateMainFrame();
    // Opens the file hidden for a print job; null (after saying why on standard error) on failure.
    class CQuilletView* OpenForPrinting(const QString& file, const QString& mode);

    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
