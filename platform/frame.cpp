#include "frame.h"

#include "document.h"
#include "win_app.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVariant>

#include <algorithm>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void CFrameWnd::OnViewShowsText(CView*, bool) {}

void CFrameWnd::OnViewHistoryStep(CView*, uint32_t) {}

void CFrameWnd::OnViewScrolled(CView*, uint32_t) {}

void CFrameWnd::ShowStatus(const QString&, int) {}

void CFrameWnd::SetWindowProperty(const char*, const QVariant&) {}

QVariant CFrameWnd::GetWindowProperty(const char*) const {
    return {};
}

bool CFrameWnd::AddTopBar(QToolBar*) {
    return false;
}

QToolBar* CFrameWnd::GetTopBar(const QString&) const {
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

CMDIChildWnd::CMDIChildWnd() {
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CMDIChildWnd::~CMDIChildWnd() = default;

bool CMDIChildWnd::Create(CMDIFrameWnd* pMainFrame, CDocument* pDoc, ViewFactory viewFactory) {
    m_pMainFrame = pMainFrame;
    m_pDocument = pDoc;
    m_viewFactory = std::move(viewFactory);
    if (OnCreate() == -1)
        return false;
    pMainFrame->AddChildFrame(this);
    return true;
}

int CMDIChildWnd::OnCreate() {
    if (!m_viewFactory)
        return -1;
    m_pView = m_viewFactory(m_pDocument, this, this);
    if (m_pView == nullptr)
        return -1;
    setCentralWidget(m_pView->GetWidget());
    return 0;
}

void CMDIChildWnd::RecalcLayout(BOOL) {
    // Qt lays out docks and the central widget itself; a pending layout is done now so that
    // callers see the new geometry.
    if (layout() != nullptr)
        layout()->activate();
}

void CMDIChildWnd::InitialUpdateFrame() {
    // The window takes its size before the view gets its text: every resize of a plain text edit
    // goes over all its lines. Nothing paints before the update is over.
    if (m_pSubWindow) {
        // A window maximised at once still gets a size of its own to come back to when restored.
        if (m_pMainFrame != nullptr)
            m_pSubWindow->resize(m_pMainFrame->DefaultChildSize());
        m_pSubWindow->show();
        if (m_pMainFrame != nullptr)
            m_pMainFrame->OnUpdateFrameTitle(TRUE);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    if (m_pView != nullptr)
        m_pView->OnInitialUpdate();
    UpdateFrameTitle();
    if (m_pSubWindow) {
        if (m_bMaximizeOnShow)
            m_pSubWindow->showMaximized();
        MDIActivate();
        // Each widget shown above asks for its paint by a posted event of its own, and those that
        // came after the window's first request for a paint would otherwise arrive after that
        // paint and have the whole window painted a second time. Taken now, they join the one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    }
}

void CMDIChildWnd::MDIActivate() {
    if (m_pSubWindow && m_pMainFrame != nullptr)
        m_pMainFrame->GetMDIClient()->setActiveSubWindow(m_pSubWindow);
}

void CMDIChildWnd::MDIMaximize() {
    // A window held maximised is maximised from now on in the area's eyes too.
    if (m_pSubWindow && m_pMainFrame != nullptr)
        m_pMainFrame->ReleaseHeld(m_pSubWindow);
    if (m_pSubWindow && m_pSubWindow->isVisible()) {
        m_pSubWindow->showMaximized();
        // The view takes its new size now, while it may still be empty.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    } else {
        m_bMaximizeOnShow = true;
    }
}

bool CMDIChildWnd::IsMaximized() const {
    return m_pSubWindow && m_pSubWindow->isMaximized() &&
           (m_pMainFrame == nullptr || !m_pMainFrame->IsHeldMaximized(m_pSubWindow));
}

void CMDIChildWnd::UpdateFrameTitle() {
    if (m_pDocument == nullptr)
        return;
    QString title = m_pDocument->GetTitle();
    const auto& views = m_pDocument->GetViews();
    if (views.size() > 1) {
        const auto it = std::find(views.begin(), views.end(), m_pView);
        title += QStringLiteral(":%1").arg(it - views.begin() + 1);
    }
    setWindowTitle(title);
    if (m_pSubWindow)
        m_pSubWindow->setWindowTitle(title);
}

void CMDIChildWnd::RequestIdleUpdate() {
    if (m_pMainFrame != nullptr)
        m_pMainFrame->RequestIdleUpdate();
}

void CMDIChildWnd::ShowStatus(const QString& text, int nTimeoutMs) {
    // The status bar is the main window's, shared by its document windows.
    if (m_pMainFrame != nullptr)
        m_pMainFrame->ShowStatus(text, nTimeoutMs);
}

void CMDIChildWnd::SetWindowProperty(const char* name, const QVariant& value) {
    if (m_pSubWindow)
        m_pSubWindow->setProperty(name, value);
}

QVariant CMDIChildWnd::GetWindowProperty(const char* name) const {
    return m_pSubWindow ? m_pSubWindow->property(name) : QVariant();
}

bool CMDIChildWnd::AddTopBar(QToolBar* pBar) {
    if (pBar == nullptr)
        return false;
    addToolBar(Qt::TopToolBarArea, pBar);
    return true;
}

QToolBar* CMDIChildWnd::GetTopBar(const QString& objectName) const {
    return findChild<QToolBar*>(objectName);
}

CMDIChildWnd* CMDIChildWnd::FromSubWindow(const QMdiSubWindow* sub) {
    return sub != nullptr ? dynamic_cast<CMDIChildWnd*>(sub->widget()) : nullptr;
}

void CMDIChildWnd::CloseFrame() {
    if (m_pSubWindow)
        m_pSubWindow->close();
}

// ---------------------------------------------------------------------------------------------

CMDIFrameWnd::CMDIFrameWnd() {
    m_restTimer.setSingleShot(true);
    connect(&m_restTimer, &QTimer::timeout, this, [this] { RestOutOfSight(); });
    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdiArea);
    // The area's own rule, that a window activated while another is maximised shows maximised and
    // the others are restored, is kept by the frame (see IsHeldMaximized); first, so that whoever
    // hears of the activation sees the window in its state.
    m_pMdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* sub) { OnSubWindowActivated(sub); });
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        OnUpdateFrameTitle(TRUE);
        RequestIdleUpdate();
    });
    qApp->installEventFilter(this);
}

CMDIFrameWnd::~CMDIFrameWnd() {
    qApp->removeEventFilter(this);
    // Document windows go first, while the frame they belong to is whole; a window closed but not
    // yet deleted has left the MDI area's list and must go too, or its destruction would call back
    // into this half-destroyed frame.
    for (QMdiSubWindow* sub : m_pMdiArea->findChildren<QMdiSubWindow*>())
        delete sub;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
    // The current sub-window, even while the application itself is not active.
    QMdiSubWindow* sub = m_pMdiArea->currentSubWindow();
    if (sub == nullptr || sub->isHidden())
        return nullptr;
    return dynamic_cast<CMDIChildWnd*>(sub->widget());
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const {
    std::vector<CMDIChildWnd*> frames;
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(sub->widget()))
            frames.push_back(frame);
    return frames;
}

CView* CMDIFrameWnd::GetActiveView() const {
    CMDIChildWnd* child = MDIGetActive();
    return child != nullptr ? child->GetActiveView() : nullptr;
}

void CMDIFrameWnd::AddChildFrame(CMDIChildWnd* pFrame) {
    QMdiSubWindow* sub = m_pMdiArea->addSubWindow(pFrame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(m_childIcon.isNull() ? windowIcon() : m_childIcon);
    // The sub-window's own menu must not take keys that the program's commands use.
    if (QMenu* menu = sub->systemMenu())
        for (QAction* action : menu->actions())
            action->setShortcuts({});
    sub->hide();
    pFrame->m_pSubWindow = sub;
    connect(sub, &QMdiSubWindow::aboutToActivate, this, [this, sub] { OnSubWindowAboutToActivate(sub); });
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this, sub](Qt::WindowStates before, Qt::WindowStates now) {
                OnSubWindowStateChanged(sub, before, now);
            });
    // Queued: while destroyed is emitted the sub-window is half gone and still in the MDI area's
    // list, so the title and menus are brought up to date once it has left.
    connect(
        sub, &QObject::destroyed, this,
        [this] {
            OnUpdateFrameTitle(TRUE);
            RequestIdleUpdate();
            UpdateSight();
        },
        Qt::QueuedConnection);
}

bool CMDIFrameWnd::IsHeldMaximized(const QMdiSubWindow* sub) const {
    return sub != nullptr && std::any_of(m_heldMaximized.begin(), m_heldMaximized.end(),
                                         [sub](const auto& p) { return p == sub; });
}

bool CMDIFrameWnd::ReleaseHeld(const QMdiSubWindow* sub) {
    const auto it = std::find_if(m_heldMaximized.begin(), m_heldMaximized.end(),
                                 [sub](const auto& p) { return p == sub; });
    if (it == m_heldMaximized.end())
        return false;
    m_heldMaximized.erase(it);
    return true;
}

void CMDIFrameWnd::RestoreHeldMaximized() {
    if (m_heldMaximized.empty() || m_bRestoringHeld)
        return;
    const auto held = std::move(m_heldMaximized);
    m_heldMaximized.clear();
    // Each window restored would be raised by the area; the stacking is put back as it was.
    const QList<QMdiSubWindow*> stacking = m_pMdiArea->subWindowList(QMdiArea::StackingOrder);
    QMdiSubWindow* const current = m_pMdiArea->currentSubWindow();
    m_bRestoringHeld = true;
    const bool arranging = std::exchange(m_bArranging, true);
    for (const QPointer<QMdiSubWindow>& sub : held)
        if (sub && sub->isMaximized())
            sub->showNormal();
    m_bArranging = arranging;
    m_bRestoringHeld = false;
    for (QMdiSubWindow* sub : stacking)
        sub->raise();
    // A window restored from maximised makes itself the active one; the one in front stays so.
    if (current != nullptr && m_pMdiArea->currentSubWindow() != current)
        m_pMdiArea->setActiveSubWindow(current);
    UpdateSight();
}

void CMDIFrameWnd::OnSubWindowAboutToActivate(QMdiSubWindow* sub) {
    m_pActivating = sub;
    m_bActivateMaximized = false;
    // Windows that the frame restores or arranges come to the front one by one as Qt does it; the
    // windows around them are not what they will be, and no rule applies.
    if (m_bArranging)
        return;
    // The area's rule: when another visible window is maximised, the one activated shows
    // maximised and every other maximised window is restored. Those are held instead.
    const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList();
    bool maximize = std::any_of(windows.begin(), windows.end(), [this, sub](QMdiSubWindow* other) {
        return other != sub && !IsHeldMaximized(other) && other->isMaximized() && other->isVisible();
    });
    // The maximised window in front has just closed: the area stays in its maximised mode, so the
    // window that takes the front takes it maximised, and those behind it stay held.
    if (!maximize && m_bFrontMaximized && m_pFront != sub)
        maximize = !m_pFront || m_pFront->isHidden() || !windows.contains(m_pFront.data());
    if (maximize)
        for (QMdiSubWindow* other : windows)
            if (other != sub && !IsHeldMaximized(other) && other->isMaximized())
                m_heldMaximized.emplace_back(other);
    m_pActivating = sub;
    m_bActivateMaximized = maximize;
}

void CMDIFrameWnd::OnSubWindowActivated(QMdiSubWindow* sub) {
    if (sub == nullptr) {
        // With the last window gone there is no maximised mode to go on with.
        if (m_pMdiArea->subWindowList().isEmpty()) {
            m_pFront = nullptr;
            m_bFrontMaximized = false;
        }
        UpdateSight();
        return;
    }
    if (m_pActivating != sub)
        OnSubWindowAboutToActivate(sub);
    const bool maximize = m_bActivateMaximized;
    m_pActivating = nullptr;
    m_bActivateMaximized = false;
    if (m_bArranging)
        return;
    const bool wasHeld = ReleaseHeld(sub);
    if (maximize && !sub->isMaximized())
        sub->showMaximized();
    else if (wasHeld && !maximize)
        sub->showNormal();
    m_pFront = sub;
    m_bFrontMaximized = sub->isMaximized();
    // The windows held behind a window that does not cover the area any more come into sight.
    if (!sub->isMaximized())
        RestoreHeldMaximized();
    UpdateSight();
}

void CMDIFrameWnd::OnSubWindowStateChanged(QMdiSubWindow* sub, Qt::WindowStates before,
                                           Qt::WindowStates now) {
    if (sub == m_pFront)
        m_bFrontMaximized = (now & Qt::WindowMaximized) != 0;
    // Minimised, restored or maximised, the window changes what is in sight, whatever comes next.
    const auto sight = qScopeGuard([this] {
        if (!m_bRestoringHeld && !m_bArranging)
            UpdateSight();
    });
    if (m_bRestoringHeld || ((before ^ now) & Qt::WindowMaximized) == 0)
        return;
    // A held window maximised or restored by hand is what it now is.
    if (ReleaseHeld(sub))
        return;
    if ((before & Qt::WindowMaximized) && sub == m_pMdiArea->currentSubWindow())
        RestoreHeldMaximized();
}

bool CMDIFrameWnd::IsInSight(const QMdiSubWindow* sub) const {
    if (sub == nullptr || sub->isHidden() || sub->isMinimized())
        return false;
    const QMdiSubWindow* front = m_pMdiArea->currentSubWindow();
    if (front == nullptr || front == sub)
        return true;
    return !(front->isMaximized() && !front->isHidden());
}

void CMDIFrameWnd::SetRestDelay(int nMilliseconds) {
    m_nRestDelayMs = nMilliseconds;
    UpdateSight();
}

void CMDIFrameWnd::UpdateSight() {
    bool bRestLater = false;
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        const CMDIChildWnd* frame = CMDIChildWnd::FromSubWindow(sub);
        CView* view = frame != nullptr ? frame->GetActiveView() : nullptr;
        if (view == nullptr)
            continue;
        if (IsInSight(sub))
            view->Wake();
        else if (!view->IsResting())
            bRestLater = true;
    }
    // Each change of places counts the delay afresh: only a window left out of sight rests.
    if (bRestLater && m_nRestDelayMs >= 0)
        m_restTimer.start(m_nRestDelayMs);
    else
        m_restTimer.stop();
}

void CMDIFrameWnd::RestOutOfSight() {
    bool bRested = false;
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        const CMDIChildWnd* frame = CMDIChildWnd::FromSubWindow(sub);
        CView* view = frame != nullptr ? frame->GetActiveView() : nullptr;
        if (view != nullptr && !IsInSight(sub) && !view->IsResting()) {
            view->Rest();
            bRested = bRested || view->IsResting();
        }
    }
#if defined(__GLIBC__)
    // What the views let go of is scattered over the heap; the allocator hands it back only when asked.
    if (bRested)
        malloc_trim(0);
#endif
}

QSize CMDIFrameWnd::DefaultChildSize() const {
    // Two thirds of the area each way: room to read, and the area around it still in sight.
    const QSize area = m_pMdiArea->viewport()->size();
    if (area.width() < 300 || area.height() < 200)
        return QSize(600, 400);
    return QSize(area.width() * 2 / 3, area.height() * 2 / 3);
}

void CMDIFrameWnd::MDITile() {
    RestoreHeldMaximized();
    QMdiSubWindow* const active = m_pMdiArea->currentSubWindow();
    const bool arranging = std::exchange(m_bArranging, true);
    m_pMdiArea->tileSubWindows();
    m_bArranging = arranging;
    if (active != nullptr && m_pMdiArea->currentSubWindow() != active)
        m_pMdiArea->setActiveSubWindow(active);
    if (active != nullptr) {
        m_pFront = active;
        m_bFrontMaximized = active->isMaximized();
    }
    UpdateSight();
}

void CMDIFrameWnd::MDICascade() {
    RestoreHeldMaximized();
    QMdiSubWindow* const active = m_pMdiArea->currentSubWindow();
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized() && sub != active)
            windows.push_back(sub);
    if (active != nullptr && active->isVisible() && !active->isMinimized())
        windows.push_back(active);
    if (windows.empty())
        return;
    const bool arranging = std::exchange(m_bArranging, true);
    for (QMdiSubWindow* sub : windows)
        if (sub->isMaximized())
            sub->showNormal();
    // One step is the height of a window's title bar with its frame, so that each title stays in
    // sight below the one behind it.
    const int step = std::max(windows.front()->contentsMargins().top(), 8);
    const QRect area = m_pMdiArea->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    const int width = std::min(area.width(), std::max(area.width() * 2 / 3, area.width() - (n - 1) * step));
    const int height =
        std::min(area.height(), std::max(area.height() * 2 / 3, area.height() - (n - 1) * step));
    QPoint at(0, 0);
    for (QMdiSubWindow* sub : windows) {
        // Windows that would reach past the area start a new round at its corner.
        if (at.x() + width > area.width() || at.y() + height > area.height())
            at = QPoint(0, 0);
        sub->setGeometry(QRect(at, QSize(width, height)));
        sub->raise();
        at += QPoint(step, step);
    }
    m_bArranging = arranging;
    if (active != nullptr) {
        m_pMdiArea->setActiveSubWindow(active);
        m_pFront = active;
        m_bFrontMaximized = active->isMaximized();
    }
    UpdateSight();
}

QAction* CMDIFrameWnd::AddCommand(const CommandInfo& info) {
    auto* action = new QAction(info.icon, info.text, this);
    action->setShortcuts(info.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setStatusTip(info.prompt);
    action->setToolTip(info.tooltip.isEmpty() ? QString(info.text).remove('&') : info.tooltip);
    action->setCheckable(info.checkable);
    action->setEnabled(false);
    const UINT id = info.id;
    connect(action, &QAction::triggered, this, [this, id, action] {
        // A checkable action flips itself when triggered; the update handler owns the check.
        if (action->isCheckable())
            action->setChecked(!action->isChecked());
        ExecuteCommand(id);
    });
    addAction(action);
    m_actions[id] = action;
    return action;
}

QAction* CMDIFrameWnd::GetAction(UINT id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

std::vector<CCmdTarget*> CMDIFrameWnd::CommandRoute() const {
    std::vector<CCmdTarget*> route;
    if (CMDIChildWnd* child = MDIGetActive()) {
        if (CView* view = child->GetActiveView()) {
            route.push_back(view);
            if (CDocument* doc = view->GetDocument())
                route.push_back(doc);
        }
        route.push_back(child);
    }
    route.push_back(const_cast<CMDIFrameWnd*>(this));
    if (CWinApp* app = AfxGetApp())
        route.push_back(app);
    return route;
}

CCmdUI CMDIFrameWnd::QueryCommand(UINT id) {
    CCmdUI ui(id);
    for (CCmdTarget* target : CommandRoute())
        if (target->OnCmdMsg(id, &ui))
            return ui;
    ui.Enable(FALSE);
    return ui;
}

bool CMDIFrameWnd::ExecuteCommand(UINT id) {
    if (!QueryCommand(id).m_bEnabled)
        return false;
    bool handled = false;
    for (CCmdTarget* target : CommandRoute()) {
        if (target->OnCmdMsg(id, nullptr)) {
            handled = true;
            break;
        }
    }
    RequestIdleUpdate();
    return handled;
}

void CMDIFrameWnd::UpdateCommand(UINT id) {
    QAction* action = GetAction(id);
    if (action == nullptr)
        return;
    const CCmdUI ui = QueryCommand(id);
    action->setEnabled(ui.m_bEnabled);
    if (ui.m_bCheckSet) {
        action->setCheckable(true);
        action->setChecked(ui.m_nCheck != 0);
    }
    if (ui.m_bTextSet)
        action->setText(ui.m_strText);
}

void CMDIFrameWnd::UpdateAllCommands() {
    for (const auto& [id, action] : m_actions)
        UpdateCommand(id);
}

void CMDIFrameWnd::RequestIdleUpdate() {
    if (m_bIdlePending)
        return;
    m_bIdlePending = true;
    QTimer::singleShot(0, this, [this] {
        m_bIdlePending = false;
        OnIdle();
    });
}

void CMDIFrameWnd::ShowStatus(const QString& text, int nTimeoutMs) {
    statusBar()->showMessage(text, nTimeoutMs);
}

void CMDIFrameWnd::WatchMenu(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateAllCommands(); });
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL) {}

void CMDIFrameWnd::OnSetPreviewMode(BOOL) {}

void CMDIFrameWnd::OnIdle() {
    UpdateAllCommands();
}

bool CMDIFrameWnd::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::Show:
    case QEvent::Hide:
        RequestIdleUpdate();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
