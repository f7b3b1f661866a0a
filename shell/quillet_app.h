// The application object: start-up in order, File New, File Open and Print Setup, the recent-file
// list.
#pragma once

#include "command_line.h"
#include "session.h"
#include "win_app.h"

#include <QStringList>

#include <memory>

class CLibraryPanes;
class CMainFrame;
class CRecentFileList;
class CRfcErrata;
class CRfcFetcher;
class QApplication;

class CQuilletApp : public CWinApp {
public:
    CQuilletApp();
    ~CQuilletApp() override;

    BOOL InitInstance() override;
    // Start-up with the given arguments (without the program name); FALSE for wrong usage too.
    BOOL InitInstance(const QStringList& arguments);
    // Start-up carrying out a command line that main() parsed.
    BOOL InitInstance(const CCommandLineInfo& cmdInfo);
    using CWinApp::OpenDocumentFile;
    CDocument* OpenDocumentFile(const CNativePath& path) override;
    // RFCs and drafts by name, from the library or downloaded into it.
    BOOL OpenDocumentByName(const CNamedDocument& target, CView* pFrom) override;
    // The title that the RFC index gives the RFC.
    QString GetDocumentTitle(const QString& name) const override;
    void OnFileOpenRfc();
    void OnUpdateRfcIndex();
    // The library's opener and downloader, made when first needed.
    CRfcFetcher* RfcFetcher();
    // The library index, its search and Related panes; null before the main window shows.
    CLibraryPanes* LibraryPanes() const { return m_pLibraryPanes.get(); }
    // The errata list and its marks in the documents, made when first needed.
    CRfcErrata* RfcErrata();
    // The framework's exit work: the recent-file list goes back to the profile.
    void ExitInstance();

    // Prints FILE as the Print command would into a PDF file, without showing a window. mode is
    // "original", "nohf" or empty for the setting. Errors go to standard error; returns the exit
    // status.
    int PrintToPdf(const QString& outPath, const QString& mode, const CNativePath& file);
    // /p and /pt: prints the file to the default or the named printer and ends.
    int PrintToPrinter(const CCommandLineInfo& info);

    // The last step of start-up: the tip of the day, unless the program was started for embedding or
    // automation. The dialog is made (and so moves on by one tip) even when it is not shown; then
    // not until the main window has painted.
    void ShowStartupTip(const CCommandLineInfo& info);

    void OnAppAbout();
    void OnTipOfTheDay();
    void OnHomePage();
    void OnSupportForum();
    void OnTutorial();
    void OnHelpContents();

    CMainFrame* MainFrame() const;
    CRecentFileList* RecentFileList() const { return m_pRecentFileList.get(); }
    CSession& Session() { return m_session; }
    // Takes the files and RFCs of later starts of the program, on the channel of that name; false when
    // the name cannot be had. They open as if named here, and the window comes to the front.
    bool ListenForLaterStarts(const QString& name);
    // Opens what a later start handed over a few files at a time, one slice per turn of the event
    // loop, so that the window paints and answers in between; the files that are not there are
    // said in one message at the end.
    void OpenHandedOver(const QList<QByteArray>& files, const QStringList& rfcNames);
    // Files opened in one turn of the event loop.
    static constexpr int HAND_OVER_SLICE = 4;

private:
    // Everything that start-up makes before it carries out the command line.
    BOOL CreateMainFrame();
    // Opens the file hidden for a print job; null (after saying why on standard error) on failure.
    class CQuilletView* OpenForPrinting(const CNativePath& file, const QString& mode);

    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<CRfcFetcher> m_pRfcFetcher;
    std::unique_ptr<CLibraryPanes> m_pLibraryPanes;
    std::unique_ptr<CRfcErrata> m_pRfcErrata;
    CSession m_session;
    std::unique_ptr<class CInstanceChannel> m_pInstanceChannel;
    void OpenHandOverSlice();
    // What later starts handed over and is still to open, in the order they gave it.
    QList<QByteArray> m_handOverFiles;
    QStringList m_handOverRfcNames;
    QList<QByteArray> m_handOverMissing;
    bool m_bHandOverPending = false;
};
