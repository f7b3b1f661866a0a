#include "quillet_app.h"

#include "child_frame.h"
#include "doc_template.h"
#include "main_frame.h"
#include "quillet_doc.h"
#include "quillet_view.h"
#include "recent_file_list.h"
#include "resource_tables.h"

#include <QApplication>

CCommandLineInfo CCommandLineInfo::Parse(const QStringList& arguments) {
    CCommandLineInfo info;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        const bool isSwitch = arg.size() > 1 && (arg.startsWith(u'/') || arg.startsWith(u'-')) && arg != QStringLiteral("-");
        if (!isSwitch) {
            info.m_files << arg;
            continue;
        }
        const QString name = arg.mid(1).toLower();
        if (name == QStringLiteral("p")) {
            info.m_bPrint = true;
        } else if (name == QStringLiteral("pt")) {
            info.m_bPrintTo = true;
            // The file, then the printer.
            if (i + 2 < arguments.size()) {
                info.m_files << arguments[i + 1];
                info.m_strPrinterName = arguments[i + 2];
                i += 2;
            } else {
                info.m_strError = QStringLiteral("/pt needs a file and a printer name");
            }
        } else if (name == QStringLiteral("embedding") || name == QStringLiteral("automation")) {
            info.m_bShowSplash = false;
        } else if (name == QStringLiteral("unregister") || name == QStringLiteral("unregserver")) {
            info.m_bUnregister = true;
        }
        // "/dde" and switches of other programs change nothing here.
    }
    return info;
}

CQuilletApp::CQuilletApp() : CWinApp(QStringLiteral("Scrivolo")) {
    OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
}

CQuilletApp::~CQuilletApp() {
    m_pMainFrame.reset();
}

CMainFrame* CQuilletApp::MainFrame() const { return m_pMainFrame.get(); }

BOOL CQuilletApp::InitInstance() { return InitInstance(QApplication::arguments().mid(1)); }

BOOL CQuilletApp::InitInstance(const QStringList& arguments) {
    QApplication::setApplicationName(QStringLiteral("Scrivolo"));
    QApplication::setOrganizationName(QStringLiteral("Morvenic"));
    QApplication::setApplicationDisplayName(LoadResourceString(IDS_APP_TITLE));

    m_pRecentFileList = std::make_unique<CRecentFileList>(QStringLiteral("Recent File List"), QStringLiteral("File%1"), 8, 30);
    m_pRecentFileList->ReadList();

    AddDocTemplate(new CMultiDocTemplate(
        LoadResourceString(IDR_QUILLTYPE), [] { return new CQuilletDoc; }, [] { return new CChildFrame; },
        [](CDocument* doc, CFrameWnd* frame, QWidget* parent) -> CView* {
            auto* view = new CQuilletView(parent);
            view->Attach(doc, frame);
            return view;
        }));

    m_pMainFrame = std::make_unique<CMainFrame>();
    if (m_pMainFrame->OnCreate() == -1)
        return FALSE;
    m_pMainFrame->SetRecentFileList(m_pRecentFileList.get());
    m_pMainWnd = m_pMainFrame.get();

    const CCommandLineInfo cmdInfo = CCommandLineInfo::Parse(arguments);
    if (cmdInfo.m_files.isEmpty()) {
        OnFileNew();
    } else {
        // Start-up fails only when no named file could be opened.
        int opened = 0;
        for (const QString& file : cmdInfo.m_files)
            if (OpenDocumentFile(file) != nullptr)
                ++opened;
        if (opened == 0)
            return FALSE;
    }

    m_pMainFrame->resize(1200, 850);
    m_pMainFrame->show();
    m_pMainFrame->RequestIdleUpdate();
    return TRUE;
}

CDocument* CQuilletApp::OpenDocumentFile(const QString& path) {
    CDocument* doc = CWinApp::OpenDocumentFile(path);
    if (doc != nullptr && m_pRecentFileList) {
        m_pRecentFileList->Add(doc->GetPathName());
        m_pRecentFileList->WriteList();
    }
    return doc;
}

void CQuilletApp::ExitInstance() {
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}
