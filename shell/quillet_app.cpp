#include "quillet_app.h"

#include "library_panes.h"
#include "open_rfc_dlg.h"
#include "rfc_errata.h"
#include "rfc_fetcher.h"
#include "rfc_library.h"

#include "about_dlg.h"
#include "build_info.h"
#include "open_link.h"
#include "tip_of_day_dlg.h"

#include "child_frame.h"
#include "doc_template.h"
#include "instance_channel.h"
#include "main_frame.h"
#include "pdf_output.h"
#include "quillet_doc.h"
#include "quillet_view.h"
#include "recent_file_list.h"
#include "resource_tables.h"

#include "message_box.h"
#include "profile.h"
#include "settings.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <utility>

namespace {
// Long enough for the first paint and the documents of the command line to be done.
constexpr int kLibraryIndexDelayMs = 800;
// A window that never paints (one started minimised) does not hold back what waits for its paint
// longer than this.
constexpr int kFirstPaintFallBackMs = 1500;

// Runs a piece of start-up work once the window has painted its first frame, so that the first sight
// does not wait for what it does not show. The work runs once, from the event loop.
class CAfterFirstPaint : public QObject {
public:
    CAfterFirstPaint(QWidget* window, std::function<void()> work) : QObject(window), m_work(std::move(work)) {
        window->installEventFilter(this);
        QTimer::singleShot(kFirstPaintFallBackMs, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Posted, so that the rest of the frame is painted and shown before the work begins.
        if (event->type() == QEvent::Paint && watched == parent())
            QTimer::singleShot(0, this, [this] { Run(); });
        return false;
    }

private:
    void Run() {
        if (!m_work)
            return;
        parent()->removeEventFilter(this);
        const std::function<void()> work = std::exchange(m_work, nullptr);
        // The work may run a dialog of its own, during which the window, and so this, may go.
        const QPointer<CAfterFirstPaint> self(this);
        work();
        if (self)
            self->deleteLater();
    }

    std::function<void()> m_work;
};

} // namespace

CQuilletApp::CQuilletApp() : CWinApp(QStringLiteral("Scrivolo")) {
    OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    OnCommand(ID_REOPEN_DOCUMENTS, [this] { m_session.SetReopenDocuments(!m_session.GetReopenDocuments()); });
    OnUpdateCommand(ID_REOPEN_DOCUMENTS, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(m_session.GetReopenDocuments() ? 1 : 0);
    });
    OnCommand<CQuilletApp>(ID_APP_ABOUT, &CQuilletApp::OnAppAbout);
    OnCommand<CQuilletApp>(ID_TIP_OF_THE_DAY, &CQuilletApp::OnTipOfTheDay);
    OnCommand<CQuilletApp>(ID_HOME_PAGE, &CQuilletApp::OnHomePage);
    OnCommand<CQuilletApp>(ID_SUPPORT_FORUM, &CQuilletApp::OnSupportForum);
    OnCommand<CQuilletApp>(ID_TUTORIAL, &CQuilletApp::OnTutorial);
    OnCommand<CQuilletApp>(ID_HELP_CONTENTS, &CQuilletApp::OnHelpContents);
    OnCommand<CQuilletApp>(ID_FILE_OPEN_RFC, &CQuilletApp::OnFileOpenRfc);
    OnCommand<CQuilletApp>(ID_UPDATE_RFC_INDEX, &CQuilletApp::OnUpdateRfcIndex);
    OnCommand(ID_SEARCH_LIBRARY, [this] {
        if (m_pLibraryPanes)
            m_pLibraryPanes->OnSearchLibrary();
    });
    OnUpdateCommand(ID_SEARCH_LIBRARY, [this](CCmdUI* ui) { ui->Enable(m_pLibraryPanes != nullptr); });
    OnCommand(ID_VIEW_RELATED, [this] {
        if (m_pLibraryPanes)
            m_pLibraryPanes->OnViewRelated();
    });
    OnUpdateCommand(ID_VIEW_RELATED, [this](CCmdUI* ui) {
        ui->Enable(m_pLibraryPanes != nullptr);
        ui->SetCheck(m_pLibraryPanes && m_pLibraryPanes->IsRelatedVisible() ? 1 : 0);
    });
    OnCommand(ID_UPDATE_ERRATA, [this] { RfcErrata()->Update(); });
    OnCommand(ID_VIEW_SHOW_REJECTED_ERRATA,
              [this] { RfcErrata()->SetShowRejected(!RfcErrata()->ShowRejected()); });
    OnUpdateCommand(ID_VIEW_SHOW_REJECTED_ERRATA, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(RfcErrata()->ShowRejected() ? 1 : 0);
    });
}

CQuilletApp::~CQuilletApp() {
    // Downloads and the index's update report to the main window; they end first.
    m_pLibraryPanes.reset();
    m_pRfcErrata.reset();
    m_pRfcFetcher.reset();
    m_pMainFrame.reset();
}

CRfcFetcher* CQuilletApp::RfcFetcher() {
    if (!m_pRfcFetcher)
        m_pRfcFetcher = std::make_unique<CRfcFetcher>(this);
    return m_pRfcFetcher.get();
}

CRfcErrata* CQuilletApp::RfcErrata() {
    if (!m_pRfcErrata)
        m_pRfcErrata = std::make_unique<CRfcErrata>(this);
    return m_pRfcErrata.get();
}

BOOL CQuilletApp::OpenDocumentByName(const CNamedDocument& target, CView* pFrom) {
    return RfcFetcher()->Open(target, pFrom) ? TRUE : FALSE;
}

QString CQuilletApp::GetDocumentTitle(const QString& name) const {
    const CRfcIndex* index = m_pRfcFetcher ? m_pRfcFetcher->Index() : nullptr;
    const unsigned number = CRfcLibrary::Number(CRfcLibrary::Normalise(name));
    const RfcIndexEntry* entry = index != nullptr && number > 0 ? index->Find(number) : nullptr;
    return entry != nullptr ? entry->title : QString();
}

void CQuilletApp::OnFileOpenRfc() {
    COpenRfcDlg dialog(RfcFetcher()->Index(), m_pMainFrame.get());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.GetChosenName();
    if (!name.isEmpty())
        RfcFetcher()->Open(name, QString());
}

void CQuilletApp::OnUpdateRfcIndex() {
    RfcFetcher()->UpdateIndex();
}

CMainFrame* CQuilletApp::MainFrame() const {
    return m_pMainFrame.get();
}

BOOL CQuilletApp::InitInstance() {
    return InitInstance(QApplication::arguments().mid(1));
}

BOOL CQuilletApp::CreateMainFrame() {
    QApplication::setApplicationName(QStringLiteral("Scrivolo"));
    QApplication::setOrganizationName(QStringLiteral("Morvenic"));
    // The desktop matches the windows to the installed desktop entry by this name.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(ScrivoloAppId()));

    m_pRecentFileList =
        std::make_unique<CRecentFileList>(QStringLiteral("Recent File List"), QStringLiteral("File%1"),
                                          RECENT_FILE_COUNT, RECENT_FILE_DISPLAY_LENGTH);
    m_pRecentFileList->ReadList();

    AddDocTemplate(new CMultiDocTemplate([] { return new CQuilletDoc; }, [] { return new CChildFrame; },
                                         [](CDocument* doc, CFrameWnd* frame, QWidget* parent) -> CView* {
                                             auto* view = new CQuilletView(parent);
                                             view->Attach(doc, frame);
                                             return view;
                                         }));

    m_pMainFrame = std::make_unique<CMainFrame>();
    m_pMainFrame->OnCreate();
    m_pMainFrame->SetRecentFileList(m_pRecentFileList.get());
    m_session.Load();
    m_pMainFrame->SetSession(&m_session);
    m_pMainWnd = m_pMainFrame.get();
    return TRUE;
}

BOOL CQuilletApp::InitInstance(const QStringList& arguments) {
    const CCommandLineInfo cmdInfo = CCommandLineInfo::Parse(arguments);
    if (!cmdInfo.m_strError.isEmpty())
        return FALSE;
    return InitInstance(cmdInfo);
}

BOOL CQuilletApp::InitInstance(const CCommandLineInfo& cmdInfo) {
    {
        // Start-up reads some forty values of the profile: one store serves them all rather than a
        // store each, and what start-up writes (a first start's defaults, the recent files) reaches
        // the disk at once, before the window shows.
        CProfileBatch startUp;
        if (!CreateMainFrame())
            return FALSE;
        // The window takes its place of the last session before documents open in it.
        if (!m_session.RestoreWindow(m_pMainFrame.get())) {
            // A first start fills the screen's available area, as a stored maximised window would; the
            // comfortable size, never larger than the screen, is the one it is restored to.
            QSize size(1200, 850);
            if (const QScreen* screen = m_pMainFrame->screen()) {
                size = size.boundedTo(screen->availableGeometry().size() * 0.92);
                m_pMainFrame->resize(size);
                m_pMainFrame->setWindowState(m_pMainFrame->windowState() | Qt::WindowMaximized);
            } else {
                m_pMainFrame->resize(size);
            }
        }
        const QStringList reopen = cmdInfo.m_files.isEmpty() && cmdInfo.m_rfcNames.isEmpty()
                                       ? m_session.DocumentsToReopen()
                                       : QStringList();
        if (!reopen.isEmpty()) {
            for (const QString& file : reopen)
                OpenDocumentFile(CNativePath::FromText(file));
        } else if (cmdInfo.m_files.isEmpty()) {
            if (cmdInfo.m_rfcNames.isEmpty())
                OnFileNew();
        } else {
            // Start-up fails only when no named file could be opened.
            int opened = 0;
            for (const QByteArray& file : cmdInfo.m_files)
                if (OpenDocumentFile(CNativePath(file)) != nullptr)
                    ++opened;
            if (opened == 0 && cmdInfo.m_rfcNames.isEmpty())
                return FALSE;
        }
        // The index is read once per run, while the program goes on; without one nothing waits for it.
        RfcFetcher()->LoadIndexInBackground();
        RfcErrata()->LoadInBackground();
        // RFCs by number: opened from the library, or downloaded while the window shows.
        for (const QString& name : cmdInfo.m_rfcNames)
            RfcFetcher()->Open(name, QString());
    }
    m_pMainFrame->show();
    m_session.NoteWindowShown(m_pMainFrame.get());
    m_pMainFrame->RequestIdleUpdate();
    // The library index is brought up to date once the first window has painted.
    m_pLibraryPanes = std::make_unique<CLibraryPanes>(m_pMainFrame.get(), RfcFetcher());
    QTimer::singleShot(kLibraryIndexDelayMs, m_pLibraryPanes.get(),
                       [this] { m_pLibraryPanes->StartIndexing(); });
    // A settings file that must not be replaced is told of once; the run goes on without saving.
    if (const QString notice = CProfile::TakeStoreNotice(); !notice.isEmpty())
        AfxMessageBox(notice, QMessageBox::Information);
    // A tip that shows is the first thing to be seen. One that does not only moves the tips on by
    // one, which waits until the window has painted.
    if (cmdInfo.m_bShowSplash && !CTipOfDayDlg::ShowsAtStartUp())
        new CAfterFirstPaint(m_pMainFrame.get(), [this, cmdInfo] { ShowStartupTip(cmdInfo); });
    else
        ShowStartupTip(cmdInfo);
    return TRUE;
}

void CQuilletApp::ShowStartupTip(const CCommandLineInfo& info) {
    if (!info.m_bShowSplash)
        return;
    CTipOfDayDlg dlg(m_pMainFrame.get());
    if (dlg.m_bShowAtStartup)
        dlg.exec();
}

void CQuilletApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainFrame.get());
    dlg.exec();
}

void CQuilletApp::OnTipOfTheDay() {
    CTipOfDayDlg dlg(m_pMainFrame.get());
    dlg.exec();
}

namespace {
// The Help commands hand their page to the opener and leave it there: what OpenLink tries when the
// desktop cannot open it is all there is, and the commands add no report of their own.
void OpenHelpTarget(const QString& target) {
    OpenLink(target, SW_SHOWNORMAL);
}

} // namespace

void CQuilletApp::OnHomePage() {
    OpenHelpTarget(QString::fromUtf8(ScrivoloHomePage()));
}

void CQuilletApp::OnSupportForum() {
    OpenHelpTarget(QString::fromUtf8(ScrivoloForumUrl()));
}

void CQuilletApp::OnTutorial() {
    OpenHelpTarget(GetDataFilePath(QStringLiteral("tutorial.htm")));
}

void CQuilletApp::OnHelpContents() {
    OpenHelpTarget(GetDataFilePath(QStringLiteral("rfc_help.html")));
}

CDocument* CQuilletApp::OpenDocumentFile(const CNativePath& path) {
    std::vector<const CDocument*> before;
    if (GetDocTemplate() != nullptr)
        for (const auto& open : GetDocTemplate()->GetDocuments())
            before.push_back(open.get());
    CDocument* doc = CWinApp::OpenDocumentFile(path);
    // A document opened now, not one whose window was only brought forward, goes back to its place.
    if (doc != nullptr && std::find(before.begin(), before.end(), doc) == before.end())
        m_session.RestoreView(dynamic_cast<CQuilletView*>(doc->GetFirstView()));
    if (doc != nullptr && m_pRfcFetcher)
        m_pRfcFetcher->ApplyIndex(doc);
    if (doc != nullptr && m_pRfcErrata)
        m_pRfcErrata->Apply(doc);
    if (doc != nullptr && m_pRecentFileList) {
        m_pRecentFileList->Add(doc->GetPathName());
        m_pRecentFileList->WriteList();
    }
    return doc;
}

bool CQuilletApp::ListenForLaterStarts(const QString& name) {
    m_pInstanceChannel = std::make_unique<CInstanceChannel>(
        [this](const QList<QByteArray>& files, const QStringList& rfcNames) {
            // Once the later start has its answer: the open path may show a message.
            if (m_pMainFrame)
                QTimer::singleShot(0, m_pMainFrame.get(),
                                   [this, files, rfcNames] { OpenHandedOver(files, rfcNames); });
        });
    return m_pInstanceChannel->Listen(name);
}

namespace {
// No path is longer than this; a longer name cannot be a file, and is not looked for.
constexpr qsizetype kMaxPathBytes = 4096;

bool FileIsThere(const QByteArray& file) {
    if (file.isEmpty() || file.size() > kMaxPathBytes || file.contains('\0'))
        return false;
    return QFileInfo::exists(QFile::decodeName(file));
}

// The message naming the files not there, each shortened to a line that a box can show.
QString MissingFilesMessage(const QList<QByteArray>& missing) {
    constexpr qsizetype kShown = 20;
    constexpr qsizetype kNameChars = 200;
    QStringList lines;
    for (qsizetype i = 0; i < missing.size() && i < kShown; ++i) {
        const QString name = QString::fromLocal8Bit(missing[i].left(kNameChars * 4));
        lines << (name.size() > kNameChars ? name.left(kNameChars) + QChar(0x2026) : name);
    }
    if (missing.size() > kShown)
        lines << QStringLiteral("and %1 more.").arg(missing.size() - kShown);
    const QString head = missing.size() == 1 ? QStringLiteral("Cannot open this file; it does not exist:")
                                             : QStringLiteral("Cannot open these files; they do not exist:");
    return head + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

} // namespace

void CQuilletApp::OpenHandedOver(const QList<QByteArray>& files, const QStringList& rfcNames) {
    m_handOverFiles += files;
    m_handOverRfcNames += rfcNames;
    if (m_bHandOverPending)
        return;
    m_bHandOverPending = true;
    OpenHandOverSlice();
}

void CQuilletApp::OpenHandOverSlice() {
    for (int opened = 0; opened < HAND_OVER_SLICE && !m_handOverFiles.isEmpty();) {
        const QByteArray file = m_handOverFiles.takeFirst();
        if (!FileIsThere(file)) {
            m_handOverMissing << file;
            continue;
        }
        OpenDocumentFile(CNativePath(file));
        ++opened;
    }
    if (!m_handOverFiles.isEmpty() && m_pMainFrame) {
        QTimer::singleShot(0, m_pMainFrame.get(), [this] { OpenHandOverSlice(); });
        return;
    }
    m_bHandOverPending = false;
    const QList<QByteArray> missing = std::exchange(m_handOverMissing, {});
    const QStringList rfcNames = std::exchange(m_handOverRfcNames, {});
    // As --rfc does at start-up: from the library, or downloaded while the window shows. The fetcher
    // reads each name again, so a name that is none opens nothing.
    for (const QString& rfcName : rfcNames)
        RfcFetcher()->Open(rfcName, QString());
    if (!missing.isEmpty())
        AfxMessageBox(MissingFilesMessage(missing));
    if (!m_pMainFrame)
        return;
    if (m_pMainFrame->isMinimized())
        m_pMainFrame->showNormal();
    m_pMainFrame->raise();
    m_pMainFrame->activateWindow();
}

void CQuilletApp::ExitInstance() {
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

namespace {
void PrintError(const QString& text) {
    QString line = text;
    line.replace(u'\n', u' ');
    std::fprintf(stderr, "scrivolo: %s\n", line.toLocal8Bit().constData());
}

} // namespace

CQuilletView* CQuilletApp::OpenForPrinting(const CNativePath& file, const QString& mode) {
    // A run that prints ends when the printing does: what it opens is no choice of the user's to keep.
    CProfile::SetWritesDisabled(true);
    if (!m_pMainFrame) {
        // Messages of the open path go to standard error: nobody is there to close a box.
        SetMessageBoxHook([](const QString& text, QMessageBox::Icon) {
            PrintError(text);
            return int(QMessageBox::Ok);
        });
        if (!CreateMainFrame())
            return nullptr;
    }
    // The starting mode is taken in memory only; the stored setting stays as it is.
    if (mode == QStringLiteral("original"))
        g_bShowOriginal = 1;
    else if (mode == QStringLiteral("nohf"))
        g_bShowOriginal = 0;
    CDocument* doc = CWinApp::OpenDocumentFile(file);
    return doc != nullptr ? dynamic_cast<CQuilletView*>(doc->GetFirstView()) : nullptr;
}

int CQuilletApp::PrintToPdf(const QString& outPath, const QString& mode, const CNativePath& file) {
    if (!mode.isEmpty() && mode != QStringLiteral("original") && mode != QStringLiteral("nohf")) {
        PrintError(QStringLiteral("unknown mode '%1' (use original or nohf)").arg(mode));
        return 2;
    }
    // Two names swapped on the command line must not cost the RFC: nothing but an earlier PDF is
    // replaced, never the file being printed, and only by a complete PDF.
    CPdfOutput output(outPath);
    if (const QString refusal = output.Open(file); !refusal.isEmpty()) {
        PrintError(refusal);
        return 1;
    }
    CQuilletView* view = OpenForPrinting(file, mode);
    if (view == nullptr)
        return 1;
    if (const CQuilletDoc* doc = view->GetDocument(); doc != nullptr && doc->IsCut(view->GetMode()))
        PrintError(
            QStringLiteral("warning: '%1': %2")
                .arg(file.ToText(), QString::fromStdString(CutNotice(doc->ShownBytes(view->GetMode())))));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output.DraftPath());
        printer.setDocName(QFileInfo(file.ToText()).fileName());
        // The paper of the user's locale, as a printer set up there would have.
        const bool letter = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
        printer.setPageSize(QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
        if (!view->OnPrint(printer)) {
            PrintError(QStringLiteral("cannot write '%1': printing into %2 failed")
                           .arg(outPath, output.DraftPath()));
            return 1;
        }
    }
    if (const QString failure = output.Commit(); !failure.isEmpty()) {
        PrintError(failure);
        return 1;
    }
    return 0;
}

int CQuilletApp::PrintToPrinter(const CCommandLineInfo& info) {
    if (!info.m_strError.isEmpty()) {
        PrintError(info.m_strError);
        return 2;
    }
    if (info.m_files.isEmpty()) {
        PrintError(QStringLiteral("no file to print"));
        return 2;
    }
    const QPrinterInfo target =
        info.m_bPrintTo ? QPrinterInfo::printerInfo(info.m_strPrinterName) : QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        PrintError(info.m_bPrintTo
                       ? QStringLiteral("there is no printer named '%1'").arg(info.m_strPrinterName)
                       : QStringLiteral("no default printer is set up"));
        return 1;
    }
    int status = 0;
    for (const QByteArray& bytes : info.m_files) {
        const CNativePath file(bytes);
        CQuilletView* view = OpenForPrinting(file, QString());
        if (view == nullptr) {
            status = 1;
            continue;
        }
        QPrinter printer(target, QPrinter::HighResolution);
        printer.setDocName(QFileInfo(file.ToText()).fileName());
        if (!view->OnPrint(printer)) {
            PrintError(QStringLiteral("cannot print '%1'").arg(file.ToText()));
            status = 1;
        }
    }
    return status;
}
