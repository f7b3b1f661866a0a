#include "main_frame.h"

#include "child_frame.h"
#include "config_dlg.h"
#include "doc_template.h"
#include "document.h"
#include "icons.h"
#include "open_file_tabs.h"
#include "plain_text.h"
#include "quillet_view.h"
#include "reading_settings.h"
#include "recent_file_list.h"
#include "resource_tables.h"
#include "session.h"
#include "settings.h"
#include "win_app.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace {
const QString kReady = QStringLiteral("Ready");
const QString kTitle = QStringLiteral("Scrivolo");

// A name in a menu item: its own '&' would otherwise mark a mnemonic and vanish.
QString MenuName(QString name) {
    return name.replace(u'&', QStringLiteral("&&"));
}
} // namespace

CMainFrame::CMainFrame() {
    OnCommand<CMainFrame>(ID_WINDOW_NEW, &CMainFrame::OnWindowNew);
    OnCommand(ID_WINDOW_CASCADE, [this] { MDICascade(); });
    OnCommand(ID_WINDOW_TILE_HORZ, [this] { MDITile(); });
    OnCommand<CMainFrame>(ID_WINDOW_ARRANGE, &CMainFrame::OnWindowArrange);
    OnCommand<CMainFrame>(ID_FILE_CLOSE, &CMainFrame::OnFileClose);
    OnCommand<CMainFrame>(ID_APP_EXIT, &CMainFrame::OnAppExit);
    OnCommand<CMainFrame>(ID_VIEW_TOOLBAR, &CMainFrame::OnViewToolBar);
    OnUpdateCommand<CMainFrame>(ID_VIEW_TOOLBAR, &CMainFrame::OnUpdateViewToolBar);
    OnCommand<CMainFrame>(ID_VIEW_STATUS_BAR, &CMainFrame::OnViewStatusBar);
    OnCommand<CMainFrame>(ID_CONFIGURATION, &CMainFrame::OnConfiguration);
    OnCommand<CMainFrame>(ID_TOGGLE_FILE_TABS, &CMainFrame::OnToggleFileTabs);
    OnUpdateCommand<CMainFrame>(ID_TOGGLE_FILE_TABS, &CMainFrame::OnUpdateToggleFileTabs);
    OnUpdateCommand<CMainFrame>(ID_VIEW_STATUS_BAR, &CMainFrame::OnUpdateViewStatusBar);
    OnCommand(ID_VIEW_DARK_BACKGROUND, [] { CQuilletView::SetDarkBackgroundOfAllViews(!g_bDarkBackground); });
    OnUpdateCommand(ID_VIEW_DARK_BACKGROUND, [](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(g_bDarkBackground ? 1 : 0);
    });
    OnCommand<CMainFrame>(ID_VIEW_FULL_CONTENTS, &CMainFrame::OnViewFullContents);
    OnUpdateCommand(ID_VIEW_FULL_CONTENTS, [](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(g_bFullContents ? 1 : 0);
    });
    // The window commands need a document window.
    for (UINT id : {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE, ID_FILE_CLOSE})
        OnUpdateCommand(id, [this](CCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); });
}

CMainFrame::~CMainFrame() {
    // The base class closes the document windows that are still open, and each one that goes activates
    // another: by then this part of the object is gone, so nothing may follow the MDI area any more.
    disconnect(GetMDIClient(), nullptr, this, nullptr);
}

void CMainFrame::OnCreate() {
    setWindowIcon(LoadResourceIcon("app"));
    setWindowTitle(kTitle);
    setAcceptDrops(true);
    CreateCommands();

    m_wndToolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar"));
    m_wndToolBar->setIconSize(QSize(24, 24));
    m_wndToolBar->setMovable(true);
    for (UINT id : ToolbarResource()) {
        if (id == ID_SEPARATOR)
            m_wndToolBar->addSeparator();
        else if (QAction* action = GetAction(id))
            m_wndToolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    QStatusBar* bar = statusBar();
    // The section pane comes first and has a width of its own: headings differ in length.
    m_pSectionPane = new QLabel(bar);
    m_pSectionPane->setObjectName(QStringLiteral("sectionPane"));
    // A heading of the document: markup in it shows as the characters it is.
    m_pSectionPane->setTextFormat(Qt::PlainText);
    m_pSectionPane->setFixedWidth(m_pSectionPane->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    m_pSectionPane->setContentsMargins(4, 0, 4, 0);
    bar->addPermanentWidget(m_pSectionPane);
    m_pLinePane = new QLabel(LoadResourceString(ID_INDICATOR_LINE), bar);
    m_pModePane = new QLabel(LoadResourceString(ID_INDICATOR_MODE), bar);
    for (QLabel* pane : {m_pLinePane, m_pModePane}) {
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(pane->text()) + 12);
        pane->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pane->setContentsMargins(4, 0, 4, 0);
        bar->addPermanentWidget(pane);
    }
    m_pLinePane->setObjectName(QStringLiteral("linePane"));
    m_pModePane->setObjectName(QStringLiteral("modePane"));
    connect(bar, &QStatusBar::messageChanged, this, [bar](const QString& message) {
        if (message.isEmpty())
            bar->showMessage(kReady);
    });
    bar->showMessage(kReady);

    // Above the document area, with icons, from the first document window on.
    // The strip fails only on a frame without a document area, and this frame makes its area when
    // it is constructed.
    m_wndFileTabs = new COpenFileTabs;
    const bool created = m_wndFileTabs->Create(this, COpenFileTabs::TABS_ABOVE | COpenFileTabs::TABS_ICONS);
    Q_ASSERT(created);
    Q_UNUSED(created);
    SetChildIcon(LoadResourceIcon("document"));

    LoadSettings();
    LoadReadingSettings(QApplication::palette().color(QPalette::Window).lightness() < 128);
    g_strProgramDir = ComputeProgramDir();

    BuildMenuBar(IDR_MAINFRAME);
    connect(GetMDIClient(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { UpdateMenuBar(); });
}

void CMainFrame::CreateCommands() {
    // One action per command, with the accelerators of the table.
    for (const CommandResource& command : CommandResources()) {
        CommandInfo info;
        info.id = command.id;
        QString text = MenuTextOf(command.id);
        info.text = text.section('\t', 0, 0);
        info.prompt = PromptOf(command.id);
        info.tooltip = TooltipOf(command.id);
        if (command.icon != nullptr)
            info.icon = LoadResourceIcon(command.icon);
        for (const AcceleratorResource& accel : AcceleratorResources())
            if (accel.id == command.id)
                info.keys << accel.key;
        QAction* action = AddCommand(info);
        if (info.text.isEmpty())
            action->setText(info.tooltip.isEmpty() ? QString::number(command.id) : info.tooltip);
    }
    if (QAction* back = GetAction(ID_HISTORY_BACK)) {
        back->setText(QStringLiteral("Back"));
        back->setToolTip(QString());
    }
    if (QAction* forward = GetAction(ID_HISTORY_FORWARD)) {
        forward->setText(QStringLiteral("Forward"));
        forward->setToolTip(QString());
    }
    if (QAction* tip = GetAction(ID_TIP_OF_THE_DAY))
        tip->setText(LoadResourceString(IDS_TIP_OF_THE_DAY_MENU));
}

void CMainFrame::UpdateMenuBar() {
    // Asked at every activation and idle turn: whether there is a window at all, not the list of them.
    const UINT wanted = GetMDIClient()->subWindowList().isEmpty() ? IDR_MAINFRAME : IDR_QUILLTYPE;
    if (wanted != m_nMenuId)
        BuildMenuBar(wanted);
}

void CMainFrame::BuildMenuBar(UINT nMenuId) {
    m_nMenuId = nMenuId;
    QMenuBar* bar = menuBar();
    // Clearing the bar only takes the menus off it; the frame keeps them for the next time this bar
    // is wanted, and the bar owns only the menus it shows. This may run from inside one of their
    // own items (a recent file opened), so none of them goes.
    for (QAction* action : bar->actions())
        if (QMenu* old = action->menu(); old != nullptr && old->parent() == bar)
            old->setParent(this, old->windowFlags());
    bar->clear();
    if (const auto kept = m_menus.find(nMenuId); kept != m_menus.end()) {
        for (QMenu* menu : kept->second) {
            menu->setParent(bar, menu->windowFlags());
            bar->addMenu(menu);
        }
        return;
    }
    QMenu* helpMenu = nullptr;
    for (const MenuResource& resource : MenuBarResource(nMenuId)) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(resource.title));
        QAction* recentPlaceholder = nullptr;
        for (const MenuItemResource& item : resource.items) {
            if (item.id == ID_SEPARATOR) {
                menu->addSeparator();
                continue;
            }
            if (item.id == ID_FILE_MRU_FILE1) {
                recentPlaceholder = menu->addAction(QString::fromUtf8(item.text));
                recentPlaceholder->setEnabled(false);
                continue;
            }
            QAction* action = GetAction(item.id);
            if (action == nullptr)
                continue;
            // The menu shows the key text of the table; the action carries the keys themselves.
            menu->addAction(action);
        }
        WatchMenu(menu);
        if (recentPlaceholder != nullptr)
            connect(menu, &QMenu::aboutToShow, this,
                    [this, menu, recentPlaceholder] { FillRecentFiles(menu, recentPlaceholder); });
        if (QString::fromUtf8(resource.title) == QStringLiteral("&Window"))
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowList(menu); });
        if (QString::fromUtf8(resource.title) == LoadResourceString(IDS_HELP_MENU))
            helpMenu = menu;
    }
    OnInitMenu(helpMenu);
    QList<QMenu*>& menus = m_menus[nMenuId];
    for (QAction* action : bar->actions())
        if (QMenu* menu = action->menu())
            menus << menu;
}

void CMainFrame::OnInitMenu(QMenu* helpMenu) {
    // "Tip of the Day" and a separator head the Help menu, once per menu bar.
    const QString tipText = LoadResourceString(IDS_TIP_OF_THE_DAY_MENU);
    QAction* tip = GetAction(ID_TIP_OF_THE_DAY);
    if (tip == nullptr)
        return;
    if (helpMenu == nullptr) {
        helpMenu = menuBar()->addMenu(LoadResourceString(IDS_HELP_MENU));
        helpMenu->addAction(tip);
        WatchMenu(helpMenu);
        return;
    }
    const QList<QAction*> items = helpMenu->actions();
    if (!items.isEmpty() && items.first()->text() == tipText)
        return;
    QAction* first = items.isEmpty() ? nullptr : items.first();
    helpMenu->insertAction(first, tip);
    helpMenu->insertSeparator(first);
}

void CMainFrame::FillRecentFiles(QMenu* menu, QAction* placeholder) {
    QList<QAction*>& recentActions = m_recentActions[menu];
    for (QAction* action : recentActions) {
        menu->removeAction(action);
        delete action;
    }
    recentActions.clear();
    const bool empty = m_pRecentFileList == nullptr || m_pRecentFileList->GetSize() == 0;
    placeholder->setVisible(empty);
    if (empty)
        return;
    for (int i = 0; i < m_pRecentFileList->GetSize(); ++i) {
        const QString text =
            QStringLiteral("&%1 %2").arg(i + 1).arg(MenuName(m_pRecentFileList->GetDisplayName(i)));
        auto* action = new QAction(text, menu);
        action->setStatusTip(QStringLiteral("Open %1").arg((*m_pRecentFileList)[i]));
        const QString path = (*m_pRecentFileList)[i];
        connect(action, &QAction::triggered, this, [this, path] {
            if (AfxGetApp()->OpenDocumentFile(path) == nullptr && m_pRecentFileList != nullptr) {
                // A file that no longer opens leaves the list.
                for (int k = 0; k < m_pRecentFileList->GetSize(); ++k)
                    if ((*m_pRecentFileList)[k] == path) {
                        m_pRecentFileList->Remove(k);
                        break;
                    }
            }
        });
        menu->insertAction(placeholder, action);
        recentActions << action;
    }
}

void CMainFrame::FillWindowList(QMenu* menu) {
    QList<QAction*>& windowActions = m_windowActions[menu];
    for (QAction* action : windowActions) {
        menu->removeAction(action);
        delete action;
    }
    windowActions.clear();
    const std::vector<CMDIChildWnd*> frames = GetChildFrames();
    if (frames.empty())
        return;
    windowActions << menu->addSeparator();
    CMDIChildWnd* active = MDIGetActive();
    int n = 0;
    for (CMDIChildWnd* frame : frames) {
        if (frame->GetSubWindow() == nullptr || frame->GetSubWindow()->isHidden())
            continue;
        ++n;
        const QString name = MenuName(frame->windowTitle());
        const QString label =
            n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(name) : QStringLiteral("%1 %2").arg(n).arg(name);
        QAction* action = menu->addAction(label);
        action->setCheckable(true);
        action->setChecked(frame == active);
        connect(action, &QAction::triggered, this, [frame] { frame->MDIActivate(); });
        windowActions << action;
    }
}

void CMainFrame::OnUpdateFrameTitle(BOOL) {
    // The title stays the product's name; a maximised document window adds its own in brackets.
    CMDIChildWnd* active = MDIGetActive();
    if (active != nullptr && active->IsMaximized())
        setWindowTitle(QStringLiteral("%1 - [%2]").arg(kTitle, active->windowTitle()));
    else
        setWindowTitle(kTitle);
    // The tab strip follows the windows by itself.
    UpdateMenuBar();
}

QString CMainFrame::LinePaneText() const {
    CMDIChildWnd* child = MDIGetActive();
    auto* view = child != nullptr ? dynamic_cast<CQuilletView*>(child->GetActiveView()) : nullptr;
    if (view == nullptr)
        return QStringLiteral("Line: ");
    CRichEditCtrl& ctrl = view->GetRichEditCtrl();
    return QStringLiteral("Line: %1/%2").arg(ctrl.LineFromChar(-1) + 1).arg(ctrl.GetLineCount());
}

QString CMainFrame::ModePaneText() const {
    CMDIChildWnd* child = MDIGetActive();
    auto* view = child != nullptr ? dynamic_cast<CQuilletView*>(child->GetActiveView()) : nullptr;
    if (view == nullptr)
        return QStringLiteral("Mode: ");
    return view->GetMode() == DisplayMode::Original ? QStringLiteral("Mode: Original")
                                                    : QStringLiteral("Mode: No Header and Footer");
}

void CMainFrame::OnUpdateLinePane() {
    m_pLinePane->setText(LinePaneText());
}

void CMainFrame::OnUpdateModePane() {
    m_pModePane->setText(ModePaneText());
}

QString CMainFrame::SectionPaneText() const {
    CMDIChildWnd* child = MDIGetActive();
    auto* view = child != nullptr ? dynamic_cast<CQuilletView*>(child->GetActiveView()) : nullptr;
    return view != nullptr ? view->GetSectionAtTopText() : QString();
}

void CMainFrame::OnIdle() {
    CMDIFrameWnd::OnIdle();
    const QString section = SectionPaneText();
    m_pSectionPane->setToolTip(PlainToolTip(section));
    m_pSectionPane->setText(m_pSectionPane->fontMetrics().elidedText(section, Qt::ElideRight,
                                                                     m_pSectionPane->contentsRect().width()));
    OnUpdateLinePane();
    OnUpdateModePane();
    OnUpdateFrameTitle(TRUE);
}

void CMainFrame::OnWindowNew() {
    CMDIChildWnd* active = MDIGetActive();
    CWinApp* app = AfxGetApp();
    if (active == nullptr || active->GetDocument() == nullptr || app == nullptr ||
        app->GetDocTemplate() == nullptr)
        return;
    app->GetDocTemplate()->CreateNewWindow(active->GetDocument(), this);
}

void CMainFrame::OnFileClose() {
    if (CMDIChildWnd* active = MDIGetActive())
        active->CloseFrame();
}

void CMainFrame::OnAppExit() {
    close();
}

void CMainFrame::OnViewToolBar() {
    m_wndToolBar->setVisible(m_wndToolBar->isHidden());
}

void CMainFrame::OnViewStatusBar() {
    statusBar()->setVisible(statusBar()->isHidden());
}

void CMainFrame::OnUpdateViewToolBar(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_wndToolBar->isHidden() ? 0 : 1);
}

void CMainFrame::OnUpdateViewStatusBar(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(statusBar()->isHidden() ? 0 : 1);
}

void CMainFrame::OnToggleFileTabs() {
    m_wndFileTabs->ShowTabs(m_wndFileTabs->isHidden() ? TRUE : FALSE);
    RecalcLayout(TRUE);
}

void CMainFrame::OnUpdateToggleFileTabs(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_wndFileTabs->isHidden() ? 0 : 1);
}

void CMainFrame::RecalcLayout(BOOL bNotify) {
    CMDIFrameWnd::RecalcLayout(bNotify);
    if (m_wndFileTabs != nullptr)
        m_wndFileTabs->OnSizeParent();
}

void CMainFrame::OnSetPreviewMode(BOOL bPreview) {
    // The strip makes way for the preview and comes back after it only if it was there.
    if (bPreview) {
        m_bTabsBeforePreview = m_wndFileTabs->isHidden() ? FALSE : TRUE;
        if (m_bTabsBeforePreview)
            m_wndFileTabs->ShowTabs(FALSE);
    } else if (m_bTabsBeforePreview) {
        m_wndFileTabs->ShowTabs(TRUE);
    }
    RecalcLayout(TRUE);
    CMDIFrameWnd::OnSetPreviewMode(bPreview);
}

void CMainFrame::OnConfiguration() {
    const bool bFullBefore = g_bFullContents != 0;
    ShowConfigDialog();
    // The other choices of the dialog apply to the documents opened next; the reading of the
    // headings is one for every window at once, as the menu item sets it.
    if ((g_bFullContents != 0) != bFullBefore)
        ContentsReadingChanged();
}

void CMainFrame::OnViewFullContents() {
    SetFullContents(!g_bFullContents);
}

void CMainFrame::SetFullContents(bool bFull) {
    const bool bChanged = (g_bFullContents != 0) != bFull;
    StoreFullContents(bFull ? 1 : 0);
    if (bChanged)
        ContentsReadingChanged();
}

void CMainFrame::ContentsReadingChanged() {
    for (QMdiSubWindow* sub : GetMDIClient()->subWindowList())
        if (auto* frame = dynamic_cast<CChildFrame*>(sub->widget()))
            frame->OnContentsReadingChanged();
    RequestIdleUpdate();
}

void CMainFrame::OnWindowArrange() {
    // Minimised windows line up along the bottom of the MDI area.
    QMdiArea* area = GetMDIClient();
    int x = 0;
    for (QMdiSubWindow* sub : area->subWindowList()) {
        if (!sub->isMinimized())
            continue;
        sub->move(x, area->viewport()->height() - sub->height());
        x += sub->width();
    }
}

namespace {

QStringList DroppedFiles(const QMimeData* mime) {
    QStringList files;
    if (mime == nullptr || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Close)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched);
            sub != nullptr && sub->mdiArea() == GetMDIClient())
            // A window that hides with the focus inside has Qt look through every widget of every
            // window for the next one to take it; the window that comes to the front takes it anyway.
            if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && sub->isAncestorOf(focus))
                focus->clearFocus();
    if (type == QEvent::Close && m_pSession != nullptr) {
        // A document window that closes leaves its place, whatever closes it.
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        if (sub != nullptr && sub->mdiArea() == GetMDIClient())
            if (CMDIChildWnd* frame = CMDIChildWnd::FromSubWindow(sub)) {
                m_pSession->RememberView(dynamic_cast<CQuilletView*>(frame->GetActiveView()));
                m_pSession->SavePositions();
                if (const int width = frame->GetDraggedPaneWidth(); width > 0)
                    StorePaneWidth(width);
            }
    }
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files =
            widget != nullptr && widget->window() == this ? DroppedFiles(drop->mimeData()) : QStringList();
        if (!files.isEmpty()) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The files open once the drop is over, so that a message about one of them does not
            // hold up the program that the files came from.
            if (type == QEvent::Drop)
                QTimer::singleShot(0, this, [files] {
                    for (const QString& file : files)
                        if (CWinApp* app = AfxGetApp())
                            app->OpenDocumentFile(file);
                });
            return true;
        }
    }
    return CMDIFrameWnd::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (m_pSession != nullptr)
        m_pSession->SaveAtExit(this);
    // Documents close without asking; their windows go with the main window.
    if (CWinApp* app = AfxGetApp())
        if (app->GetDocTemplate() != nullptr)
            app->GetDocTemplate()->CloseAllDocuments();
    event->accept();
}
